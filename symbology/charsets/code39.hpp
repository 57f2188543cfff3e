// Code 39 encoding table: the character set of the published Code 39 standard
// with a 3:1 wide-to-narrow ratio. Each pattern is 15 modules ("1" bar, "0"
// space): five bars and four spaces, three of the nine elements wide.
#pragma once

#include <array>
#include <string_view>

namespace zebrant::code39 {

// The 43 encodable characters in index order.
inline constexpr std::string_view REF = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

inline constexpr std::array<std::string_view, 43> CODES = {
    "101000111011101", "111010001010111", "101110001010111", "111011100010101",  // 0-3
    "101000111010111", "111010001110101", "101110001110101", "101000101110111",  // 4-7
    "111010001011101", "101110001011101",                                        // 8-9
    "111010100010111", "101110100010111", "111011101000101", "101011100010111",  // A-D
    "111010111000101", "101110111000101", "101010001110111", "111010100011101",  // E-H
    "101110100011101", "101011100011101", "111010101000111", "101110101000111",  // I-L
    "111011101010001", "101011101000111", "111010111010001", "101110111010001",  // M-P
    "101010111000111", "111010101110001", "101110101110001", "101011101110001",  // Q-T
    "111000101010111", "100011101010111", "111000111010101", "100010111010111",  // U-X
    "111000101110101", "100011101110101",                                        // Y-Z
    "100010101110111", "111000101011101", "100011101011101", "100010001000101",  // - . blank $
    "100010001010001", "100010100010001", "101000100010001",                     // / + %
};
static_assert(REF.size() == CODES.size(), "every Code 39 character needs a pattern");

// Start and stop pattern, used at both ends.
inline constexpr std::string_view EDGE = "100010111011101";
// The gap between two patterns: one narrow space.
inline constexpr std::string_view MIDDLE = "0";

struct Entry {
  int index = -1;  // -1: not a Code 39 character
  std::string_view pattern;
};

// Each character of REF mapped to its index and pattern, looked up by character code.
inline constexpr std::array<Entry, 128> MAP = [] {
  std::array<Entry, 128> map{};
  // Every entry is written explicitly: g++ 12 with -D_GLIBCXX_ASSERTIONS (the
  // hardened flags of several distributions) emits the entries that the loop
  // below leaves alone as zeros, index 0, instead of their default -1.
  map.fill(Entry{});
  for (std::size_t i = 0; i < REF.size(); ++i) {
    map[static_cast<unsigned char>(REF[i])] = Entry{static_cast<int>(i), CODES[i]};
  }
  return map;
}();

}  // namespace zebrant::code39
