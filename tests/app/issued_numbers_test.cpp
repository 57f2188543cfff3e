// What a folder says is issued: the ledger, saved sheets and "conf.ini", and
// the question a run asks when its start number is among them.
#include "app/issued_numbers.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/tools.hpp"

namespace labrivo {
namespace {

namespace fs = std::filesystem;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

void write_ledger(const TempDir& folder, const std::string& records) {
  write_file(folder.file("labels-issued.csv"), std::string(kLedgerHeader) + "\n" + records);
}

std::string record(const char* code, const char* first, const char* last, const char* kind = "issued") {
  return std::string("2026-12-14T09:05:00Z,anna,pc,") + code + "," + first + "," + last + ",f," + kind + "\n";
}

// A name counts only as a whole: the letter code must match completely, though in either case, and
// an empty code takes only names that begin with the digits. Extra text before or after the
// pattern, a letter among the digits or a first number above the last gives nullopt.
TEST(SheetFileNumbers, OnlyTheSheetsOfTheLetterCode) {
  const struct {
    const char* name;
    const char* code;
    std::optional<NumberRange> numbers;
  } cases[] = {
      {"XYZ000053-000104 barcodes.png", "XYZ", NumberRange{53, 104}},
      {"xyz000053-000104 barcodes.png", "XYZ", NumberRange{53, 104}},
      {"000001-000052 barcodes.png", "", NumberRange{1, 52}},
      {"AXYZ000053-000104 barcodes.png", "XYZ", std::nullopt},
      {"XYZ000053-000104 barcodes.png", "", std::nullopt},
      {"XYZ000053-000104 reprint barcodes.png", "XYZ", std::nullopt},
      {"XYZ000053-000104 barcodes.png.tmp-1-0", "XYZ", std::nullopt},
      {"XYZ00005a-000104 barcodes.png", "XYZ", std::nullopt},
      {"XYZ000104-000053 barcodes.png", "XYZ", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto numbers = sheet_file_numbers(c.name, c.code);
    // After this assertion both optionals are set or both are empty, so testing numbers alone
    // makes it valid to read c.numbers below.
    ASSERT_EQ(numbers.has_value(), c.numbers.has_value()) << c.name;
    if (numbers) {
      EXPECT_EQ(numbers->first, c.numbers->first) << c.name;
      EXPECT_EQ(numbers->last, c.numbers->last) << c.name;
    }
  }
}

// The second argument of conflict is a count: 53 with 52 labels asks about 53 to 104. The folder
// gains one source at a time and each step builds a new IssuedNumbers on it, so the order of the
// steps matters.
TEST(IssuedNumbers, TheHighestOfLedgerSheetsAndSettingsDecides) {
  TempDir folder;
  EXPECT_FALSE(IssuedNumbers(folder.path(), "XYZ").conflict(1, 52));

  // Reprints and other letter codes issue nothing for XYZ.
  write_ledger(folder, record("XYZ", "000001", "000052") + record("XYZ", "000001", "000300", "reprint") +
                           record("ABC", "000001", "000900"));
  // The reprint up to 300 and ABC's labels up to 900 must not count, so XYZ ends at 52 and 53 is
  // next.
  auto question = IssuedNumbers(folder.path(), "xyz").conflict(1, 52);
  ASSERT_TRUE(question);
  EXPECT_EQ(question->letter_code, "XYZ");
  EXPECT_EQ(question->typed, "000001");
  EXPECT_EQ(question->typed_last, "000052");
  EXPECT_EQ(question->next_free, "000053");
  EXPECT_EQ(question->reason, "The ledger labels-issued.csv lists the labels up to XYZ000052 as issued.");
  EXPECT_FALSE(question->stored_number_only);
  EXPECT_TRUE(question->reprint_possible);
  EXPECT_FALSE(IssuedNumbers(folder.path(), "XYZ").conflict(53, 52));
  // Past the issued ones, the typed labels cannot be a reprint.
  EXPECT_FALSE(IssuedNumbers(folder.path(), "XYZ").conflict(40, 52)->reprint_possible);

  // A sheet saved without its ledger line.
  write_file(folder.file("XYZ000053-000104 barcodes.png"), "");
  // If this folder counted, the next free number would be 157 instead of 105.
  fs::create_directories(folder.path() / "XYZ000105-000156 barcodes.png");  // not a sheet
  question = IssuedNumbers(folder.path(), "XYZ").conflict(53, 52);
  ASSERT_TRUE(question);
  EXPECT_EQ(question->next_free, "000105");
  EXPECT_EQ(
      question->reason,
      "The sheet \"XYZ000053-000104 barcodes.png\" was saved, so its labels up to XYZ000104 are issued.");
  // The sheet covers all of 53 to 104, yet no ledger line does, so no reprint is offered.
  EXPECT_FALSE(question->reprint_possible);

  // conf.ini moved on by another run; only its own letter code counts.
  write_file(folder.file("conf.ini"), "A\nB\nXYZ\n000200");
  question = IssuedNumbers(folder.path(), "XYZ").conflict(105, 52);
  ASSERT_TRUE(question);
  // The stored number is itself the next free one, so 200 stays 200, while a ledger that ends at
  // 52 leads to 53.
  EXPECT_EQ(question->next_free, "000200");
  EXPECT_TRUE(question->stored_number_only);
  EXPECT_FALSE(question->reprint_possible);
  EXPECT_EQ(question->reason,
            "conf.ini now stores 000200 as the next free number: another run has made labels since the form "
            "read it.");
  EXPECT_FALSE(IssuedNumbers(folder.path(), "ABC").conflict(901, 52));
  // A stored value that is not a number is ignored, not refused: the sheet's 104 is again the
  // highest, and 105 is free.
  write_file(folder.file("conf.ini"), "A\nB\nXYZ\n00x");
  EXPECT_FALSE(IssuedNumbers(folder.path(), "XYZ").conflict(105, 52));
}

TEST(IssuedNumbers, NoNumbersLeftAfter999999) {
  TempDir folder;
  write_ledger(folder, record("XYZ", "999990", "999999"));
  // The ledger does not list 1 to 52, yet the question is asked, since the highest issued number
  // decides and gaps below it are not offered.
  const auto question = IssuedNumbers(folder.path(), "XYZ").conflict(1, 52);
  ASSERT_TRUE(question);
  EXPECT_EQ(question->next_free, "none");
}

// Both arguments are numbers here, first and last inclusive. The records, given out of order, join
// into 1 to 120 and 200 to 250, and the result is the lowest number asked about that lies in
// neither: 100 to 210 passes 104 and 120 and stops at 121.
TEST(IssuedNumbers, FirstNeverIssuedWalksOverTouchingAndOverlappingRanges) {
  TempDir folder;
  write_ledger(folder, record("XYZ", "000053", "000104") + record("XYZ", "000001", "000052") +
                           record("XYZ", "000100", "000120") + record("XYZ", "000200", "000250"));
  const IssuedNumbers issued(folder.path(), "XYZ");
  EXPECT_EQ(issued.first_never_issued(1, 120), std::nullopt);
  EXPECT_EQ(issued.first_never_issued(50, 60), std::nullopt);
  EXPECT_EQ(issued.first_never_issued(110, 130), 121);
  EXPECT_EQ(issued.first_never_issued(0, 10), 0);
  EXPECT_EQ(issued.first_never_issued(121, 121), 121);
  EXPECT_EQ(issued.first_never_issued(100, 210), 121);
  EXPECT_EQ(issued.first_never_issued(210, 250), std::nullopt);
}

TEST(IssuedNumbers, AMalformedLedgerRefuses) {
  TempDir folder;
  write_ledger(folder,
               record("XYZ", "000001", "000052") + "2026-12-14T09:05:00Z,anna,pc,XYZ,53,104,f,issued\n");
  try {
    IssuedNumbers issued(folder.path(), "XYZ");
    ADD_FAILURE() << "accepted";
  } catch (const MalformedLedger& error) {
    EXPECT_NE(std::string(error.what()).find("Line 3 of the ledger"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace labrivo
