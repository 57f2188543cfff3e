// What the actions that draw barcodes share: the checks of the output type and
// the barcode name, and the writer each type is drawn with.
#pragma once

#include <memory>
#include <string>

#include "writer/base_writer.hpp"
#include "writer/options.hpp"

namespace zebrant::cli {

// The type upper-cased. Throws UsageError unless it is SVG, ZPL, PDF, EPS or an image type
// that this build offers.
std::string checked_type(const std::string& type);

// Whether `type` (in any case) names PDF or EPS output, whether or not this
// build has it.
bool names_vector_output(const std::string& type);

// The barcode name lower-cased. Throws UsageError unless the registry has it.
std::string checked_barcode(const std::string& barcode);

struct WriterChoice {
  std::shared_ptr<BaseWriter> writer;
  WriterOptions options;
};

// A new writer for `type` (checked, upper case) and its options: the SVG
// writer with `compress`, the ZPL, PDF or EPS writer, or the raster writer with the format.
WriterChoice choose_writer(const std::string& type, bool compress);

}  // namespace zebrant::cli
