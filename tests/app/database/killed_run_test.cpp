// Runs in database mode killed at chosen moments, and a server stopped in the
// middle of a run: no number is ever on two sheets, a range whose sheet was
// never saved stays reserved and is listed by --numbers as "reserved, not
// printed", and the next run continues after everything reserved.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>

#include "../sheet_cells.hpp"
#include "support/tools.hpp"
#include "test_database.hpp"

namespace labrivo {
namespace {

namespace fs = std::filesystem;
using testing::kSettings;
using testing::label_texts;
using testing::labels_on;
using testing::run_labrivo;
using testing::sheet_names_in;
using testing::sheet_paths_in;
using testing::TestDatabase;
using zebrant::testing::read_file;
using zebrant::testing::run_command;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

// "XYZ000053-000104" for the numbers 53 to 104.
std::string range_text(int first, int last) {
  return "XYZ" + label_texts("", first, first)[0] + "-" + label_texts("", last, last)[0];
}

std::string sheet_name(int first, int last) { return range_text(first, last) + " barcodes.png"; }

// The "XYZ000053-000104" lines under "Reserved, not printed:" in --numbers.
std::vector<std::string> listed_as_reserved(const fs::path& folder, const std::string& conninfo) {
  const auto shown = run_labrivo(folder, {"--numbers"}, {{"LABRIVO_DATABASE", conninfo}});
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  std::vector<std::string> ranges;
  std::istringstream lines(shown.out.substr(shown.out.find("Reserved, not printed:")));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line) && line.rfind("  XYZ", 0) == 0) ranges.push_back(line.substr(2, 16));
  return ranges;
}

struct Crash {
  const char* kill_at;  // LABRIVO_TEST_KILL_AT
  int pages;
  std::vector<std::string> sheets_left;     // after the crash
  std::vector<std::string> reserved;        // listed after the crash
  int next_start;                           // where the run after the crash starts
  std::vector<std::string> still_reserved;  // listed after that run
};

void PrintTo(const Crash& crash, std::ostream* out) { *out << crash.kill_at; }

class KilledDatabaseRun : public ::testing::TestWithParam<Crash> {};

