/*
 * Turns ISBN-13, ISBN-10 and ISSN numbers into the data of EAN-13 symbols. Each public constructor
 * strips the hyphens, prepares the number and delegates to a second constructor, so that the base
 * class and the stored member work from the same string. ISBN-10 passes through the ISBN-13
 * constructor with 978 in front; ISSN is set between 977 and 00. The modulo 11 check characters
 * belong to the ISBN-10 and ISSN alone, and the EAN-13 base is left to compute the symbol's own
 * check digit.
 */
#include "symbology/isxn.hpp"

#include <algorithm>
#include <stdexcept>

#include "core/digits.hpp"
#include "core/utf8.hpp"
#include "symbology/errors.hpp"
#include "symbology/numeric.hpp"

namespace zebrant {

namespace {

// Only "-" is dropped; blanks and other separators stay in the code for the later tests.
std::string without_hyphens(std::string code) {
  code.erase(std::remove(code.begin(), code.end(), '-'), code.end());
  return code;
}

// Hands back its own argument, so the test can run inside a base initialiser before anything is
// constructed.
const std::string& with_book_prefix(const std::string& isbn) {
  const std::string_view code = isbn;
  const std::string_view prefix = code.substr(0, 3);
  if (prefix != "978" && prefix != "979") throw WrongCountryCodeError("ISBN must start with 978 or 979.");
  // A code shorter than three characters has already failed the prefix test, so position 3 is in
  // range.
  const std::string_view group = code.substr(3, 2);
  if (prefix == "979" && group != "10" && group != "11") {
    throw BarcodeError("ISBN must start with 97910 or 97911.");
  }
  return isbn;
}

// The number-conversion test of ISBN-10 and ISSN: their check character is
// computed from the kept characters, which must all be digits.
void require_digits(std::string_view kept, std::string_view label) {
  if (!all_digits(kept)) {
    // This type is not a BarcodeError, so a handler for that family does not catch it.
    throw std::invalid_argument(std::string(label) + " can only contain numbers, but '" + std::string(kept) +
                                "' holds something else.");
  }
}

// Expects 0 to 10, which the modulo 11 of both callers ensures.
char check_character(int value) { return value == 10 ? 'X' : static_cast<char>('0' + value); }

// Weights 1, 2, ... from the left; the sum modulo 11, 10 written as "X".
char isbn10_check(std::string_view kept) {
  require_digits(kept, "ISBN-10");
  int sum = 0;
  // For 376926085 the sum is 226, and 226 % 11 gives "6".
  for (std::size_t i = 0; i < kept.size(); ++i) sum += (kept[i] - '0') * static_cast<int>(i + 1);
  return check_character(sum % 11);
}

// Weights 2, 3, ... from the right; 11 minus the sum modulo 11, then modulo 11.
char issn_check(std::string_view kept) {
  require_digits(kept, "ISSN");
  int sum = 0;
  int weight = 2;
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) sum += (*it - '0') * weight++;
  // For 0378595 the sum is 160, 160 % 11 is 6, and 11 - 6 gives "5". The outer modulo turns the 11
  // of a sum divisible by 11 into 0.
  return check_character((11 - sum % 11) % 11);
}

std::string isbn10_number(const std::string& hyphen_free) {
  // Whatever follows the kept characters, such as a check character already written, is dropped
  // and computed anew.
  const std::string kept = utf8::first(hyphen_free, InternationalStandardBookNumber10::digits);
  return kept + isbn10_check(kept);
}

std::string issn_number(const std::string& hyphen_free) {
  constexpr std::size_t width = InternationalStandardSerialNumber::digits;
  const std::string kept = utf8::first(hyphen_free, width);
  // A shorter number is kept as it is: the EAN-13 construction then tests what
  // the composed code holds.
  return kept + issn_check(kept);
}

std::string compose_ean(std::string_view issn) {
  // 0378595 with check character 5 becomes 9770378595005; the EAN-13 base takes the first twelve
  // as data, so the final 5 does not enter them.
  return "977" + std::string(issn.substr(0, InternationalStandardSerialNumber::digits)) + "00" +
         std::string(issn.substr(issn.size() - 1));
}

}  // namespace

InternationalStandardBookNumber13::InternationalStandardBookNumber13(std::string isbn,
                                                                     std::shared_ptr<BaseWriter> writer_,
                                                                     const RetailOptions& retail)
    : InternationalStandardBookNumber13(HyphenFree{without_hyphens(std::move(isbn))}, std::move(writer_),
                                        retail) {}

// The base is initialised before isbn13, so the code is tested and read before it is moved from.
InternationalStandardBookNumber13::InternationalStandardBookNumber13(HyphenFree isbn,
                                                                     std::shared_ptr<BaseWriter> writer_,
                                                                     const RetailOptions& retail)
    : EuropeanArticleNumber13(with_book_prefix(isbn.code), std::move(writer_), false,
                              EuropeanArticleNumber13::digits, retail),
      isbn13(std::move(isbn.code)) {}

InternationalStandardBookNumber10::InternationalStandardBookNumber10(std::string isbn,
                                                                     std::shared_ptr<BaseWriter> writer_,
                                                                     const RetailOptions& retail)
    : InternationalStandardBookNumber10(HyphenFree{isbn10_number(without_hyphens(std::move(isbn)))},
                                        std::move(writer_), retail) {}

// The check character is cut off before 978 goes in front, but stays in isbn10.
InternationalStandardBookNumber10::InternationalStandardBookNumber10(HyphenFree number,
                                                                     std::shared_ptr<BaseWriter> writer_,
                                                                     const RetailOptions& retail)
    : InternationalStandardBookNumber13(HyphenFree{"978" + number.code.substr(0, number.code.size() - 1)},
                                        std::move(writer_), retail),
      isbn10(std::move(number.code)) {}

// The cut leaves the stored check character of a full-length number out of the sum.
char InternationalStandardBookNumber10::_calculate_checksum() const {
  return isbn10_check(std::string_view(isbn10).substr(0, digits));
}

InternationalStandardSerialNumber::InternationalStandardSerialNumber(std::string issn,
                                                                     std::shared_ptr<BaseWriter> writer_,
                                                                     const RetailOptions& retail)
    : InternationalStandardSerialNumber(Number{issn_number(without_hyphens(std::move(issn)))},
                                        std::move(writer_), retail) {}

InternationalStandardSerialNumber::InternationalStandardSerialNumber(Number number,
                                                                     std::shared_ptr<BaseWriter> writer_,
                                                                     const RetailOptions& retail)
    : EuropeanArticleNumber13(compose_ean(number.with_check), std::move(writer_), false,
                              EuropeanArticleNumber13::digits, retail),
      issn(std::move(number.with_check)) {}

char InternationalStandardSerialNumber::_calculate_checksum() const {
  return issn_check(std::string_view(issn).substr(0, digits));
}

// Ends in the ISSN check character, possibly "X", so it generally differs from `ean`, which ends
// in the EAN check digit.
std::string InternationalStandardSerialNumber::make_ean() const { return compose_ean(issn); }

}  // namespace zebrant
