// A numbers database that cannot be used refuses the run before anything is
// made, with a message that names the server and what failed; it never falls
// back to the folder's own numbering.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "support/tools.hpp"
#include "test_database.hpp"

namespace labrivo {
namespace {

namespace fs = std::filesystem;
using testing::kSettings;
using testing::psql;
using testing::run_labrivo;
using testing::server_folder;
using testing::TestDatabase;
using zebrant::testing::file_names_in;
using zebrant::testing::read_file;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

// A TCP port on the loopback that accepts connections (the kernel does) and
// never answers: a server that hangs.
class SilentServer {
 public:
  SilentServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), size), 0);
    EXPECT_EQ(::listen(fd_, 8), 0);
    EXPECT_EQ(::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size), 0);
    port_ = ntohs(address.sin_port);
  }
  ~SilentServer() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

struct Refusal {
  const char* name;
  std::string conninfo;                            // LABRIVO_DATABASE ("" when the file says it)
  std::string numbers_file;                        // labrivo-numbers.ini ("" for none)
  std::map<std::string, std::string> environment;  // more variables
  std::string reason;                              // what the message says failed
  std::string names;                               // how it names the server
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

// Runs `labrivo --pages 1` in a fresh folder and checks that it refused with
// `refusal.reason` and made nothing; returns how long it took.
std::chrono::duration<double> expect_refused(const Refusal& refusal) {
  TempDir folder;
  write_file(folder.file("conf.ini"), kSettings);
  if (!refusal.numbers_file.empty()) write_file(folder.file("labrivo-numbers.ini"), refusal.numbers_file);
  const auto before = file_names_in(folder.path());
  auto environment = refusal.environment;
  if (!refusal.conninfo.empty()) environment["LABRIVO_DATABASE"] = refusal.conninfo;
  const auto started = std::chrono::steady_clock::now();
  const auto run = run_labrivo(folder.path(), {"--pages", "1"}, environment);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find(refusal.reason), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(refusal.names), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("othing was made"), std::string::npos) << run.err;
  // Nothing made: no sheet, no ledger, no lock file left, conf.ini unchanged.
  EXPECT_EQ(file_names_in(folder.path()), before);
  EXPECT_EQ(read_file(folder.file("conf.ini")), kSettings);
  return took;
}

