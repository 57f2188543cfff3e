// Labrivo processes sharing one folder, and processes killed at chosen
// moments: no label number may ever be on two sheets, and a run after a crash
// continues after the last saved label. The sheets are read back with zbar.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "../sheet_cells.hpp"
#include "support/tools.hpp"

namespace labrivo {
namespace {

namespace fs = std::filesystem;
using testing::label_texts;
using testing::labels_on;
using testing::sheet_names_in;
using testing::sheet_paths_in;
using zebrant::testing::read_file;
using zebrant::testing::run_command;
using zebrant::testing::ScopedWorkingDirectory;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

// Each test writes a conf.ini into a temporary folder, makes that folder the working directory and
// runs the labrivo binary there as a subprocess. What counts is the state a run leaves behind:
// sheets, ledger, conf.ini and lock file. The fourth line of conf.ini is the next free number. A
// full page holds 52 labels here, so a page starting at n ends at n + 51 and moves the next free
// number to n + 52. tail() builds the ledger records that ledger_tails() should read back, and the
// labels decoded from the images are compared with a complete expected list.
constexpr const char* kSettings = "Herbarium\nTest\nXYZ\n000001";

// The ledger's lines without time, user and host: "XYZ,000001,000052,<file>,issued".
std::vector<std::string> ledger_tails(const fs::path& folder) {
  std::vector<std::string> tails;
  // A missing ledger counts as no records. The mid-page:1 crash needs this: that run dies before
  // anything is recorded, and 0 entries are expected.
  if (!fs::exists(folder / "labels-issued.csv")) return tails;
  std::istringstream lines(read_file((folder / "labels-issued.csv").string()));
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "time,user,host,letter_code,first,last,file,kind");
  // Time, user and host differ from run to run, so they are checked for shape only. The one group
  // takes all that follows the third comma: "...Z,anna,pc,XYZ,000001,..." gives "XYZ,000001,...".
  const std::regex record("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ,[^,]+,[^,]+,(.*)");
  while (std::getline(lines, line)) {
    std::smatch match;
    // A record of the wrong shape fails here but does not end the loop. Its group is then empty
    // and an empty string is stored, so the number of entries still equals the number of lines.
    EXPECT_TRUE(std::regex_match(line, match, record)) << line;
    tails.push_back(match[1]);
  }
  return tails;
}

// The record expected for one issued sheet: tail(1, 52) gives "XYZ,000001,000052,XYZ000001-000052
// barcodes.png,issued". With an empty letter code label_texts returns bare six-digit numbers, and
// a range from a number to itself has one element, hence the [0].
std::string tail(int first, int last) {
  const std::string numbers = label_texts("", first, first)[0] + "-" + label_texts("", last, last)[0];
  return "XYZ," + label_texts("", first, first)[0] + "," + label_texts("", last, last)[0] + ",XYZ" + numbers +
         " barcodes.png,issued";
}

// Matched against the whole of stderr, so a refused run may print nothing else. The only group is
// the process number of the run that holds the folder.
const std::regex kInUse(
    "labrivo: This folder is in use by another run \\(host [^,]+, process (\\d+), started "
    "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\\)\\. Try again when that run has finished; nothing was "
    "made\\.\n");

TEST(SharedFolderProcesses, ASecondBatchRunIsRefusedWhileTheFirstHoldsTheFolder) {
  TempDir folder;
  write_file(folder.file("conf.ini"), kSettings);
  ScopedWorkingDirectory in_folder(folder.path());
  // The second starts once the first holds the lock (its pid is in the lock file).
  const std::string script =
      "\"$0\" --pages 4 2>first.txt & first=$!\n"
      "until grep -qx \"pid $first\" labrivo.lock 2>/dev/null; do kill -0 $first || break; sleep 0.005; "
      "done\n"
      "\"$0\" --pages 1 2>second.txt; second=$?\n"
      "wait $first; echo \"$first $? $second\"";
  // sh -c hands the word after the script to it as $0, so "$0" is the program under test. grep -x
  // wants the whole line, or pid 12 would also match pid 123. The kill -0 ends the waiting loop if
  // the first run dies without ever taking the lock; otherwise the test would hang.
  const auto result = run_command({"sh", "-c", script, LABRIVO_PATH});
  std::istringstream statuses(result.out);
  std::string first_pid;
  // Neither expected status is -1, so a script that prints too little fails the checks below.
  int first_status = -1, second_status = -1;
  statuses >> first_pid >> first_status >> second_status;
  EXPECT_EQ(first_status, 0) << read_file(folder.file("first.txt"));
  EXPECT_EQ(second_status, 1);
  const std::string refusal = read_file(folder.file("second.txt"));
  std::smatch match;
  // Must stop the test on a mismatch, because the group is read next. The match points into
  // refusal, which therefore has to be a named string that outlives it.
  ASSERT_TRUE(std::regex_match(refusal, match, kInUse)) << refusal;
  EXPECT_EQ(match[1], first_pid);

  // Only the first run's sheets, each number once.
  EXPECT_EQ(labels_on(sheet_paths_in(folder.path())), label_texts("XYZ", 1, 208));
  // Four pages of 52 labels make 208 numbers and four records. A fifth record would mean that the
  // refused run had written to the ledger too.
  EXPECT_EQ(ledger_tails(folder.path()),
            (std::vector<std::string>{tail(1, 52), tail(53, 104), tail(105, 156), tail(157, 208)}));
  EXPECT_EQ(read_file(folder.file("conf.ini")), "Herbarium\nTest\nXYZ\n000209");
  // A run that ends normally removes its lock file, unlike the killed runs further down.
  EXPECT_FALSE(fs::exists(folder.file("labrivo.lock")));
}

// Started at the same moment: whichever runs, one after the other or alone,
// no number is made twice, and every refused run says why.
TEST(SharedFolderProcesses, RunsStartedTogetherNeverShareANumber) {
  TempDir folder;
  write_file(folder.file("conf.ini"), kSettings);
  ScopedWorkingDirectory in_folder(folder.path());
  const std::string script =
      "\"$0\" --pages 1 2>err1.txt & p1=$!; \"$0\" --pages 1 2>err2.txt & p2=$!; "
      "\"$0\" --pages 1 2>err3.txt & p3=$!\n"
      "wait $p1; e1=$?; wait $p2; e2=$?; wait $p3; e3=$?; echo \"$e1 $e2 $e3\"";
  const auto result = run_command({"sh", "-c", script, LABRIVO_PATH});
  std::istringstream statuses(result.out);
  int runs = 0;
  for (int k = 1; k <= 3; ++k) {
    int status = -1;
    statuses >> status;
    const std::string err = read_file(folder.file("err" + std::to_string(k) + ".txt"));
    // How many runs get through depends on timing, so the test counts them and derives its
    // expectations from the count. A run that did not succeed must have been refused for the lock
    // and for no other reason.
    if (status == 0) {
      ++runs;
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_TRUE(std::regex_match(err, kInUse)) << err;
    }
  }
  // With no successful run the checks below would compare nothing with nothing. With two, they
  // expect labels 1 to 104, two records and 000105 in conf.ini.
  ASSERT_GE(runs, 1);
  EXPECT_EQ(labels_on(sheet_paths_in(folder.path())), label_texts("XYZ", 1, 52 * runs));
  EXPECT_EQ(ledger_tails(folder.path()).size(), static_cast<std::size_t>(runs));
  EXPECT_EQ(read_file(folder.file("conf.ini")),
            "Herbarium\nTest\nXYZ\n" + label_texts("", 52 * runs + 1, 52 * runs + 1)[0]);
}

// One kill point, the state it must leave on disk and where the following run must begin. The
// start follows the ledger and not the sheets: it is 52 * ledger_lines + 1, so three records give
// 157 even when only two sheets were saved.
struct Crash {
  const char* kill_at;  // LABRIVO_TEST_KILL_AT
  int pages;
  std::vector<std::string> sheets_left;  // after the crash
  int ledger_lines;                      // after the crash
  int next_start;                        // where the run after the crash starts
  const char* reason;                    // what that run says, "" when nothing
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Crash. Without it a failing case would be shown as raw bytes.
void PrintTo(const Crash& crash, std::ostream* out) { *out << crash.kill_at; }

class KilledRun : public ::testing::TestWithParam<Crash> {};

TEST_P(KilledRun, TheNextRunContinuesAfterTheLastSavedLabel) {
  const Crash& crash = GetParam();
  TempDir folder;
  write_file(folder.file("conf.ini"), kSettings);
  ScopedWorkingDirectory in_folder(folder.path());

  // env sets the variable for this one process, so the run after the crash is not killed as well.
  const auto killed = run_command({"env", std::string("LABRIVO_TEST_KILL_AT=") + crash.kill_at, LABRIVO_PATH,
                                   "--pages", std::to_string(crash.pages)});
  // A process ended by signal 9 is reported as 137. That signal cannot be caught, so no cleanup
  // code of the run gets to execute. If the kill point was not reached, the remaining checks would
  // mean nothing.
  ASSERT_EQ(killed.exit_code, 128 + 9) << killed.err;
  EXPECT_EQ(sheet_names_in(folder.path()), crash.sheets_left);
  EXPECT_EQ(ledger_tails(folder.path()).size(), static_cast<std::size_t>(crash.ledger_lines));
  // Still the old number, even in the cases where whole sheets were saved. The next run therefore
  // has to learn from the ledger that these numbers are taken.
  EXPECT_EQ(read_file(folder.file("conf.ini")), kSettings);
  // The dead run's lock file is still there, naming it; it blocks nobody.
  EXPECT_NE(read_file(folder.file("labrivo.lock")).find("\npid "), std::string::npos);

  const auto next = run_command({LABRIVO_PATH, "--pages", "1"});
  ASSERT_EQ(next.exit_code, 0) << next.err;
  const std::string start = label_texts("", crash.next_start, crash.next_start)[0];
  // The reason is empty only for mid-page:1, where the ledger is empty and the start in conf.ini
  // still holds.
  if (*crash.reason) {
    EXPECT_NE(next.err.find(std::string("labrivo: ") + crash.reason + " Starting at XYZ" + start +
                            ", not XYZ000001.\n"),
              std::string::npos)
        << next.err;
  }
  const std::string last = label_texts("", crash.next_start + 51, crash.next_start + 51)[0];
  EXPECT_TRUE(fs::exists(folder.file("XYZ" + start + "-" + last + " barcodes.png"))) << next.err;
  EXPECT_EQ(ledger_tails(folder.path()).back(), tail(crash.next_start, crash.next_start + 51));
  EXPECT_EQ(read_file(folder.file("conf.ini")),
            "Herbarium\nTest\nXYZ\n" + label_texts("", crash.next_start + 52, crash.next_start + 52)[0]);

  // Every label on the saved sheets once; only the numbers recorded for a sheet
  // that was never saved are skipped.
  std::vector<std::string> expected = label_texts("XYZ", 1, 52 * static_cast<int>(crash.sheets_left.size()));
  // For after-ledger:3 the saved sheets hold 1 to 104 and the new one 157 to 208; 105 to 156 were
  // recorded for the lost third sheet and must not appear.
  const auto next_sheet = label_texts("XYZ", crash.next_start, crash.next_start + 51);
  expected.insert(expected.end(), next_sheet.begin(), next_sheet.end());
  EXPECT_EQ(labels_on(sheet_paths_in(folder.path())), expected);
}

INSTANTIATE_TEST_SUITE_P(
    AtEveryMoment, KilledRun,
    ::testing::Values(Crash{"mid-page:1", 2, {}, 0, 1, ""},
                      Crash{"mid-page:2",
                            3,
                            {"XYZ000001-000052 barcodes.png"},
                            1,
                            53,
                            "The ledger labels-issued.csv lists the labels up to XYZ000052 as issued."},
                      // The ledger line is written before the sheet: its numbers are issued
                      // although the sheet was never saved.
                      Crash{"after-ledger:1",
                            1,
                            {},
                            1,
                            53,
                            "The ledger labels-issued.csv lists the labels up to XYZ000052 as issued."},
                      Crash{"after-ledger:3",
                            3,
                            {"XYZ000001-000052 barcodes.png", "XYZ000053-000104 barcodes.png"},
                            3,
                            157,
                            "The ledger labels-issued.csv lists the labels up to XYZ000156 as issued."},
                      Crash{"after-sheet:2",
                            3,
                            {"XYZ000001-000052 barcodes.png", "XYZ000053-000104 barcodes.png"},
                            2,
                            105,
                            "The ledger labels-issued.csv lists the labels up to XYZ000104 as issued."}),
    [](const ::testing::TestParamInfo<Crash>& info) {
      std::string name = info.param.kill_at;
      // GoogleTest accepts only letters, digits and underscores in the name of a case, so
      // "mid-page:1" becomes "mid_page_1".
      for (char& c : name) {
        if (c == '-' || c == ':') c = '_';
      }
      return name;
    });

TEST(ReprintProgram, MakesIssuedLabelsAgainAndRefusesOthers) {
  TempDir folder;
  write_file(folder.file("conf.ini"), kSettings);
  ScopedWorkingDirectory in_folder(folder.path());
  // Starting at slot 51 of 52 leaves room for two labels, so this run issues just 000001 and
  // 000002.
  auto result = run_command({LABRIVO_PATH, "--pages", "1", "--start-slot", "51"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err,
            "labrivo: page 1 of 1: 2 labels\n"
            "labrivo: 1 page made; 2 of 2 labels verified; the next free number is 000003\n");

  // The range straddles the end of what was issued: 000002 exists, 000003 does not. One unissued
  // number refuses the whole range.
  result = run_command({LABRIVO_PATH, "--reprint", "000002-000003"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(
      result.err,
      "labrivo: The label XYZ000003 was never issued (the ledger labels-issued.csv does not list it), so it "
      "cannot be reprinted; nothing was made.\n");
  result = run_command({LABRIVO_PATH, "--reprint", "000001-000002", "--code", "ABC"});
  EXPECT_EQ(result.exit_code, 1);

  result = run_command({LABRIVO_PATH, "--reprint", "000001-000002", "--start-slot", "7"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err,
            "labrivo: page 1 of 1: 2 labels\n"
            "labrivo: 2 labels reprinted on 1 page; conf.ini was not changed\n");
  // A reprint uses up no numbers, so the next free one stays 000003. The ledger still gains a
  // record, of the kind "reprint" and with a file name of its own.
  EXPECT_EQ(read_file(folder.file("conf.ini")), "Herbarium\nTest\nXYZ\n000003");
  EXPECT_EQ(ledger_tails(folder.path()).back(),
            "XYZ,000001,000002,XYZ000001-000002 reprint barcodes.png,reprint");
  const zebrant::Image sheet = zebrant::read_png(folder.file("XYZ000001-000002 reprint barcodes.png"));
  TempDir cells;
  // Cells count from 0 and slots from 1, so the label put at --start-slot 7 is found in cell 6.
  EXPECT_EQ(testing::labels_in_cell(sheet, 6, cells.path().string()), label_texts("XYZ", 1, 1));
  EXPECT_EQ(testing::labels_in_cell(sheet, 7, cells.path().string()), label_texts("XYZ", 2, 2));
  EXPECT_EQ(labels_on({folder.file("XYZ000001-000002 reprint barcodes.png")}), label_texts("XYZ", 1, 2));
}

TEST(ReprintProgram, AMalformedLedgerStopsEveryRun) {
  TempDir folder;
  write_file(folder.file("conf.ini"), kSettings);
  const std::string ledger =
      "time,user,host,letter_code,first,last,file,kind\n"
      "2026-12-14T09:05:00Z,anna,pc,XYZ,000001,000052,XYZ000001-000052 barcodes.png,issued\n"
      "2026-12-14T09:06:00Z,anna,pc,XYZ,000053,000104\n";
  write_file(folder.file("labels-issued.csv"), ledger);
  ScopedWorkingDirectory in_folder(folder.path());
  // The reprint asks for a label that the intact second line lists as issued, yet it is refused
  // too: one bad line makes the whole ledger unusable.
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {LABRIVO_PATH, "--pages", "1"}, {LABRIVO_PATH, "--reprint", "000001-000001"}}) {
    const auto result = run_command(arguments);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err,
              "labrivo: Line 3 of the ledger './labels-issued.csv' has 6 fields, not 8 (or 9 with a layout): "
              "\"2026-12-14T09:06:00Z,anna,pc,XYZ,000053,000104\". Runs in this folder refuse to guess which "
              "numbers are issued; correct the line by hand. Nothing was made.\n");
  }
  EXPECT_EQ(read_file(folder.file("labels-issued.csv")), ledger);
  EXPECT_EQ(read_file(folder.file("conf.ini")), kSettings);
  EXPECT_TRUE(sheet_names_in(folder.path()).empty());
}

}  // namespace
}  // namespace labrivo
