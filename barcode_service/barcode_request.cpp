/*
 * Turns a parsed query into the arguments of a barcode and into a text that identifies the
 * request. Reading goes through the pairs once, refuses unknown and repeated names at once, and
 * looks for missing data and conflicting options after the last pair. Most values are stored as
 * they came, for later checks to judge; only flags and the QR version are converted here. Each
 * refusal is an HttpError 400.
 */
#include "barcode_service/barcode_request.hpp"

#include <algorithm>
#include <charconv>
#include <set>

#include "core/shown_text.hpp"
#include "http/http_error.hpp"

namespace zebrant::service {

namespace {

[[noreturn]] void refuse(const std::string& message) { throw http::HttpError(400, message); }

bool flag_value(const std::string& name, const std::string& value) {
  // An empty value switches the flag on, so "verify=" means the same as "verify=true". Case
  // counts: "True" is refused.
  if (value.empty() || value == "true" || value == "1" || value == "yes" || value == "on") return true;
  if (value == "false" || value == "0" || value == "no" || value == "off") return false;
  refuse("Option " + name + " takes true or false, not '" + shown_text(value) + "'.");
}

// As the command line's parser converts --qr-version, with its message.
int whole_number(const std::string& value) {
  int number = 0;
  // from_chars stops at the first character that does not fit, so "7a" gives 7 with the end short
  // of the value and is refused below. An overflowing number sets the error, and a leading "+" or
  // space is not accepted; "-3" is, and is left to later checks.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
    refuse("Could not convert: --qr-version = " + shown_text(value));
  }
  return number;
}

}  // namespace

void read_options(const http::QueryPairs& query, cli::CreateArguments& args, bool with_data,
                  std::initializer_list<std::string_view> skipped) {
  std::set<std::string> seen;
  bool data_given = false;
  for (const auto& [name, value] : query) {
    // Tested before the other rules, so a skipped name may be repeated and is never reported as
    // unknown.
    if (std::find(skipped.begin(), skipped.end(), name) != skipped.end()) continue;
    if (!seen.insert(name).second) refuse("Option " + shown_text(name) + " is given twice.");
    // Without `with_data` the name "data" falls through to the unknown options.
    if (with_data && name == "data") {
      args.code = value;
      // Kept apart from the code itself, so that an empty "data=" counts as given here while a
      // missing one is refused.
      data_given = true;
    } else if (name == "module_width") {
      args.writer.module_width = value;
    } else if (name == "module_height") {
      args.writer.module_height = value;
    } else if (name == "dpi") {
      args.writer.dpi = value;
    } else if (name == "snap_to_dots") {
      args.writer.snap_to_dots = flag_value(name, value);
    } else if (name == "text") {
      args.text = value;
    } else if (name == "no_text") {
      args.writer.no_text = flag_value(name, value);
    } else if (name == "show_data") {
      args.writer.show_data = flag_value(name, value);
    } else if (name == "guard_bars") {
      args.symbol.guard_bars = flag_value(name, value);
    } else if (name == "addon") {
      args.symbol.addon = value;
    } else if (name == "bearer_bars") {
      args.symbol.bearer_bars = value;
    } else if (name == "quiet_zone_marks") {
      args.symbol.quiet_zone_marks = flag_value(name, value);
    } else if (name == "error_correction") {
      args.symbol.error_correction = value;
    } else if (name == "qr_version") {
      args.symbol.qr_version = whole_number(value);
    } else if (name == "matrix_size") {
      args.symbol.matrix_size = value;
    } else if (name == "verify") {
      args.verify = flag_value(name, value);
    } else {
      // Starting from "data" or from nothing decides whether the first option needs a comma before
      // it.
      std::string known = with_data ? "data" : "";
      for (const std::string_view option : kBarcodeOptions)
        known += (known.empty() ? "" : ", ") + std::string(option);
      refuse("Unknown option '" + shown_text(name) + "'; the options are " + known + ".");
    }
  }
  if (with_data && !data_given) refuse("Give the code to draw as data=..., such as ?data=KRT000417.");
  // They exclude each other, reported as the command line's parser reports them.
  const char* const conflict = args.text && args.writer.no_text     ? "--text excludes --no-text"
                               : args.text && args.writer.show_data ? "--text excludes --show-data"
                               : args.writer.no_text && args.writer.show_data
                                   ? "--no-text excludes --show-data"
                                   : nullptr;
  // Judged after the whole query, since either option of a pair may come first. A flag given as
  // false, such as no_text=false, conflicts with nothing.
  if (conflict != nullptr) refuse(conflict);
}

std::string canonical_request(std::string_view barcode, std::string_view type, http::QueryPairs query) {
  // The query was passed by value, so sorting leaves the caller's order alone.
  std::sort(query.begin(), query.end());
  std::string text;
  text.append(barcode).append(1, '\0').append(type);
  for (const auto& [name, value] : query) {
    // The length ahead of each value marks where it ends, even if it holds a zero byte or "=". For
    // code128, png, dpi=300 and data=AB the parts are "code128", "png", "data=2:AB" and
    // "dpi=3:300", with a zero byte between them. Values count as written: verify=1 and
    // verify=true give different texts.
    text.append(1, '\0')
        .append(name)
        .append(1, '=')
        .append(std::to_string(value.size()))
        .append(1, ':')
        .append(value);
  }
  return text;
}

}  // namespace zebrant::service
