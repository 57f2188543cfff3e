// Moving a folder over (--import-ledger), the schema's own guarantee against
// overlapping ranges (checked with psql, bypassing Labrivo), and
// --init-database run again.
#include <gtest/gtest.h>

#include "support/tools.hpp"
#include "test_database.hpp"

namespace labrivo {
namespace {

namespace fs = std::filesystem;
using testing::kSettings;
using testing::psql;
using testing::run_labrivo;
using testing::TestDatabase;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

constexpr const char* kLedgerHeader = "time,user,host,letter_code,first,last,file,kind\n";

std::string ledger_line(const std::string& code, const std::string& first, const std::string& last,
                        const std::string& kind = "issued") {
  return "2026-12-01T10:00:00Z,anna,herb-pc," + code + "," + first + "," + last + "," + code + first + "-" +
         last + " barcodes.png," + kind + "\n";
}

class NumbersDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto init = labrivo({"--init-database"});
    ASSERT_EQ(init.exit_code, 0) << init.err;
    EXPECT_EQ(init.out, "labrivo: the numbers database " + database.name() +
                            " on this computer is ready (schema version 1)\n");
  }
  zebrant::testing::CommandResult labrivo(const std::vector<std::string>& arguments) {
    return run_labrivo(folder.path(), arguments, {{"LABRIVO_DATABASE", database.conninfo()}});
  }
  std::string ranges() {
    return database.query(
        "SELECT letter_code, first_number, last_number, kind, state, host, file_name FROM labrivo.ranges "
        "ORDER BY letter_code, kind, first_number");
  }

  TestDatabase database;
  TempDir folder;
};

