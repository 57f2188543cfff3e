/*
 * Binds the symbol flags to a SymbolArguments and later turns the stored values into library
 * options. constructor_options looks up the symbology, checks that each given option applies to
 * it, tests some values against what is allowed and sets the key. The quiet-zone marks go through
 * add_writer_options instead, because they belong to the writer and not to the symbol's
 * constructor.
 */
#include "cli/symbol_arguments.hpp"

#include <CLI/CLI.hpp>

#include "cli/usage_error.hpp"
#include "symbology/registry.hpp"

namespace zebrant::cli {

// The parser keeps references to the fields of args and fills them when it parses, so args must
// outlive the parsing.
void add_symbol_options(CLI::App& action, SymbolArguments& args) {
  action.add_flag("--guard-bars", args.guard_bars,
                  "EAN/UPC: guard bars reach below the others, digits in groups.");
  action.add_option("--addon", args.addon, "EAN-13/UPC-A/ISBN/ISSN: EAN-2 or EAN-5 add-on of 2 or 5 digits.")
      ->type_name("DIGITS");
  action.add_flag("--quiet-zone-marks", args.quiet_zone_marks, "EAN: '<' and '>' marks in the quiet zones.");
  action.add_option("--bearer-bars", args.bearer_bars, "ITF: bearer bars as a frame or above and below.")
      ->type_name("frame|bars");
  action
      .add_option("--error-correction", args.error_correction,
                  "QR Code: error correction level [default: M].")
      ->type_name("L|M|Q|H");
  action.add_option("--qr-version", args.qr_version, "QR Code: the smallest version (size) to use, 1 to 40.")
      ->type_name("N");
  action
      .add_option(
          "--matrix-size", args.matrix_size,
          "Data Matrix: the symbol size, rows x columns, such as 16x16 or 12x36 [default: the smallest "
          "square that holds the data].")
      ->type_name("RxC");
}

namespace {

// The option is the key the symbology knows and the flag is what the user typed. They can differ,
// as version and --qr-version do, so the message names the flag.
void require(const BarcodeClass& symbology, std::string_view option, std::string_view flag,
             std::string_view barcode) {
  if (!symbology.takes(option)) {
    throw UsageError("Option " + std::string(flag) + " does not apply to barcode " + std::string(barcode) +
                     ".");
  }
}

}  // namespace

ConstructorOptions constructor_options(const SymbolArguments& args, std::string_view barcode) {
  const BarcodeClass& symbology = get_class(barcode);
  ConstructorOptions options;
  // An unset flag leaves its key out altogether rather than setting it to false.
  if (args.guard_bars) {
    require(symbology, "guard_bars", "--guard-bars", barcode);
    options.set("guard_bars", true);
  }
  if (args.addon) {
    require(symbology, "addon", "--addon", barcode);
    options.set("addon", *args.addon);
  }
  if (args.bearer_bars) {
    require(symbology, "bearer_bars", "--bearer-bars", barcode);
    // Tested after require, so a bad value for a barcode without bearer bars is reported as an
    // option that does not apply.
    if (*args.bearer_bars != "frame" && *args.bearer_bars != "bars") {
      throw UsageError("Option --bearer-bars takes frame or bars, not '" + *args.bearer_bars + "'.");
    }
    options.set("bearer_bars", *args.bearer_bars);
  }
  if (args.error_correction) {
    require(symbology, "error_correction", "--error-correction", barcode);
    if (!qr_error_correction_named(*args.error_correction)) {
      throw UsageError("Option --error-correction takes L, M, Q or H, not '" + *args.error_correction + "'.");
    }
    options.set("error_correction", *args.error_correction);
  }
  if (args.qr_version) {
    require(symbology, "version", "--qr-version", barcode);
    // Both ends are allowed: 1 and 40 pass, 0 and 41 are refused.
    if (*args.qr_version < 1 || *args.qr_version > 40) {
      throw UsageError("Option --qr-version takes 1 to 40, not " + std::to_string(*args.qr_version) + ".");
    }
    options.set("version", *args.qr_version);
  }
  if (args.matrix_size) {
    require(symbology, "size", "--matrix-size", barcode);
    if (!data_matrix_size_named(*args.matrix_size)) {
      throw UsageError("Option --matrix-size takes a Data Matrix size such as 16x16 or 12x36, not '" +
                       *args.matrix_size + "'.");
    }
    options.set("size", *args.matrix_size);
  }
  return options;
}

void add_writer_options(const SymbolArguments& args, std::string_view barcode, WriterOptions& options) {
  // Returning first means that barcode is not even looked up, and options stays as it was, when no
  // marks are asked for.
  if (!args.quiet_zone_marks) return;
  if (!get_class(barcode).quiet_zone_marks) {
    throw UsageError("Option --quiet-zone-marks does not apply to barcode " + std::string(barcode) + ".");
  }
  options.set("quiet_zone_marks", true);
}

}  // namespace zebrant::cli
