#include "writer/xml_text.hpp"

#include <algorithm>

#include "core/utf8.hpp"

namespace zebrant {

namespace {

// Whether XML 1.0 allows `c` as a character (its production Char).
bool xml_character(char32_t c) {
  if (c < 0x20) return c == U'\t' || c == U'\n' || c == U'\r';
  return c != 0xFFFE && c != 0xFFFF;  // utf8::decode_at already refuses surrogates
}

}  // namespace

std::string xml_escape(std::string_view text) {
  std::string out;
  append_xml_escaped(out, text);
  return out;
}

void append_xml_escaped(std::string& out, std::string_view text) {
  // Most texts (every number and style of a document) are plain printable
  // ASCII with nothing to escape, and are taken as they are.
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    return c >= 0x20 && c <= 0x7e && c != '&' && c != '<' && c != '>' && c != '"';
  });
  if (plain) {
    out.append(text);
    return;
  }
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Character character = utf8::decode_at(text, i);
    if (character.length == 0) {
      ++i;  // a byte that is not UTF-8: leave it out
      continue;
    }
    switch (character.code_point) {
      case U'&':
        out += "&amp;";
        break;
      case U'<':
        out += "&lt;";
        break;
      case U'>':
        out += "&gt;";
        break;
      case U'"':
        out += "&quot;";
        break;
      default:
        if (xml_character(character.code_point)) out.append(text, i, character.length);
    }
    i += character.length;
  }
}

}  // namespace zebrant
