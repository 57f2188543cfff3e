/*
 * Builds the JSON list of what the service offers by appending text piece by piece. Barcodes and
 * their own options come from the symbology registry, and the types and common options from the
 * lists that describe a barcode's address.
 */
#include "barcode_service/symbologies.hpp"

#include <string_view>
#include <utility>

#include "barcode_service/barcode_file.hpp"
#include "barcode_service/barcode_request.hpp"
#include "symbology/registry.hpp"

namespace zebrant::service {

namespace {

// The symbol options of an address and the constructor options they set.
constexpr std::pair<std::string_view, std::string_view> kSymbolOptions[] = {
    {"guard_bars", "guard_bars"},   {"addon", "addon"},
    {"bearer_bars", "bearer_bars"}, {"error_correction", "error_correction"},
    {"qr_version", "version"},      {"matrix_size", "size"},
};

// Quotes and backslashes get a backslash before them, so a"b becomes "a\"b".
std::string quoted(std::string_view text) {
  std::string json = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') json += '\\';
    if (static_cast<unsigned char>(c) < 0x20) continue;  // names hold no control characters
    json += c;
  }
  return json + "\"";
}

}  // namespace

std::string symbologies_json() {
  std::string json = "{\"barcodes\": [";
  bool first = true;
  for (const std::string& name : PROVIDED_BARCODES) {
    const BarcodeClass& symbology = get_class(name);
    json += first ? "\n  " : ",\n  ";
    first = false;
    json += "{\"name\": " + quoted(name) + ", \"title\": " + quoted(symbology.name) + ", \"options\": [";
    bool first_option = true;
    // The flag starts afresh for each barcode, so the first option it lists has no comma before
    // it.
    const auto add = [&](std::string_view option) {
      json += (first_option ? "" : ", ") + quoted(option);
      first_option = false;
    };
    // The constructor's name is tested but the address's name is listed: a class that takes
    // "version" shows "qr_version".
    for (const auto& [option, constructor] : kSymbolOptions) {
      if (symbology.takes(constructor)) add(option);
    }
    if (symbology.quiet_zone_marks) add("quiet_zone_marks");
    json += "]}";
  }
  json += "\n],\n\"types\": [";
  first = true;
  for (const std::string& type : output_type_names()) {
    json += (first ? "" : ", ") + quoted(type);
    first = false;
  }
  // "data" opens the list, so each option after it can simply bring its own comma.
  json += "],\n\"options\": [\"data\"";
  for (const std::string_view option : kBarcodeOptions) json += ", " + quoted(option);
  json += "]}\n";
  return json;
}

}  // namespace zebrant::service
