// Text and attribute values as XML 1.0 can hold them.
#pragma once

#include <string>
#include <string_view>

namespace zebrant {

// Escapes "&", "<", ">" and the double quote, and leaves out what an XML 1.0
// document cannot hold at all: control characters other than tab, line feed
// and carriage return, U+FFFE and U+FFFF, and bytes that are not valid UTF-8.
// A printed text that carries such bytes must never make the document unreadable.
std::string xml_escape(std::string_view text);
// The same, appended to `out`.
void append_xml_escaped(std::string& out, std::string_view text);

}  // namespace zebrant
