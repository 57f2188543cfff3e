// The ledger of issued labels: its lines as written, lines that must be
// refused with their line number, and appending to it.
#include "app/ledger.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/tools.hpp"
#include "writer/file_output.hpp"

namespace labrivo {
namespace {

namespace fs = std::filesystem;
using zebrant::testing::read_file;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

const LedgerEntry kFirstSheet{
    "2026-12-14T09:05:00Z", "anna", "herb-pc", "XYZ", "000001", "000052", "XYZ000001-000052 barcodes.png",
    LedgerKind::issued,     ""};

TEST(Ledger, LinesAreCsvWithQuotesOnlyWhereNeeded) {
  const struct {
    LedgerEntry entry;
    const char* line;
  } cases[] = {
      {kFirstSheet,
       "2026-12-14T09:05:00Z,anna,herb-pc,XYZ,000001,000052,XYZ000001-000052 barcodes.png,issued\n"},
      {{"2026-01-02T03:04:05Z", "Smith, Anna", "pc \"7\"", "", "000100", "000100",
        "000100-000100 reprint barcodes.png", LedgerKind::reprint, ""},
       "2026-01-02T03:04:05Z,\"Smith, Anna\",\"pc \"\"7\"\"\",,000100,000100,000100-000100 reprint "
       "barcodes.png,"
       "reprint\n"},
      // A layout other than the 52-up sheet: a ninth field; lines without one stay as they were.
      {{"2026-01-02T03:04:05Z", "anna", "pc", "XYZ", "000001", "000015", "XYZ000001-000015 barcodes.png",
        LedgerKind::issued, "letter-30"},
       "2026-01-02T03:04:05Z,anna,pc,XYZ,000001,000015,XYZ000001-000015 barcodes.png,issued,letter-30\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ledger_line(c.entry), c.line);
    const auto back = parse_ledger(std::string(kLedgerHeader) + "\n" + c.line, "labels-issued.csv");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], c.entry);
  }
}

TEST(Ledger, ReadsWhatEditorsAndSpreadsheetsLeave) {
  const std::string line =
      "2026-12-14T09:05:00Z,anna,herb-pc,XYZ,000001,000052,XYZ000001-000052 barcodes.png,issued";
  const std::string header = kLedgerHeader;
  for (const std::string& content : {header + "\n" + line + "\n", header + "\r\n" + line + "\r\n",
                                     "\xEF\xBB\xBF" + header + "\n" + line, header + "\n" + line}) {
    const auto entries = parse_ledger(content, "labels-issued.csv");
    ASSERT_EQ(entries.size(), 1u) << content;
    EXPECT_EQ(entries[0], kFirstSheet);
  }
  EXPECT_TRUE(parse_ledger(header + "\n", "x").empty());
  EXPECT_TRUE(parse_ledger("", "x").empty());
}

// Nothing is dropped or guessed: every line that is not a record stops runs,
// and the message points at it.
TEST(Ledger, MalformedLinesAreReportedWithTheirLineNumber) {
  const std::string good =
      "2026-12-14T09:05:00Z,anna,herb-pc,XYZ,000001,000052,XYZ000001-000052 barcodes.png,issued";
  const std::string header = std::string(kLedgerHeader) + "\n";
  const struct {
    std::string content;
    const char* message_part;
  } cases[] = {
      {good + "\n", "Line 1 of the ledger 'L' is not its header"},
      {"time,user\n" + good + "\n", "Line 1 of the ledger 'L' is not its header"},
      {header + good + "\n\n", "Line 3 of the ledger 'L' has 1 field, not 8 (or 9 with a layout)"},
      {header + good + "\n2026-12-14T09:05:00Z,anna,herb-pc,XYZ,000053,000104,XYZ000053-000104 barc\n",
       "Line 3 of the ledger 'L' has 7 fields, not 8 (or 9 with a layout)"},
      {header + "2026-12-14T09:05:00Z,anna,herb-pc,XYZ,1,52,XYZ000001-000052 barcodes.png,issued\n",
       "Line 2 of the ledger 'L' has a first number that is not six digits"},
      {header + "2026-12-14T09:05:00Z,anna,herb-pc,XYZ,000001,52,f,issued\n",
       "Line 2 of the ledger 'L' has a last number that is not six digits"},
      {header + "2026-12-14T09:05:00Z,anna,herb-pc,XYZ,000052,000001,f,issued\n",
       "Line 2 of the ledger 'L' has a last number below its first"},
      {header + "14.12.2026 09:05,anna,herb-pc,XYZ,000001,000052,f,issued\n",
       "Line 2 of the ledger 'L' has a time that is not like 2026-12-14T09:05:00Z"},
      {header + "2026-12-14T09:05:00Z,anna,herb-pc,XYZ,000001,000052,f,Issued\n",
       "Line 2 of the ledger 'L' has the kind \"Issued\", neither issued nor reprint"},
      {header + "2026-12-14T09:05:00Z,anna,herb-pc,XYZ,000001,000052,f,issu",
       "Line 2 of the ledger 'L' has the kind \"issu\""},
      {header + "2026-12-14T09:05:00Z,\"anna,herb-pc,XYZ,000001,000052,f,issued\n",
       "Line 2 of the ledger 'L' has broken quoting"},
      {header + std::string(3, '\0') + "\n",
       "Line 2 of the ledger 'L' has 1 field, not 8 (or 9 with a layout): \"\\x00\\x00\\x00\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    try {
      parse_ledger(c.content, "L");
      ADD_FAILURE() << "accepted";
    } catch (const MalformedLedger& error) {
      EXPECT_NE(std::string(error.what()).find(c.message_part), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find("correct the line by hand. Nothing was made."),
                std::string::npos);
    }
  }
}

// The database stores a line's time and letter code as they are: a time that
// is no moment and a code that is no letter code are refused at their line,
// as "conf.ini" and --code refuse such a code.
TEST(Ledger, TimesMustBeRealMomentsAndLetterCodesLetterCodes) {
  const auto line = [](const std::string& time, const std::string& code) {
    return std::string(kLedgerHeader) + "\n" + time + ",anna,herb-pc," + code + ",000001,000052,f,issued\n";
  };
  const struct {
    std::string time;
    std::string code;
    bool accepted;
  } cases[] = {
      {"2024-02-29T23:59:59Z", "XYZ", true},    // a leap year
      {"2000-02-29T00:00:00Z", "xyz", true},    // divisible by 400; either case
      {"2016-12-31T23:59:60Z", "", true},       // a leap second; labels of the number alone
      {"2026-02-29T10:00:00Z", "XYZ", false},   // 2026 is no leap year
      {"2100-02-29T10:00:00Z", "XYZ", false},   // divisible by 100
      {"2026-04-31T10:00:00Z", "XYZ", false},   // April has 30 days
      {"2026-13-01T10:00:00Z", "XYZ", false},   // month 13
      {"2026-00-10T10:00:00Z", "XYZ", false},   // month 0
      {"2026-12-00T10:00:00Z", "XYZ", false},   // day 0
      {"0000-01-01T10:00:00Z", "XYZ", false},   // there is no year 0
      {"2026-12-01T24:00:00Z", "XYZ", false},   // hour 24
      {"2026-12-01T10:60:00Z", "XYZ", false},   // minute 60
      {"2026-12-01T10:00:61Z", "XYZ", false},   // second 61
      {"2026-12-01T10:00:00Z", "KRT ", false},  // a trailing blank
      {"2026-12-01T10:00:00Z", "ABCDEFG", false}, {"2026-12-01T10:00:00Z", "K\x1b[2J", false},
      {"2026-12-01T10:00:00Z", "KR1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time + " " + c.code);
    try {
      parse_ledger(line(c.time, c.code), "L");
      EXPECT_TRUE(c.accepted);
    } catch (const MalformedLedger& error) {
      EXPECT_FALSE(c.accepted) << error.what();
      EXPECT_NE(std::string(error.what()).find("Line 2 of the ledger 'L' has "), std::string::npos);
    }
  }
}

// A file without line ends is refused at its first line, read a piece at a time.
TEST(Ledger, ALineWithoutEndIsRefusedOnceItPassesFourKilobytes) {
  TempDir folder;
  const std::string header = std::string(kLedgerHeader) + "\n";
  const std::string record = "2026-12-14T09:05:00Z,anna,herb-pc,XYZ,000001,000052,f,issued";
  write_file(folder.file("long.csv"), header + record + std::string(70000, 'x'));
  try {
    read_ledger_file(folder.file("long.csv"));
    ADD_FAILURE() << "accepted";
  } catch (const MalformedLedger& error) {
    EXPECT_NE(std::string(error.what())
                  .find("Line 2 of the ledger '" + folder.file("long.csv") +
                        "' runs on past 4096 bytes without a line end"),
              std::string::npos)
        << error.what();
  }
  // 1,000 records (90 KB): one of them straddles the end of the reader's first piece and reads whole.
  std::string many = header;
  for (int k = 0; k < 1000; ++k) many += record + "\n";
  write_file(folder.file("many.csv"), many);
  const std::vector<LedgerEntry> read = read_ledger_file(folder.file("many.csv"));
  ASSERT_EQ(read.size(), 1000u);
  for (const LedgerEntry& entry : read) EXPECT_EQ(ledger_line(entry), record + "\n");
}

TEST(Ledger, AppendingCreatesTheFileWithItsHeaderAndAddsOneLineAtATime) {
  TempDir folder;
  EXPECT_TRUE(read_ledger(folder.path()).empty());
  append_to_ledger(folder.path(), kFirstSheet);
  LedgerEntry second = kFirstSheet;
  second.first = "000053";
  second.last = "000104";
  second.file = "XYZ000053-000104 barcodes.png";
  append_to_ledger(folder.path(), second);
  EXPECT_EQ(read_file(folder.file("labels-issued.csv")),
            "time,user,host,letter_code,first,last,file,kind\n"
            "2026-12-14T09:05:00Z,anna,herb-pc,XYZ,000001,000052,XYZ000001-000052 barcodes.png,issued\n"
            "2026-12-14T09:05:00Z,anna,herb-pc,XYZ,000053,000104,XYZ000053-000104 barcodes.png,issued\n");
  EXPECT_EQ(read_ledger(folder.path()), (std::vector<LedgerEntry>{kFirstSheet, second}));

  // A line typed in by hand without a line end keeps its own line.
  write_file(folder.file("labels-issued.csv"),
             std::string(kLedgerHeader) + "\n2026-12-14T09:00:00Z,bob,pc,ABC,000001,000001,old,issued");
  append_to_ledger(folder.path(), kFirstSheet);
  EXPECT_EQ(read_ledger(folder.path()).size(), 2u);
}

TEST(Ledger, AnUnwritableLedgerIsAnError) {
  TempDir folder;
  fs::create_directories(folder.path() / "labels-issued.csv" / "in the way");
  EXPECT_THROW(append_to_ledger(folder.path(), kFirstSheet), zebrant::FileWriteError);
  EXPECT_THROW(read_ledger(folder.path()), RunRefused);
}

}  // namespace
}  // namespace labrivo
