// Saving SVG documents: plain and gzip files, and failures that leave nothing behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "support/tools.hpp"
#include "symbology/codex.hpp"
#include "writer/file_output.hpp"
#include "writer/svg_writer.hpp"

namespace zebrant {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Decompression is left to the gzip program, so the check doesn't depend on the library reading
// back its own output. A failing exit code is recorded without stopping the test, and what was
// decoded is still compared.
std::string gunzip(const std::string& bytes) {
  const auto result = testing::run_command({"gzip", "-dc"}, bytes);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  return result.out;
}

TEST(SvgSave, PlainFileHoldsTheIndentedForm) {
  TempDir folder;
  // Makes the relative name "label" land in the scratch folder. It is declared after the folder
  // and so destroyed before it, which takes the process out of the folder first.
  testing::ScopedWorkingDirectory inside(folder.path());
  Code39 symbol("A", nullptr, false);
  const std::string expected = std::get<std::string>(symbol.render());
  // Puts a file at the target beforehand: the save has to replace it whole, as leftover bytes
  // would break the comparison below.
  testing::write_file("label.svg", "old and longer content that must disappear entirely");

  EXPECT_EQ(symbol.save("label"), "label.svg");  // as formed, not made absolute
  EXPECT_EQ(testing::read_file("label.svg"), expected);
  EXPECT_TRUE(testing::xml_well_formed(expected));
  // Exactly one entry means that the old file was replaced and no temporary file stayed beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST(SvgSave, CompressedFileIsGzipOfTheCompactForm) {
  TempDir folder;
  Code39 symbol("A", nullptr, false);
  // The clock is read on both sides of the save, because the gzip header stores the time in whole
  // seconds and can only be checked against a range.
  const std::time_t before = std::time(nullptr);
  const std::string name = symbol.save(folder.file("label"), WriterOptions{{"compress", true}});
  const std::time_t after = std::time(nullptr);
  ASSERT_EQ(name, folder.file("label.svgz"));
  EXPECT_FALSE(fs::exists(folder.file("label.svg")));

  const std::string bytes = testing::read_file(name);
  // Rendering with compress gives the compact text, still uncompressed; the gzip step belongs to
  // saving.
  const std::string compact = std::get<std::string>(symbol.render(WriterOptions{{"compress", true}}));
  EXPECT_EQ(gunzip(bytes), compact);
  EXPECT_TRUE(testing::xml_well_formed(compact));

  // Header (RFC 1952): magic, deflate, FNAME flag, modification time, XFL 2 for
  // the slowest (level 9) compression, then the base name ending in a zero byte.
  ASSERT_GT(bytes.size(), 10u);
  EXPECT_EQ(bytes.substr(0, 3), "\x1f\x8b\x08");
  EXPECT_EQ(bytes[3] & 0x08, 0x08);
  std::time_t mtime = 0;
  // The time is stored lowest byte first, so the loop runs from byte 7 down to 4: bytes 01 02 00
  // 00 give 0, 0, 2, then 2 x 256 + 1 = 513. Without the cast, bytes from 0x80 up could count as
  // negative.
  for (int i = 7; i >= 4; --i) mtime = mtime * 256 + static_cast<unsigned char>(bytes[i]);
  EXPECT_GE(mtime, before);
  EXPECT_LE(mtime, after);
  EXPECT_EQ(bytes[8], 2);
  EXPECT_EQ(bytes.substr(10, bytes.find('\0', 10) - 10), "label.svgz");
}

struct Unwritable {
  const char* label;
  // A plain function pointer, so the lambdas can't capture; each sets up its obstacle through the
  // folder it is given and returns a name without extension.
  std::string (*filename)(const TempDir&);
};

TEST(SvgSave, UnwritablePlacesRaiseAnErrorNamingTheFileAndLeaveNothing) {
  const Unwritable cases[] = {
      {"missing folder", [](const TempDir& d) { return d.file("missing/label"); }},
      {"parent is a file",
       [](const TempDir& d) {
         testing::write_file(d.file("plain"), "x");
         return d.file("plain/label");
       }},
      {"name is a folder",
       [](const TempDir& d) {
         // Here the folder accepts new files and just the final name is taken, so the failure
         // comes from putting the document in place.
         fs::create_directory(d.file("label.svg"));
         return d.file("label");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir folder;
    const std::string filename = c.filename(folder);
    // Counted after the obstacle is set up, since that may add an entry: 0 for the missing folder,
    // 1 for the other two. The count is recursive so that a stray file further down would show as
    // well.
    const auto entries_before = std::distance(fs::recursive_directory_iterator(folder.path()), {});
    Code39 symbol("A");
    try {
      symbol.save(filename);
      ADD_FAILURE() << "saved";
    } catch (const FileWriteError& error) {
      EXPECT_NE(std::string(error.what()).find(filename + ".svg"), std::string::npos) << error.what();
    }
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(folder.path()), {}), entries_before);
  }
}

// Root may write anywhere, so the save runs in a child process that, under
// root, gives up its rights first.
TEST(SvgSave, FolderWithoutWritePermission) {
  TempDir folder;
  fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
  const std::string filename = folder.file("label");
  // The child's exit code tells the outcomes apart: 0 for an error naming the file, 1 for no
  // error, 2 if root's rights couldn't be given up, 3 for an error without the name. The change of
  // user stays within the child.
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && ::setuid(65534) != 0) std::_Exit(2);
        try {
          Code39("A").save(filename, WriterOptions{{"compress", true}});
        } catch (const FileWriteError& error) {
          // std::_Exit runs no destructors, so the child doesn't clean up the folder that the
          // parent still checks.
          std::_Exit(std::string(error.what()).find(filename + ".svgz") != std::string::npos ? 0 : 3);
        }
        std::_Exit(1);
      },
      ::testing::ExitedWithCode(0), "");
  // Gives the owner full rights again before the folder's cleanup, which couldn't delete entries
  // from a read-only folder.
  fs::permissions(folder.path(), fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(SvgSave, SavesOnlySvgDocuments) {
  SVGWriter writer;
  EXPECT_THROW(writer.save("x", Image(1, 1, PixelFormat::RGB, Rgba{})), std::invalid_argument);
}

}  // namespace
}  // namespace zebrant
