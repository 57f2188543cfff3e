// A folder that is meant to share its numbers never falls back to numbering
// on its own, and a role is let in only with every right a run needs, each
// checked on its own: otherwise the run is refused before anything is made,
// rather than failing (or issuing numbers twice) later.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/tools.hpp"
#include "test_database.hpp"

namespace labrivo {
namespace {

namespace fs = std::filesystem;
using testing::kSettings;
using testing::run_labrivo;
using testing::TestDatabase;
using zebrant::testing::file_names_in;
using zebrant::testing::read_file;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

// Runs `labrivo --pages 1` in `folder` and checks that it was refused with
// `reason` and made nothing.
void expect_run_refused(const fs::path& folder, const std::string& reason,
                        const std::map<std::string, std::string>& environment = {}) {
  const auto before = file_names_in(folder);
  const auto run = run_labrivo(folder, {"--pages", "1"}, environment);
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("othing was made"), std::string::npos) << run.err;
  EXPECT_EQ(file_names_in(folder), before);
  EXPECT_EQ(read_file((folder / "conf.ini").string()), kSettings);
}

TEST(NumbersFile, AFileOrLinkThatNamesNoDatabaseRefusesTheRunInsteadOfNumberingFromTheFolder) {
  // The folder's own ledger and conf.ini would start at 000001: a workstation
  // numbering on its own would print what the database's other workstations print.
  const struct {
    const char* name;
    const char* content;  // nullptr: a link to a share that is not mounted
    std::string reason;
  } cases[] = {
      {"empty", "", "labrivo-numbers.ini names no database"},
      {"no value", "database =\n", "labrivo-numbers.ini names no database"},
      {"only a comment and a timeout", "# shared numbers\nlock_timeout = 5\n",
       "labrivo-numbers.ini names no database"},
      {"a link that leads nowhere", nullptr,
       "labrivo-numbers.ini is a link to '/nonexistent/share/labrivo-numbers.ini', which leads nowhere"},
      {"a timeout that is not seconds", "database = dbname=herbarium\nstatement_timeout = 5s\n",
       "labrivo-numbers.ini, line 2: statement_timeout must be whole seconds from 1 to 3600, not \"5s\""},
      {"a timeout of zero (no limit)", "database = dbname=herbarium\nlock_timeout = 0\n",
       "labrivo-numbers.ini, line 2: lock_timeout must be whole seconds from 1 to 3600, not \"0\""},
  };
  for (const auto& refused : cases) {
    SCOPED_TRACE(refused.name);
    TempDir folder;
    write_file(folder.file("conf.ini"), kSettings);
    if (refused.content) {
      write_file(folder.file("labrivo-numbers.ini"), refused.content);
    } else {
      fs::create_symlink("/nonexistent/share/labrivo-numbers.ini", folder.file("labrivo-numbers.ini"));
    }
    expect_run_refused(folder.path(), refused.reason);
    // Nor do the database commands take the folder for one without a database.
    const auto numbers = run_labrivo(folder.path(), {"--numbers"});
    EXPECT_EQ(numbers.exit_code, 1) << numbers.out;
    EXPECT_NE(numbers.err.find(refused.reason), std::string::npos) << numbers.err;
  }
}

// A role with some of the rights a run needs: the run is refused at its start
// naming every missing right, nothing is made and nothing is reserved; reading
// rights alone are enough for --numbers.
TEST(DatabaseRights, EachRightIsCheckedOnItsOwnAndReadOnlyTransactionsAreRefusedBeforeAnythingIsMade) {
  const struct {
    const char* name;
    std::string grants;  // to labrivo_reader, after the schema's usage
    std::string user;
    std::string reason;
  } cases[] = {
      {"reading alone", "GRANT SELECT ON ALL TABLES IN SCHEMA labrivo TO labrivo_reader", "labrivo_reader",
       "does not let the role labrivo_reader write label numbers: it lacks INSERT on labrivo.ranges, UPDATE "
       "on "
       "labrivo.ranges, INSERT on labrivo.next_numbers, UPDATE on labrivo.next_numbers, USAGE on the "
       "sequence "
       "labrivo.ranges_id_seq"},
      {"no UPDATE",
       "GRANT SELECT, INSERT ON ALL TABLES IN SCHEMA labrivo TO labrivo_reader; GRANT USAGE ON ALL SEQUENCES "
       "IN "
       "SCHEMA labrivo TO labrivo_reader",
       "labrivo_reader",
       "does not let the role labrivo_reader write label numbers: it lacks UPDATE on labrivo.ranges, UPDATE "
       "on "
       "labrivo.next_numbers ("},
      {"no INSERT on one table",
       "GRANT SELECT ON labrivo.schema_version TO labrivo_reader; GRANT SELECT, INSERT, UPDATE ON "
       "labrivo.ranges TO labrivo_reader; GRANT SELECT, UPDATE ON labrivo.next_numbers TO labrivo_reader; "
       "GRANT USAGE ON ALL SEQUENCES IN SCHEMA labrivo TO "
       "labrivo_reader",
       "labrivo_reader",
       "does not let the role labrivo_reader write label numbers: it lacks INSERT on labrivo.next_numbers ("},
      {"every right, read-only transactions for the role",
       "GRANT SELECT, INSERT, UPDATE ON ALL TABLES IN SCHEMA labrivo TO labrivo_reader; GRANT USAGE ON ALL "
       "SEQUENCES IN SCHEMA labrivo TO labrivo_reader; ALTER ROLE labrivo_reader IN DATABASE {db} SET "
       "default_transaction_read_only = on",
       "labrivo_reader", "takes only read-only transactions from the role labrivo_reader"},
      {"the owner, read-only transactions for the database",
       "ALTER DATABASE {db} SET default_transaction_read_only = on", "postgres",
       "takes only read-only transactions from the role postgres"},
  };
  for (const auto& refused : cases) {
    SCOPED_TRACE(refused.name);
    TestDatabase database;
    ASSERT_EQ(run_labrivo(fs::temp_directory_path(), {"--init-database"},
                          {{"LABRIVO_DATABASE", database.conninfo()}})
                  .exit_code,
              0);
    std::string grants = refused.grants;
    if (const auto at = grants.find("{db}"); at != std::string::npos) grants.replace(at, 4, database.name());
    database.query("GRANT USAGE ON SCHEMA labrivo TO labrivo_reader; " + grants);
    TempDir folder;
    write_file(folder.file("conf.ini"), kSettings);
    const std::map<std::string, std::string> as_user = {
        {"LABRIVO_DATABASE", database.conninfo(refused.user)}};
    expect_run_refused(folder.path(), refused.reason, as_user);
    EXPECT_EQ(database.query("SELECT count(*) FROM labrivo.ranges"), "0\n");
    EXPECT_EQ(database.query("SELECT count(*) FROM labrivo.next_numbers"), "0\n");

    // Looking needs reading alone.
    const auto numbers = run_labrivo(folder.path(), {"--numbers"}, as_user);
    EXPECT_EQ(numbers.exit_code, 0) << numbers.err;
    EXPECT_EQ(numbers.out,
              "Label numbers come from the database " + database.name() +
                  " on this computer.\nNext free numbers: none issued yet\nReserved, not printed: "
                  "none\n");
  }
}

TEST(DatabaseRights, WithoutReadingRightsEvenNumbersIsRefusedNamingThem) {
  TestDatabase database;
  ASSERT_EQ(
      run_labrivo(fs::temp_directory_path(), {"--init-database"}, {{"LABRIVO_DATABASE", database.conninfo()}})
          .exit_code,
      0);
  const auto numbers = [&] {
    return run_labrivo(fs::temp_directory_path(), {"--numbers"},
                       {{"LABRIVO_DATABASE", database.conninfo("labrivo_reader")}});
  };
  database.query(
      "GRANT USAGE ON SCHEMA labrivo TO labrivo_reader; GRANT SELECT ON labrivo.ranges TO "
      "labrivo_reader");
  const auto without_version = numbers();
  EXPECT_EQ(without_version.exit_code, 1);
  EXPECT_NE(without_version.err.find("does not let the role labrivo_reader read label numbers: it lacks "
                                     "SELECT on labrivo.schema_version"),
            std::string::npos)
      << without_version.err;
  database.query("GRANT SELECT ON labrivo.schema_version TO labrivo_reader");
  const auto without_next = numbers();
  EXPECT_EQ(without_next.exit_code, 1);
  EXPECT_NE(
      without_next.err.find("does not let the role labrivo_reader read label numbers: it lacks SELECT on "
                            "labrivo.next_numbers ("),
      std::string::npos)
      << without_next.err;
}

}  // namespace
}  // namespace labrivo
