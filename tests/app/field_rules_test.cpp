// The form's field rules, the cursor they leave and the count line, as pure
// functions. Expected values are worked out by hand from the rules.
#include "app/field_rules.hpp"

#include <gtest/gtest.h>

#include <string>

namespace labrivo {
namespace {

std::string u(const char* utf8) { return utf8; }
std::string repeated(const char* utf8, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += utf8;
  return text;
}

struct RuleCase {
  const char* text;
  const char* expected;
};

void check_rule(FieldRule rule, const RuleCase& c) {
  EXPECT_EQ(rule(u(c.text)), c.expected) << "text: " << c.text;
}

TEST(LetterCodeRule, KeepsLettersOfAnyScriptInUpperCaseUpToSix) {
  const RuleCase cases[] = {
      {"", ""},
      {"a", "A"},
      {"ab1c", "ABC"},
      {" a-b.c ", "ABC"},
      {"ABCDEFG", "ABCDEF"},
      {"XABCDEF", "XABCDE"},
      {"éü", "ÉÜ"},
      {"αβγ", "ΑΒΓ"},
      {"жёлтыйй", "ЖЁЛТЫЙ"},
      {"日本", "日本"},  // letters without case stay as they are
      {"e\u0301", "E"},  // a combining accent is no letter
      {"ǆ", "Ǆ"},
      {"\U00010428", "\U00010400"},  // Deseret, outside the Basic Multilingual Plane
  };
  for (const auto& c : cases) check_rule(val0, c);
}

TEST(LetterCodeRule, FullUpperCaseMappingMayLengthenTheTextBeforeTheCut) {
  const RuleCase cases[] = {
      {"ß", "SS"}, {"aßb", "ASSB"}, {"ßßßß", "SSSSSS"}, {"abcdeß", "ABCDES"}, {"ŉ", "ʼN"}, {"ﬁ", "FI"},
  };
  for (const auto& c : cases) check_rule(val0, c);
}

TEST(LetterCodeRule, CountsCodePointsNotUtf16Units) {
  // Seven letters of two UTF-16 units each: six stay, none is cut in half.
  EXPECT_EQ(val0(repeated("\U0001D49C", 7)), repeated("\U0001D49C", 6));
}

TEST(NumberRule, ShiftsSixDigitsAsEditsLeaveThem) {
  const RuleCase cases[] = {
      {"0001234", "001234"},  // a digit typed at the end
      {"0009123", "009123"},  // typed between two others
      {"9000123", "000123"},  // typed before the first: it drops off itself
      {"00012", "000012"},    // one digit deleted
      {"", "000000"},         // everything deleted
      {"000123a", "000123"},  // a letter into 000123
      {"123456a", "023456"},  // a letter into 123456
      {"123456", "123456"},   {"5", "000005"},   {"12", "000012"},
      {"12345678", "234567"}, {"A-12", "00012"}, {"abcdef", "0"},
  };
  for (const auto& c : cases) check_rule(val1, c);
}

TEST(NumberRule, KeepsEveryNumericCharacterAndCountsCodePoints) {
  const RuleCase cases[] = {
      {"٠٠٠١٢٣", "٠٠٠١٢٣"},  // Arabic-Indic digits
      {"00012½", "00012½"},
      {"一二三", "000一二三"},  // ideographs with a numeric value
      // Six code points, seven UTF-16 units: still six characters, no shift.
      {"00012\U0001D7D7", "00012\U0001D7D7"},
  };
  for (const auto& c : cases) check_rule(val1, c);
}

TEST(HeaderLineRules, KeepTheFirstFiftyCodePoints) {
  const std::string fifty = repeated("x", 50);
  for (FieldRule rule : {val2, val3}) {
    EXPECT_EQ(rule(u("")), u(""));
    EXPECT_EQ(rule(u(" Herbarium  ")), u(" Herbarium  "));  // blanks are kept
    EXPECT_EQ(rule(fifty), fifty);
    EXPECT_EQ(rule(fifty + u("y")), fifty);
    EXPECT_EQ(rule(u("y") + fifty), u("y") + repeated("x", 49));
    EXPECT_EQ(rule(repeated("\U0001D49C", 51)), repeated("\U0001D49C", 50));
    EXPECT_EQ(rule(repeated("a", 49) + u("\U0001D49Cb")), repeated("a", 49) + u("\U0001D49C"));
  }
}

// Found by fuzzing: a text that began with U+FEFF lost it at every edit, as if
// it were a byte order mark.
TEST(FieldRules, KeepALeadingZeroWidthNoBreakSpace) {
  const std::string marked = u("\uFEFF\uFEFF\uFEFFT");
  EXPECT_EQ(val2(marked), marked);
  EXPECT_EQ(val3(marked), marked);
  EXPECT_EQ(val2(val2(marked)), marked);
  EXPECT_EQ(val4(u("\uFEFF1")), u("1"));  // not numeric: dropped by the rule, not by decoding
}

TEST(PageCountRule, KeepsUpToThreeNumericCharacters) {
  const RuleCase cases[] = {
      {"", ""},         {"1", "1"},
      {"12a", "12"},    {" 1 2 ", "12"},
      {"1234", "123"},  {"abc", ""},
      {"0", "0"},       {"٣", "٣"},
      {"½²三", "½²三"}, {"\U0001D7D7\U0001D7D7\U0001D7D7\U0001D7D7", "\U0001D7D7\U0001D7D7\U0001D7D7"},
  };
  for (const auto& c : cases) check_rule(val4, c);
}

TEST(CursorAfterRule, StaysBehindWhatWasTyped) {
  struct Case {
    FieldRule rule;
    const char* text;
    int cursor;
    int expected;
  };
  const std::string fifty_one = std::string(50, 'x') + "y";
  const Case cases[] = {
      {val0, "a", 1, 1},
      {val0, "AB1", 3, 2},      // a non-letter typed at the end vanishes
      {val0, "A1B", 2, 1},      // ... or in the middle: the cursor stays after A
      {val0, "Aß", 2, 3},       // ß became SS
      {val0, "ABCDEFG", 7, 6},  // clamped to the new text
      {val0, "XABCDEF", 1, 1},  // a seventh letter typed at the front
      {val0, "\U0001D49Cb", 3, 3},
      {val1, "0001234", 7, 6},  // typed at the end
      {val1, "0009123", 4, 3},  // typed in the middle: still right after the 9
      {val1, "9000123", 1, 0},  // typed before the first digit
      {val1, "00023", 3, 4},    // 0001|23 after a backspace: still in front of 23
      {val1, "123456a", 7, 6},
      {val1, "12a3456", 3, 2},
      {val1, "", 0, 6},
      {val2, "abc", 1, 1},
      {val2, fifty_one.c_str(), 51, 50},
      {val4, "12a", 3, 2},
      {val4, "1a2", 2, 1},
      {val4, "1234", 4, 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cursor_after(c.rule, u(c.text), c.cursor), c.expected) << c.text << " at " << c.cursor;
}

TEST(CountLine, TellsHowManyLabelsThePageCountMakes) {
  const RuleCase cases[] = {
      {"1", "   52 barcodes will be generated"},
      {"12", "   624 barcodes will be generated"},
      {"123", "   6396 barcodes will be generated"},
      {"999", "   51948 barcodes will be generated"},
      {"0", "   0 barcodes will be generated"},
      {"000", "   0 barcodes will be generated"},
      {"٣", "   156 barcodes will be generated"},  // a decimal digit of another script
      {"", "     0 barcodes will be generated"},
      {"½", "     0 barcodes will be generated"},  // numeric, but no whole number
      {"²", "     0 barcodes will be generated"},
      {"三", "     0 barcodes will be generated"},
  };
  for (const auto& c : cases) EXPECT_EQ(count_line(u(c.text)), c.expected) << c.text;
  EXPECT_EQ(initial_count_line(), "52 barcodes will be generated");
}

}  // namespace
}  // namespace labrivo
