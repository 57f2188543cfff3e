// Questions put to an SVG document through an XML parser (xmllint's XPath),
// so that tests read elements and attributes as a parser sees them.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zebrant::testing {

// One element: its attributes by name, and its text content.
struct SvgElement {
  std::map<std::string, std::string> attributes;
  std::string text;
  const std::string& operator[](const std::string& name) const { return attributes.at(name); }
};

// The SVG elements named `name` ("rect", "text", "svg") in document order,
// with their attributes height, style, width, x, y and id where present (each
// on every such element or on none), and the content of "text" elements.
// Throws std::runtime_error when xmllint cannot parse the document.
// `filter` is an XPath predicate that picks some of them, such as "[@x]".
std::vector<SvgElement> svg_elements(const std::string& svg_document, const std::string& name,
                                     const std::string& filter = "");

}  // namespace zebrant::testing
