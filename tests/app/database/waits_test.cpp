// No run waits on the numbers database without end: a lock another client
// holds, or a server that has stopped answering, ends the run within its
// timeouts, and Ctrl+C (SIGINT) cancels the statement being waited for. Each
// time, nothing is made but what was recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "../sheet_cells.hpp"
#include "support/tools.hpp"
#include "test_database.hpp"

namespace labrivo {
namespace {

namespace fs = std::filesystem;
using testing::kSettings;
using testing::OwnServer;
using testing::run_labrivo;
using testing::sheet_names_in;
using testing::TestDatabase;
using zebrant::testing::file_names_in;
using zebrant::testing::read_file;
using zebrant::testing::run_command;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

// The run's exit status and how long it took from `measured from` to its end.
struct Ended {
  int exit_code = -1;
  double seconds = 1e9;
};

// The script's last line: "EXIT MILLISECONDS".
Ended ended_from(const zebrant::testing::CommandResult& script) {
  Ended ended;
  std::istringstream line(script.out);
  long long milliseconds = 0;
  if (line >> ended.exit_code >> milliseconds) ended.seconds = milliseconds / 1000.0;
  return ended;
}

// Shell lines shared by the scripts: now in milliseconds, and a bounded wait
// (at most 20 s) until the command given holds.
constexpr const char* kShellHelpers =
    "now() { echo $(( $(date +%s%N) / 1000000 )); }\n"
    "wait_until() { i=0; until \"$@\"; do i=$((i + 1)); [ $i -lt 400 ] || return 1; sleep 0.05; done; }\n"
    "in_poll() { grep -q poll /proc/$1/wchan 2>/dev/null; }\n"
    // A run that never ends is ended after 30 s, failing the test rather than hanging it.
    "watch() { (sleep 30; kill -KILL $1) >/dev/null 2>&1 & watchdog=$!; }\n";

class HeldLock : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(run_labrivo(folder.path(), {"--init-database"}, {{"LABRIVO_DATABASE", database.conninfo()}})
                  .exit_code,
              0);
    write_file(folder.file("conf.ini"), kSettings);
  }

  // Runs `run` (shell lines that start labrivo in the folder and end with
  // "echo $status $elapsed") while another client holds the letter codes'
  // table locked, as a long import would.
  Ended run_while_locked(const std::string& run) {
    const std::string script =
        std::string(kShellHelpers) +
        "cd \"$1\"; host=$2; name=$3\n"
        "psql -X -q -h \"$host\" -U postgres -d \"$name\" -c 'BEGIN' -c 'LOCK TABLE labrivo.next_numbers IN "
        "ACCESS "
        "EXCLUSIVE MODE' -c 'SELECT pg_sleep(60)' >/dev/null 2>&1 & holder=$!\n"
        "locked() { [ \"$(psql -X -A -t -h \"$host\" -U postgres -d \"$name\" -c \"SELECT count(*) FROM "
        "pg_locks "
        "WHERE relation = 'labrivo.next_numbers'::regclass AND granted AND mode = 'AccessExclusiveLock'\")\" "
        "= "
        "1 ]; }\n"
        "wait_until locked || { kill $holder; echo 'no lock' >&2; exit 1; }\n" +
        run +
        "\nkill $holder\n"
        "psql -X -q -h \"$host\" -U postgres -d \"$name\" -c \"SELECT pg_terminate_backend(pid) FROM "
        "pg_stat_activity "
        "WHERE datname = current_database() AND pid <> pg_backend_pid()\" >/dev/null\n";
    const auto result = run_command(
        {"sh", "-c", script, LABRIVO_PATH, folder.path().string(), database.folder(), database.name()});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return ended_from(result);
  }

  void expect_nothing_made() {
    EXPECT_EQ(file_names_in(folder.path()),
              (std::set<std::string>{"conf.ini", "err.txt", "labrivo-numbers.ini"}));
    EXPECT_EQ(read_file(folder.file("conf.ini")), kSettings);
    EXPECT_EQ(database.query("SELECT count(*) FROM labrivo.ranges"), "0\n");
  }

  TestDatabase database;
  TempDir folder;
};

TEST_F(HeldLock, TheRunGivesUpAfterItsLockTimeout) {
  write_file(folder.file("labrivo-numbers.ini"),
             "database = " + database.conninfo() + "\nlock_timeout = 1\n");
  const Ended ended = run_while_locked(
      "start=$(now); \"$0\" --pages 1 2>err.txt; status=$?; echo $status $(( $(now) - start ))");
  EXPECT_EQ(ended.exit_code, 1);
  EXPECT_GE(ended.seconds, 0.9);
  EXPECT_LE(ended.seconds,
            8.0);  // a second's wait, the connection and the start around it, on a loaded machine
  const std::string err = read_file(folder.file("err.txt"));
  EXPECT_NE(err.find("labrivo: The numbers database " + database.name() +
                     " on this computer kept this run waiting more than 1 second for a lock that another "
                     "client holds"),
            std::string::npos)
      << err;
  expect_nothing_made();
}

