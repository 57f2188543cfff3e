/*
 * Maps QR error correction levels to their letters and back through one shared table.
 */
#include "symbology/matrix_encoding.hpp"

#include <array>

#include "core/text_case.hpp"

namespace zebrant {

namespace {

// The order must match the enumerators of QrErrorCorrection, since an index is cast to a level and
// back: 'Q' at index 2 is level Q.
constexpr std::array<char, 4> kLetters = {'L', 'M', 'Q', 'H'};

}  // namespace

std::optional<QrErrorCorrection> qr_error_correction_named(std::string_view name) {
  const std::string upper = ascii_upper(name);
  for (std::size_t i = 0; i < kLetters.size(); ++i) {
    if (upper.size() == 1 && upper[0] == kLetters[i]) return static_cast<QrErrorCorrection>(i);
  }
  return std::nullopt;
}

char qr_error_correction_letter(QrErrorCorrection level) { return kLetters[static_cast<std::size_t>(level)]; }

}  // namespace zebrant