TEST(RefusedDatabase, EachFaultIsNamedAndNothingIsMade) {
  TestDatabase fresh;  // no schema in it
  TestDatabase ready;
  const auto init =
      run_labrivo(fs::temp_directory_path(), {"--init-database"}, {{"LABRIVO_DATABASE", ready.conninfo()}});
  ASSERT_EQ(init.exit_code, 0) << init.err;
  // The reader may read the tables, not write them.
  ready.query(
      "GRANT USAGE ON SCHEMA labrivo TO labrivo_reader; GRANT SELECT ON ALL TABLES IN SCHEMA labrivo "
      "TO labrivo_reader");
  const std::string host = server_folder();
  const std::string no_server = "/tmp/labrivo-no-server-" + std::to_string(::getpid());
  fs::create_directory(no_server);
  const std::map<std::string, std::string> no_password_file = {{"PGPASSFILE", "/nonexistent/pgpass"}};
  auto wrong_password = no_password_file;
  wrong_password["PGPASSWORD"] = "wrong-password";
  const std::string named = "database " + ready.name() + " on this computer";

  const Refusal refusals[] = {
      {"no server",
       "host=" + no_server + " dbname=herbarium",
       "",
       {},
       "the server cannot be reached",
       "database herbarium on this computer"},
      {"wrong password", ready.conninfo("labrivo_password"), "", wrong_password,
       "the server refused the user name or password", named},
      {"no password", ready.conninfo("labrivo_password"), "", no_password_file,
       "the server asks for a password and none was given", named},
      {"no such database",
       "host=" + host + " dbname=no_such_herbarium user=postgres",
       "",
       {},
       "there is no such database",
       "database no_such_herbarium on this computer"},
      {"no schema",
       fresh.conninfo(),
       "",
       {},
       "holds no Labrivo numbers yet: run labrivo --init-database once",
       "database " + fresh.name() + " on this computer"},
      {"read-only role",
       ready.conninfo("labrivo_reader"),
       "",
       {},
       "does not let the role labrivo_reader write label numbers",
       named},
      {"password in the file",
       "",
       "database = " + ready.conninfo() + " password=secret\n",
       {},
       "holds a password",
       "labrivo-numbers.ini"},
      {"misspelt key",
       "",
       "databse = " + ready.conninfo() + "\n",
       {},
       "unknown key \"databse\"",
       "labrivo-numbers.ini"},
      {"nothing listening on the port",
       "host=127.0.0.1 port=1 dbname=herbarium connect_timeout=2",
       "",
       {},
       "the server cannot be reached",
       "database herbarium on 127.0.0.1"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    expect_refused(refusal);
  }
  fs::remove(no_server);
}

// A server that accepts the connection and then says nothing: refused within
// the connection string's timeout, or within Labrivo's own 5 seconds.
TEST(RefusedDatabase, AServerThatNeverAnswersIsGivenUpWithinTheTimeout) {
  SilentServer silent;
  const std::string where = "host=127.0.0.1 port=" + std::to_string(silent.port()) + " dbname=herbarium";
  const struct {
    std::string conninfo;
    double at_least, at_most;  // seconds
  } cases[] = {{where + " connect_timeout=2", 1.5, 4.5}, {where, 4.5, 8.5}};
  for (const auto& timed : cases) {
    SCOPED_TRACE(timed.conninfo);
    const double took = expect_refused({"silent",
                                        timed.conninfo,
                                        "",
                                        {},
                                        "the server did not answer in time",
                                        "database herbarium on 127.0.0.1"})
                            .count();
    EXPECT_GE(took, timed.at_least);
    EXPECT_LE(took, timed.at_most);
  }
}

// The settings file names the database (with a comment and a byte order mark,
// as editors write them), and the password comes from a .pgpass file.
TEST(ConfiguredDatabase, TheSettingsFileAndAPasswordFileReachTheDatabase) {
  TestDatabase database;
  ASSERT_EQ(
      run_labrivo(fs::temp_directory_path(), {"--init-database"}, {{"LABRIVO_DATABASE", database.conninfo()}})
          .exit_code,
      0);
  database.query(
      "GRANT USAGE ON SCHEMA labrivo TO labrivo_password; GRANT SELECT, INSERT, UPDATE ON ALL TABLES IN "
      "SCHEMA "
      "labrivo TO labrivo_password; GRANT USAGE ON ALL SEQUENCES IN SCHEMA labrivo TO labrivo_password");
  TempDir folder;
  write_file(folder.file("conf.ini"), kSettings);
  write_file(folder.file("labrivo-numbers.ini"),
             "\xEF\xBB\xBF# The collection's shared numbers\r\ndatabase = " +
                 database.conninfo("labrivo_password") + "\r\n");
  write_file(folder.file("pgpass"), "*:*:*:labrivo_password:right-password\n");
  fs::permissions(folder.file("pgpass"), fs::perms::owner_read | fs::perms::owner_write);
  const auto run = run_labrivo(folder.path(), {"--pages", "1"}, {{"PGPASSFILE", folder.file("pgpass")}});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(fs::exists(folder.file("XYZ000001-000052 barcodes.png")));
  std::string user = zebrant::testing::run_command({"id", "-un"}).out;
  user.pop_back();  // its line end
  EXPECT_EQ(database.query("SELECT user_name, first_number, last_number, state FROM labrivo.ranges"),
            user + "|1|52|saved\n");
  // LABRIVO_DATABASE overrides the file: this one names a database that does not exist.
  const auto overridden =
      run_labrivo(folder.path(), {"--pages", "1"},
                  {{"PGPASSFILE", folder.file("pgpass")},
                   {"LABRIVO_DATABASE", "host=" + database.folder() + " dbname=elsewhere user=postgres"}});
  EXPECT_EQ(overridden.exit_code, 1);
  EXPECT_NE(overridden.err.find("database elsewhere on this computer: there is no such database"),
            std::string::npos)
      << overridden.err;
}

}  // namespace
}  // namespace labrivo
