// The numbers database tests' view of their PostgreSQL server: the one the
// test setup started (its folder in LABRIVO_TEST_SERVER), one fresh database
// per test, psql as the independent client that checks what Labrivo wrote,
// and Labrivo run as a program in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/tools.hpp"

namespace labrivo::testing {

// The folder of the running test server (its Unix socket is there).
inline std::string server_folder() {
  const char* folder = std::getenv("LABRIVO_TEST_SERVER");
  if (!folder || !*folder) {
    ADD_FAILURE() << "LABRIVO_TEST_SERVER is not set: run these tests through ctest, whose fixture starts "
                     "the server.";
    return "/nonexistent";
  }
  return folder;
}

// psql's output (unaligned, tuples only) for `sql` in `database` on the server in `folder`.
inline zebrant::testing::CommandResult psql(const std::string& database, const std::string& sql,
                                            const std::string& folder = server_folder(),
                                            const std::string& user = "postgres") {
  return zebrant::testing::run_command({"psql", "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h", folder,
                                        "-U", user, "-d", database, "-c", sql});
}

// A database of its own for one test, dropped afterwards.
class TestDatabase {
 public:
  explicit TestDatabase(std::string folder = server_folder()) : folder_(std::move(folder)) {
    static std::atomic<int> count{0};
    name_ = "labrivo_test_" + std::to_string(::getpid()) + "_" + std::to_string(count++);
    const auto made = psql("postgres", "CREATE DATABASE " + name_, folder_);
    EXPECT_EQ(made.exit_code, 0) << made.err;
  }
  ~TestDatabase() { psql("postgres", "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)", folder_); }
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  const std::string& name() const { return name_; }
  const std::string& folder() const { return folder_; }
  std::string conninfo(const std::string& user = "postgres") const {
    return "host=" + folder_ + " dbname=" + name_ + " user=" + user;
  }
  // psql's answer to `sql`, failing the test when psql fails.
  std::string query(const std::string& sql) const {
    const auto result = psql(name_, sql, folder_);
    EXPECT_EQ(result.exit_code, 0) << sql << "\n" << result.err;
    return result.out;
  }

 private:
  std::string folder_;
  std::string name_;
};

// Runs the labrivo program in `folder` with `environment` added to its own.
inline zebrant::testing::CommandResult run_labrivo(
    const std::filesystem::path& folder, const std::vector<std::string>& arguments,
    const std::map<std::string, std::string>& environment = {}) {
  std::vector<std::string> command = {"sh", "-c", "cd \"$0\" && exec \"$@\"", folder.string(), "env"};
  for (const auto& [name, value] : environment) command.push_back(name + "=" + value);
  command.push_back(LABRIVO_PATH);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return zebrant::testing::run_command(command);
}

// A server of one test's own, so that stopping or crashing it disturbs no
// other test; `name` tells the tests that have one apart. Its folder is fixed,
// so that the fixture's cleanup (and the next start) stops it even when the
// test process dies.
class OwnServer {
 public:
  explicit OwnServer(const std::string& name) : folder_(server_folder() + "-own-" + name) {
    const auto started = zebrant::testing::run_command({TEST_SERVER_SCRIPT, "start", folder_});
    EXPECT_EQ(started.exit_code, 0) << started.err;
  }
  ~OwnServer() { zebrant::testing::run_command({TEST_SERVER_SCRIPT, "stop", folder_}); }
  OwnServer(const OwnServer&) = delete;
  OwnServer& operator=(const OwnServer&) = delete;
  const std::string& folder() const { return folder_; }
  // test_server.sh's `action` (pause, resume, crash) on this server.
  void take(const std::string& action) const {
    const auto done = zebrant::testing::run_command({TEST_SERVER_SCRIPT, action, folder_});
    EXPECT_EQ(done.exit_code, 0) << action << ": " << done.err;
  }

 private:
  std::string folder_;
};

inline constexpr const char* kSettings = "Herbarium\nTest\nXYZ\n000001";

}  // namespace labrivo::testing
