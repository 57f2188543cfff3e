// UPC-A: eleven data digits and the check digit, optionally shown as the
// thirteen-digit EAN number with a leading "0". Drawn from the EAN tables (charsets/ean).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "symbology/base.hpp"
#include "symbology/retail.hpp"

namespace zebrant {

class UniversalProductCodeA : public Barcode {
 public:
  static constexpr std::string_view exported_name = "UniversalProductCodeA";
  static constexpr std::string_view name = "UPC-A";
  static constexpr int digits = 11;

  // The add-on is tested after the code.
  explicit UniversalProductCodeA(std::string upc, std::shared_ptr<BaseWriter> writer = nullptr,
                                 bool make_ean = false, const RetailOptions& retail = {});

  // With `make_ean`, "0" followed by `upc`.
  std::string get_fullcode() const override { return ean ? "0" + upc : upc; }
  // The check digit of the first eleven digits of `upc`.
  int calculate_checksum() const;
  // The symbol, followed by its add-on when it has one.
  ModulePattern build() override;
  // Guard bars (with the first and last characters' bars), the digits in
  // groups, the first and last in smaller type outside, and the add-on's digits.
  Presentation presentation(const std::string& printed) const override;
  // "|" for a bar module, "_" for a space.
  std::string to_ascii() override { return ascii_picture('|', '_'); }
  RenderOutput render(const std::optional<WriterOptions>& writer_options = std::nullopt,
                      const std::optional<std::string>& text = std::nullopt) override;
  std::string_view class_name() const override { return exported_name; }

  // The eleven data digits followed by the check digit.
  std::string upc;
  // Whether the number is shown as an EAN-13 number; the bars are the same.
  bool ean;
  // Whether the guard bars reach below the others, with the digits in groups.
  bool guard_bars = false;
  // The add-on's two or five digits; empty for none.
  std::string addon;
};

using UPCA = UniversalProductCodeA;

}  // namespace zebrant
