/*
 * Converts between UTF-8 bytes and code points. Decoding does not reject bad input: it puts U+FFFD
 * in its place and goes on, and taking the first characters of a text decodes and encodes again,
 * so a malformed byte comes back as the three bytes of U+FFFD.
 */
#include "symbology/utf8.hpp"

namespace zebrant::utf8 {

std::u32string decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t code = 0;
    // C0, C1 and F5 to FF start no valid sequence, nor does a continuation byte, so for them
    // length stays 0.
    if (lead < 0x80) length = 1, code = lead;
    else if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07;
    // Tested before the loop, which reads the following bytes without a bounds check of its own.
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (byte(i + k) & 0xC0) == 0x80;
      code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Refuses overlong forms (E0 80 80 would give 0), surrogates and values past the last code
    // point.
    valid = valid && !(length == 3 && code < 0x800) && !(length == 4 && code < 0x10000) &&
            !(code >= 0xD800 && code <= 0xDFFF) && code <= 0x10FFFF;
    if (valid) {
      out += code;
      i += length;
    } else {
      out += U'\uFFFD';
      // Only one byte is skipped, so E2 82 41 gives two U+FFFD and then "A".
      i += 1;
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
  const std::u32string code_points = decode(text);
  return encode(std::u32string_view(code_points).substr(0, count));
}

}  // namespace zebrant::utf8
