// Whole files or nothing: a new file appears complete under its name with the
// usual permissions, an old one is replaced in one step, and a failure leaves
// nothing behind, one file at a time and through one writer.
#include "writer/file_output.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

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

// Installs a system call filter for this process from now on; false where
// the system does not let a process filter its own calls.
template <std::size_t N>
bool install_filter(sock_filter (&filter)[N]) {
  sock_fprog program{static_cast<unsigned short>(N), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The exit status of `body` run in a child process once `filter` has set its
// system call filter (which holds in the child only); kNoFilter where the
// system does not let a process filter its own calls, -1 where the child did
// not exit.
constexpr int kNoFilter = 4;
int status_in_filtered_child(bool (*filter)(), const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) std::_Exit(filter() ? body() : kNoFilter);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Refuses linkat with AT_EMPTY_PATH as older kernels refuse it to processes
// without a privilege (ENOENT), for this process from now on.
bool refuse_naming_descriptors() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),  // flags, low half
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, AT_EMPTY_PATH, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOENT & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  return install_filter(filter);
}

// Where the system refuses to name a descriptor's file directly, files are
// named another way and come out the same, one by one and through one writer.
// The refusal holds in a child process only.
TEST(FileOutput, RefusedTheDirectWayFilesAreWrittenTheSame) {
  TempDir folder;
  const std::string one = folder.file("one.svg"), two = folder.file("two.svg");
  const int status = status_in_filtered_child(refuse_naming_descriptors, [&] {
    try {
      write_file_atomically(one, "old");
      write_file_atomically(one, "new");
      AtomicFileWriter output;
      output.write(two, "old");
      output.write(two, "new");
    } catch (const FileWriteError&) {
      return 3;
    }
    return 0;
  });
  if (status == kNoFilter) GTEST_SKIP() << "this system does not let a process filter its own calls";
  ASSERT_EQ(status, 0);
  EXPECT_EQ(read_file(one), "new");
  EXPECT_EQ(read_file(two), "new");
  EXPECT_EQ(entries(folder.path()), 2U);
}

// Refuses every fsync with an input/output error, for this process from now on.
bool fail_every_sync() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  return install_filter(filter);
}

// A disk that fails to flush (in a child process): a synced write reports it
// and leaves the old file as it was, both ways; an unsynced one never asks the
// disk. The child's status is 0 when all held.
TEST(FileOutput, ASyncThatFailsLeavesTheOldFile) {
  TempDir folder;
  const std::string one = folder.file("one.svg"), two = folder.file("two.svg");
  write_file_atomically(one, "old");
  write_file_atomically(two, "old");
  const int status = status_in_filtered_child(fail_every_sync, [&] {
    AtomicFileWriter output;
    const auto fails = [](const auto& write, const std::string& path) {
      try {
        write();
      } catch (const FileWriteError& error) {
        return std::string(error.what()) == "Cannot write file '" + path + "': Input/output error";
      }
      return false;
    };
    if (!fails([&] { write_file_atomically(one, "new", true); }, one)) return 1;
    if (!fails([&] { output.write(two, "new", true); }, two)) return 2;
    try {
      write_file_atomically(folder.file("three.svg"), "unsynced");
      output.write(folder.file("four.svg"), "unsynced");
    } catch (const FileWriteError&) {
      return 3;
    }
    return 0;
  });
  if (status == kNoFilter) GTEST_SKIP() << "this system does not let a process filter its own calls";
  ASSERT_EQ(status, 0);
  EXPECT_EQ(read_file(one), "old");
  EXPECT_EQ(read_file(two), "old");
  EXPECT_EQ(read_file(folder.file("four.svg")), "unsynced");
  EXPECT_EQ(entries(folder.path()), 4U);  // nothing named aside is left
}

// Files replaced again and again, both ways, while another thread keeps
// opening and reading them by name: the reader always finds a file, and always
// one of the contents whole, never a part or a mixture.
TEST(FileOutput, AReaderNeverSeesAPartialFile) {
  TempDir folder;
  const std::string contents[] = {std::string(200000, 'a'), std::string(3000, 'b'), std::string(70000, 'c')};
  const std::string one = folder.file("one.svg"), two = folder.file("two.svg");
  write_file_atomically(one, contents[0]);
  write_file_atomically(two, contents[0]);
  std::atomic<bool> done{false};
  std::atomic<int> reads{0}, faults{0};
  std::thread reader([&] {
    while (!done) {
      for (const std::string& path : {one, two}) {
        std::ifstream in(path, std::ios::binary);
        const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        faults +=
            !in.is_open() || std::find(std::begin(contents), std::end(contents), got) == std::end(contents);
        ++reads;
      }
    }
  });
  AtomicFileWriter output;
  for (int i = 0; i < 600 || reads < 200; ++i) {
    write_file_atomically(one, contents[i % 3]);
    output.write(two, contents[(i + 1) % 3]);
  }
  done = true;
  reader.join();
  EXPECT_EQ(faults, 0) << "of " << reads << " reads";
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
