// Moving a folder over (--import-ledger), the schema's own guarantee against
// overlapping ranges (checked with psql, bypassing Labrivo), and
// --init-database run again.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <set>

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

// Builds one ledger row. The numbers are passed as text so their leading zeros survive: "XYZ",
// "000001", "000052" gives the file name "XYZ000001-000052 barcodes.png". A reprint row gets the
// same form of file name, and nothing is quoted, so an argument with a comma in it would shift the
// columns.
std::string ledger_line(const std::string& code, const std::string& first, const std::string& last,
                        const std::string& kind = "issued") {
  return "2026-12-01T10:00:00Z,anna,herb-pc," + code + "," + first + "," + last + "," + code + first + "-" +
         last + " barcodes.png," + kind + "\n";
}

// GoogleTest builds a new fixture for each test, so each one starts with its own database and
// folder, and no test sees ranges another has stored.
class NumbersDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The schema must exist before any test body queries labrivo.ranges. A failed ASSERT here
    // makes GoogleTest skip the body, so a broken setup is reported once and not as a string of
    // later failures.
    const auto init = labrivo({"--init-database"});
    ASSERT_EQ(init.exit_code, 0) << init.err;
    EXPECT_EQ(init.out, "labrivo: the numbers database " + database.name() +
                            " on this computer is ready (schema version 1)\n");
  }
  // Setting LABRIVO_DATABASE is what puts a run in database mode. Tests that need a folder
  // numbering on its own call run_labrivo directly and leave the variable out.
  zebrant::testing::CommandResult labrivo(const std::vector<std::string>& arguments) {
    return run_labrivo(folder.path(), arguments, {{"LABRIVO_DATABASE", database.conninfo()}});
  }
  // Gives one line per range with the columns parted by "|", and "" for an empty table. The ORDER
  // BY makes whole-text comparison possible; as kind sorts before first_number, a reprint of 1-10
  // comes after the issued range 53-104 of the same letter code.
  std::string ranges() {
    return database.query(
        "SELECT letter_code, first_number, last_number, kind, state, host, file_name FROM labrivo.ranges "
        "ORDER BY letter_code, kind, first_number");
  }

  TestDatabase database;
  TempDir folder;
};

