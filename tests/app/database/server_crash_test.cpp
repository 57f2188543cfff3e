// A server that commits asynchronously (synchronous_commit = off, a common
// tuning) and then crashes: its last commits are lost unless they waited for
// the disk. A reservation must always wait, so that no number it gave out is
// given out again after the crash.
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
using testing::labels_on;
using testing::OwnServer;
using testing::psql;
using testing::run_labrivo;
using testing::sheet_names_in;
using testing::sheet_paths_in;
using testing::TestDatabase;
using zebrant::testing::read_file;
using zebrant::testing::run_command;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

constexpr int kWorkstations = 4;

// Runs labrivo in the folders 0 to 3 under `root` at once, `pages` pages each
// and without the program's own read-back (zbar reads the sheets below);
// every run must end well.
void print_at_once(const fs::path& root, const std::string& conninfo, int pages) {
  const std::string script =
      "cd \"$2\" && for k in 0 1 2 3; do (cd \"$k\" && LABRIVO_DATABASE=\"$1\" \"$0\" --pages $3 --no-verify "
      "2>err.txt; echo $? >status.txt) & done; wait";
  ASSERT_EQ(run_command({"sh", "-c", script, LABRIVO_PATH, conninfo, root.string(), std::to_string(pages)})
                .exit_code,
            0);
  for (int k = 0; k < kWorkstations; ++k) {
    const fs::path folder = root / std::to_string(k);
    EXPECT_EQ(read_file((folder / "status.txt").string()), "0\n") << read_file((folder / "err.txt").string());
  }
}

std::vector<std::string> every_sheet(const fs::path& root) {
  std::vector<std::string> sheets;
  for (int k = 0; k < kWorkstations; ++k) {
    for (const std::string& path : sheet_paths_in(root / std::to_string(k))) sheets.push_back(path);
  }
  return sheets;
}

// "first|last" of every issued range the database holds, and of every sheet.
std::multiset<std::string> issued_in(const TestDatabase& database) {
  std::multiset<std::string> ranges;
  std::istringstream rows(
      database.query("SELECT first_number || '|' || last_number FROM labrivo.ranges WHERE kind = 'issued'"));
  for (std::string row; std::getline(rows, row);) ranges.insert(row);
  return ranges;
}

std::multiset<std::string> ranges_of(const std::vector<std::string>& sheets) {
  std::multiset<std::string> ranges;
  for (const std::string& path : sheets) {
    const std::string name = fs::path(path).filename().string();
    ranges.insert(std::to_string(std::stoi(name.substr(3, 6))) + "|" +
                  std::to_string(std::stoi(name.substr(10, 6))));
  }
  return ranges;
}

TEST(ServerCrash, FourWorkstationsIssueEveryNumberOnceAcrossACrashUnderAsynchronousCommit) {
  OwnServer server("crash");
  // The server writes asynchronous commits out only every 10 seconds, so a
  // crash right after the runs loses every commit that did not wait for it.
  ASSERT_EQ(psql("postgres", "ALTER SYSTEM SET wal_writer_delay = '10s'", server.folder()).exit_code, 0);
  ASSERT_EQ(psql("postgres", "SELECT pg_reload_conf()", server.folder()).exit_code, 0);
  std::optional<TestDatabase> database;
  database.emplace(server.folder());
  const std::string conninfo = database->conninfo();
  TempDir root;
  ASSERT_EQ(run_labrivo(root.path(), {"--init-database"}, {{"LABRIVO_DATABASE", conninfo}}).exit_code, 0);
  // Set for the database, as an administrator tunes it; every new session takes it.
  database->query("ALTER DATABASE " + database->name() + " SET synchronous_commit = off");
  EXPECT_EQ(database->query("SHOW synchronous_commit"), "off\n");
  for (int k = 0; k < kWorkstations; ++k) {
    fs::create_directory(root.path() / std::to_string(k));
    write_file((root.path() / std::to_string(k) / "conf.ini").string(), kSettings);
  }

  print_at_once(root.path(), conninfo, 2);
  const std::vector<std::string> before_crash = every_sheet(root.path());
  ASSERT_EQ(before_crash.size(), 2u * kWorkstations);
  server.take("crash");
  server.take("resume");
  // Every sheet printed before the crash is still an issued range. (Its mark
  // "saved" may be lost: that is the next run's to find.)
  EXPECT_EQ(issued_in(*database), ranges_of(before_crash));

  print_at_once(root.path(), conninfo, 1);
  const std::vector<std::string> sheets = every_sheet(root.path());
  ASSERT_EQ(sheets.size(), 3u * kWorkstations);
  // 4 x 3 x 52 labels, each number once: together the numbers 1 to 624.
  const std::vector<std::string> labels = labels_on(sheets);
  EXPECT_EQ(labels, testing::label_texts("XYZ", 1, 52 * 3 * kWorkstations));
  // The database holds exactly these sheets, each found and marked saved.
  EXPECT_EQ(issued_in(*database), ranges_of(sheets));
  EXPECT_EQ(database->query("SELECT count(*) FROM labrivo.ranges WHERE state <> 'saved'"), "0\n");
  for (int k = 0; k < kWorkstations; ++k)
    EXPECT_EQ(sheet_names_in(root.path() / std::to_string(k)).size(), 3u);
  database.reset();  // dropped while the server still runs
}

}  // namespace
}  // namespace labrivo
