// Saving images as files in the raster writer's formats, and reading PNG files.
// Exists only in builds with imaging (zebrant::raster_output_available()).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "writer/image.hpp"

namespace zebrant {

// An image cannot be held by a format (too large for its size fields, empty),
// or the encoder failed. The message names the format and the reason.
class ImageEncodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An image file could not be read. The message names the file and the reason.
class ImageReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Encodes `image` in `format` (RASTER_FORMATS and their short names, in any
// case), recording `dpi` where the format has a field for it, and writes the
// file whole (never partly; see write_file_atomically). Throws
// std::invalid_argument for an unknown format, ImageEncodeError when the image
// cannot be held by the format, or FileWriteError.
void save_image(const Image& image, const std::string& path, std::string_view format, double dpi = 300);

// Saves `image` as an 8-bit RGBA PNG whatever its format, for pages that are
// RGBA by definition: a grey or RGB image's rows are expanded as they are
// written, so no RGBA copy of it is made. Throws as save_image does.
void save_rgba_png(const Image& image, const std::string& path, double dpi = 300);

// Reads a PNG file into an RGB or RGBA image (grey and palette images are
// expanded). Throws ImageReadError naming the file when it cannot be read.
Image read_png(const std::string& path);

}  // namespace zebrant
