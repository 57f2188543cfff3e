/*
 * Builds the table of output types this build can write, finds a type in it by name or by file
 * extension, and turns a type into a writer and the options for it. The table is made once, on
 * first use, and handed out by reference, so a type found in it may be kept. Callers pick a type
 * first and then pass it to make_writer and writer_options_for, which go by its writer value.
 */
#include "output_types.hpp"

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "core/shown_text.hpp"
#include "core/text_case.hpp"
#include "writer/raster_formats.hpp"
#include "writer/svg_writer.hpp"
#include "writer/zpl_writer.hpp"
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING
#include "writer/image_writer.hpp"
#endif
#if ZEBRANT_HAS_VECTOR
#include "writer/vector/vector_writer.hpp"
#endif

namespace zebrant::python {

namespace {

std::vector<OutputType> list_output_types() {
  std::vector<OutputType> types = {{"svg", Writer::Svg}, {"svgz", Writer::Svg, {}, true}};
  if (build_config::has_vector) {
    types.push_back({"pdf", Writer::Pdf});
    types.push_back({"eps", Writer::Eps});
  }
  types.push_back({"zpl", Writer::Zpl});
  if (build_config::has_imaging) {
    // Stored names live as long as the tables they come from.
    static const std::vector<std::string> lower = [] {
      // OutputType holds only a view of its name, so the lower-case strings need a static home.
      // The vector is filled completely before any view is taken, since growing it could move the
      // strings.
      std::vector<std::string> names;
      for (std::string_view format : RASTER_FORMATS) names.push_back(ascii_lower(format));
      for (const RasterFormatAlias& alias : RASTER_FORMAT_ALIASES) names.push_back(ascii_lower(alias.alias));
      return names;
    }();
    // Walks `lower` in the order it was filled, formats first and aliases after; changing the
    // order of one pair of loops alone would give types the wrong names.
    std::size_t at = 0;
    for (std::string_view format : RASTER_FORMATS) types.push_back({lower[at++], Writer::Raster, format});
    for (const RasterFormatAlias& alias : RASTER_FORMAT_ALIASES) {
      types.push_back({lower[at++], Writer::Raster, alias.format});
    }
  }
  return types;
}

std::string type_names() {
  std::string names;
  for (const OutputType& type : output_types()) {
    if (!names.empty()) names += ", ";
    names += type.name;
  }
  return names;
}

}  // namespace

const std::vector<OutputType>& output_types() {
  static const std::vector<OutputType> types = list_output_types();
  return types;
}

const OutputType& output_type(std::string_view name) {
  const std::string wanted = ascii_lower(name);
  for (const OutputType& type : output_types()) {
    if (type.name == wanted) return type;
  }
  throw std::invalid_argument("Unknown output type " + ("'" + shown_text(name) + "'") + "; the types are " +
                              type_names() + ".");
}

const OutputType& output_type_of_path(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  // The extension includes its dot, so this catches both "label" (empty) and "label." (a lone
  // dot). A name such as ".svg" has no extension either, as its leading dot marks a hidden file.
  if (extension.size() < 2) {
    throw std::invalid_argument("The file name " + ("'" + shown_text(path) + "'") +
                                " has no extension to tell its type; give type= (" + type_names() + ").");
  }
  return output_type(std::string_view(extension).substr(1));
}

std::shared_ptr<BaseWriter> make_writer(const OutputType& type) {
  switch (type.writer) {
    case Writer::Svg:
      return std::make_shared<SVGWriter>();
    case Writer::Zpl:
      return std::make_shared<ZPLWriter>();
#if ZEBRANT_HAS_IMAGING
    case Writer::Raster:
      return std::make_shared<ImageWriter>();
#endif
#if ZEBRANT_HAS_VECTOR
    case Writer::Pdf:
      return std::make_shared<PDFWriter>();
    case Writer::Eps:
      return std::make_shared<EPSWriter>();
#endif
    // Reached for a writer left out by the build switches, when the table lists a type whose case
    // above was not compiled.
    default:
      break;
  }
  throw std::logic_error("This build of the library cannot write " + std::string(type.name) + ".");
}

WriterOptions writer_options_for(const OutputType& type, WriterOptions options, std::optional<double> dpi) {
  if (type.compressed) options.set("compress", true);
  if (type.writer == Writer::Raster) {
    const double resolution = dpi.value_or(kDefaultDpi);
    // NaN needs the isfinite test, because both range comparisons are false for it.
    if (!std::isfinite(resolution) || resolution < kMinRasterDpi || resolution > kMaxRasterDpi) {
      throw std::invalid_argument("dpi takes 1 to 2400 dots per inch for image output, not " +
                                  OptionValue(resolution).to_string() + ".");
    }
    options.set("format", std::string(type.format));
    options.set("dpi", resolution);
  } else if (type.writer == Writer::Zpl) {
    const double resolution = dpi.value_or(kDefaultZplDpi);
    if (resolution != std::trunc(resolution) || resolution < 1 || resolution > kMaxRasterDpi) {
      throw std::invalid_argument("dpi takes 203, 300 or 600 for zpl output, the printer's resolution, not " +
                                  OptionValue(resolution).to_string() + ".");
    }
    // Fractions have been refused above, so the cast loses nothing.
    options.set("dpi", static_cast<int>(resolution));
  }
  return options;
}

}  // namespace zebrant::python
