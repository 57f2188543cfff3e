// Interleaved 2 of 5 (ITF): digits in pairs, the first of a pair drawn by five
// bars and the second by the five spaces between them. Tables live in charsets/itf.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "symbology/base.hpp"
#include "writer/presentation.hpp"

namespace zebrant {

namespace itf {

// A narrow element is MIN_SIZE wide unless the caller sets the module width.
inline constexpr double MIN_SIZE = 0.2;
// ITF's own quiet zone, wider than that of Code 39 and Code 128.
inline constexpr double MIN_QUIET_ZONE = 6.4;
// Bearer bars are this many narrow elements thick.
inline constexpr double BEARER_THICKNESS = 4.8;

// The one-line module pattern of an even number of digits: start, the pairs,
// stop, each element `narrow` or `wide` modules. Refuses a non-digit with
// IllegalCharacterError, and an odd count or a width below one module with
// std::invalid_argument.
std::string interleaved_2_of_5(std::string_view digits, int narrow, int wide);

}  // namespace itf

class ITF : public Barcode {
 public:
  static constexpr std::string_view exported_name = "ITF";
  static constexpr std::string_view name = "ITF";

  // An odd number of digits gets a leading "0". Widths below one module are
  // refused with std::invalid_argument; keep wide / narrow between 2 and 3.
  explicit ITF(std::string code, std::shared_ptr<BaseWriter> writer = nullptr, int narrow = 2, int wide = 5,
               BearerBars bearer_bars = BearerBars::none);

  std::string get_fullcode() const override { return code; }
  ModulePattern build() override;
  // The bearer bars, BEARER_THICKNESS narrow elements thick: a frame round the
  // symbol and its quiet zones, or bars above and below.
  Presentation presentation(const std::string& printed) const override;
  // Defaults: a module width that makes a narrow element MIN_SIZE wide, and MIN_QUIET_ZONE.
  RenderOutput render(const std::optional<WriterOptions>& writer_options = std::nullopt,
                      const std::optional<std::string>& text = std::nullopt) override;
  std::string_view class_name() const override { return exported_name; }

  // An even number of digits, with the leading "0" that the constructor may add.
  std::string code;
  int narrow;
  int wide;
  BearerBars bearer_bars;
};

}  // namespace zebrant
