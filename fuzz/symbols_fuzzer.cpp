// Feeds the input, as the code, to every symbology of the registry, then builds
// the symbol, draws its text picture and renders it as SVG. A constructor may
// refuse a code only with the BarcodeError family; once a symbol exists, nothing
// may fail, every module pattern holds only bar and space modules, and the SVG
// document is well-formed XML. Anything else aborts, which libFuzzer reports.
#include <libxml/parser.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "symbology/registry.hpp"
#include "writer/svg_writer.hpp"

namespace {

[[noreturn]] void fail(const std::string& what, std::string_view name) {
  std::fprintf(stderr, "symbols_fuzzer: %s: %s\n", std::string(name).c_str(), what.c_str());
  std::abort();
}

// The constructor options a symbology may take; each input tries one set per
// class, picked from the input so that a reproduction tries the same one.
const zebrant::ConstructorOptions& options_for(std::string_view code) {
  static const zebrant::ConstructorOptions kSets[] = {
      {},
      {{"add_checksum", false}},
      {{"no_checksum", true}},
      {{"make_ean", true}},
      {{"narrow", 3}, {"wide", 7}},
  };
  return kSets[std::hash<std::string_view>{}(code) % std::size(kSets)];
}

void check_pattern(const zebrant::ModulePattern& pattern, std::string_view name) {
  if (pattern.empty()) fail("empty module pattern", name);
  for (const std::string& line : pattern) {
    if (line.empty()) fail("empty line in the module pattern", name);
    if (line.find_first_not_of("01") != std::string::npos)
      fail("module pattern holds other than 0 and 1", name);
  }
}

void check_svg(const zebrant::RenderOutput& output, std::string_view name) {
  const std::string* document = std::get_if<std::string>(&output);
  if (document == nullptr) fail("the SVG writer returned an image", name);
  // No network and no DTD loading: only well-formedness is judged.
  xmlDocPtr parsed =
      xmlReadMemory(document->data(), static_cast<int>(document->size()), "symbol.svg", nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
  if (parsed == nullptr) fail("SVG document is not well-formed XML:\n" + *document, name);
  xmlFreeDoc(parsed);
}

void exercise(std::string_view name, const std::string& code,
              const std::shared_ptr<zebrant::SVGWriter>& writer) {
  const zebrant::ConstructorOptions& options = options_for(code);
  std::unique_ptr<zebrant::Barcode> symbol;
  try {
    symbol = zebrant::get(name, code, writer, options);
  } catch (const zebrant::BarcodeError&) {
    return;  // the code is refused, as it may be
  } catch (const std::invalid_argument& error) {
    // Refusals outside the BarcodeError family, each documented: a constructor
    // option the class does not take, and a JAN prefix or an ISBN-10 or ISSN
    // character that is not a number.
    const std::string_view symbology = zebrant::get_class(name).name;
    const bool documented =
        !options.empty() || symbology == "JAN" || symbology == "ISBN-10" || symbology == "ISSN";
    if (!documented) fail(std::string("constructor threw std::invalid_argument: ") + error.what(), name);
    return;
  } catch (const std::exception& error) {
    fail(std::string("constructor threw outside the BarcodeError family: ") + error.what(), name);
  }
  try {
    check_pattern(symbol->build(), name);
    (void)symbol->get_fullcode();
    (void)symbol->repr();
    (void)symbol->to_ascii();
    check_svg(symbol->render(), name);
  } catch (const std::exception& error) {
    fail(std::string("accepted code failed later: ") + error.what(), name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  xmlInitParser();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string code(reinterpret_cast<const char*>(data), size);
  // One writer serves every symbol in turn, as a caller may share one.
  const auto writer = std::make_shared<zebrant::SVGWriter>();
  std::set<std::string_view> classes_done;
  for (const std::string& name : zebrant::PROVIDED_BARCODES) {
    // Several names lead to one class; each class is tried once.
    if (!classes_done.insert(zebrant::get_class(name).class_name).second) continue;
    exercise(name, code, writer);
  }
  return 0;
}
