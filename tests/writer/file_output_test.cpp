// Whole files or nothing: a new file appears complete under its name with the
// usual permissions, an old one is replaced in one step, and a failure leaves
// nothing behind, whichever of the system's ways the file was made.
#include "writer/file_output.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/tools.hpp"

namespace zebrant {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;

std::size_t entries(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(FileOutput, NewAndReplacedFilesAreWholeWithTheUsualPermissions) {
  TempDir folder;
  const mode_t mask = ::umask(022);
  const std::string path = folder.file("label.png");
  write_file_atomically(path, "first");
  EXPECT_EQ(read_file(path), "first");
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0644));
  write_file_atomically(path, std::string(100000, 'x'), true);
  EXPECT_EQ(read_file(path), std::string(100000, 'x'));
  ::umask(077);
  write_file_atomically(folder.file("private"), "");
  EXPECT_EQ(fs::status(folder.file("private")).permissions(), fs::perms(0600));
  ::umask(mask);
  EXPECT_EQ(entries(folder.path()), 2U);  // nothing named aside is left
}

TEST(FileOutput, FailuresLeaveNothingBehind) {
  TempDir folder;
  fs::create_directories(folder.path() / "taken" / "inside");
  EXPECT_THROW(write_file_atomically(folder.file("taken"), "data"), FileWriteError);
  EXPECT_THROW(write_file_atomically(folder.file("missing/file"), "data"), FileWriteError);
  EXPECT_THROW(write_file_atomically("", "data"), FileWriteError);
  try {
    write_file_atomically(folder.file("missing/file"), "data");
  } catch (const FileWriteError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot write file '" + folder.file("missing/file") + "': No such file or directory");
  }
  EXPECT_EQ(entries(folder.path()), 1U);
  EXPECT_TRUE(fs::is_directory(folder.path() / "taken" / "inside"));
}

// A process that is not root writes the same files (older kernels refuse it
// the direct naming of a descriptor's file, and it names files through /proc).
// Under root the writing runs in a child process that gives up its rights first.
TEST(FileOutput, WithoutPrivilegesFilesAreWrittenTheSame) {
  TempDir folder;
  fs::permissions(folder.path(), fs::perms::all);
  const std::string one = folder.file("one.svg"), two = folder.file("two.svg");
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && ::setuid(65534) != 0) std::_Exit(2);
        try {
          write_file_atomically(one, "old");
          write_file_atomically(one, "new");
          AtomicFileWriter output;
          output.write(two, "old");
          output.write(two, "new");
        } catch (const FileWriteError&) {
          std::_Exit(3);
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(read_file(one), "new");
  EXPECT_EQ(read_file(two), "new");
  EXPECT_EQ(entries(folder.path()), 2U);
}

// Many files through one writer, which keeps the last folder open: each file
// is whole, a file already there is replaced, and moving between folders, or
// a folder removed and made again, sends every file where its path says.
TEST(AtomicFileWriter, EveryFileGoesWhereItsPathSays) {
  TempDir folder;
  fs::create_directories(folder.path() / "a");
  fs::create_directories(folder.path() / "b");
  AtomicFileWriter output;
  for (int i = 0; i < 6; ++i) {
    const std::string name = std::string(i % 2 == 0 ? "a" : "b") + "/" + std::to_string(i % 4) + ".svg";
    output.write(folder.file(name), "file " + std::to_string(i));
  }
  EXPECT_EQ(read_file(folder.file("a/0.svg")), "file 4");  // replaced
  EXPECT_EQ(read_file(folder.file("a/2.svg")), "file 2");
  EXPECT_EQ(read_file(folder.file("b/1.svg")), "file 5");  // replaced
  EXPECT_EQ(read_file(folder.file("b/3.svg")), "file 3");
  EXPECT_EQ(entries(folder.path() / "a"), 2U);  // nothing named aside is left
  EXPECT_EQ(entries(folder.path() / "b"), 2U);

  fs::remove_all(folder.path() / "b");
  fs::create_directories(folder.path() / "b");
  output.write(folder.file("b/new.svg"), "new");
  EXPECT_EQ(read_file(folder.file("b/new.svg")), "new");
}

TEST(AtomicFileWriter, FailsAsTheOneFileWayDoes) {
  TempDir folder;
  fs::create_directories(folder.path() / "taken" / "inside");
  const std::string paths[] = {folder.file("taken"), folder.file("missing/file"), "",
                               folder.path().string() + "/"};
  AtomicFileWriter output;
  output.write(folder.file("first"), "a folder held open before the failures");
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    std::string expected, got;
    try {
      write_file_atomically(path, "data");
    } catch (const FileWriteError& error) {
      expected = error.what();
    }
    try {
      output.write(path, "data");
    } catch (const FileWriteError& error) {
      got = error.what();
    }
    EXPECT_NE(expected, "");
    EXPECT_EQ(got, expected);
  }
  EXPECT_EQ(entries(folder.path()), 2U);
}

}  // namespace
}  // namespace zebrant
