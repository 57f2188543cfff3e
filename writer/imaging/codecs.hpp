// Encoding images by format name, in memory; saving and reading files is in
// writer/image_files.hpp.
// Formats: RASTER_FORMATS and their short names (names are case-insensitive).
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "writer/encoding_hints.hpp"
#include "writer/image.hpp"
#include "writer/image_files.hpp"

namespace zebrant {

// Whether `format` names a format we can encode.
bool can_encode(std::string_view format);

// Encodes `image` in `format`, recording `dpi` where the format has a field for
// it. Throws std::invalid_argument for an unknown format and ImageEncodeError
// (a std::runtime_error) when the image cannot be held by the format. The PNG
// encoder takes what `hints` tells of the pixels as true.
std::string encode_image(const Image& image, std::string_view format, double dpi = 300,
                         const EncodingHints& hints = {});
void encode_image(const Image& image, std::string_view format, std::ostream& out, double dpi = 300,
                  const EncodingHints& hints = {});

}  // namespace zebrant
