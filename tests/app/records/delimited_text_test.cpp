// Spreadsheet exports: the quoting, separators, byte order mark and line ends
// that Excel and LibreOffice write, and every refusal with its message.
#include "app/records/delimited_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expect_error.hpp"

namespace labrivo {
namespace {

using zebrant::testing::expect_error;

// Feeds small exports held in strings to the delimited text reader and compares the columns,
// fields, line numbers and error messages that come out. Most tests go through
// read_delimited_records, which is given no separator and takes the first line as column names;
// the last one hands read_delimited_table an explicit format instead. The source name passed
// beside the text, such as t.csv, comes back at the start of the error messages. This helper turns
// short literal lists into the string vectors that results are compared with.
std::vector<std::string> fields(std::initializer_list<const char*> texts) {
  return {texts.begin(), texts.end()};
}

TEST(DelimitedText, ReadsAnExcelExportWithByteOrderMarkSemicolonsQuotesAndNewlines) {
  // The mark stands in a literal of its own because a hex escape takes in every hex digit after
  // it: joined to "catalogNumber", \xBF would swallow the "ca".
  const std::string text =
      "\xEF\xBB\xBF"
      "catalogNumber;scientificName;locality;recordedBy\r\n"
      "BR0001;\"Quercus robur L.\";\"Bois de la Cambre;\r\nnear the pond\";\"Dupont, J.\"\r\n"
      "BR0002;Fagus sylvatica;\"Le \"\"Grand\"\" Bois\";\r\n"
      ";;;\r\n"
      "\r\n"
      "BR0003;\"\";x;\"\"\"\"";  // no line end after the last row
  const Records records = read_delimited_records(text, "export.csv");
  EXPECT_EQ(records.source(), "export.csv");
  EXPECT_EQ(records.columns(), fields({"catalogNumber", "scientificName", "locality", "recordedBy"}));
  // Five records follow the header, but the row of four empty fields and the empty line are
  // dropped. BR0003 stays, although its second field is empty.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records.rows()[0].line, 2);
  EXPECT_EQ(records.rows()[0].fields,
            fields({"BR0001", "Quercus robur L.", "Bois de la Cambre;\r\nnear the pond", "Dupont, J."}));
  EXPECT_EQ(records.rows()[1].line, 4);  // the quoted line end of row 1 counts
  EXPECT_EQ(records.rows()[1].fields, fields({"BR0002", "Fagus sylvatica", "Le \"Grand\" Bois", ""}));
  EXPECT_EQ(records.rows()[2].line, 7);  // after the blank row and the empty line
  EXPECT_EQ(records.rows()[2].fields, fields({"BR0003", "", "x", "\""}));
}

TEST(DelimitedText, ReadsATabSeparatedExportWhoseFieldsHoldCommasAndSemicolons) {
  const std::string text =
      "catalogNumber\tlocality\tremarks\n"
      "L.123\tLeiden, Hortus; bed 4\t5\" long\n"
      "L.124\t\"two\tlines\nhere\"\tplain\n";
  const Records records = read_delimited_records(text, "export.tsv");
  EXPECT_EQ(records.columns(), fields({"catalogNumber", "locality", "remarks"}));
  ASSERT_EQ(records.size(), 2u);
  // A quote that does not open its field is plain text, so 5" long needs no closing quote.
  EXPECT_EQ(records.rows()[0].fields, fields({"L.123", "Leiden, Hortus; bed 4", "5\" long"}));
  EXPECT_EQ(records.rows()[1].fields, fields({"L.124", "two\tlines\nhere", "plain"}));
  EXPECT_EQ(records.rows()[1].line, 3);
}

TEST(DelimitedText, ReadsLfCrlfAndLoneCrLineEndsAlikeCountingLinesTheSame) {
  for (const std::string end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(end == "\n" ? "LF" : end == "\r" ? "CR" : "CRLF");
    const std::string text = "a,b" + end + "1,\"x" + end + "y\"" + end + end + "2,3" + end;
    const Records records = read_delimited_records(text, "t.csv");
    ASSERT_EQ(records.size(), 2u);
    // A line end inside quotes is kept as written, not turned into \n. The helper fields() takes C
    // strings, so this list is built directly.
    EXPECT_EQ(records.rows()[0].fields, (std::vector<std::string>{"1", "x" + end + "y"}));
    EXPECT_EQ(records.rows()[0].line, 2);
    EXPECT_EQ(records.rows()[1].fields, fields({"2", "3"}));
    EXPECT_EQ(records.rows()[1].line, 5);
  }
}

TEST(DelimitedText, DetectsTheSeparatorFromTheHeaderLineAlone) {
  struct Case {
    const char* text;
    char separator;
  };
  // Between ';' and ',' the larger count wins, two against one in "a;b,c;d", but a single tab
  // beats two commas. Separators inside quotes do not count, and a header without a separator
  // gives ','.
  for (const Case& c : {Case{"a,b,c\n1;2;3;4;5\n", ','}, Case{"a;b\n1,2,3,4\n", ';'}, Case{"a;b,c;d\n", ';'},
                        Case{"a\tb,c,d\n", '\t'}, Case{"name\n", ','}, Case{"\"x;y;z\",b\n", ','},
                        Case{"\xEF\xBB\xBF"
                             "a;b\n",
                             ';'}}) {
    EXPECT_EQ(detected_delimiter(c.text, "t.csv"), c.separator) << c.text;
  }
}

TEST(DelimitedText, KeepsNamesInEveryScriptByteForByte) {
  const std::vector<std::string> names = {
      "Lüdwig Ærøskøbing-Müller",  // Latin with diacritics
      "Ἀριστοτέλης",               // Greek, with a breathing mark
      "Кузнецов Сергей",           // Cyrillic
      "牧野富太郎",                // CJK
      "e\xCC\x81tude",             // a combining accent, not normalised
  };
  std::string text = "recordedBy,locality\r\n";
  // The quotes are needed for the second field, which holds a comma between the two copies of the
  // name.
  for (const std::string& name : names) text += "\"" + name + "\",\"" + name + ", " + name + "\"\r\n";
  const Records records = read_delimited_records(text, "names.csv");
  ASSERT_EQ(records.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(records.value(i, "recordedBy"), names[i]);
    EXPECT_EQ(records.value(i, "locality"), names[i] + ", " + names[i]);
  }
}

TEST(DelimitedText, RefusesMalformedExportsNamingTheFileLineAndColumn) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Columns in the messages count fields, not characters: the first bad byte is the third on its
  // line but lies in column 2. There 0xE9 opens a three-byte UTF-8 sequence that "t" cannot
  // continue. An unclosed quote is reported where it opened, not where the text ends.
  const std::vector<Case> cases = {
      {"a,b\n1,\xE9t\xE9\n",
       "t.csv, line 2, column 2: not UTF-8 text (byte 0xE9); save the file as UTF-8 (\"CSV UTF-8\" in "
       "spreadsheets)"},
      {"a,b\n1,\"x\ny\xFF\"\n",  // the bad byte on the field's second line
       "t.csv, line 3, column 2: not UTF-8 text (byte 0xFF); save the file as UTF-8 (\"CSV UTF-8\" in "
       "spreadsheets)"},
      {"a,\xC3\n",
       "t.csv, line 1, column 2: not UTF-8 text (byte 0xC3); save the file as UTF-8 (\"CSV UTF-8\" in "
       "spreadsheets)"},
      {"a,b\n1,2\n1,2,3\n", "t.csv, line 3: the row has 3 fields, the header (line 1) has 2 fields"},
      {"a,b\r\n1\r\n", "t.csv, line 2: the row has 1 field, the header (line 1) has 2 fields"},
      {"a,b\n1,\"open\n2,3\n", "t.csv, line 2, column 2: the quote opened here is never closed"},
      {"a,b\n1,\"x\"y\n",
       "t.csv, line 2, column 2: text after the closing quote (a quote inside a quoted field is written "
       "twice: "
       "\"\")"},
      {"a,,c\n1,2,3\n", "t.csv, line 1, column 2: the column has no name"},
      {"a,b,a\n1,2,3\n", "t.csv, line 1, column 3: the column name \"a\" is also the name of column 1"},
      {"a;b,c\n",
       "t.csv, line 1: the header line has as many ';' as ',', so the separator cannot be told; export "
       "the sheet again with one of them"},
      {"", "t.csv: the file is empty; its first line names the columns"},
      {"\xEF\xBB\xBF", "t.csv: the file is empty; its first line names the columns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    expect_error<RecordsError>([&] { read_delimited_records(c.text, "t.csv"); }, c.message);
  }
}

TEST(DelimitedText, RefusesARecordLongerThanTheLimitBeforeCopyingIt) {
  RecordLimits limits;
  limits.most_bytes_per_record = 1024;
  const std::string long_line = std::string(5000, 'x');
  const std::string message =
      "t.csv, line 2: a record longer than 1024 bytes (is this a file of records, with line ends?)";
  expect_error<RecordsError>([&] { read_delimited_records("a\n" + long_line, "t.csv", limits); }, message);
  expect_error<RecordsError>([&] { read_delimited_records("a\n\"" + long_line + "\"\n", "t.csv", limits); },
                             message);
  // A record may span lines up to the limit, and no further.
  const std::string lines(600, '\n');
  EXPECT_EQ(read_delimited_records("a\n\"" + lines + "\"\n", "t.csv", limits).size(), 1u);
  expect_error<RecordsError>(
      [&] { read_delimited_records("a\n\"" + lines + lines + "\"\n", "t.csv", limits); }, message);
  // The default: 1 MiB.
  expect_error<RecordsError>(
      [&] { read_delimited_records("a\n" + std::string((1 << 20) + 1, 'x'), "t.csv"); },
      "t.csv, line 2: a record longer than 1 MiB (is this a file of records, with line ends?)");
}

TEST(DelimitedText, ReadsWithoutQuotesOrHeaderWhenTheFormatSaysSo) {
  DelimitedFormat format;
  format.delimiter = '|';
  format.quote = std::nullopt;
  format.header_lines = 0;
  // Without a quote character the '|' in "a|b" splits the field, and doubled quotes stay doubled.
  const DelimitedTable table = read_delimited_table("\"a|b\"\n\"c\"\"|d\n", "t.txt", format);
  EXPECT_FALSE(table.header);
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[0].fields, fields({"\"a", "b\""}));
  EXPECT_EQ(table.rows[1].fields, fields({"\"c\"\"", "d"}));
  // With no header, the first row sets the number of fields for the rows after it.
  expect_error<RecordsError>([&] { read_delimited_table("a|b\nc\n", "t.txt", format); },
                             "t.txt, line 2: the row has 1 field, the first row (line 1) has 2 fields");
  // Header lines past the first are skipped.
  format.header_lines = 2;
  const DelimitedTable skipped = read_delimited_table("x|y\nnotes\n1|2\n", "t.txt", format);
  EXPECT_EQ(skipped.header, fields({"x", "y"}));
  ASSERT_EQ(skipped.rows.size(), 1u);
  EXPECT_EQ(skipped.rows[0].line, 3);
}

}  // namespace
}  // namespace labrivo
