// UPC-A encoding tables: the published UPC-A left-hand (odd parity) and
// right-hand digit patterns and guards. They are the EAN number sets A and C and
// the EAN guards, since UPC-A is the EAN-13 symbol with a leading 0.
#pragma once

#include <string_view>

#include "symbology/charsets/ean.hpp"

namespace zebrant::upc {

// Start and end guard.
inline constexpr std::string_view EDGE = ean::EDGE;
// Centre guard.
inline constexpr std::string_view MIDDLE = ean::MIDDLE;

struct DigitSets {
  ean::DigitPatterns L;  // left half
  ean::DigitPatterns R;  // right half: every L pattern inverted
};

inline constexpr DigitSets CODES = {ean::CODES.A, ean::CODES.C};

}  // namespace zebrant::upc
