// The command line's options for the writer: module size, resolution, dot
// alignment and the text under the barcode. `create` adds them to its parser; every other action that draws
// barcodes (a batch action, say) should do the same, so that all offer the same
// options with the same checks, and writer options still to come (quiet-zone
// marks, say) belong here too.
#pragma once

#include <optional>
#include <string>

#include "writer/options.hpp"

namespace CLI {
class App;
}  // namespace CLI

namespace zebrant::cli {

// The values as given, checked when they become writer options; absent ones
// leave the barcode's own defaults in place.
struct WriterArguments {
  std::optional<std::string> module_width;   // --module-width MM
  std::optional<std::string> module_height;  // --module-height MM
  std::optional<std::string> dpi;            // --dpi N, image and zpl output only
  bool snap_to_dots = false;                 // --snap-to-dots
  bool no_text = false;                      // --no-text: no text under the barcode
  bool show_data = false;                    // --show-data: the data under it, matrix symbols too
};

// The largest resolution --dpi accepts.
inline constexpr int kMaxDpi = 2400;

// Adds the options to `command`, filling `arguments` when it is parsed;
// --no-text and --show-data exclude each other.
void add_writer_arguments(CLI::App* command, WriterArguments& arguments);

// The writer options that `arguments` asks for, for output of `type` (upper
// case, "SVG" or an image type): only those given. Throws UsageError for a
// value that is no number, not above 0, a resolution that is no whole number
// from 1 to kMaxDpi (203, 300 or 600 for ZPL), or --dpi with SVG output.
WriterOptions writer_options(const WriterArguments& arguments, const std::string& type);

// The text to print, as `create` takes --text: an empty one shows no text, as
// --no-text does, so it turns "write_text" off in `options` and gives nothing
// (a symbol's save would take an empty text for no text given).
std::optional<std::string> text_to_print(std::optional<std::string> text, WriterOptions& options);

}  // namespace zebrant::cli
