// Book and serial numbers drawn as EAN-13 symbols: ISBN-13, ISBN-10 (as "978"
// and its first nine digits) and ISSN (as "977", its seven digits and "00").
// Hyphens are removed; no other character is.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "symbology/ean.hpp"

namespace zebrant {

class InternationalStandardBookNumber13 : public EuropeanArticleNumber13 {
 public:
  static constexpr std::string_view exported_name = "InternationalStandardBookNumber13";
  static constexpr std::string_view name = "ISBN-13";

  // Refuses a prefix other than 978 or 979 with WrongCountryCodeError, and 979
  // not followed by 10 or 11 with BarcodeError, before the EAN-13 tests.
  explicit InternationalStandardBookNumber13(std::string isbn, std::shared_ptr<BaseWriter> writer = nullptr,
                                             const RetailOptions& retail = {});
  std::string_view class_name() const override { return exported_name; }

  // The code without hyphens, not cut.
  std::string isbn13;

 protected:
  struct HyphenFree {
    std::string code;
  };
  InternationalStandardBookNumber13(HyphenFree isbn, std::shared_ptr<BaseWriter> writer,
                                    const RetailOptions& retail);
};

class InternationalStandardBookNumber10 : public InternationalStandardBookNumber13 {
 public:
  static constexpr std::string_view exported_name = "InternationalStandardBookNumber10";
  static constexpr std::string_view name = "ISBN-10";
  static constexpr int digits = 9;

  // A non-digit among the first nine characters is refused with
  // std::invalid_argument before any other test.
  explicit InternationalStandardBookNumber10(std::string isbn, std::shared_ptr<BaseWriter> writer = nullptr,
                                             const RetailOptions& retail = {});

  // The ISBN-10 check character ('0' to '9' or 'X') of the first nine characters of `isbn10`.
  char _calculate_checksum() const;
  // The ten-character number without hyphens.
  std::string str() const override { return isbn10; }
  std::string_view class_name() const override { return exported_name; }

  // The nine kept characters followed by the check character.
  std::string isbn10;

 private:
  InternationalStandardBookNumber10(HyphenFree number, std::shared_ptr<BaseWriter> writer,
                                    const RetailOptions& retail);
};

class InternationalStandardSerialNumber : public EuropeanArticleNumber13 {
 public:
  static constexpr std::string_view exported_name = "InternationalStandardSerialNumber";
  static constexpr std::string_view name = "ISSN";
  static constexpr int digits = 7;

  // A non-digit among the first seven characters is refused with
  // std::invalid_argument before any other test; the composed EAN-13 code is
  // then tested like any other.
  explicit InternationalStandardSerialNumber(std::string issn, std::shared_ptr<BaseWriter> writer = nullptr,
                                             const RetailOptions& retail = {});

  // The ISSN check character ('0' to '9' or 'X') of the first seven characters of `issn`.
  char _calculate_checksum() const;
  // "977", the seven digits, "00" and the ISSN check character.
  std::string make_ean() const;
  // The eight-character number without hyphens.
  std::string str() const override { return issn; }
  std::string_view class_name() const override { return exported_name; }

  // The seven kept digits followed by the check character.
  std::string issn;

 private:
  struct Number {
    std::string with_check;
  };
  InternationalStandardSerialNumber(Number number, std::shared_ptr<BaseWriter> writer,
                                    const RetailOptions& retail);
};

using ISBN13 = InternationalStandardBookNumber13;
using ISBN10 = InternationalStandardBookNumber10;
using ISSN = InternationalStandardSerialNumber;

}  // namespace zebrant