TEST_F(NumbersDatabaseTest, ImportingALedgerCopiesItAndTheNextRunContinuesAfterIt) {
  // XYZ is written before ABC to differ from the sorted order expected below. The reprint 1-10
  // lies inside the issued range 1-52 and must still be taken, because only issued ranges may not
  // overlap.
  write_file(folder.file("labels-issued.csv"),
             std::string(kLedgerHeader) + ledger_line("XYZ", "000001", "000052") +
                 ledger_line("XYZ", "000053", "000104") + ledger_line("XYZ", "000001", "000010", "reprint") +
                 ledger_line("ABC", "000001", "000052"));
  // Without a file name, --import-ledger reads labels-issued.csv in the run's folder.
  const auto imported = labrivo({"--import-ledger"});
  ASSERT_EQ(imported.exit_code, 0) << imported.err;
  EXPECT_EQ(imported.out, "labrivo: 4 ranges of labels-issued.csv imported into the numbers database " +
                              database.name() + " on this computer\n");
  EXPECT_EQ(ranges(),
            "ABC|1|52|issued|saved|herb-pc|ABC000001-000052 barcodes.png\n"
            "XYZ|1|52|issued|saved|herb-pc|XYZ000001-000052 barcodes.png\n"
            "XYZ|53|104|issued|saved|herb-pc|XYZ000053-000104 barcodes.png\n"
            "XYZ|1|10|reprint|saved|herb-pc|XYZ000001-000010 barcodes.png\n");
  // The server compares the two times itself, so the time zone it would print them in does not
  // matter. LIMIT 1 may pick any row, since all four carry the same time.
  EXPECT_EQ(database.query("SELECT reserved_at = '2026-12-01T10:00:00Z' FROM labrivo.ranges LIMIT 1"), "t\n");

  // The next free number is one past the highest issued number of each letter code: 52 gives
  // ABC000053 and 104 gives XYZ000105. The reprint does not move it.
  const auto numbers = labrivo({"--numbers"});
  EXPECT_EQ(numbers.out, "Label numbers come from the database " + database.name() +
                             " on this computer.\nNext free numbers:\n  ABC000053\n  XYZ000105\n"
                             "Reserved, not printed: none\n");

  // The settings are written only after the import, so the ledger alone decided the numbers so
  // far. A page holds 52 labels, hence 105 to 156, although these settings start at 000001.
  write_file(folder.file("conf.ini"), kSettings);
  const auto run = labrivo({"--pages", "1"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(fs::exists(folder.file("XYZ000105-000156 barcodes.png"))) << run.err;
}

TEST_F(NumbersDatabaseTest, AnImportThatOverlapsIsRefusedWholeAndNamesEveryOverlap) {
  // Stores 1-52 as the range the ledgers below collide with. The text kept in before is what the
  // table must still hold after each refusal.
  write_file(folder.file("first.csv"), std::string(kLedgerHeader) + ledger_line("XYZ", "000001", "000052"));
  ASSERT_EQ(labrivo({"--import-ledger", "first.csv"}).exit_code, 0);
  const std::string before = ranges();

  // Each row lists in named all the overlaps the message must show, and the size of that list is
  // also the count expected in its first line. For the long ABC range that count is 2: the two
  // short ranges are counted, the long one is not. In the last row the ranges share just the
  // number 52, as both ends belong to a range.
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
      // Both short ranges lie inside the long one, the second not inside the first.
      {"a long range and two inside it",
       ledger_line("ABC", "000001", "000100") + ledger_line("ABC", "000010", "000020") +
           ledger_line("ABC", "000030", "000040"),
       {"ABC000010-000020 (ABC000010-000020 barcodes.png) overlaps ABC000001-000100 "
        "(ABC000001-000100 barcodes.png) in the same ledger",
        "ABC000030-000040 (ABC000030-000040 barcodes.png) overlaps ABC000001-000100 "
        "(ABC000001-000100 barcodes.png) in the same ledger"}},
      {"a ledger that overlaps itself",
       ledger_line("ABC", "000001", "000052") + ledger_line("ABC", "000052", "000103"),
       {"ABC000052-000103 (ABC000052-000103 barcodes.png) overlaps ABC000001-000052 "
        "(ABC000001-000052 barcodes.png) in the same ledger"}},
  };
  // The cases can share one database because a refused import stores nothing; each begins from the
  // same single range 1-52.
  for (const auto& refused : overlapping) {
    SCOPED_TRACE(refused.name);
    write_file(folder.file("second.csv"), kLedgerHeader + refused.ledger);
    const auto import = labrivo({"--import-ledger", "second.csv"});
    EXPECT_EQ(import.exit_code, 1);
    EXPECT_NE(import.err.find("labrivo: The ledger was not imported into the numbers database " +
                              database.name() + " on this computer: " + std::to_string(refused.named.size()) +
                              " of its issued ranges overlap"),
              std::string::npos)
        << import.err;
    for (const std::string& overlap : refused.named)
      EXPECT_NE(import.err.find("\n  " + overlap), std::string::npos) << import.err;
    // Comparing the whole table catches a partial import, such as 100-151 being kept while 50-60
    // is refused.
    EXPECT_EQ(ranges(), before);
  }
}

TEST_F(NumbersDatabaseTest, ImportMovesTheSheetsAndTheConfIniNumberThatFolderModeCountsAsIssued) {
  // The ledger lists 1-52 only; the sheet 53-104 was saved without its line,
  // and conf.ini has moved on to 157 (labels made and their sheets moved away).
  write_file(folder.file("labels-issued.csv"),
             std::string(kLedgerHeader) + ledger_line("XYZ", "000001", "000052"));
  // Text is enough as the content of these files, as the import takes the numbers from the sheets'
  // names. The three names cover a sheet missing from the ledger, one already listed, which must
  // not be imported twice, and a reprint.
  write_file(folder.file("XYZ000053-000104 barcodes.png"), "a sheet");
  write_file(folder.file("XYZ000001-000052 barcodes.png"), "a sheet the ledger lists");
  write_file(folder.file("XYZ000001-000010 reprint barcodes.png"), "a reprint issues nothing");
  // The last line of conf.ini is the next free number, here well past the highest sheet, 104.
  write_file(folder.file("conf.ini"), "Herbarium\nTest\nXYZ\n000157");
  const auto imported = labrivo({"--import-ledger"});
  ASSERT_EQ(imported.exit_code, 0) << imported.err;
  // The count covers ledger rows only; the sheet and the conf.ini number get lines of their own.
  // Full equality also proves that the listed sheet and the reprint are passed over in silence.
  EXPECT_EQ(
      imported.out,
      "labrivo: 1 range of labels-issued.csv imported into the numbers database " + database.name() +
          " on this computer\n"
          "labrivo: the sheet 'XYZ000053-000104 barcodes.png' holds numbers the ledger does not list; they "
          "are imported as issued\n"
          "labrivo: conf.ini stores XYZ000157 as the next free number; the database issues XYZ numbers from "
          "there on\n");
  // A range taken from a sheet has no ledger row to name its host, so it is stored under this
  // computer's name. The command's output ends in a line end, which is cut off before comparing.
  std::string host = zebrant::testing::run_command({"hostname"}).out;
  host.pop_back();
  // The numbers 105 to 156 have no row: the number in conf.ini moves the next free number without
  // inventing a range for the gap.
  EXPECT_EQ(ranges(),
            "XYZ|1|52|issued|saved|herb-pc|XYZ000001-000052 barcodes.png\n"
            "XYZ|53|104|issued|saved|" +
                host + "|XYZ000053-000104 barcodes.png\n");
  // Another workstation, its conf.ini still at 000001, starts after all of it.
  TempDir other;
  write_file(other.file("conf.ini"), kSettings);
  // The page takes 157 to 208, that is 157 + 51. This folder has neither ledger nor sheets, so the
  // start can only come from the database.
  const auto run =
      run_labrivo(other.path(), {"--pages", "1", "--no-verify"}, {{"LABRIVO_DATABASE", database.conninfo()}});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(fs::exists(other.file("XYZ000157-000208 barcodes.png"))) << run.err;
}

TEST_F(NumbersDatabaseTest, AFolderThatNumberedOnItsOwnIsRefusedUntilItsLedgerIsImported) {
  // The folder prints 1-52 on its own, then joins the database with conf.ini
  // reset and its sheet moved away: only its ledger remembers.
  write_file(folder.file("conf.ini"), kSettings);
  // LABRIVO_DATABASE is not set here, so the folder numbers this page by itself and the database
  // learns nothing of it.
  ASSERT_EQ(run_labrivo(folder.path(), {"--pages", "1", "--no-verify"}).exit_code, 0);
  fs::remove(folder.file("XYZ000001-000052 barcodes.png"));
  write_file(folder.file("conf.ini"), kSettings);
  // Taken after the sheet is removed and conf.ini reset, so that any file the refused run adds or
  // removes shows up as a difference.
  const auto before = zebrant::testing::file_names_in(folder.path());
  const auto refused = labrivo({"--pages", "1", "--no-verify"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(
      refused.err.find("labrivo: This folder's ledger labels-issued.csv lists XYZ000001-000052 as issued, "
                       "but the numbers database " +
                       database.name() + " on this computer does not hold them"),
      std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("labrivo --import-ledger; nothing was made."), std::string::npos) << refused.err;
  EXPECT_EQ(zebrant::testing::file_names_in(folder.path()), before);
  EXPECT_EQ(zebrant::testing::read_file(folder.file("conf.ini")), kSettings);
  EXPECT_EQ(ranges(), "");

  // The refused run left conf.ini at its first number, so the 53 that follows comes from the
  // imported range 1-52.
  ASSERT_EQ(labrivo({"--import-ledger"}).exit_code, 0);
  const auto run = labrivo({"--pages", "1", "--no-verify"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(fs::exists(folder.file("XYZ000053-000104 barcodes.png"))) << run.err;
  // Its own pages in database mode are held, so the run after it goes on as well.
  ASSERT_EQ(labrivo({"--pages", "1", "--no-verify"}).exit_code, 0);
  EXPECT_TRUE(fs::exists(folder.file("XYZ000105-000156 barcodes.png")));
}

TEST_F(NumbersDatabaseTest, AnImportDuringARunInTheFolderIsRefusedNamingTheRun) {
  write_file(folder.file("conf.ini"), kSettings);
  // A folder-mode run, held still once it holds the folder's lock.
  const std::string script =
      "cd \"$1\" && \"$0\" --pages 1 --no-verify 2>/dev/null & run=$!\n"
      "i=0; until grep -q pid \"$1/labrivo.lock\" 2>/dev/null; do i=$((i + 1)); [ $i -lt 400 ] || break; "
      "sleep 0.01; "
      "done\n"
      "kill -STOP $run\n"
      "cd \"$1\" && LABRIVO_DATABASE=\"$2\" \"$0\" --import-ledger; echo \"status $? run $run\"\n"
      "kill -CONT $run; wait $run\n";
  // The first argument after the script becomes $0, so $0 is labrivo, $1 the folder and $2 the
  // connection text. The wait for the lock file gives up after 400 tries of 0.01 seconds so that
  // it cannot hang. The stopped run is continued and waited for before the script ends, so its
  // page is finished when the checks below begin.
  const auto result = zebrant::testing::run_command(
      {"sh", "-c", script, LABRIVO_PATH, folder.path().string(), database.conninfo()});
  EXPECT_NE(result.out.find("status 1 run "), std::string::npos) << result.out << result.err;
  // Cuts the process number out of a line such as "status 1 run 1234": " run " is found at 8, the
  // number starts at 13, and with the line end at 17 its length is 17 - 8 - 5 = 4.
  const std::string pid =
      result.out.substr(result.out.find(" run ") + 5, result.out.find('\n') - result.out.find(" run ") - 5);
  EXPECT_NE(result.err.find("labrivo: This folder is in use by another run (host"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("process " + pid), std::string::npos) << result.err;
  EXPECT_EQ(ranges(), "");
  // Once it has ended, its page is imported with the rest.
  const auto imported = labrivo({"--import-ledger"});
  ASSERT_EQ(imported.exit_code, 0) << imported.err;
  // Only the start of the row is compared, because the host after it is this computer's name.
  EXPECT_NE(ranges().find("XYZ|1|52|issued|saved|"), std::string::npos);
  EXPECT_EQ(database.query("SELECT next_free FROM labrivo.next_numbers"), "53\n");
}

// Each case must fail with its own message and leave the table empty, so the cases do not affect
// one another.
TEST_F(NumbersDatabaseTest, ImportErrorsNameTheFileAndLineAndNothingIsImported) {
  // Holds a raw escape byte, which would change a terminal's colour if the message printed it as
  // it is. The message must spell it out as \x1B.
  const std::string escape = "\x1b[31mKRT";
  fs::create_directory(folder.file("a folder"));
  const struct {
    const char* name;
    std::string ledger;  // "": the folder "a folder" is given
    std::string says;
  } cases[] = {
      {"30 February",
       std::string(kLedgerHeader) + ledger_line("XYZ", "000001", "000052") +
           "2026-02-30T10:00:00Z,anna,herb-pc,XYZ,000053,000104,x.png,issued\n",
       "Line 3 of the ledger 'second.csv' has a time that is not a real date and time"},
      {"hour 24",
       std::string(kLedgerHeader) + "2026-12-01T24:00:00Z,anna,herb-pc,XYZ,000053,000104,x.png,issued\n",
       "Line 2 of the ledger 'second.csv' has a time that is not a real date and time"},
      {"a letter code with a trailing blank",
       std::string(kLedgerHeader) + ledger_line("KRT ", "000001", "000052"),
       "Line 2 of the ledger 'second.csv' has the letter code \"KRT \", which is not one"},
      {"a terminal escape in the letter code",
       std::string(kLedgerHeader) + ledger_line(escape, "000001", "000052"),
       "Line 2 of the ledger 'second.csv' has the letter code \"\\x1B[31mKRT\", which is not one"},
      {"a folder", "", "Cannot read the ledger 'a folder': it is a folder, not a file"},
  };
  for (const auto& refused : cases) {
    SCOPED_TRACE(refused.name);
    const std::string file = refused.ledger.empty() ? "a folder" : "second.csv";
    if (!refused.ledger.empty()) write_file(folder.file(file), refused.ledger);
    const auto import = labrivo({"--import-ledger", file});
    EXPECT_EQ(import.exit_code, 1);
    EXPECT_NE(import.err.find("labrivo: " + refused.says), std::string::npos) << import.err;
    EXPECT_EQ(import.err.find('\x1b'), std::string::npos) << import.err;
    EXPECT_EQ(ranges(), "");
  }
}

TEST_F(NumbersDatabaseTest, AFileWithoutLineEndsIsRefusedAtItsFirstLineWithinBoundedMemory) {
  // 768 MiB of NUL bytes and no line end (a sparse file: it takes no disk).
  const std::string file = folder.file("zeros.csv");
  // resize_file needs an existing file, so an empty one is written first and then grown.
  write_file(file, "");
  fs::resize_file(file, 768ull << 20);
  const auto import = labrivo({"--import-ledger", "zeros.csv"});
  fs::remove(file);
  EXPECT_EQ(import.exit_code, 1);
  EXPECT_NE(
      import.err.find("labrivo: Line 1 of the ledger 'zeros.csv' runs on past 4096 bytes without a line end"),
      std::string::npos)
      << import.err;
  // The largest child this test waited for (labrivo, or psql): far below the file.
  rusage children{};
  // ru_maxrss is the peak of the largest child waited for, not a sum, and Linux gives it in KiB.
  // The limit of 256 * 1024 KiB is 256 MiB, a third of the file, so reading the file whole into
  // memory would exceed it.
  ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &children), 0);
  EXPECT_LT(children.ru_maxrss, 256 * 1024) << "KiB";
}

TEST_F(NumbersDatabaseTest, NumbersShowsWhatTheDatabaseHoldsEscaped) {
  // Any client may have written these: a terminal escape and a line end.
  database.query(
      "INSERT INTO labrivo.ranges (letter_code, first_number, last_number, kind, state, user_name, host, "
      "folder,"
      " file_name) VALUES (E'KRT\\x1b[2J', 1, 52, 'issued', 'reserved', E'anna\\nforged line', 'pc', '/f', "
      "'x')");
  // The doubled backslashes above reach the server as \x1b and \n, which its E'' strings turn into
  // the real bytes. The range is in state 'reserved' because --numbers lists such ranges one by
  // one, with their user, host and folder.
  const auto numbers = labrivo({"--numbers"});
  ASSERT_EQ(numbers.exit_code, 0) << numbers.err;
  EXPECT_EQ(numbers.out.find('\x1b'), std::string::npos) << numbers.out;
  EXPECT_NE(numbers.out.find("  KRT\\x1B[2J000001-000052  reserved "), std::string::npos) << numbers.out;
  // The line end inside the user name is shown as \x0A, so the entry stays on one line and the
  // name cannot pass for a line of its own.
  EXPECT_NE(numbers.out.find(" by anna\\x0Aforged line on pc in /f\n"), std::string::npos) << numbers.out;
}

TEST_F(NumbersDatabaseTest, TheDatabaseItselfRefusesAnOverlappingIssuedRange) {
  // Returns the result of psql instead of asserting success, since a refusal is the expected
  // outcome of several rows.
  const auto insert = [&](const std::string& code, int first, int last, const std::string& kind) {
    return psql(database.name(),
                "INSERT INTO labrivo.ranges (letter_code, first_number, last_number, kind, state, user_name, "
                "host, folder, file_name) VALUES ('" +
                    code + "', " + std::to_string(first) + ", " + std::to_string(last) + ", '" + kind +
                    "', 'saved', 'sql', 'sql', '/', 'by hand')",
                database.folder());
  };
  ASSERT_EQ(insert("XYZ", 100, 151, "issued").exit_code, 0);
  // The order matters, as accepted rows stay in the table: after the fourth row XYZ holds 100 to
  // 160. The last two rows touch none of those numbers, so it is their own bounds that get them
  // refused.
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
  // Names the constraint, so that a refusal for some other reason, such as a mistyped column, does
  // not pass as the overlap check.
  EXPECT_NE(
      insert("XYZ", 151, 160, "issued")
          .err.find("conflicting key value violates exclusion constraint \"labrivo_ranges_issued_once\""),
      std::string::npos);

  // A run after those hand-written ranges starts after the highest of them.
  write_file(folder.file("conf.ini"), kSettings);
  // The highest issued XYZ number is 160, so the page takes 161 to 212. The ABC range and the
  // reprint have no say in it.
  const auto run = labrivo({"--pages", "1"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(fs::exists(folder.file("XYZ000161-000212 barcodes.png"))) << run.err;
}

TEST_F(NumbersDatabaseTest, InitialisingAgainChangesNothing) {
  write_file(folder.file("conf.ini"), kSettings);
  // A page is made first so that the second --init-database meets a table with data, which it must
  // leave as it is.
  ASSERT_EQ(labrivo({"--pages", "1"}).exit_code, 0);
  const std::string before = ranges();
  const auto again = labrivo({"--init-database"});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(again.err, "");
  // One row with version 1 shows that the second call did not record the schema version again.
  EXPECT_EQ(database.query("SELECT count(*), max(version) FROM labrivo.schema_version"), "1|1\n");
  EXPECT_EQ(ranges(), before);
}

}  // namespace
}  // namespace labrivo
