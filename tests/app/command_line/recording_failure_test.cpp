// Runs whose ledger line or sheet cannot be written: the ledger not writable by
// the user who runs, and a full disk. Whatever failed, once the saved sheets are
// moved away (as printed sheets are) and the fault is mended, the next run makes
// no number that a saved sheet holds. The sheets are read back with zbar.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../sheet_cells.hpp"
#include "app/ledger.hpp"
#include "support/small_disk.hpp"
#include "support/tools.hpp"

namespace labrivo {
namespace {

namespace fs = std::filesystem;
using testing::labels_on;
using testing::sheet_names_in;
using testing::sheet_paths_in;
using zebrant::testing::CommandResult;
using zebrant::testing::read_file;
using zebrant::testing::run_command;
using zebrant::testing::ScopedWorkingDirectory;
using zebrant::testing::SmallDisk;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

constexpr const char* kRecordingSettings = "Herbarium\nTest\nXYZ\n000001";
constexpr uid_t kNobody = 65534;

// Runs labrivo in `folder`; through `runner` (a command that runs the rest as
// another user) when one is given.
CommandResult run_labrivo(const fs::path& folder, const std::vector<std::string>& runner,
                          const std::vector<std::string>& arguments) {
  const ScopedWorkingDirectory in_folder(folder);
  std::vector<std::string> command = runner;
  command.push_back(LABRIVO_PATH);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return run_command(command);
}

// The highest number the ledger lists as issued, 0 when none.
int highest_recorded(const fs::path& folder) {
  int highest = 0;
  for (const LedgerEntry& entry : read_ledger(folder))
    if (entry.kind == LedgerKind::issued) highest = std::max(highest, std::stoi(entry.last));
  return highest;
}

// After a failed run in `work`: its sheets are moved away, the fault mended,
// and a run of two pages (through `runner`) makes only numbers no saved sheet
// holds, all above every number recorded before.
void expect_no_number_made_twice(const fs::path& work, const std::function<void()>& mend,
                                 const std::vector<std::string>& runner) {
  const int recorded = highest_recorded(work);
  TempDir archive;
  for (const std::string& name : sheet_names_in(work)) {  // perhaps to another file system
    fs::copy_file(work / name, archive.path() / name);
    fs::remove(work / name);
  }
  mend();
  const CommandResult next = run_labrivo(work, runner, {"--pages", "2"});
  ASSERT_EQ(next.exit_code, 0) << next.err;

  const std::vector<std::string> before = labels_on(sheet_paths_in(archive.path()));
  const std::vector<std::string> after = labels_on(sheet_paths_in(work));
  EXPECT_EQ(after, testing::label_texts("XYZ", recorded + 1, recorded + 104)) << next.err;
  // Sorted: the last is the highest.
  if (!before.empty()) {
    EXPECT_LE(std::stoi(before.back().substr(3)), recorded) << "saved, not recorded";
  }
  EXPECT_EQ(std::adjacent_find(before.begin(), before.end()), before.end());
}

TEST(RecordingFailure, AnUnwritableLedgerSavesNoSheetAndIssuesNothing) {
  TempDir work;
  write_file(work.file("conf.ini"), kRecordingSettings);
  ASSERT_EQ(run_labrivo(work.path(), {}, {"--pages", "1"}).exit_code, 0);
  // The ledger stays root's while the run is somebody else's; a user who is
  // not root gets a ledger without write permission.
  std::vector<std::string> runner;
  if (::geteuid() == 0) {
    runner = {"setpriv", "--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody),
              "--clear-groups"};
    ASSERT_EQ(::chown(work.path().c_str(), kNobody, kNobody), 0);
  } else {
    fs::permissions(work.file(kLedgerFileName), fs::perms::owner_read | fs::perms::group_read);
  }
  const std::string ledger = read_file(work.file(kLedgerFileName));
  const auto sheets = sheet_names_in(work.path());

  const CommandResult failed = run_labrivo(work.path(), runner, {"--pages", "3"});
  EXPECT_EQ(failed.exit_code, 1);
  // Found before any page is drawn.
  EXPECT_EQ(
      failed.err,
      "labrivo: Cannot write the ledger './labels-issued.csv': Permission denied. Every page is recorded "
      "there before it is saved; nothing was made.\n");
  EXPECT_EQ(sheet_names_in(work.path()), sheets);
  EXPECT_EQ(read_file(work.file(kLedgerFileName)), ledger);
  EXPECT_EQ(read_file(work.file("conf.ini")), "Herbarium\nTest\nXYZ\n000053");

  expect_no_number_made_twice(
      work.path(), [&] { fs::permissions(work.file(kLedgerFileName), fs::perms::all); }, runner);
}

TEST(RecordingFailure, AFullDiskNeverLeavesASavedSheetUnrecorded) {
  TempDir folder;
  fs::create_directory(folder.path() / "disk");
  SmallDisk disk(folder.path() / "disk", "200k");  // room for one sheet of about 120 kB, not two
  if (!disk.mounted()) GTEST_SKIP() << "no file system can be mounted here (needs root)";
  const fs::path work = folder.path() / "disk";
  write_file((work / "conf.ini").string(), kRecordingSettings);

  const CommandResult failed = run_labrivo(work, {}, {"--pages", "3"});
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_NE(failed.err.find("No space left on device"), std::string::npos) << failed.err;
  // Every saved sheet is recorded, and conf.ini, where it could be written,
  // stores the number after the last recorded one.
  const int recorded = highest_recorded(work);
  const std::vector<std::string> saved = labels_on(sheet_paths_in(work));
  if (!saved.empty()) {
    EXPECT_LE(std::stoi(saved.back().substr(3)), recorded) << "saved, not recorded";
  }
  const std::string settings = read_file((work / "conf.ini").string());
  EXPECT_TRUE(settings == kRecordingSettings ||
              settings == "Herbarium\nTest\nXYZ\n" + testing::label_texts("", recorded + 1, recorded + 1)[0])
      << settings;

  expect_no_number_made_twice(work, [&] { disk.grow(); }, {});
}

}  // namespace
}  // namespace labrivo
