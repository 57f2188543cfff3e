/*
 * Declares the writer flags on the parser and later converts what it stored into writer options.
 * Numbers stay text until writer_options runs, so that number_in can judge them strictly and an
 * error can quote them as typed. An absent argument sets no key, and text_to_print lets an empty
 * text switch off the printed text through the same key as --no-text.
 */
#include "cli/writer_arguments.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "cli/output_types.hpp"
#include "cli/usage_error.hpp"
#include "writer/imaging_status.hpp"
#include "writer/zpl_writer.hpp"

namespace zebrant::cli {

void add_writer_arguments(CLI::App* command, WriterArguments& arguments) {
  command
      ->add_option("--module-width", arguments.module_width,
                   "Width of one module in mm [default: the barcode's own, 0.2 for code39].")
      ->type_name("MM");
  command->add_option("--module-height", arguments.module_height, "Height of the bars in mm [default: 15].")
      ->type_name("MM");
  command
      ->add_option("--dpi", arguments.dpi,
                   "Resolution of image output in dots per inch, up to " + std::to_string(kMaxDpi) +
                       " [default: 300]; of zpl output the printer's, 203, 300 or 600 [default: 203].")
      ->type_name("N");
  command->add_flag("--snap-to-dots", arguments.snap_to_dots,
                    "Round the module width and the quiet zone to whole dots of the image, so that "
                    "every bar and space of one kind is equally wide.");
  // Kept so that --show-data can name it as excluded; the parser then refuses a command line with
  // both.
  CLI::Option* no_text = command->add_flag("--no-text", arguments.no_text, "Show no text under the barcode.");
  command
      ->add_flag("--show-data", arguments.show_data,
                 "Show the data under the barcode, also under a QR Code or Data Matrix, which show none "
                 "unless asked.")
      ->excludes(no_text);
}

namespace {

// The whole of `text` read as a number, without regard to the locale.
std::optional<double> number_in(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  // from_chars skips no leading blanks and takes no plus sign, but it does read exponents: 3e2
  // gives 300.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The number must reach the end of the text, so 0.2mm is refused although 0.2 could be read.
  // from_chars also accepts nan and inf, and nan would slip through the comparison with 0 in
  // length_in_mm, hence the isfinite test.
  if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

double length_in_mm(const std::string& option, const std::string& text) {
  const std::optional<double> value = number_in(text);
  if (!value || *value <= 0) {
    throw UsageError(option + " takes a length in mm greater than 0, not '" + text + "'.");
  }
  return *value;
}

int dots_per_inch(const std::string& text) {
  const std::optional<double> value = number_in(text);
  // 300.0 passes because truncation leaves it equal, while 300.5 is refused. The range is tested
  // before the cast below, since casting a double that does not fit an int is undefined.
  if (!value || *value < 1 || *value > kMaxDpi || *value != std::trunc(*value)) {
    throw UsageError("--dpi takes a whole number of dots per inch from 1 to " + std::to_string(kMaxDpi) +
                     ", not '" + text + "'.");
  }
  return static_cast<int>(*value);
}

}  // namespace

WriterOptions writer_options(const WriterArguments& arguments, const std::string& type) {
  WriterOptions options;
  if (arguments.module_width) {
    options.set("module_width", length_in_mm("--module-width", *arguments.module_width));
  }
  if (arguments.module_height) {
    options.set("module_height", length_in_mm("--module-height", *arguments.module_height));
  }
  if (arguments.dpi) {
    // Parsed before the type is considered, so a malformed number is reported as such even for SVG
    // output.
    const int dpi = dots_per_inch(*arguments.dpi);
    if (type == SVG_TYPE) throw UsageError("--dpi applies to image output only; give an image type with -t.");
    if (type == ZPL_TYPE && std::ranges::find(kZplResolutions, dpi) == std::end(kZplResolutions)) {
      throw UsageError("--dpi takes 203, 300 or 600 for zpl output, the printer's resolution, not '" +
                       *arguments.dpi + "'.");
    }
    options.set("dpi", dpi);
  }
  if (arguments.snap_to_dots) options.set("snap_to_dots", true);
  // The symbol's own choice otherwise: linear symbols show their data, matrix symbols nothing.
  if (arguments.no_text) options.set("write_text", false);
  // Set after no_text, so this one would win if a caller that bypasses the parser turned on both.
  if (arguments.show_data) options.set("write_text", true);
  return options;
}

std::optional<std::string> text_to_print(std::optional<std::string> text, WriterOptions& options) {
  if (text && text->empty()) {
    options.set("write_text", false);
    text.reset();
  }
  return text;
}

}  // namespace zebrant::cli
