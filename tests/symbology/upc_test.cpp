// UPC-A: check digit worked by hand, the pattern, make_ean, refusals in order.
#include "symbology/upc.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/expect_error.hpp"
#include "symbology/errors.hpp"

namespace zebrant {
namespace {

using testing::expect_error;

TEST(UpcA, CheckDigitAndFullCode) {
  struct Case {
    std::string input;
    bool make_ean;
    std::string fullcode;
  };
  // For 12345678901 the digits in odd places sum to 26 and the others to 20: 3 x 26 + 20 = 98, so
  // the check digit is 2.
  for (const Case& c : {
           Case{"12345678901", false, "123456789012"},
           Case{"12345678901", true, "0123456789012"},
           // a right check digit stays, a wrong one is replaced, anything after it is dropped
           Case{"123456789012", false, "123456789012"},
           Case{"123456789019", false, "123456789012"},
           Case{"12345678901abc", false, "123456789012"},
           Case{"03600029145", false, "036000291452"},
       }) {
    UPCA symbol(c.input, nullptr, c.make_ean);
    EXPECT_EQ(symbol.get_fullcode(), c.fullcode) << c.input;
    EXPECT_EQ(symbol.str(), c.fullcode) << c.input;
  }
  UPCA finished("12345678901");
  EXPECT_EQ(finished.upc, "123456789012");
  // The stored code already ends in its check digit, which must stay out of the sum: counting it
  // would make 100 and give 0.
  EXPECT_EQ(finished.calculate_checksum(), 2);
}

TEST(UpcA, PatternIsTheSameWithAndWithoutMakeEan) {
  // 036000291452: L patterns of 0 3 6 0 0 0, R patterns of 2 9 1 4 5 2
  const std::string expected = std::string("101") + "0001101" + "0111101" + "0101111" + "0001101" +
                               "0001101" + "0001101" + "01010" + "1101100" + "1110100" + "1100110" +
                               "1011100" + "1001110" + "1101100" + "101";
  EXPECT_EQ(UPCA("03600029145").build(), ModulePattern{expected});
  // In EAN-13 a leading 0 is not drawn but selects L patterns for the whole left half, which is
  // what UPC-A uses, so make_ean changes the text and no bar.
  EXPECT_EQ(UPCA("03600029145", nullptr, true).build(), ModulePattern{expected});
}

TEST(UpcA, AsciiPictureUsesBarsAndUnderscores) {
  const std::string picture = UPCA("12345678901").to_ascii();
  // One character for each module: 3 + 42 + 5 + 42 + 3 = 95. The picture opens with the guard 101,
  // then the first 0 of the digit 1.
  EXPECT_EQ(picture.size(), 95u);
  EXPECT_EQ(picture.substr(0, 4), "|_|_");
  EXPECT_EQ(picture.find_first_not_of("|_"), std::string::npos);
}

TEST(UpcA, DigitsAreTestedBeforeTheLength) {
  // An empty code counts as not numeric, so it gets the digits message and not the length one;
  // "123a" breaks both rules and shows the same order.
  expect_error<IllegalCharacterError>([] { UPCA(""); }, "UPC code can only contain numbers.");
  expect_error<IllegalCharacterError>([] { UPCA("123a"); }, "UPC code can only contain numbers.");
  expect_error<NumberOfDigitsError>([] { UPCA("123"); }, "UPC must have 11 digits, not 3.");
  expect_error<NumberOfDigitsError>([] { UPCA("1234567890"); }, "UPC must have 11 digits, not 10.");
}

TEST(UpcA, RenderDefaultsToModuleWidth033AndTheCallerWins) {
  UPCA symbol("12345678901", nullptr, true);
  symbol.render();
  EXPECT_DOUBLE_EQ(symbol.writer->module_width, 0.33);
  EXPECT_EQ(symbol.writer->text, "0123456789012");
  // The same symbol is rendered again, so the width given in this call must replace the 0.33 left
  // on the writer by the first.
  symbol.render(WriterOptions{{"module_width", 0.25}});
  EXPECT_DOUBLE_EQ(symbol.writer->module_width, 0.25);
  EXPECT_EQ(symbol.repr(), "<UniversalProductCodeA('0123456789012')>");
}

}  // namespace
}  // namespace zebrant
