// The EAN family: EAN-13, JAN (EAN-13 with a Japanese prefix), EAN-8 and EAN-14.
// Each takes a numeric code, cuts it to its data width, tests it and appends
// the GS1 check digit. Tables live in charsets/ean.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "symbology/base.hpp"
#include "symbology/retail.hpp"

namespace zebrant {

namespace ean {

// Module widths (mm) of the EAN magnification sizes; "SC2" is the family's default.
inline constexpr std::array<std::pair<std::string_view, double>, 10> SIZES = {{
    {"SC0", 0.27},
    {"SC1", 0.297},
    {"SC2", 0.33},
    {"SC3", 0.363},
    {"SC4", 0.396},
    {"SC5", 0.445},
    {"SC6", 0.495},
    {"SC7", 0.544},
    {"SC8", 0.61},
    {"SC9", 0.66},
}};

// The module width of a size named in SIZES; std::out_of_range for any other name.
constexpr double size(std::string_view key) {
  for (const auto& [name, width] : SIZES) {
    if (name == key) return width;
  }
  throw std::out_of_range("There is no EAN size of that name.");
}

// The one-line pattern of EAN-8 and UPC-A: edge guard, the first `half` digits
// in set A, centre guard, the next `half` in set C, edge guard. A non-digit among
// them is refused with IllegalCharacterError "{label} code can only contain numbers.".
std::string guarded_halves(std::string_view digits, std::size_t half, std::string_view label);

}  // namespace ean

class EuropeanArticleNumber13 : public Barcode {
 public:
  static constexpr std::string_view exported_name = "EuropeanArticleNumber13";
  static constexpr std::string_view name = "EAN-13";
  static constexpr int digits = 12;

  // Of the named options `no_checksum` and `guard_bars` (true or false) and
  // `addon` (two or five digits) are read; other names are accepted and
  // ignored. With `no_checksum` the check digit is the character that follows
  // the data digits in the code, taken as given ("0" when the code brings
  // none); it must be a digit.
  explicit EuropeanArticleNumber13(std::string ean, std::shared_ptr<BaseWriter> writer = nullptr,
                                   const ConstructorOptions& options = {});

  std::string get_fullcode() const override { return ean; }
  // The check digit of the digits now in `ean`. While the constructor runs these
  // are the data digits; on a finished symbol the stored check digit is weighed
  // too, so the result is in general not the stored check digit.
  int calculate_checksum() const;
  // The symbol, followed by its add-on when it has one.
  ModulePattern build() override;
  // Guard bars, digits in groups, the add-on's digits and the ">" mark.
  Presentation presentation(const std::string& printed) const override;
  // "|" for a bar module, a blank for a space.
  std::string to_ascii() override { return ascii_picture('|', ' '); }
  RenderOutput render(const std::optional<WriterOptions>& writer_options = std::nullopt,
                      const std::optional<std::string>& text = std::nullopt) override;
  std::string_view class_name() const override { return exported_name; }

  // The data digits followed by the check digit.
  std::string ean;
  // Whether the guard bars reach below the others, with the digits in groups.
  bool guard_bars = false;
  // The add-on's two or five digits; empty for none.
  std::string addon;

 protected:
  // The construction at a data width of `width` digits; the add-on is tested
  // after the code.
  EuropeanArticleNumber13(std::string_view code, std::shared_ptr<BaseWriter> writer, bool no_checksum,
                          std::size_t width, const RetailOptions& retail = {});
};

class JapanArticleNumber : public EuropeanArticleNumber13 {
 public:
  static constexpr std::string_view exported_name = "JapanArticleNumber";
  static constexpr std::string_view name = "JAN";
  // 450 to 459 and 490 to 499.
  static constexpr std::array<int, 20> valid_country_codes = {
      450, 451, 452, 453, 454, 455, 456, 457, 458, 459, 490, 491, 492, 493, 494, 495, 496, 497, 498, 499};

  // The prefix is tested first: WrongCountryCodeError outside the list, and
  // std::invalid_argument when the first three characters are not a number.
  explicit JapanArticleNumber(std::string jan, std::shared_ptr<BaseWriter> writer = nullptr,
                              const RetailOptions& retail = {});
  std::string_view class_name() const override { return exported_name; }
};

class EuropeanArticleNumber8 : public EuropeanArticleNumber13 {
 public:
  static constexpr std::string_view exported_name = "EuropeanArticleNumber8";
  static constexpr std::string_view name = "EAN-8";
  static constexpr int digits = 7;

  // EAN-8 takes guard bars but no add-on.
  explicit EuropeanArticleNumber8(std::string ean, std::shared_ptr<BaseWriter> writer = nullptr,
                                  bool guard_bars = false);
  ModulePattern build() override;
  // Guard bars, digits in groups, and the "<" and ">" marks.
  Presentation presentation(const std::string& printed) const override;
  std::string_view class_name() const override { return exported_name; }
};

// EAN-14: thirteen data digits and the GS1 check digit, drawn by the EAN-13
// pattern with seven digits in the right half (102 modules).
class EuropeanArticleNumber14 : public EuropeanArticleNumber13 {
 public:
  static constexpr std::string_view exported_name = "EuropeanArticleNumber14";
  static constexpr std::string_view name = "EAN-14";
  static constexpr int digits = 13;

  explicit EuropeanArticleNumber14(std::string ean, std::shared_ptr<BaseWriter> writer = nullptr,
                                   const ConstructorOptions& options = {});
  // The check digit of the first thirteen digits of `ean`.
  int calculate_checksum() const;
  // EAN-14 is drawn plain.
  Presentation presentation(const std::string&) const override { return {}; }
  std::string_view class_name() const override { return exported_name; }
};

using EAN13 = EuropeanArticleNumber13;
using JAN = JapanArticleNumber;
using EAN8 = EuropeanArticleNumber8;
using EAN14 = EuropeanArticleNumber14;

}  // namespace zebrant
