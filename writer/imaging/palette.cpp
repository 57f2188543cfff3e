#include "writer/imaging/palette.hpp"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace zebrant {

namespace {

std::uint32_t rgb_key(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 16) | (p[1] << 8) | p[2]; }

}  // namespace

std::optional<IndexedImage> exact_palette(const Image& image) {
  const std::size_t width = static_cast<std::size_t>(image.width());
  const std::size_t row_bytes = width * image.channels();
  IndexedImage result;
  result.indices.resize(width * image.height());
  std::unordered_map<std::uint32_t, std::uint8_t> index_of;
  std::uint32_t last_key = 0xffffffff;
  std::uint8_t last_index = 0;
  for (int y = 0; y < image.height(); ++y) {
    std::uint8_t* indices = result.indices.data() + y * width;
    // Barcodes repeat one row down the bars: a repeated row repeats its indices.
    if (y > 0 && std::memcmp(image.row(y), image.row(y - 1), row_bytes) == 0) {
      std::copy_n(indices - width, width, indices);
      continue;
    }
    const std::uint8_t* p = image.row(y);
    for (std::size_t x = 0; x < width; ++x, p += image.channels()) {
      const std::uint32_t key = rgb_key(p);
      if (key != last_key) {  // runs of one colour are the common case
        const auto [it, added] = index_of.try_emplace(key, static_cast<std::uint8_t>(result.palette.size()));
        if (added) {
          if (result.palette.size() == kMaxPaletteColours) return std::nullopt;
          result.palette.push_back(Rgba{p[0], p[1], p[2]});
        }
        last_key = key;
        last_index = it->second;
      }
      indices[x] = last_index;
    }
  }
  return result;
}

}  // namespace zebrant
