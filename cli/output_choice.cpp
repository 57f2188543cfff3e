/*
 * Checks the type and barcode names given by the user and picks the writer for a type. The checks
 * return names in one fixed case, upper for types and lower for barcodes, and choose_writer relies
 * on that: its comparisons are exact, so a type goes through checked_type first.
 */
#include "cli/output_choice.hpp"

#include <algorithm>

#include "cli/output_types.hpp"
#include "cli/usage_error.hpp"
#include "cli/vector_output.hpp"
#include "core/text_case.hpp"
#include "symbology/registry.hpp"
#include "writer/svg_writer.hpp"
#include "writer/zpl_writer.hpp"
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING
#include "writer/image_writer.hpp"
#endif

namespace zebrant::cli {

namespace {

// Besides the name, the build flag has to be set, so a build without vector output refuses PDF as
// an unknown type.
bool is_vector_type(const std::string& type) { return build_config::has_vector && names_vector_output(type); }

bool is_raster_type(const std::string& type) {
  return build_config::has_imaging &&
         std::find(IMG_FORMATS.begin(), IMG_FORMATS.end(), type) != IMG_FORMATS.end();
}

}  // namespace

bool names_vector_output(const std::string& type) {
  return std::find(VECTOR_FORMATS.begin(), VECTOR_FORMATS.end(), ascii_upper(type)) != VECTOR_FORMATS.end();
}

std::string checked_type(const std::string& type) {
  const std::string upper = ascii_upper(type);
  if (upper != SVG_TYPE && upper != ZPL_TYPE && !is_vector_type(upper) && !is_raster_type(upper)) {
    throw UsageError("Unknown type " + upper + ". Try list action for available types.");
  }
  return upper;
}

std::string checked_barcode(const std::string& barcode) {
  const std::string lower = ascii_lower(barcode);
  if (std::find(PROVIDED_BARCODES.begin(), PROVIDED_BARCODES.end(), lower) == PROVIDED_BARCODES.end()) {
    throw UsageError("Unknown barcode " + lower + ". Try list action for available barcodes.");
  }
  return lower;
}

// Whatever is not SVG, ZPL or vector falls through to the raster writer: with imaging built in, an
// unchecked "svg" would match none of the tests and reach ImageWriter with the format "svg".
WriterChoice choose_writer(const std::string& type, bool compress) {
  if (type == SVG_TYPE) return {std::make_shared<SVGWriter>(), {{"compress", compress}}};
  if (type == ZPL_TYPE) return {std::make_shared<ZPLWriter>(), {}};
  if (is_vector_type(type)) return {vector_writer(type), {}};
#if ZEBRANT_HAS_IMAGING
  return {std::make_shared<ImageWriter>(), {{"format", type}}};
#else
  // Unreachable through the parser: without raster output -t is not offered.
  throw UsageError("Image output is not available in this build.");
#endif
}

}  // namespace zebrant::cli
