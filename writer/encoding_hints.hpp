// What the one who drew an image knows of its pixels, handed to the encoder
// together with the image, so that the encoder need not find it out again
// (the raster writer knows which rows it copied down and which colours it
// painted). The encoder trusts it: only the drawer may give it, for the
// pixels as it drew them.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "writer/image.hpp"

namespace zebrant {

struct EncodingHints {
  // One entry a row: not 0 where the row holds the pixels of the row above.
  // Empty when nothing is known.
  std::vector<std::uint8_t> repeats;
  // Every pixel holds one of these two colours.
  std::optional<std::pair<Rgba, Rgba>> two_colours;

  bool repeats_row_above(int y) const {
    return !repeats.empty() && repeats[static_cast<std::size_t>(y)] != 0;
  }
};

}  // namespace zebrant
