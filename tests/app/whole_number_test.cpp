// Reading the form's numbers, and its agreement with the number field's rule:
// a digit that the field keeps must be one that a run reads, with its value.
#include "app/whole_number.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uvernum.h>

#include <stdexcept>
#include <string>

#include "app/field_rules.hpp"
#include "core/utf8.hpp"

namespace labrivo {
namespace {

constexpr long long kCeiling = 999999;

TEST(WholeNumber, ReadsDecimalDigitsOfAnyScriptBetweenWhiteSpace) {
  const struct {
    const char* text;
    long long value;
  } cases[] = {
      {"0", 0},
      {"000417", 417},
      {" \t12\n", 12},
      {"\u00A0\u300042\u2003", 42},              // no-break, ideographic and em spaces
      {"\u0660\u0661\u0662", 12},                // Arabic-Indic
      {"\u0967\u0968\u0969", 123},               // Devanagari
      {"\U0001D7D9\U0001D7DA", 12},              // mathematical digits, outside the BMP
      {"1234567", kCeiling},                     // above the ceiling reads as the ceiling
      {"99999999999999999999999999", kCeiling},  // and never overflows
  };
  for (const auto& c : cases)
    EXPECT_EQ(read_whole_number(c.text, "Label number", kCeiling), c.value) << c.text;
}

TEST(WholeNumber, RefusesAnythingButDecimalDigits) {
  for (const char* text : {"", "   ", "-1", "+1", "1 2", "1,000", "1.5", "12a", "\u00B2", "\u00BD", "\u4E09",
                           "\u2167", "\xFF", "1\xC3"}) {
    SCOPED_TRACE(text);
    try {
      read_whole_number(text, "Label number", kCeiling);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(error.what(), "Label number \"" + std::string(text) + "\" is not a whole number.");
    }
  }
}

#if U_ICU_VERSION_MAJOR_NUM >= 72
// Kawi digits, new in Unicode 15: the field once kept them while the run refused them.
TEST(WholeNumber, ReadsDigitsNewInUnicode15) {
  EXPECT_EQ(read_whole_number("\U00011F51\U00011F52", "Label number", kCeiling), 12);
  EXPECT_EQ(val1("\U00011F50\U00011F50\U00011F50\U00011F51\U00011F52\U00011F53"),
            "\U00011F50\U00011F50\U00011F50\U00011F51\U00011F52\U00011F53");
}
#endif

// Every decimal digit that ICU knows: the number rule keeps it (shifted in from
// the right), and the reading gives its digit value, alone and after other digits.
TEST(WholeNumber, AgreesWithTheNumberRuleOnEveryDecimalDigit) {
  int digits = 0;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (u_charType(c) != U_DECIMAL_DIGIT_NUMBER) continue;
    ++digits;
    const std::string digit = zebrant::utf8::encode(static_cast<char32_t>(c));
    const int value = u_charDigitValue(c);
    ASSERT_GE(value, 0) << std::hex << c;
    ASSERT_LE(value, 9) << std::hex << c;
    EXPECT_EQ(val1("000000" + digit), "00000" + digit) << std::hex << c;
    EXPECT_EQ(val4(digit), digit) << std::hex << c;
    EXPECT_EQ(read_whole_number(digit, "Label number", kCeiling), value) << std::hex << c;
    EXPECT_EQ(read_whole_number("1" + digit + digit, "Label number", kCeiling), 100 + 11 * value)
        << std::hex << c;
  }
  // Unicode 15 has 68 sets of ten decimal digits; older versions fewer, never few.
  EXPECT_GE(digits, 600);
}

}  // namespace
}  // namespace labrivo
