// Code 128 encoding tables: the symbol character table of the published Code 128
// standard (ISO/IEC 15417, table 1): code sets A, B and C, the 106 bar/space
// patterns of values 0 to 105 (103 to 105 being START A, B and C) and the stop
// pattern.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace zebrant::code128 {

// The four function characters as they appear in a code.
inline constexpr char32_t FNC1 = U'\u00F1';  // ñ
inline constexpr char32_t FNC2 = U'\u00F2';  // ò
inline constexpr char32_t FNC3 = U'\u00F3';  // ó
inline constexpr char32_t FNC4 = U'\u00F4';  // ô

// The code-set control symbols. They are entries of the code sets but never
// characters of a code.
enum class Control { None, Shift, ToA, ToB, ToC };

// One entry of a code-set sequence: a character, or a control symbol.
struct Entry {
  char32_t character = 0;
  Control control = Control::None;
};

inline constexpr std::size_t SET_SIZE = 103;
using Sequence = std::array<Entry, SET_SIZE>;

namespace detail {

// Values 0 to 63, shared by sets A and B: the characters with codes 32 to 95.
constexpr void fill_shared_block(Sequence& set) {
  for (std::size_t value = 0; value < 64; ++value) set[value] = Entry{static_cast<char32_t>(value + 32)};
}

}  // namespace detail

// Set A: the shared block, the control characters 0 to 31, then the specials.
inline constexpr Sequence SET_A = [] {
  Sequence set{};
  detail::fill_shared_block(set);
  for (std::size_t value = 64; value < 96; ++value) set[value] = Entry{static_cast<char32_t>(value - 64)};
  set[96] = Entry{FNC3};
  set[97] = Entry{FNC2};
  set[98] = Entry{0, Control::Shift};
  set[99] = Entry{0, Control::ToC};
  set[100] = Entry{0, Control::ToB};
  set[101] = Entry{FNC4};
  set[102] = Entry{FNC1};
  return set;
}();

// Set B: the shared block, the characters 96 to 127, then the specials.
inline constexpr Sequence SET_B = [] {
  Sequence set{};
  detail::fill_shared_block(set);
  for (std::size_t value = 64; value < 96; ++value) set[value] = Entry{static_cast<char32_t>(value + 32)};
  set[96] = Entry{FNC3};
  set[97] = Entry{FNC2};
  set[98] = Entry{0, Control::Shift};
  set[99] = Entry{0, Control::ToC};
  set[100] = Entry{FNC4};
  set[101] = Entry{0, Control::ToA};
  set[102] = Entry{FNC1};
  return set;
}();

// A code set as a map from entry to value. Digit pairs of set C are not
// entries: a pair's value is its number.
class CodeSet {
 public:
  template <std::size_t N>
  constexpr explicit CodeSet(const std::array<std::pair<Entry, int>, N>& entries) {
    for (const auto& [entry, value] : entries) add(entry, value);
  }
  constexpr explicit CodeSet(const Sequence& sequence) {
    for (std::size_t value = 0; value < sequence.size(); ++value)
      add(sequence[value], static_cast<int>(value));
  }

  // The value of a character, or -1 when the set does not hold it.
  constexpr int find(char32_t character) const {
    if (character < characters_.size()) return characters_[character];
    if (character >= FNC1 && character <= FNC4) return functions_[character - FNC1];
    return -1;
  }
  // The value of a control symbol, or -1 when the set does not hold it.
  constexpr int find(Control control) const { return controls_[static_cast<std::size_t>(control)]; }
  constexpr bool contains(char32_t character) const { return find(character) >= 0; }

 private:
  constexpr void add(const Entry& entry, int value) {
    if (entry.control != Control::None) {
      controls_[static_cast<std::size_t>(entry.control)] = value;
    } else if (entry.character < characters_.size()) {
      characters_[entry.character] = value;
    } else {
      functions_[entry.character - FNC1] = value;
    }
  }
  static constexpr std::array<int, 128> none_128() {
    std::array<int, 128> values{};
    values.fill(-1);
    return values;
  }

  std::array<int, 128> characters_ = none_128();
  std::array<int, 4> functions_ = {-1, -1, -1, -1};     // FNC1 to FNC4
  std::array<int, 5> controls_ = {-1, -1, -1, -1, -1};  // indexed by Control
};

inline constexpr CodeSet A{SET_A};
inline constexpr CodeSet B{SET_B};
inline constexpr CodeSet C{std::array<std::pair<Entry, int>, 3>{{
    {Entry{0, Control::ToB}, 100},
    {Entry{0, Control::ToA}, 101},
    {Entry{FNC1}, 102},
}}};

