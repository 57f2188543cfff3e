/*
 * Both conversions share one helper that adds a fixed distance to the bytes within a range.
 */
#include "core/text_case.hpp"

#include <algorithm>

namespace zebrant {

namespace {

// For upper case the shift is 65 - 97 = -32, so q (113) becomes Q (81).
std::string shifted(std::string_view text, char first, char last, int shift) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [&](char c) { return (c >= first && c <= last) ? static_cast<char>(c + shift) : c; });
  return result;
}

}  // namespace

std::string ascii_upper(std::string_view text) { return shifted(text, 'a', 'z', 'A' - 'a'); }
std::string ascii_lower(std::string_view text) { return shifted(text, 'A', 'Z', 'a' - 'A'); }

}  // namespace zebrant
