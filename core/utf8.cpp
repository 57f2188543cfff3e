/*
 * Converts between UTF-8 bytes and code points. decode_at does all the validation for one
 * character; decode repeats it over a text, and first decodes, cuts and encodes again, so a cut
 * never splits a character.
 */
#include "core/utf8.hpp"

namespace zebrant::utf8 {

Character decode_at(std::string_view text, std::size_t position) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[position + k]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t code = 0;
  if (lead < 0x80) return {lead, 1};
  // C0 and C1 are left out because they could only start overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2, code = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3, code = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4, code = lead & 0x07;
  else
    return {};
  if (position + length > text.size()) return {};
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return {};
    // Each continuation byte adds six bits: C3 A9 starts with 3 and gives 3 * 64 + 0x29 = 0xE9.
    code = (code << 6) | (byte(k) & 0x3F);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  // The lead byte alone cannot rule these out: F4 90 80 80 has a good shape but gives 0x110000.
  if (overlong || surrogate || code > 0x10FFFF) return {};
  return {code, length};
}

std::u32string decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Character character = decode_at(text, i);
    if (character.length == 0) {
      out += U'\uFFFD';
      // Only one byte is skipped, so a valid character after a broken sequence survives: E2 82 41
      // gives two U+FFFD and then A.
      i += 1;
    } else {
      out += character.code_point;
      i += character.length;
    }
  }
  return out;
}

std::string encode(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string encode(std::u32string_view code_points) {
  std::string out;
  for (char32_t c : code_points) out += encode(c);
  return out;
}

std::string first(std::string_view text, std::size_t count) {
  // Invalid bytes within the first count come back as encoded U+FFFD, not as they were.
  const std::u32string code_points = decode(text);
  return encode(std::u32string_view(code_points).substr(0, count));
}

}  // namespace zebrant::utf8
