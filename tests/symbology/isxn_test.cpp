// Book and serial numbers: hyphen removal, prefix tests, their own check
// characters worked by hand, the EAN-13 codes they compose, and the order of
// the tests that refuse a number.
#include "symbology/isxn.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "support/expect_error.hpp"
#include "symbology/errors.hpp"

namespace zebrant {
namespace {

using testing::expect_error;

TEST(Isbn13, HyphensGoAndTheCheckDigitIsComputedAgain) {
  ISBN13 symbol("978-3-16-148410-0");
  EXPECT_EQ(symbol.get_fullcode(), "9783161484100");
  EXPECT_EQ(symbol.str(), "9783161484100");
  EXPECT_EQ(symbol.isbn13, "9783161484100");
  EXPECT_EQ(ISBN13("978-3-16-148410-9").get_fullcode(), "9783161484100");
  EXPECT_EQ(ISBN13("979-10-90636-07-1").get_fullcode(), "9791090636071");
  EXPECT_EQ(symbol.build()[0].size(), 95u);
}

TEST(Isbn13, PrefixTestsComeBeforeTheEanTests) {
  expect_error<WrongCountryCodeError>([] { ISBN13("9771234567890"); }, "ISBN must start with 978 or 979.");
  expect_error<WrongCountryCodeError>([] { ISBN13("97a1234567890"); }, "ISBN must start with 978 or 979.");
  expect_error<WrongCountryCodeError>([] { ISBN13(""); }, "ISBN must start with 978 or 979.");
  // 979 then anything but 10 or 11: a plain BarcodeError, none of the specific types
  for (const char* code : {"9791234567890", "9798685321077", "9790123456789", "979", "9791"}) {
    try {
      ISBN13{code};
      ADD_FAILURE() << "accepted " << code;
    } catch (const BarcodeError& error) {
      EXPECT_EQ(error.msg, "ISBN must start with 97910 or 97911.");
      EXPECT_EQ(dynamic_cast<const WrongCountryCodeError*>(&error), nullptr);
      EXPECT_EQ(dynamic_cast<const IllegalCharacterError*>(&error), nullptr);
      EXPECT_EQ(dynamic_cast<const NumberOfDigitsError*>(&error), nullptr);
    }
  }
  expect_error<IllegalCharacterError>([] { ISBN13("978a234567890"); }, "EAN code can only contain numbers.");
  // blanks are not removed
  expect_error<IllegalCharacterError>([] { ISBN13("978 3161484100"); }, "EAN code can only contain numbers.");
  expect_error<NumberOfDigitsError>([] { ISBN13("978-3-16"); }, "EAN must have 12 digits, not 6.");
}

TEST(Isbn10, CheckCharacterAndComposedEanCode) {
  ISBN10 symbol("123456789");
  EXPECT_EQ(symbol.isbn10, "123456789X");
  EXPECT_EQ(symbol.str(), "123456789X");
  EXPECT_EQ(symbol.get_fullcode(), "9781234567897");
  EXPECT_EQ(symbol.isbn13, "978123456789");
  EXPECT_EQ(symbol._calculate_checksum(), 'X');
  EXPECT_EQ(symbol.repr(), "<InternationalStandardBookNumber10('9781234567897')>");
  // the text under the bars is the EAN code, not the string form
  symbol.render();
  EXPECT_EQ(symbol.writer->text, "9781234567897");
  EXPECT_DOUBLE_EQ(symbol.writer->module_width, 0.33);

  // an "X" that comes with the code falls away and comes back from the rule
  EXPECT_EQ(ISBN10("1-2345-6789-X").str(), "123456789X");
  // a wrong tenth character is replaced
  EXPECT_EQ(ISBN10("3-16-148410-5").str(), "316148410X");
  EXPECT_EQ(ISBN10("3-16-148410-5").get_fullcode(), "9783161484100");
}

TEST(Isbn10, Refusals) {
  expect_error<NumberOfDigitsError>([] { ISBN10("12345678"); }, "EAN must have 12 digits, not 11.");
  // the check character cannot be computed from a non-digit: an argument error, first of all
  EXPECT_THROW(ISBN10("12345678a"), std::invalid_argument);
  EXPECT_THROW(ISBN10("1234 5678"), std::invalid_argument);
  EXPECT_THROW(ISBN10("1234\u00E96789"), std::invalid_argument);
}

TEST(Issn, CheckCharacterAndComposedEanCode) {
  struct Case {
    std::string input;
    std::string issn;
    std::string ean;
  };
  for (const Case& c : {
           Case{"0317-8471", "03178471", "9770317847001"},
           Case{"0317847", "03178471", "9770317847001"},
           // a weighted sum of 110, divisible by 11: check digit 0
           Case{"1234566", "12345660", "9771234566006"},
           // check character X: cut off before the EAN check digit is computed over 977123451300
           Case{"1234513", "1234513X", "9771234513000"},
       }) {
    ISSN symbol(c.input);
    EXPECT_EQ(symbol.str(), c.issn) << c.input;
    EXPECT_EQ(symbol.get_fullcode(), c.ean) << c.input;
    EXPECT_EQ(symbol.build()[0].size(), 95u);
  }
  ISSN with_x("1234513");
  EXPECT_EQ(with_x.make_ean(), "977123451300X");
  EXPECT_EQ(with_x._calculate_checksum(), 'X');
  with_x.render();
  EXPECT_EQ(with_x.writer->text, "9771234513000");
}

TEST(Issn, Refusals) {
  // a non-digit: an argument error before any other test
  EXPECT_THROW(ISSN("123a"), std::invalid_argument);
  EXPECT_THROW(ISSN("0317 847"), std::invalid_argument);
  // a short number fails in the EAN-13 construction of what it composes
  expect_error<NumberOfDigitsError>([] { ISSN("12-34"); }, "EAN must have 12 digits, not 11.");
  expect_error<NumberOfDigitsError>([] { ISSN(""); }, "EAN must have 12 digits, not 7.");
}

TEST(Issn, SixDigitsPutTheirCheckCharacterIntoTheEanCode) {
  // 123456 weighed 7..2 from the left: 77, check character 0; the twelve EAN
  // digits 977 1234560 00 get the EAN check digit 4.
  ISSN six("123456");
  EXPECT_EQ(six.str(), "1234560");
  EXPECT_EQ(six.get_fullcode(), "9771234560004");
  // 100008 has the check character X, which cannot stand in an EAN code.
  expect_error<IllegalCharacterError>([] { ISSN("100008"); }, "EAN code can only contain numbers.");
}

TEST(Isxn, PictureIsTheEanOne) {
  const std::string picture = ISSN("0317847").to_ascii();
  EXPECT_EQ(picture.size(), 95u);
  EXPECT_EQ(picture.find_first_not_of("| "), std::string::npos);
}

}  // namespace
}  // namespace zebrant
