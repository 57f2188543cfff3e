// Whether this build of the library has raster output, and the one log record
// that says so when it has not.
#pragma once

#include <string_view>

namespace zebrant {

// The imaging libraries the raster writer is built on, as the message names them.
inline constexpr std::string_view IMAGING_PACKAGE =
    "Imaging libraries (FreeType, libpng, libjpeg, libtiff, giflib)";

// The logger the library writes to.
inline constexpr std::string_view LOGGER_NAME = "Zebrant";

// Whether this build has the raster writer (ImageWriter). The registry, the
// library's front door, brings this declaration along.
bool raster_output_available();

// In a build without imaging, logs IMAGING_PACKAGE + " not found. Image output
// disabled" once per program, as an informational record on the logger
// "Zebrant"; in other builds it does nothing. A static library has no reliable
// load hook, so this runs at the writer component's first use: the first
// construction of any writer, or the first call of raster_output_available().
// Set a sink on that logger before then to receive the record.
void note_imaging_status();

}  // namespace zebrant
