// The records value: columns by name, rows with their lines, the check that a
// template's columns exist, and opening a file by what it holds.
#include "app/records/records.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "app/records/records_file.hpp"
#include "support/expect_error.hpp"
#include "support/scratch_folder.hpp"

namespace labrivo {
namespace {

using zebrant::testing::expect_error;
using zebrant::testing::ScratchFolder;

// Checks a records value built by hand, then one read from disk. The first tests share these two
// rows, whose line numbers, 2 and 5, are given with the data and not derived from the row index.
// The file tests write real files into a scratch folder and pass them to read_records_file, so
// opening, size limit and parsing run together.
Records two_specimens() {
  return Records("specimens.csv", {"catalogNumber", "scientificName"},
                 {RecordRow{2, {"BR0001", "Quercus robur"}}, RecordRow{5, {"BR0002", "Fagus sylvatica"}}});
}

TEST(Records, GivesValuesByColumnNameAndRowsWithTheirLines) {
  const Records records = two_specimens();
  EXPECT_EQ(records.column_index("scientificName"), 1u);
  EXPECT_EQ(records.column_index("scientificname"), std::nullopt);  // names are exact
  EXPECT_EQ(records.value(1, "catalogNumber"), "BR0002");
  EXPECT_EQ(records.rows()[1].line, 5);
  // An unknown name is an error here, while column_index answers the same question with nullopt.
  expect_error<UnknownColumn>(
      [&] { records.value(0, "locality"); },
      "specimens.csv has no column \"locality\" (its columns: catalogNumber, scientificName)");
  // Row indexes start at 0, so with two rows index 2 is the first one out of range.
  EXPECT_THROW(records.value(2, "catalogNumber"), std::out_of_range);
}

TEST(Records, ChecksATemplatesColumnNamingItsFileLineAndTheColumn) {
  const Records records = two_specimens();
  // A column that exists passes without a throw; the file and line are used for the message when
  // it does not.
  records.check_column("catalogNumber", "labrivo-layout.ini", 7);
  expect_error<UnknownColumn>(
      [&] { records.check_column("catalogNumbr", "labrivo-layout.ini", 7); },
      "labrivo-layout.ini, line 7: no column \"catalogNumbr\" in specimens.csv (its columns: catalogNumber, "
      "scientificName)");
}

TEST(Records, RefusesColumnsWithoutNameOrTwice) {
  expect_error<RecordsError>(
      [] {
        // The last argument is the header's line, which the message repeats; left out, as in the
        // next case, it is 1.
        Records("r.csv", {"a", ""}, {}, 3);
      },
      "r.csv, line 3, column 2: the column has no name");
  expect_error<RecordsError>(
      [] {
        Records("r.csv", {"a", "b", "b"}, {});
      },
      "r.csv, line 1, column 3: the column name \"b\" is also the name of column 2");
}

void write_file(const std::string& path, const std::string& content) {
  // Binary mode keeps \r\n and the byte order mark as given. The unnamed stream closes at the end
  // of the statement, so the content is on disk before a test reads it.
  std::ofstream(path, std::ios::binary) << content;
}

TEST(RecordsFile, ReadsACsvFileAndRefusesWhatIsNoFileOrTooLarge) {
  const ScratchFolder folder("records");
  write_file(folder.file("herbarium export.csv"),
             "\xEF\xBB\xBF"
             "catalogNumber;locality\r\nBR1;\"Namur\r\nBelgique\"\r\n");
  const Records records = read_records_file(folder.file("herbarium export.csv"));
  EXPECT_EQ(records.source(), "herbarium export.csv");  // the file's name alone, as messages show it
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records.value(0, "locality"), "Namur\r\nBelgique");

  expect_error<RecordsError>([&] { read_records_file(folder.file("missing.csv")); },
                             "missing.csv: cannot be read (No such file or directory)");
  expect_error<RecordsError>([&] { read_records_file(folder.path()); },
                             folder.path().filename().string() + ": cannot be read (not a file)");
  RecordLimits limits;
  limits.most_bytes_per_file = 16;
  // 4 bytes for the header line and 22 for the row make the 26 in the message.
  write_file(folder.file("big.csv"), "a,b\n1234567890,1234567890\n");
  expect_error<RecordsError>([&] { read_records_file(folder.file("big.csv"), limits); },
                             "big.csv: 26 bytes, more than the 16 bytes a records file may have");
}

}  // namespace
}  // namespace labrivo
