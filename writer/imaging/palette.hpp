// The exact palette of an image with few colours, shared by the encoders that
// store colour indices (PNG, GIF).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "writer/image.hpp"

namespace zebrant {

struct IndexedImage {
  std::vector<Rgba> palette;           // in order of first appearance; alpha ignored
  std::vector<std::uint8_t> indices;  // one a pixel, row by row
};

inline constexpr std::size_t kMaxPaletteColours = 256;

// The image's own colours and each pixel's index, or nothing when it has more
// than 256 colours. Alpha is not looked at.
std::optional<IndexedImage> exact_palette(const Image& image);

}  // namespace zebrant
