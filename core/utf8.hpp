// Codes are UTF-8 text; symbologies count and test characters (code points),
// not bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zebrant::utf8 {

// One character read from UTF-8 text: its code point and its length in bytes.
// A length of 0 means the bytes there do not form a valid UTF-8 sequence
// (stray or missing continuation bytes, overlong forms, surrogates, values
// beyond U+10FFFF).
struct Character {
  char32_t code_point = 0;
  std::size_t length = 0;
};

// The character that starts at byte `position` of `text` (position < size).
Character decode_at(std::string_view text, std::size_t position);

// The code points of `text`. Each byte that does not start a valid UTF-8
// sequence becomes U+FFFD, so that no symbology can accept it.
std::u32string decode(std::string_view text);

std::string encode(char32_t code_point);
std::string encode(std::u32string_view code_points);

// The first `count` code points of `text` (all of them when it has fewer).
std::string first(std::string_view text, std::size_t count);

}  // namespace zebrant::utf8