TEST_P(KilledDatabaseRun, LeavesItsRangeReservedAndTheNextRunContinuesAfterIt) {
  const Crash& crash = GetParam();
  TestDatabase database;
  TempDir folder;
  write_file(folder.file("conf.ini"), kSettings);
  const std::map<std::string, std::string> in_database = {{"LABRIVO_DATABASE", database.conninfo()}};
  ASSERT_EQ(run_labrivo(folder.path(), {"--init-database"}, in_database).exit_code, 0);

  auto killing = in_database;
  killing["LABRIVO_TEST_KILL_AT"] = crash.kill_at;
  // zbar reads the sheets below: the program's own read-back is not needed here.
  const auto killed =
      run_labrivo(folder.path(), {"--pages", std::to_string(crash.pages), "--no-verify"}, killing);
  ASSERT_EQ(killed.exit_code, 128 + 9) << killed.err;
  EXPECT_EQ(sheet_names_in(folder.path()), crash.sheets_left);
  EXPECT_EQ(listed_as_reserved(folder.path(), database.conninfo()), crash.reserved);

  const auto next = run_labrivo(folder.path(), {"--pages", "1", "--no-verify"}, in_database);
  ASSERT_EQ(next.exit_code, 0) << next.err;
  const int last = crash.next_start + 51;
  EXPECT_TRUE(fs::exists(folder.file(sheet_name(crash.next_start, last)))) << next.err;
  EXPECT_NE(next.err.find("has issued XYZ labels up to XYZ" +
                          label_texts("", crash.next_start - 1, crash.next_start - 1)[0]),
            std::string::npos)
      << next.err;
  EXPECT_EQ(read_file(folder.file("conf.ini")),
            "Herbarium\nTest\nXYZ\n" + label_texts("", last + 1, last + 1)[0]);
  // A sheet saved but not marked by the killed run is found and marked by this one.
  EXPECT_EQ(listed_as_reserved(folder.path(), database.conninfo()), crash.still_reserved);

  // No number twice, and each sheet's numbers are the range the database holds for it.
  const std::vector<std::string> labels = labels_on(sheet_paths_in(folder.path()));
  EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size());
  std::set<std::string> saved_in_database;
  std::istringstream rows(
      database.query("SELECT file_name FROM labrivo.ranges WHERE state = 'saved' AND kind = 'issued'"));
  for (std::string row; std::getline(rows, row);) saved_in_database.insert(row);
  const auto names = sheet_names_in(folder.path());
  EXPECT_EQ(saved_in_database, std::set<std::string>(names.begin(), names.end()));

  // The reserved labels can be made as a reprint; then nothing is left unprinted.
  for (const std::string& range : crash.still_reserved) {
    const auto reprint = run_labrivo(folder.path(), {"--reprint", range.substr(3)}, in_database);
    EXPECT_EQ(reprint.exit_code, 0) << reprint.err;
  }
  EXPECT_EQ(listed_as_reserved(folder.path(), database.conninfo()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    AtEveryMoment, KilledDatabaseRun,
    ::testing::Values(
        // Reserved, the page not yet drawn.
        Crash{"after-reservation:1", 2, {}, {range_text(1, 52)}, 53, {range_text(1, 52)}},
        Crash{
            "after-reservation:2", 3, {sheet_name(1, 52)}, {range_text(53, 104)}, 105, {range_text(53, 104)}},
        Crash{"mid-page:2", 3, {sheet_name(1, 52)}, {range_text(53, 104)}, 105, {range_text(53, 104)}},
        // The page recorded in the folder's ledger, its sheet not saved.
        Crash{"after-ledger:1", 1, {}, {range_text(1, 52)}, 53, {range_text(1, 52)}},
        // The sheet saved, its range not yet marked saved: the next run finds it.
        Crash{"after-sheet:2", 3, {sheet_name(1, 52), sheet_name(53, 104)}, {range_text(53, 104)}, 105, {}}),
    [](const ::testing::TestParamInfo<Crash>& info) {
      std::string name = info.param.kill_at;
      for (char& c : name) {
        if (c == '-' || c == ':') c = '_';
      }
      return name;
    });

// The server stopped by its administrator (fast shutdown) or crashed
// (immediate stop: its processes end at once, warning their clients).
class ServerLostMidRun : public ::testing::TestWithParam<std::string> {};

TEST_P(ServerLostMidRun, TheRunStopsAfterThePageAndTheNextContinuesOnceItIsBack) {
  const std::string& stop = GetParam();
  testing::OwnServer server("lost-" + stop);
  std::optional<TestDatabase> database;
  database.emplace(server.folder());
  TempDir folder;
  write_file(folder.file("conf.ini"), kSettings);
  const std::string conninfo = database->conninfo();
  ASSERT_EQ(run_labrivo(folder.path(), {"--init-database"}, {{"LABRIVO_DATABASE", conninfo}}).exit_code, 0);

  // The run is held still once its first sheet is saved, the server stopped,
  // and the run let go on.
  const std::string script =
      "cd \"$2\" && LABRIVO_DATABASE=\"$1\" \"$0\" --pages 4 --no-verify 2>err.txt & run=$!\n"
      "until ls \"$2\"/*barcodes.png >/dev/null 2>&1; do kill -0 $run || break; sleep 0.01; done\n"
      "kill -STOP $run; \"$3\" $5 \"$4\"; kill -CONT $run; wait $run; echo $?";
  const auto result = run_command({"sh", "-c", script, LABRIVO_PATH, conninfo, folder.path().string(),
                                   TEST_SERVER_SCRIPT, server.folder(), stop});
  EXPECT_EQ(result.out, "1\n") << result.err;
  const std::string err = read_file(folder.file("err.txt"));
  EXPECT_NE(err.find("labrivo: The connection to the numbers database " + database->name() +
                     " on this computer was lost"),
            std::string::npos)
      << err;
  // The documented message alone: not libpq's raw text, nor the server's warning.
  for (const char* raw : {"WARNING", "refused a statement", "server closed the connection unexpectedly"})
    EXPECT_EQ(err.find(raw), std::string::npos) << err;
  const auto saved = sheet_names_in(folder.path());
  ASSERT_GE(saved.size(), 1u);
  ASSERT_LE(saved.size(), 2u);  // the page being drawn when the server stopped is finished
  EXPECT_NE(err.find("The run stopped after " + std::to_string(saved.size()) + " saved page"),
            std::string::npos)
      << err;
  // conf.ini holds the number after the saved pages.
  EXPECT_EQ(read_file(folder.file("conf.ini")),
            "Herbarium\nTest\nXYZ\n" + label_texts("", 52 * saved.size() + 1, 52 * saved.size() + 1)[0]);

  // While it is down, a run is refused before anything is made.
  const auto refused = run_labrivo(folder.path(), {"--pages", "1"}, {{"LABRIVO_DATABASE", conninfo}});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("the server cannot be reached"), std::string::npos) << refused.err;
  EXPECT_EQ(sheet_names_in(folder.path()), saved);

  ASSERT_EQ(run_command({TEST_SERVER_SCRIPT, "resume", server.folder()}).exit_code, 0);
  const auto next = run_labrivo(folder.path(), {"--pages", "1"}, {{"LABRIVO_DATABASE", conninfo}});
  ASSERT_EQ(next.exit_code, 0) << next.err;
  const auto sheets = sheet_paths_in(folder.path());
  EXPECT_EQ(sheets.size(), saved.size() + 1);
  const std::vector<std::string> labels = labels_on(sheets);
  EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size());
  EXPECT_EQ(labels.size(), 52 * sheets.size());
  // Every saved sheet is recorded as saved; nothing else is.
  EXPECT_EQ(database->query("SELECT count(*) FROM labrivo.ranges WHERE state = 'saved'"),
            std::to_string(sheets.size()) + "\n");
  database.reset();  // dropped while the server still runs
}

INSTANTIATE_TEST_SUITE_P(ShutDownOrCrashed, ServerLostMidRun, ::testing::Values("pause", "crash"));

}  // namespace
}  // namespace labrivo
