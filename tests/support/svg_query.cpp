#include "support/svg_query.hpp"

#include <regex>
#include <stdexcept>

#include "support/tools.hpp"

namespace zebrant::testing {

namespace {

std::string xpath(const std::string& document, const std::string& expression) {
  const CommandResult result = run_command({"xmllint", "--nonet", "--xpath", expression, "-"}, document);
  if (result.exit_code != 0) throw std::runtime_error("xmllint --xpath " + expression + ": " + result.err);
  return result.out;
}

}  // namespace

std::vector<SvgElement> svg_elements(const std::string& svg_document, const std::string& name,
                                     const std::string& filter) {
  // The SVG namespace is the default one, so elements are matched by local name.
  const std::string match = "//*[local-name()='" + name + "']" + filter;
  const auto count = static_cast<std::size_t>(std::stoi(xpath(svg_document, "count(" + match + ")")));
  std::vector<SvgElement> elements(count);
  if (count == 0) return elements;
  // xmllint prints an attribute node set as ' name="value"' per node, in
  // document order, with the value escaped as in the document.
  for (const char* attribute : {"height", "style", "width", "x", "y", "id"}) {
    const std::string expression = match + "/@" + attribute;
    if (std::stoi(xpath(svg_document, "count(" + expression + ")")) == 0) continue;
    const std::string listing = xpath(svg_document, expression);
    const std::regex node(std::string(" ") + attribute + "=\"([^\"]*)\"");
    std::size_t index = 0;
    for (auto it = std::sregex_iterator(listing.begin(), listing.end(), node); it != std::sregex_iterator();
         ++it) {
      // Elements without the attribute would shift the others: refuse that.
      if (index >= count)
        throw std::runtime_error("more " + std::string(attribute) + " values than elements");
      elements[index++].attributes[attribute] = (*it)[1];
    }
    if (index != count) throw std::runtime_error("not every " + name + " has " + attribute);
  }
  if (name == "text") {
    for (std::size_t i = 0; i < count; ++i) {
      std::string text = xpath(svg_document, "string((" + match + ")[" + std::to_string(i + 1) + "])");
      if (text.ends_with('\n')) text.pop_back();  // xmllint ends its answer with a line feed
      elements[i].text = text;
    }
  }
  return elements;
}

}  // namespace zebrant::testing
