// Decimal digits as codes use them: only the ASCII digits 0 to 9 count, never
// the digits of other scripts, so a code means the same bytes everywhere.
#pragma once

#include <algorithm>
#include <string_view>

namespace zebrant {

constexpr bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Whether every character of `text` is an ASCII digit; true for empty text, so
// callers that need at least one digit say so themselves.
constexpr bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return is_ascii_digit(static_cast<unsigned char>(c)); });
}
constexpr bool all_digits(std::u32string_view text) {
  return std::all_of(text.begin(), text.end(), is_ascii_digit);
}

}  // namespace zebrant
