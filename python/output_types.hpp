// The output types of the Python module by their names ("svg", "png", "pdf",
// ...): the writer that makes each and the options it is given.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "writer/base_writer.hpp"
#include "writer/options.hpp"

namespace zebrant::python {

enum class Writer { Svg, Raster, Pdf, Eps, Zpl };

struct OutputType {
  std::string_view name;  // lower case, as a file extension
  Writer writer;
  std::string_view format = {};  // the raster writer's format name
  bool compressed = false;       // .svgz
};

// Every output type this build can make, in the order they are listed.
const std::vector<OutputType>& output_types();

// The type of `name` (any letter case). Throws std::invalid_argument naming the
// types there are.
const OutputType& output_type(std::string_view name);

// The type of a file by its extension. Throws std::invalid_argument.
const OutputType& output_type_of_path(const std::string& path);

// A new writer for `type`.
std::shared_ptr<BaseWriter> make_writer(const OutputType& type);

// `options` with what `type` needs: its format, compression and resolution
// (`dpi`, or the type's own default when none is given). Throws
// std::invalid_argument for a resolution out of range.
WriterOptions writer_options_for(const OutputType& type, WriterOptions options, std::optional<double> dpi);

// The resolutions the raster writer takes.
inline constexpr double kMinRasterDpi = 1;
inline constexpr double kMaxRasterDpi = 2400;

}  // namespace zebrant::python
