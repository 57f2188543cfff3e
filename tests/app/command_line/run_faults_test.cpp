// Runs without a window that must refuse, or must not overwrite: a folder
// whose "conf.ini" is missing or a link that leads nowhere (the labels would
// carry no letter code), and a reprint on a roll, whose ZPL file is its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/tools.hpp"

namespace labrivo {
namespace {

namespace fs = std::filesystem;
using zebrant::testing::CommandResult;
using zebrant::testing::file_names_in;
using zebrant::testing::read_file;
using zebrant::testing::run_command;
using zebrant::testing::ScopedWorkingDirectory;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

CommandResult labrivo(const fs::path& folder, const std::vector<std::string>& arguments) {
  const ScopedWorkingDirectory in_folder(folder);
  std::vector<std::string> command = {LABRIVO_PATH};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return run_command(command);
}

TEST(RunWithoutTheWindow, RefusesAFolderWithoutAReadableSettingsFile) {
  const struct {
    const char* name;
    bool dangling_link;
    std::string message;
  } folders[] = {
      {"no conf.ini", false,
       "labrivo: conf.ini is not in this folder: a run without the window takes its header lines, letter "
       "code "
       "and next free number from it. Start the window here once, or write the file; nothing was made.\n"},
      {"a link to a share that is not mounted", true,
       "labrivo: conf.ini is a link to '/nonexistent-share/conf.ini', which does not exist (a share that is "
       "not "
       "mounted?). A run without the window takes its letter code and next free number from it; nothing was "
       "made.\n"},
  };
  // Asking for zero pages is refused as well, although it would make no label. The reprint names
  // its letter code with --code, and even that does not stand in for the missing file.
  const std::vector<std::vector<std::string>> runs = {
      {"--pages", "1"}, {"--pages", "0"}, {"--reprint", "000001-000005", "--code", "XYZ"}};
  for (const auto& folder_kind : folders) {
    for (const auto& arguments : runs) {
      SCOPED_TRACE(std::string(folder_kind.name) + ", " + arguments[0] + " " + arguments[1]);
      TempDir folder;
      // Creating a link does not require its target to exist, so this yields a conf.ini that is
      // present by name but cannot be opened.
      if (folder_kind.dangling_link)
        fs::create_symlink("/nonexistent-share/conf.ini", folder.file("conf.ini"));
      // Taken after the link is made, so one comparison serves both kinds of folder: the refused
      // run may neither add a file, such as a fresh conf.ini, nor remove the link.
      const std::set<std::string> before = file_names_in(folder.path());
      const CommandResult run = labrivo(folder.path(), arguments);
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_EQ(run.err, folder_kind.message);
      EXPECT_EQ(file_names_in(folder.path()), before);
    }
  }
}

// In ZPL each label format opens with ^XA, so counting these counts the labels. The search resumes
// one character past the last hit; text without any gives 0.
int labels_in(const std::string& zpl) {
  int count = 0;
  for (std::size_t at = zpl.find("^XA"); at != std::string::npos; at = zpl.find("^XA", at + 1)) ++count;
  return count;
}

TEST(RunWithoutTheWindow, AReprintOnARollKeepsTheRunsZplAndSavesItsOwn) {
  TempDir folder;
  write_file(folder.file("conf.ini"), "Herbarium\nTest\nXYZ\n000001");
  const CommandResult run = labrivo(folder.path(), {"--pages", "1", "--layout", "roll-50x25"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string issued = read_file(folder.file("XYZ000001-000052 labels.zpl"));
  // One page means 52 labels on a roll too. Checking this first keeps the comparisons below from
  // passing on an empty file.
  ASSERT_EQ(labels_in(issued), 52);

  const CommandResult reprint =
      labrivo(folder.path(), {"--reprint", "000001-000052", "--layout", "roll-50x25"});
  ASSERT_EQ(reprint.exit_code, 0) << reprint.err;
  EXPECT_NE(reprint.err.find("labrivo: saved XYZ000001-000052 reprint labels.zpl\n"), std::string::npos)
      << reprint.err;
  // Both runs cover the same numbers, so the word "reprint" in the name is all that keeps the two
  // files apart.
  EXPECT_EQ(read_file(folder.file("XYZ000001-000052 labels.zpl")), issued);
  // The same labels again, dot for dot.
  EXPECT_EQ(read_file(folder.file("XYZ000001-000052 reprint labels.zpl")), issued);

  // A second reprint of the same labels replaces only the first reprint's files.
  const CommandResult again =
      labrivo(folder.path(), {"--reprint", "000001-000052", "--layout", "roll-50x25"});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(read_file(folder.file("XYZ000001-000052 labels.zpl")), issued);
}

}  // namespace
}  // namespace labrivo
