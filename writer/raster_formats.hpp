// The raster formats of the image writer, in one table: the codecs attach an
// encoder to each, the command line offers and lists them.
#pragma once

#include <array>
#include <string_view>

namespace zebrant {

// Format names, upper case, in the order listings show them.
inline constexpr std::array<std::string_view, 8> RASTER_FORMATS = {"BMP", "GIF", "JPEG", "MSP",
                                                                   "PCX", "PNG", "TIFF", "XBM"};

// The usual short names of two formats, which the image writer takes too.
struct RasterFormatAlias {
  std::string_view alias;
  std::string_view format;
};
inline constexpr std::array RASTER_FORMAT_ALIASES = {RasterFormatAlias{"JPG", "JPEG"},
                                                     RasterFormatAlias{"TIF", "TIFF"}};

}  // namespace zebrant
