// Codes are UTF-8 text; symbologies count and test characters (code points),
// not bytes.
#pragma once

#include <string>
#include <string_view>

namespace zebrant::utf8 {

// The code points of `text`. Each byte that does not start a valid UTF-8
// sequence becomes U+FFFD, so that no symbology can accept it.
std::u32string decode(std::string_view text);

std::string encode(char32_t code_point);
std::string encode(std::u32string_view code_points);

// The first `count` code points of `text` (all of them when it has fewer).
std::string first(std::string_view text, std::size_t count);

}  // namespace zebrant::utf8
