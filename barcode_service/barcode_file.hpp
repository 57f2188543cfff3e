// A barcode file made in memory from the arguments of `zebrant create`,
// checked by the command line's own functions in the command line's order, so
// that a refusal carries the command line's message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/create_arguments.hpp"

namespace zebrant::service {

// An output type as an address names it: the command line's type and whether
// it is compressed (svgz is compressed SVG), its media type and extension.
struct OutputType {
  std::string type;  // upper case, as `zebrant create -t` takes it
  bool compress = false;
  std::string_view media_type;
  std::string_view extension;  // lower case, as the file's name ends
};

// The output type named `name` (any case), or nothing when this build offers
// no such type.
std::optional<OutputType> output_type(std::string_view name);

// Every type this build offers, lower case, in the order of `zebrant list`.
std::vector<std::string> output_type_names();

struct BarcodeFile {
  std::string bytes;
  std::string extension;  // "png", "svgz", ...
};

// Draws `args` (its `type` and `compress` already those of an OutputType)
// as `zebrant create` would, images of more than `most_pixels` refused. Throws
// http::HttpError 400 with the command line's message (control characters
// escaped) for anything `zebrant create` refuses; other errors as they come.
BarcodeFile make_barcode_file(const cli::CreateArguments& args, std::int64_t most_pixels);

// The message of a refusal as the service sends it.
[[noreturn]] void refuse_with(const std::exception& error);

}  // namespace zebrant::service
