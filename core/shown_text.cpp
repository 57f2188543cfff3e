/*
 * Walks the text one UTF-8 character at a time, copying readable ones and escaping the rest byte
 * by byte. A line feed becomes \x0A, and U+0085, two bytes long, becomes \xC2\x85.
 */
#include "core/shown_text.hpp"

#include "core/utf8.hpp"

namespace zebrant {

namespace {

void append_escaped(std::string& out, std::string_view bytes) {
  constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : bytes) {
    // Without the unsigned type a byte above 0x7F could be negative and index outside kHex.
    const auto byte = static_cast<unsigned char>(c);
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
}

bool control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::string shown_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Character character = utf8::decode_at(text, i);
    const std::size_t length = character.length == 0 ? 1 : character.length;
    const std::string_view bytes = text.substr(i, length);
    if (character.length == 0 || control(character.code_point))
      append_escaped(out, bytes);
    else
      out += bytes;
    i += length;
  }
  return out;
}

}  // namespace zebrant
