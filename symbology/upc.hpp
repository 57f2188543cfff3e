// UPC-A: eleven data digits and the check digit, optionally shown as the
// thirteen-digit EAN number with a leading "0". Drawn from the EAN tables (charsets/ean).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "symbology/base.hpp"

namespace zebrant {

class UniversalProductCodeA : public Barcode {
 public:
  static constexpr std::string_view exported_name = "UniversalProductCodeA";
  static constexpr std::string_view name = "UPC-A";
  static constexpr int digits = 11;

  explicit UniversalProductCodeA(std::string upc, std::shared_ptr<BaseWriter> writer = nullptr,
                                 bool make_ean = false);

  // With `make_ean`, "0" followed by `upc`.
  std::string get_fullcode() const override { return ean ? "0" + upc : upc; }
  // The check digit of the first eleven digits of `upc`.
  int calculate_checksum() const;
  ModulePattern build() override;
  // "|" for a bar module, "_" for a space.
  std::string to_ascii() override { return ascii_picture('|', '_'); }
  RenderOutput render(const std::optional<WriterOptions>& writer_options = std::nullopt,
                      const std::optional<std::string>& text = std::nullopt) override;
  std::string_view class_name() const override { return exported_name; }

  // The eleven data digits followed by the check digit.
  std::string upc;
  // Whether the number is shown as an EAN-13 number; the bars are the same.
  bool ean;
};

using UPCA = UniversalProductCodeA;

}  // namespace zebrant
