// The settings file "conf.ini" and label numbering.
#include "app/settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/tools.hpp"
#include "writer/file_output.hpp"

namespace labrivo {
// Readable failure messages for compared settings.
void PrintTo(const Settings& s, std::ostream* out) {
  *out << ::testing::PrintToString(
      std::vector<std::string>{s.top_text, s.bottom_text, s.letter_code, s.number});
}

namespace {

namespace fs = std::filesystem;
using zebrant::testing::read_file;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

Settings settings_from_file(const std::string& content) {
  TempDir folder;
  write_file(folder.file("conf.ini"), content);
  return initial_settings(getDefaults(folder.path()));
}

TEST(SettingsFile, WithoutFileTheFormStartsWithBuiltInValues) {
  TempDir folder;
  EXPECT_EQ(getDefaults(folder.path()), (std::vector<std::string>{"", "", "", "000001"}));
  EXPECT_EQ(initial_settings(getDefaults(folder.path())), (Settings{"", "", "", "000001"}));
}

TEST(SettingsFile, LinesAreReadWhateverTheirLineEnds) {
  struct Case {
    const char* content;
    Settings expected;
  };
  const Case cases[] = {
      {"A\nB\nXYZ\n000100", {"A", "B", "XYZ", "000100"}},
      {"A\r\nB\r\nXYZ\r\n000100\r\n", {"A", "B", "XYZ", "000100"}},
      {"A\rB\rXYZ\r000100", {"A", "B", "XYZ", "000100"}},
      {"A\r\nB\nXYZ\r000100\n", {"A", "B", "XYZ", "000100"}},
      // Missing lines take their field's fallback; an empty line is a line.
      {"A\nB", {"A", "B", "", "000001"}},
      {"", {"", "", "", "000001"}},
      {"\n\nXYZ\n000100", {"", "", "XYZ", "000100"}},
      {"A\r\n\r\nXYZ", {"A", "", "XYZ", "000001"}},
      // Values are used as read: no field rule, and lines after the fourth are ignored.
      {"A\nB\nabc1\n12\nleft over\n000999",
       {
           "A",
           "B",
           "abc1",
           "12",
       }},
      {"\xEF\xBB\xBF"
       "Flore d'Égypte\nB\nXYZ\n000007",
       {"Flore d'Égypte", "B", "XYZ", "000007"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.content)));
    EXPECT_EQ(settings_from_file(c.content), c.expected);
  }
}

// Refused codes are tested through the program; these are the ones it starts with.
TEST(SettingsFile, ALetterCodeOfUpToSixLettersOrNoneIsRead) {
  TempDir folder;
  EXPECT_EQ(read_settings(folder.path()).letter_code, "");  // no file
  for (const char* code : {"", "krt", "KrTabc", "XYZ"}) {
    write_file(folder.file("conf.ini"), std::string("A\nB\n") + code + "\n000001");
    EXPECT_EQ(read_settings(folder.path()).letter_code, code);
  }
}

TEST(SettingsFile, ReadLinesKeepTheirLineEnds) {
  TempDir folder;
  write_file(folder.file("conf.ini"), "A\r\nB\rC\nD");
  EXPECT_EQ(getDefaults(folder.path()), (std::vector<std::string>{"A\r\n", "B\r", "C\n", "D"}));
}

TEST(SettingsFile, AnUnreadableFileIsReportedNotIgnored) {
  TempDir folder;
  fs::create_directory(folder.path() / "conf.ini");
  EXPECT_THROW(
      {
        try {
          getDefaults(folder.path());
        } catch (const std::runtime_error& error) {
          EXPECT_NE(std::string(error.what()).find("Cannot read settings file"), std::string::npos);
          throw;
        }
      },
      std::runtime_error);
}

TEST(SettingsFile, WritesFourValuesWithoutLineEndAfterTheLast) {
  TempDir folder;
  write_settings({"A", "B", "XYZ", "000053"}, folder.path());
  const std::string written = read_file(folder.file("conf.ini"));
  EXPECT_EQ(written, "A\nB\nXYZ\n000053");
  EXPECT_EQ(written.size(), 14u);

  // What is written reads back unchanged, characters beyond ASCII included.
  const Settings values{"Herbier de Genève", "Ψ 東京", "", "000105"};
  write_settings(values, folder.path());
  EXPECT_EQ(initial_settings(getDefaults(folder.path())), values);
}

// Found by fuzzing: reading drops a byte order mark, so a first header line
// that began with U+FEFF came back without it.
TEST(SettingsFile, AHeaderLineStartingWithAByteOrderMarkReadsBackWhole) {
  TempDir folder;
  for (const Settings& values : {Settings{"\xEF\xBB\xBF", "Bottom", "ABC", "999990"},
                                 Settings{"\xEF\xBB\xBF\xEF\xBB\xBFTop", "", "", "000001"},
                                 Settings{"Top", "\xEF\xBB\xBF", "", "000001"}}) {
    write_settings(values, folder.path());
    EXPECT_EQ(initial_settings(getDefaults(folder.path())), values);
  }
  // A file without such a line is written as before, mark-free.
  write_settings({"A", "B", "XYZ", "000053"}, folder.path());
  EXPECT_EQ(read_file(folder.file("conf.ini")), "A\nB\nXYZ\n000053");
}

TEST(SettingsFile, IsReplacedWholeNeverRewrittenInPlace) {
  TempDir folder;
  write_file(folder.file("conf.ini"), "Old\nLines\nOLD\n000001");
  // A reader that opened the old file still sees it whole: the new file was
  // written aside and renamed over it, not truncated and refilled.
  std::ifstream old_reader(folder.file("conf.ini"), std::ios::binary);
  write_settings({"New", "Lines", "NEW", "000053"}, folder.path());
  const std::string seen_by_old_reader{std::istreambuf_iterator<char>(old_reader), {}};
  EXPECT_EQ(seen_by_old_reader, "Old\nLines\nOLD\n000001");
  EXPECT_EQ(read_file(folder.file("conf.ini")), "New\nLines\nNEW\n000053");
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(SettingsFile, AFailedWriteIsReportedAndLeavesNoDebris) {
  TempDir folder;
  // A folder in the way of the rename makes the write fail after the data was written aside.
  fs::create_directories(folder.path() / "conf.ini" / "inside");
  EXPECT_THROW(write_settings({"A", "B", "XYZ", "000053"}, folder.path()), zebrant::FileWriteError);
  EXPECT_TRUE(fs::is_directory(folder.path() / "conf.ini" / "inside"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);

  EXPECT_THROW(write_settings({"A", "B", "XYZ", "000053"}, folder.path() / "missing"),
               zebrant::FileWriteError);
}

TEST(LabelNumbering, AddsTheOffsetInSixDigitsCappedAt999999) {
  struct Case {
    const char* number_text;
    long long num;
    const char* expected;
  };
  const Case cases[] = {
      {"000001", 0, "000001"},
      {"000001", 51, "000052"},
      {"12", 40, "000052"},
      {"000000", 0, "000000"},
      {"123456", 0, "123456"},
      {"999990", 9, "999999"},
      {"999990", 10, "999999"},  // 1000000 has seven digits
      {"0000000000000000000000000012", 1, "000013"},
      {"123456789012345678901234567890", 0, "999999"},
      {"000001", 1'000'000'000'000'000, "999999"},
      // Decimal digits of any script count by their value.
      {"\u0660\u0660\u0660\u0660\u0661\u0662", 40, "000052"},  // Arabic-Indic
      {"\u096F\u096F\u096F\u096F\u096F\u0660", 0, "999990"},   // Devanagari 9 and Arabic-Indic 0
      {"\U0001D7CE\U0001D7CE\U0001D7CF\U0001D7D0\U0001D7D1\U0001D7D2", 0, "001234"},  // mathematical bold
      {" 000100\t", 4, "000104"},  // white space around the number, as a hand-edited file may hold
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number_text) + " + " + std::to_string(c.num));
    EXPECT_EQ(increment_code(c.number_text, c.num), c.expected);
  }
}

TEST(LabelNumbering, TextThatIsNotAWholeNumberIsAnError) {
  // Superscripts and fractions are numeric but not decimal digits.
  for (const char* text :
       {"", " ", "abc", "12a", "-5", "+5", "1.5", "1 2", "1_000", "\u00B2", "\u00BD", "0x10"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(increment_code(text, 0), std::invalid_argument);
  }
  try {
    increment_code("12a", 0);
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "Label number \"12a\" is not a whole number.");
  }
  EXPECT_THROW(increment_code("000001", -1), std::invalid_argument);
}

}  // namespace
}  // namespace labrivo