TEST_F(NumbersDatabaseTest, ImportingALedgerCopiesItAndTheNextRunContinuesAfterIt) {
  write_file(folder.file("labels-issued.csv"),
             std::string(kLedgerHeader) + ledger_line("XYZ", "000001", "000052") +
                 ledger_line("XYZ", "000053", "000104") + ledger_line("XYZ", "000001", "000010", "reprint") +
                 ledger_line("ABC", "000001", "000052"));
  const auto imported = labrivo({"--import-ledger"});
  ASSERT_EQ(imported.exit_code, 0) << imported.err;
  EXPECT_EQ(imported.out, "labrivo: 4 ranges of labels-issued.csv imported into the numbers database " +
                              database.name() + " on this computer\n");
  EXPECT_EQ(ranges(),
            "ABC|1|52|issued|saved|herb-pc|ABC000001-000052 barcodes.png\n"
            "XYZ|1|52|issued|saved|herb-pc|XYZ000001-000052 barcodes.png\n"
            "XYZ|53|104|issued|saved|herb-pc|XYZ000053-000104 barcodes.png\n"
            "XYZ|1|10|reprint|saved|herb-pc|XYZ000001-000010 barcodes.png\n");
  EXPECT_EQ(database.query("SELECT reserved_at = '2026-12-01T10:00:00Z' FROM labrivo.ranges LIMIT 1"), "t\n");

  const auto numbers = labrivo({"--numbers"});
  EXPECT_EQ(numbers.out, "Label numbers come from the database " + database.name() +
                             " on this computer.\nNext free numbers:\n  ABC000053\n  XYZ000105\n"
                             "Reserved, not printed: none\n");

  write_file(folder.file("conf.ini"), kSettings);
  const auto run = labrivo({"--pages", "1"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(fs::exists(folder.file("XYZ000105-000156 barcodes.png"))) << run.err;
}

TEST_F(NumbersDatabaseTest, AnImportThatOverlapsIsRefusedWholeAndNamesEveryOverlap) {
  write_file(folder.file("first.csv"), std::string(kLedgerHeader) + ledger_line("XYZ", "000001", "000052"));
  ASSERT_EQ(labrivo({"--import-ledger", "first.csv"}).exit_code, 0);
  const std::string before = ranges();

  const struct {
    const char* name;
    std::string ledger;
    std::vector<std::string> named;
  } overlapping[] = {
      {"the same ledger again",
       ledger_line("XYZ", "000001", "000052"),
       {"XYZ000001-000052 (XYZ000001-000052 barcodes.png) overlaps XYZ000001-000052 in the database"}},
      // The new range would be fine alone: the import is all or nothing.
      {"one new range and one overlapping",
       ledger_line("XYZ", "000100", "000151") + ledger_line("XYZ", "000050", "000060"),
       {"XYZ000050-000060 (XYZ000050-000060 barcodes.png) overlaps XYZ000001-000052 in the database"}},
      {"a ledger that overlaps itself",
       ledger_line("ABC", "000001", "000052") + ledger_line("ABC", "000052", "000103"),
       {"ABC000052-000103 (ABC000052-000103 barcodes.png) overlaps ABC000001-000052 "
        "(ABC000001-000052 barcodes.png) in the same ledger"}},
  };
  for (const auto& refused : overlapping) {
    SCOPED_TRACE(refused.name);
    write_file(folder.file("second.csv"), kLedgerHeader + refused.ledger);
    const auto import = labrivo({"--import-ledger", "second.csv"});
    EXPECT_EQ(import.exit_code, 1);
    EXPECT_NE(import.err.find("labrivo: The ledger was not imported into the numbers database " +
                              database.name() + " on this computer: 1 of its issued ranges overlap"),
              std::string::npos)
        << import.err;
    for (const std::string& overlap : refused.named)
      EXPECT_NE(import.err.find("\n  " + overlap), std::string::npos) << import.err;
    EXPECT_EQ(ranges(), before);
  }
}

TEST_F(NumbersDatabaseTest, TheDatabaseItselfRefusesAnOverlappingIssuedRange) {
  const auto insert = [&](const std::string& code, int first, int last, const std::string& kind) {
    return psql(database.name(),
                "INSERT INTO labrivo.ranges (letter_code, first_number, last_number, kind, state, user_name, "
                "host, folder, file_name) VALUES ('" +
                    code + "', " + std::to_string(first) + ", " + std::to_string(last) + ", '" + kind +
                    "', 'saved', 'sql', 'sql', '/', 'by hand')",
                database.folder());
  };
  ASSERT_EQ(insert("XYZ", 100, 151, "issued").exit_code, 0);
  const struct {
    const char* code;
    int first, last;
    const char* kind;
    bool accepted;
  } cases[] = {
      {"XYZ", 151, 160, "issued", false},         // shares the number 151
      {"XYZ", 1, 1000, "issued", false},          // covers the whole range
      {"XYZ", 120, 130, "issued", false},         // inside it
      {"XYZ", 152, 160, "issued", true},          // right after it
      {"ABC", 100, 151, "issued", true},          // another letter code
      {"XYZ", 100, 151, "reprint", true},         // labels made again
      {"XYZ", 90, 80, "issued", false},           // last before first
      {"XYZ", 999990, 1000001, "issued", false},  // past 999999
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.code) + " " + std::to_string(row.first) + "-" + std::to_string(row.last));
    const auto result = insert(row.code, row.first, row.last, row.kind);
    EXPECT_EQ(result.exit_code == 0, row.accepted) << result.err;
  }
  EXPECT_NE(
      insert("XYZ", 151, 160, "issued")
          .err.find("conflicting key value violates exclusion constraint \"labrivo_ranges_issued_once\""),
      std::string::npos);

  // A run after those hand-written ranges starts after the highest of them.
  write_file(folder.file("conf.ini"), kSettings);
  const auto run = labrivo({"--pages", "1"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(fs::exists(folder.file("XYZ000161-000212 barcodes.png"))) << run.err;
}

TEST_F(NumbersDatabaseTest, InitialisingAgainChangesNothing) {
  write_file(folder.file("conf.ini"), kSettings);
  ASSERT_EQ(labrivo({"--pages", "1"}).exit_code, 0);
  const std::string before = ranges();
  const auto again = labrivo({"--init-database"});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(database.query("SELECT count(*), max(version) FROM labrivo.schema_version"), "1|1\n");
  EXPECT_EQ(ranges(), before);
}

}  // namespace
}  // namespace labrivo
