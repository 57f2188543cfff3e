// The EAN family: check digits worked by hand, module patterns, the order of
// the tests that refuse a code, `no_checksum`, and render defaults.
#include "symbology/charsets/ean.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/expect_error.hpp"
#include "symbology/ean.hpp"
#include "symbology/errors.hpp"
#include "symbology/upc.hpp"

namespace zebrant {
namespace {

using testing::expect_error;

// The twelve digits 123456789012, weighed 3, 1, 3, ... from the right, sum to 92, and the check
// digit 8 brings that to 100. Inputs that already carry a thirteenth character must give the same
// full code as those without one.
TEST(EanCheckDigit, WorkedValues) {
  struct Case {
    // A callable rather than a finished symbol, because the cases mix several classes; each one is
    // built inside the loop and handled through the Barcode base.
    std::function<std::unique_ptr<Barcode>()> make;
    std::string fullcode;
  };
  const std::vector<Case> cases = {
      {[] { return std::make_unique<EAN13>("123456789012"); }, "1234567890128"},
      {[] { return std::make_unique<EAN13>("400638133393"); }, "4006381333931"},
      // a wrong check digit is replaced; anything after it is never looked at
      {[] { return std::make_unique<EAN13>("1234567890120"); }, "1234567890128"},
      {[] { return std::make_unique<EAN13>("123456789012abc"); }, "1234567890128"},
      {[] { return std::make_unique<EAN8>("5512345"); }, "55123457"},
      {[] { return std::make_unique<EAN14>("1234567890123"); }, "12345678901231"},
      {[] { return std::make_unique<JAN>("490123456789"); }, "4901234567894"},
  };
  for (const Case& c : cases) {
    const auto symbol = c.make();
    EXPECT_EQ(symbol->get_fullcode(), c.fullcode);
    EXPECT_EQ(symbol->str(), c.fullcode);
  }
}

TEST(EanCheckDigit, OnAFinishedSymbolTheStoredCheckDigitIsWeighedToo) {
  // 1234567890128 weighed from the right 3, 1, 3, ...: sum 104, check digit 6.
  EXPECT_EQ(EAN13("123456789012").calculate_checksum(), 6);
  // 55123457: sum 48, check digit 2.
  EXPECT_EQ(EAN8("5512345").calculate_checksum(), 2);
  // EAN-14 weighs its first thirteen digits from the left.
  EXPECT_EQ(EAN14("1234567890123").calculate_checksum(), 1);
}

// The leading 4 has no modules of its own and shows only in which sets the next six digits use.
// That is why the two zeros after it differ: 0001101 in set A, then 0100111 in set B.
TEST(EanPattern, Ean13IsGuardsAndSetsChosenByTheFirstDigit) {
  // 4006381333931: first digit 4 -> sets ABAABB for 0 0 6 3 8 1, then C for 3 3 3 9 3 1
  const std::string expected = std::string("101") + "0001101" + "0100111" + "0101111" + "0111101" +
                               "0001001" + "0110011" + "01010" + "1000010" + "1000010" + "1000010" +
                               "1110100" + "1000010" + "1100110" + "101";
  EXPECT_EQ(EAN13("400638133393").build(), ModulePattern{expected});
}

TEST(EanPattern, ModuleCounts) {
  // Guards of 3, 5 and 3 modules around two halves of six digits, 7 modules each: 3 + 42 + 5 + 42
  // + 3 = 95.
  EXPECT_EQ(EAN13("123456789012").build()[0].size(), 95u);
  EXPECT_EQ(JAN("450123456789").build()[0].size(), 95u);
  // Four digits in each half: 3 + 28 + 5 + 28 + 3 = 67.
  EXPECT_EQ(EAN8("5512345").build()[0].size(), 67u);
  // 3 + 6 x 7 + 5 + 7 x 7 + 3: seven digits in the right half
  EXPECT_EQ(EAN14("1234567890123").build()[0].size(), 102u);
}

// Thirteen of the fourteen digits are drawn, since the first one only selects the sets. The six on
// the left leave seven for the right, so the middle guard does not sit at the centre of the
// symbol.
TEST(EanPattern, Ean14IsTheEan13PatternWithSevenDigitsOnTheRight) {
  // 12345678901231: first digit 1 -> sets AABABB for 2 3 4 5 6 7, then C for 8 9 0 1 2 3 1
  const std::string expected = std::string("101") + "0010011" + "0111101" + "0011101" + "0110001" +
                               "0000101" + "0010001" + "01010" + "1001000" + "1110100" + "1110010" +
                               "1100110" + "1101100" + "1000010" + "1100110" + "101";
  EXPECT_EQ(EAN14("1234567890123").build(), ModulePattern{expected});
}

// All eight digits are drawn, so no digit is left to choose the sets, and the two leading fives
// look alike (0110001). The 5 in the right half is the complement, 1001110.
TEST(EanPattern, Ean8IsFourDigitsInSetAAndFourInSetC) {
  // 55123457
  const std::string expected = std::string("101") + "0110001" + "0110001" + "0011001" + "0010011" + "01010" +
                               "1000010" + "1011100" + "1001110" + "1000100" + "101";
  EXPECT_EQ(EAN8("5512345").build(), ModulePattern{expected});
}

// A first digit of 0 selects set A for the whole left half, as in UPC-A. It also adds nothing to
// the weighted sum, so both classes must compute the same check digit, 2, for the patterns to be
// equal.
TEST(EanPattern, ALeadingZeroDrawsTheBarsOfUpcA) {
  EXPECT_EQ(EAN13("012345678901").build(), UPCA("12345678901").build());
}

TEST(EanPattern, AsciiPictureUsesBarsAndBlanks) {
  const std::string picture = EAN13("123456789012").to_ascii();
  EXPECT_EQ(picture.size(), 95u);
  // The start guard 101 and the first module of the digit 2 in set A, which is a space.
  EXPECT_EQ(picture.substr(0, 4), "| | ");
  EXPECT_EQ(std::count(picture.begin(), picture.end(), '\n'), 0);
  // Bars and blanks together account for all 95 characters, so nothing else can be in the picture.
  EXPECT_EQ(std::count(picture.begin(), picture.end(), '|') + std::count(picture.begin(), picture.end(), ' '),
            95);
}

TEST(EanErrors, DigitsAreTestedBeforeTheLength) {
  // An empty code fails the digit test, so it is not reported as having 0 digits.
  expect_error<IllegalCharacterError>([] { EAN13(""); }, "EAN code can only contain numbers.");
  // Too short and not numeric at once: the error type shows which test ran first.
  expect_error<IllegalCharacterError>([] { EAN13("12345a"); }, "EAN code can only contain numbers.");
  expect_error<IllegalCharacterError>([] { EAN13("12345 789012"); }, "EAN code can only contain numbers.");
  // The expected count leaves out the check digit, hence 12 for EAN-13, 7 for EAN-8 and 13 for
  // EAN-14.
  expect_error<NumberOfDigitsError>([] { EAN13("12345678901"); }, "EAN must have 12 digits, not 11.");
  expect_error<NumberOfDigitsError>([] { EAN8("12345"); }, "EAN must have 7 digits, not 5.");
  expect_error<NumberOfDigitsError>([] { EAN14("123456789012"); }, "EAN must have 13 digits, not 12.");
  // a character beyond the ASCII range counts once
  expect_error<IllegalCharacterError>([] { EAN13("12345678901\u00E9"); },
                                      "EAN code can only contain numbers.");
}

// The upper bounds named in the message are themselves refused: 459 and 499 pass, 460 and 500 do
// not.
TEST(JanErrors, ThePrefixIsTestedFirst) {
  for (const char* good : {"450", "459", "490", "499"}) {
    EXPECT_NO_THROW(JAN(std::string(good) + "123456789")) << good;
  }
  for (const char* bad : {"449", "460", "489", "500"}) {
    expect_error<WrongCountryCodeError>([&] { JAN(std::string(bad) + "123456789"); },
                                        "Country code isn't between 450-460 or 490-500.");
  }
  // two digits fail on their prefix, not on their length
  expect_error<WrongCountryCodeError>([] { JAN("45"); }, "Country code isn't between 450-460 or 490-500.");
  // the prefix must be a number; this is an argument error, outside the family
  for (const char* not_a_number : {"", "4a0123456789", "+45123456789", " 45123456789"}) {
    // Braces are needed here: JAN(not_a_number); would declare a new variable of that name instead
    // of constructing from the string. The sign and the leading blank are in the list because a
    // lenient conversion such as std::stoi would accept both.
    EXPECT_THROW(JAN{not_a_number}, std::invalid_argument) << '"' << not_a_number << '"';
  }
  // after the prefix the EAN-13 tests follow
  expect_error<IllegalCharacterError>([] { JAN("450x"); }, "EAN code can only contain numbers.");
  expect_error<NumberOfDigitsError>([] { JAN("4501"); }, "EAN must have 12 digits, not 4.");
}

// The rule gives 8 for 123456789012, so a 5 that survives in the full code proves that the given
// digit was neither replaced nor compared.
TEST(EanNoChecksum, TheGivenCheckDigitIsKeptUncompared) {
  const ConstructorOptions no_checksum{{"no_checksum", true}};
  EXPECT_EQ(EAN13("1234567890125", nullptr, no_checksum).get_fullcode(), "1234567890125");
  EXPECT_EQ(EAN14("12345678901239", nullptr, no_checksum).get_fullcode(), "12345678901239");
  // without the option the check digit is computed again
  EXPECT_EQ(EAN13("1234567890125", nullptr, {{"no_checksum", false}}).get_fullcode(), "1234567890128");
}

// The zero is a filler, not a result: computed check digits would be 8 and 1. It keeps the full
// code at its usual length.
TEST(EanNoChecksum, WithoutAGivenCheckCharacterItIsZero) {
  const ConstructorOptions no_checksum{{"no_checksum", true}};
  EXPECT_EQ(EAN13("123456789012", nullptr, no_checksum).get_fullcode(), "1234567890120");
  EXPECT_EQ(EAN14("1234567890123", nullptr, no_checksum).get_fullcode(), "12345678901230");
}

// Contrast with the default, where 123456789012abc is accepted because the tail is dropped. With
// the option set, the thirteenth character becomes part of the code and has to pass the digit
// test.
TEST(EanNoChecksum, AGivenCheckCharacterMustBeADigit) {
  // The bars are drawn from it, so a letter there is refused at once.
  expect_error<IllegalCharacterError>(
      [] {
        EAN13("123456789012X", nullptr, {{"no_checksum", true}});
      },
      "EAN code can only contain numbers.");
}

TEST(EanOptions, OtherNamesAreIgnoredButNoChecksumMustBeABoolean) {
  EXPECT_EQ(EAN13("123456789012", nullptr, {{"guardbar", true}, {"size", "SC3"}}).get_fullcode(),
            "1234567890128");
  EXPECT_EQ(EAN14("1234567890123", nullptr, {{"anything", 1}}).get_fullcode(), "12345678901231");
  // A string is not converted to a truth value; it is refused with an argument error that lies
  // outside the barcode error family.
  EXPECT_THROW(EAN13("123456789012", nullptr, {{"no_checksum", "yes"}}), std::invalid_argument);
}

// The ean field is public and can change after the constructor's tests, so build() has to test it
// again before drawing.
TEST(EanSafety, BuildRefusesANonDigitPutIntoTheFieldAfterConstruction) {
  EAN13 symbol("123456789012");
  symbol.ean[0] = 'x';
  EXPECT_THROW(symbol.build(), IllegalCharacterError);
  // Both characters are digits, yet a code that is too short raises the illegal character error
  // here, unlike in the constructor, which reports the number of digits.
  symbol.ean = "12";
  EXPECT_THROW(symbol.build(), IllegalCharacterError);
}

// The settings are read from the writer after render(), which applies them. On the second call the
// caller's 0.5 takes the place of the 0.33 taken from SC2.
TEST(EanRender, DefaultModuleWidthIsSizeSc2AndTheCallerWins) {
  EXPECT_DOUBLE_EQ(ean::size("SC2"), 0.33);
  EXPECT_EQ(ean::SIZES.size(), 10u);
  EXPECT_THROW(ean::size("SC10"), std::out_of_range);

  EAN8 symbol("5512345");
  symbol.render();
  EXPECT_DOUBLE_EQ(symbol.writer->module_width, 0.33);
  EXPECT_DOUBLE_EQ(symbol.writer->quiet_zone, 6.5);
  symbol.render(WriterOptions{{"module_width", 0.5}});
  EXPECT_DOUBLE_EQ(symbol.writer->module_width, 0.5);
}

// The quoted part is the full code with its computed check digit, and JAN shows its own long name
// rather than that of EAN-13.
TEST(EanDebugForm, NamesTheFullClassName) {
  EXPECT_EQ(EAN13("123456789012").repr(), "<EuropeanArticleNumber13('1234567890128')>");
  EXPECT_EQ(JAN("490123456789").repr(), "<JapanArticleNumber('4901234567894')>");
}

}  // namespace
}  // namespace zebrant
