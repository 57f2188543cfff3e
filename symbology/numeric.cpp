/*
 * Cuts and tests numeric codes, reads single digits with a bounds test, and computes the GS1 check
 * digit.
 */
#include "symbology/numeric.hpp"

#include <algorithm>

#include "core/digits.hpp"
#include "core/utf8.hpp"
#include "symbology/errors.hpp"

namespace zebrant::numeric {

namespace {

[[noreturn]] void not_numbers(std::string_view label) {
  throw IllegalCharacterError(std::string(label) + " code can only contain numbers.");
}

}  // namespace

std::string kept_digits(std::string_view code, std::size_t width, std::string_view label) {
  // Decoding comes before the cut so that width counts characters, not bytes, and no multi-byte
  // character is split.
  const std::u32string kept = utf8::decode(code).substr(0, width);
  if (kept.empty() || !all_digits(kept)) not_numbers(label);
  if (kept.size() != width) {
    throw NumberOfDigitsError(std::string(label) + " must have " + std::to_string(width) + " digits, not " +
                              std::to_string(kept.size()) + ".");
  }
  return utf8::encode(kept);
}

std::size_t digit_at(std::string_view digits, std::size_t index, std::string_view label) {
  if (index >= digits.size() || !is_ascii_digit(static_cast<unsigned char>(digits[index])))
    not_numbers(label);
  return static_cast<std::size_t>(digits[index] - '0');
}

int gs1_check_digit(std::string_view digits) {
  int sum = 0;
  int weight = 3;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    sum += (*it - '0') * weight;
    // Switches between 3 and 1. For "12" the sum is 2 * 3 + 1 * 1 = 7, which gives check digit 3.
    weight = 4 - weight;
  }
  // The outer remainder turns 10 into 0 when the sum is already a multiple of ten, as for "55"
  // with sum 20.
  return (10 - sum % 10) % 10;
}

}  // namespace zebrant::numeric
