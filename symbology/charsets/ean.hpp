// EAN encoding tables: the number sets A, B and C of the published EAN/UPC
// symbology (ISO/IEC 15420: A and B for the left half with odd and even parity,
// C for the right half), the guard patterns, and the published EAN-13 table that
// encodes the first digit in the parities of the 2nd to 7th digits.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace zebrant::ean {

// Start and end guard.
inline constexpr std::string_view EDGE = "101";
// Centre guard.
inline constexpr std::string_view MIDDLE = "01010";

// Ten 7-module patterns indexed by digit value.
using DigitPatterns = std::array<std::string_view, 10>;

struct NumberSets {
  DigitPatterns A;
  DigitPatterns B;
  DigitPatterns C;

  // The set named by its letter "A", "B" or "C".
  constexpr const DigitPatterns& operator[](char set) const { return set == 'A' ? A : (set == 'B' ? B : C); }
};

inline constexpr NumberSets CODES = {
    // A: left half, odd parity
    {"0001101", "0011001", "0010011", "0111101", "0100011", "0110001", "0101111", "0111011", "0110111",
     "0001011"},
    // B: left half, even parity
    {"0100111", "0110011", "0011011", "0100001", "0011101", "0111001", "0000101", "0010001", "0001001",
     "0010111"},
    // C: right half
    {"1110010", "1100110", "1101100", "1000010", "1011100", "1001110", "1010000", "1000100", "1001000",
     "1110100"},
};

// Indexed by the first digit of an EAN-13 code: the sets of its 2nd to 7th digits.
inline constexpr std::array<std::string_view, 10> LEFT_PATTERN = {
    "AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB", "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA",
};

// Add-on symbols (EAN-2 and EAN-5): a start pattern, then the digits in sets
// A and B, one separator between two digits.
inline constexpr std::string_view ADDON_START = "1011";
inline constexpr std::string_view ADDON_SEPARATOR = "01";

// EAN-2: indexed by the two-digit value modulo 4, the sets of its two digits.
inline constexpr std::array<std::string_view, 4> ADDON2_PATTERN = {"AA", "AB", "BA", "BB"};

// EAN-5: indexed by its check value (the digits weighted 3, 9, 3, 9, 3 from
// the left, summed, modulo 10), the sets of its five digits.
inline constexpr std::array<std::string_view, 10> ADDON5_PATTERN = {
    "BBAAA", "BABAA", "BAABA", "BAAAB", "ABBAA", "AABBA", "AAABB", "ABABA", "ABAAB", "AABAB",
};

namespace detail {

// Every C pattern is its A pattern inverted, every B pattern its C pattern
// reversed, and each is 7 modules.
constexpr bool sets_are_consistent() {
  for (std::size_t digit = 0; digit < 10; ++digit) {
    const std::string_view a = CODES.A[digit], b = CODES.B[digit], c = CODES.C[digit];
    if (a.size() != 7 || b.size() != 7 || c.size() != 7) return false;
    for (std::size_t i = 0; i < 7; ++i) {
      if ((a[i] == '1') == (c[i] == '1') || b[i] != c[6 - i]) return false;
    }
  }
  return true;
}

constexpr bool left_pattern_uses_sets_a_and_b() {
  for (std::string_view row : LEFT_PATTERN) {
    if (row.size() != 6) return false;
    for (char set : row) {
      if (set != 'A' && set != 'B') return false;
    }
  }
  return true;
}

// Each add-on row names a set A or B for every digit, and no two rows agree:
// the sets alone carry the value.
template <std::size_t Rows>
constexpr bool addon_rows_are_distinct(const std::array<std::string_view, Rows>& rows, std::size_t digits) {
  for (std::size_t i = 0; i < Rows; ++i) {
    if (rows[i].size() != digits) return false;
    for (char set : rows[i]) {
      if (set != 'A' && set != 'B') return false;
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (rows[i] == rows[j]) return false;
    }
  }
  return true;
}

}  // namespace detail

static_assert(detail::sets_are_consistent(), "EAN number sets A, B and C disagree");
static_assert(detail::left_pattern_uses_sets_a_and_b(), "EAN-13 first-digit rows name six sets A or B");
static_assert(detail::addon_rows_are_distinct(ADDON2_PATTERN, 2),
              "EAN-2 rows name two sets A or B each, all different");
static_assert(detail::addon_rows_are_distinct(ADDON5_PATTERN, 5),
              "EAN-5 rows name five sets A or B each, all different");

}  // namespace zebrant::ean