// Every character a code may hold: the codes 0 to 127 and the four function
// characters. (The control symbols are entries of the sets, not characters.)
inline constexpr std::array<char32_t, 132> ALL = [] {
  std::array<char32_t, 132> all{};
  for (std::size_t c = 0; c < 128; ++c) all[c] = static_cast<char32_t>(c);
  all[128] = FNC1;
  all[129] = FNC2;
  all[130] = FNC3;
  all[131] = FNC4;
  return all;
}();

// Module patterns of values 0 to 105, 11 modules each ("1" bar, "0" space).
inline constexpr std::array<std::string_view, 106> CODES = {
    "11011001100", "11001101100", "11001100110", "10010011000", "10010001100",  // 0-4
    "10001001100", "10011001000", "10011000100", "10001100100", "11001001000",  // 5-9
    "11001000100", "11000100100", "10110011100", "10011011100", "10011001110",  // 10-14
    "10111001100", "10011101100", "10011100110", "11001110010", "11001011100",  // 15-19
    "11001001110", "11011100100", "11001110100", "11101101110", "11101001100",  // 20-24
    "11100101100", "11100100110", "11101100100", "11100110100", "11100110010",  // 25-29
    "11011011000", "11011000110", "11000110110", "10100011000", "10001011000",  // 30-34
    "10001000110", "10110001000", "10001101000", "10001100010", "11010001000",  // 35-39
    "11000101000", "11000100010", "10110111000", "10110001110", "10001101110",  // 40-44
    "10111011000", "10111000110", "10001110110", "11101110110", "11010001110",  // 45-49
    "11000101110", "11011101000", "11011100010", "11011101110", "11101011000",  // 50-54
    "11101000110", "11100010110", "11101101000", "11101100010", "11100011010",  // 55-59
    "11101111010", "11001000010", "11110001010", "10100110000", "10100001100",  // 60-64
    "10010110000", "10010000110", "10000101100", "10000100110", "10110010000",  // 65-69
    "10110000100", "10011010000", "10011000010", "10000110100", "10000110010",  // 70-74
    "11000010010", "11001010000", "11110111010", "11000010100", "10001111010",  // 75-79
    "10100111100", "10010111100", "10010011110", "10111100100", "10011110100",  // 80-84
    "10011110010", "11110100100", "11110010100", "11110010010", "11011011110",  // 85-89
    "11011110110", "11110110110", "10101111000", "10100011110", "10001011110",  // 90-94
    "10111101000", "10111100010", "11110101000", "11110100010", "10111011110",  // 95-99
    "10111101110", "11101011110", "11110101110", "11010000100", "11010010000",  // 100-104
    "11010011100",                                                              // 105
};
static_assert(CODES.size() == 106, "values 0 to 102 plus the three start characters");
static_assert(SET_A.size() + 3 == CODES.size() && SET_B.size() + 3 == CODES.size(),
              "every value of a code set needs a pattern");

// The stop character's first 11 modules; the symbol ends with a further "11"
// (the final bar), giving the 13-module stop pattern 2 3 3 1 1 1 2.
inline constexpr std::string_view STOP = "11000111010";
inline constexpr std::string_view FINAL_BAR = "11";

// Start code of each code set.
inline constexpr std::array<std::pair<char, int>, 3> START_CODES = {{{'A', 103}, {'B', 104}, {'C', 105}}};
// Switch value -> the start code that opens the symbol directly in that set.
inline constexpr std::array<std::pair<int, int>, 3> TO = {{{101, 103}, {100, 104}, {99, 105}}};

namespace detail {

// A symbol character is three bars and three spaces of 1 to 4 modules, 11 in
// all, with an even number of bar modules.
constexpr bool is_symbol_character(std::string_view pattern) {
  if (pattern.size() != 11 || pattern.front() != '1' || pattern.back() != '0') return false;
  int elements = 0, bar_modules = 0;
  std::size_t run = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '0' && pattern[i] != '1') return false;
    ++run;
    if (i + 1 == pattern.size() || pattern[i + 1] != pattern[i]) {
      if (run > 4) return false;
      if (pattern[i] == '1') bar_modules += static_cast<int>(run);
      ++elements;
      run = 0;
    }
  }
  return elements == 6 && bar_modules % 2 == 0;
}

constexpr bool all_distinct_symbol_characters() {
  for (std::size_t i = 0; i < CODES.size(); ++i) {
    if (!is_symbol_character(CODES[i])) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (CODES[i] == CODES[j]) return false;
    }
  }
  return true;
}

}  // namespace detail

static_assert(detail::all_distinct_symbol_characters(), "a Code 128 pattern is malformed or repeated");

}  // namespace zebrant::code128
