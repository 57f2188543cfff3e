// A barcode asked for by address: the query's options read into the
// arguments of `zebrant create`, under the same names as its options (with
// "_" for "-"), so that the command line's own checks judge them.
#pragma once

#include <string>
#include <string_view>

#include "cli/create_arguments.hpp"
#include "http/query.hpp"

namespace zebrant::service {

// The query options a barcode takes, in the order /symbologies lists them.
inline constexpr std::string_view kBarcodeOptions[] = {
    "module_width",     "module_height",    "dpi",        "text",        "no_text",
    "show_data",        "snap_to_dots",     "guard_bars", "addon",       "bearer_bars",
    "quiet_zone_marks", "error_correction", "qr_version", "matrix_size", "verify",
};

// Reads the options of `query` (every name but those `skipped` ignores) into
// `args`: data becomes the code when `with_data`. Throws HttpError 400 for an
// unknown or repeated option, a flag that is neither true nor false, a
// qr_version that is no number, or two of text, no_text and show_data, with
// the command line's words where it has them.
void read_options(const http::QueryPairs& query, cli::CreateArguments& args, bool with_data,
                  std::initializer_list<std::string_view> skipped = {});

// The text under which an answer for these arguments is cached: the same for
// the same barcode, whatever the order of the options.
std::string canonical_request(std::string_view barcode, std::string_view type, http::QueryPairs query);

}  // namespace zebrant::service
