// The output types that `zebrant create` accepts and the names under which the
// help and the listing refer to the optional parts of the system.
#pragma once

#include <string_view>

#include "writer/raster_formats.hpp"

namespace zebrant::cli {

// Raster output types: the image writer's formats, in the order the listing shows
// them, without the short names (JPG is refused). "SVG" and "ZPL" are accepted besides.
inline constexpr const auto& IMG_FORMATS = RASTER_FORMATS;

inline constexpr std::string_view SVG_TYPE = "SVG";
// Labels for thermal printers: always available, like SVG.
inline constexpr std::string_view ZPL_TYPE = "ZPL";

// Vector output types besides SVG, drawn with cairo when the build has it.
inline constexpr std::array<std::string_view, 2> VECTOR_FORMATS = {"PDF", "EPS"};
inline constexpr std::string_view VECTOR_FACILITY = "cairo";

// The imaging facility behind the raster writer, as the help and `list` name it.
inline constexpr std::string_view IMAGING_FACILITY = "FreeType/libpng";

// The window toolkit; the command line has no window of its own.
inline constexpr std::string_view GUI_TOOLKIT = "Qt 6";

}  // namespace zebrant::cli
