// The rules of a label number: six digits, 000000 to 999999, and what a range
// of them to reprint must look like. Every check of these rules calls here.
#pragma once

#include <string_view>

#include "core/digits.hpp"

namespace labrivo {

// Label numbers run from 000000 to 999999; this many exist, and the count
// itself stands for "none left".
inline constexpr long long kNumbersInAll = 1'000'000;

// Whether `first`-`last` names labels to reprint: two six-digit numbers, the
// first not above the last.
inline bool is_reprint_range(std::string_view first, std::string_view last) {
  return first.size() == 6 && last.size() == 6 && zebrant::all_digits(first) && zebrant::all_digits(last) &&
         first <= last;
}

}  // namespace labrivo
