// Code 39: worked values, refused codes, and the encoding table's shape.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/expect_error.hpp"
#include "symbology/charsets/code39.hpp"
#include "symbology/codex.hpp"
#include "symbology/errors.hpp"

namespace zebrant {
namespace {

using testing::expect_error;

struct Code39Worked {
  std::string input;
  bool add_checksum;
  std::string code;
  std::size_t modules;
};

// Check character: the sum of the table indexes modulo 43. Modules: 16 per
// character plus 31 for start, stop and the gaps next to them.
TEST(Code39, WorkedValues) {
  const Code39Worked cases[] = {
      {"ABC", true, "ABCX", 95},         // 10+11+12 = 33 -> X
      {"CODE39", true, "CODE39W", 143},  // 12+24+13+14+3+9 = 75, 75 mod 43 = 32 -> W
      {"abc", false, "ABC", 79},
      {"", false, "", 31},
      {"", true, "0", 47},
      {"HERB000123", false, "HERB000123", 191},
      {"-. $/+%", true, "-. $/+%F", 159},  // 36+37+...+42 = 273, 273 mod 43 = 15 -> F
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Code39 symbol(c.input, nullptr, c.add_checksum);
    EXPECT_EQ(symbol.code, c.code);
    EXPECT_EQ(symbol.get_fullcode(), c.code);
    EXPECT_EQ(symbol.str(), c.code);
    const ModulePattern pattern = symbol.build();
    ASSERT_EQ(pattern.size(), 1u);
    EXPECT_EQ(pattern.front().size(), c.modules);
  }
}

TEST(Code39, CheckCharacterIsAddedUnlessSwitchedOff) {
  EXPECT_EQ(Code39("abc").code, "ABCX");
  const Code39 plain("ABC", nullptr, false);
  EXPECT_EQ(plain.code, "ABC");
  EXPECT_EQ(plain.calculate_checksum(), 'X');
}

TEST(Code39, SingleLetterIsStartGapLetterGapStop) {
  const std::string edge = "100010111011101";
  const std::string letter_a = "111010100010111";
  EXPECT_EQ(Code39("A", nullptr, false).build(), ModulePattern{edge + "0" + letter_a + "0" + edge});
}

struct Code39Refused {
  std::string input;
  bool add_checksum;
  std::string wrong;  // the listed characters
};

TEST(Code39, RefusesCharactersOutsideTheTableListingEachOccurrence) {
  const Code39Refused cases[] = {
      {"ab_c!", false, "_, !"},
      {"ab_c!", true, "_, !"},  // asking for a check character changes nothing
      {"A__", false, "_, _"},
      {"*A*", true, "*, *"},                     // start/stop character, never part of a code
      {"a\tb", false, "\\x09"},                  // control characters written out
      {std::string("A\0B", 3), false, "\\x00"},  // a NUL does not cut the message short
      {"A\xC3\xA9", false, "\xC3\xA9"},          // é is listed as one character
      {"A\xFF", false, "\xEF\xBF\xBD"},          // a byte that is not UTF-8 shows as U+FFFD
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    expect_error<IllegalCharacterError>([&] { Code39(c.input, nullptr, c.add_checksum); },
                                        "The following characters are not valid for Code 39: " + c.wrong);
  }
}

TEST(Code39, CheckCodeNamesTheGivenSymbology) {
  expect_error<IllegalCharacterError>([] { check_code("ABCA", "Test", U"B"); },
                                      "The following characters are not valid for Test: A, C, A");
  EXPECT_NO_THROW(check_code("BB", "Test", U"B"));
}

TEST(Code39, ACodeChangedAfterConstructionIsCheckedAgain) {
  Code39 symbol("ABC");
  symbol.code = "a*\xFF";
  EXPECT_THROW(symbol.build(), IllegalCharacterError);
  EXPECT_THROW(symbol.calculate_checksum(), IllegalCharacterError);
}

// Every pattern: five bars and four spaces alternating from a bar, three of the
// nine elements three modules wide, the others one module; no two alike.
TEST(Code39Table, EveryPatternHasTheCode39Shape) {
  ASSERT_EQ(code39::REF, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
  std::set<std::string_view> distinct;
  for (std::size_t i = 0; i < code39::CODES.size(); ++i) {
    const std::string_view pattern = code39::CODES[i];
    SCOPED_TRACE(std::string(1, code39::REF[i]));
    ASSERT_EQ(pattern.size(), 15u);
    int elements = 0, wide = 0;
    for (std::size_t start = 0; start < pattern.size();) {
      std::size_t end = start;
      while (end < pattern.size() && pattern[end] == pattern[start]) ++end;
      EXPECT_EQ(pattern[start], elements % 2 == 0 ? '1' : '0');
      const std::size_t width = end - start;
      EXPECT_TRUE(width == 1 || width == 3);
      wide += width == 3;
      ++elements;
      start = end;
    }
    EXPECT_EQ(elements, 9);
    EXPECT_EQ(wide, 3);
    distinct.insert(pattern);
    const auto& entry = code39::MAP[static_cast<unsigned char>(code39::REF[i])];
    EXPECT_EQ(entry.index, static_cast<int>(i));
    EXPECT_EQ(entry.pattern, pattern);
  }
  EXPECT_EQ(distinct.size(), 43u);
  EXPECT_EQ(distinct.count(code39::EDGE), 0u);
  EXPECT_EQ(code39::MAP[static_cast<unsigned char>('*')].index, -1);
}

}  // namespace
}  // namespace zebrant
