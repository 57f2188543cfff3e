// Encoding images by format name, and reading PNG files.
// Formats: RASTER_FORMATS and their short names (names are case-insensitive).
#pragma once

#include <ostream>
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

// Whether `format` names a format we can encode.
bool can_encode(std::string_view format);

// Encodes `image` in `format`, recording `dpi` where the format has a field for
// it. Throws std::invalid_argument for an unknown format and ImageEncodeError
// (a std::runtime_error) when the image cannot be held by the format.
std::string encode_image(const Image& image, std::string_view format, double dpi = 300);
void encode_image(const Image& image, std::string_view format, std::ostream& out, double dpi = 300);

// Encodes and writes the file whole (never partly; see write_file_atomically).
// Throws as encode_image, or FileWriteError.
void save_image(const Image& image, const std::string& path, std::string_view format, double dpi = 300);

// Reads a PNG file into an RGB or RGBA image (grey and palette images are
// expanded). Throws ImageReadError (a std::runtime_error) naming the file when
// it cannot be read.
Image read_png(const std::string& path);

}  // namespace zebrant