TEST_F(HeldLock, CtrlCCancelsTheStatementTheRunWaitsFor) {
  // Left alone, the run would wait a minute.
  write_file(folder.file("labrivo-numbers.ini"),
             "database = " + database.conninfo() + "\nlock_timeout = 60\nstatement_timeout = 120\n");
  const Ended ended = run_while_locked(
      "\"$0\" --pages 1 2>err.txt & run=$!\n"
      "waiting() { [ \"$(psql -X -A -t -h \"$host\" -U postgres -d \"$name\" -c \"SELECT count(*) FROM "
      "pg_stat_activity WHERE application_name = 'labrivo' AND wait_event_type = 'Lock'\")\" = 1 ]; }\n"
      "wait_until waiting || echo 'the run never waited' >&2\n"
      "watch $run; start=$(now); kill -INT $run; wait $run; status=$?; kill $watchdog; echo $status $(( "
      "$(now) - start ))");
  EXPECT_EQ(ended.exit_code, 1);
  EXPECT_LE(ended.seconds, 4.0);  // left alone, a minute
  const std::string err = read_file(folder.file("err.txt"));
  EXPECT_NE(err.find("labrivo: The run was stopped while the numbers database " + database.name() +
                     " on this computer worked on a statement; the statement was cancelled and did nothing."),
            std::string::npos)
      << err;
  expect_nothing_made();
}

// A server whose processes are stopped (SIGSTOP) accepts connections and
// answers nothing, not even a cancel request; its own timeouts cannot run.
class StoppedServer : public ::testing::TestWithParam<bool> {};

TEST_P(StoppedServer, TheRunEndsInBoundedTimeKeepingThePagesItSaved) {
  const bool interrupted = GetParam();
  OwnServer server(interrupted ? "stopped-int" : "stopped");
  std::optional<TestDatabase> database;
  database.emplace(server.folder());
  TempDir folder;
  write_file(folder.file("conf.ini"), kSettings);
  ASSERT_EQ(
      run_labrivo(folder.path(), {"--init-database"}, {{"LABRIVO_DATABASE", database->conninfo()}}).exit_code,
      0);
  // Interrupted, the statement would have a minute; else a second.
  write_file(
      folder.file("labrivo-numbers.ini"),
      "database = " + database->conninfo() + "\nstatement_timeout = " + (interrupted ? "60" : "1") + "\n");
  // Once the first sheet is saved and the run waits on the server (in poll),
  // every process of the server is stopped.
  const std::string script =
      std::string(kShellHelpers) +
      "cd \"$1\"\n"
      "\"$0\" --pages 3 --no-verify 2>err.txt & run=$!\n"
      "server=$(head -n 1 \"$2/data/postmaster.pid\")\n"
      "saved() { ls ./*barcodes.png >/dev/null 2>&1 || ! kill -0 $run 2>/dev/null; }\n"
      "wait_until saved\n"
      "processes=\"$server $(pgrep -P $server | tr '\\n' ' ')\"\n"
      "kill -STOP $processes\n"
      "wait_until in_poll $run || echo 'the run never waited' >&2\n"
      "start=$(now)\n" +
      (interrupted ? "kill -INT $run\n" : "") +
      "watch $run; wait $run; status=$?; elapsed=$(( $(now) - start )); kill $watchdog\n"
      "kill -CONT $processes\n"
      "echo $status $elapsed\n";
  const auto result =
      run_command({"sh", "-c", script, LABRIVO_PATH, folder.path().string(), server.folder()});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const Ended ended = ended_from(result);
  EXPECT_EQ(ended.exit_code, 1);
  // Interrupted: the cancel's 2 s; else the statement's 1 s and 3 s more
  // (each with room for a loaded machine; left to wait, either would never end).
  EXPECT_LE(ended.seconds, interrupted ? 5.0 : 7.0);
  const std::string err = read_file(folder.file("err.txt"));
  const std::string named = "the numbers database " + database->name() + " on this computer";
  if (interrupted) {
    EXPECT_NE(err.find("labrivo: The run was stopped while it waited for " + named +
                       ", which did not answer; the connection was closed."),
              std::string::npos)
        << err;
  } else {
    EXPECT_NE(err.find("labrivo: The connection to " + named +
                       " was lost: the server did not answer within 1 second and more."),
              std::string::npos)
        << err;
  }
  // The sheets saved before stay, and conf.ini holds the number after them.
  const auto saved = sheet_names_in(folder.path());
  ASSERT_GE(saved.size(), 1u);
  ASSERT_LE(saved.size(), 2u);
  EXPECT_EQ(
      read_file(folder.file("conf.ini")),
      "Herbarium\nTest\nXYZ\n" + testing::label_texts("", 52 * saved.size() + 1, 52 * saved.size() + 1)[0]);
  // The server, going on, holds those sheets' numbers as issued: the next run continues after them.
  const auto next = run_labrivo(folder.path(), {"--pages", "1", "--no-verify"});
  ASSERT_EQ(next.exit_code, 0) << next.err;
  const auto after = sheet_names_in(folder.path());
  ASSERT_EQ(after.size(), saved.size() + 1);
  const int next_first = std::stoi(after.back().substr(3, 6));
  EXPECT_GT(next_first, static_cast<int>(52 * saved.size()));
  database.reset();
}

INSTANTIATE_TEST_SUITE_P(LeftAloneOrInterrupted, StoppedServer, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Interrupted") : std::string("LeftAlone");
                         });

}  // namespace
}  // namespace labrivo
