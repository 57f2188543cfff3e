// Interleaved 2 of 5 encoding tables: the digit table of the published
// Interleaved 2 of 5 symbology (ISO/IEC 16390), with its start and stop
// patterns. Elements are letters: "W" wide bar, "w" wide space, "N" narrow bar,
// "n" narrow space; a digit entry is written in capitals and says which of its
// five elements are wide.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace zebrant::itf {

inline constexpr std::string_view START = "NnNn";
inline constexpr std::string_view STOP = "WnN";

inline constexpr std::array<std::string_view, 10> CODES = {
    "NNWWN", "WNNNW", "NWNNW", "WWNNN", "NNWNW", "WNWNN", "NWWNN", "NNNWW", "WNNWN", "NWNWN",
};

namespace detail {

// Each digit has five elements, exactly two of them wide, and no two digits share an entry.
constexpr bool codes_are_two_of_five() {
  for (std::size_t i = 0; i < CODES.size(); ++i) {
    if (CODES[i].size() != 5 || std::count(CODES[i].begin(), CODES[i].end(), 'W') != 2 ||
        std::count(CODES[i].begin(), CODES[i].end(), 'N') != 3) {
      return false;
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (CODES[i] == CODES[j]) return false;
    }
  }
  return true;
}

}  // namespace detail

static_assert(detail::codes_are_two_of_five(), "an Interleaved 2 of 5 digit entry is malformed or repeated");

}  // namespace zebrant::itf
