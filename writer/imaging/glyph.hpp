// One glyph as the raster writer draws it: FreeType's anti-aliased coverage at
// the face's size, with the metrics that place it.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <vector>

namespace zebrant {

struct Glyph {
  FT_UInt index = 0;
  FT_Pos advance = 0;     // 26.6 fixed point
  int left = 0, top = 0;  // bitmap's top-left pixel from the pen origin (left edge, baseline)
  int width = 0, rows = 0;
  bool drawable = true;                // grey or one-bit coverage; colour glyphs are measured only
  std::vector<std::uint8_t> coverage;  // 0 to 255, row by row
};

// The em size FreeType is given for `pixel_size` pixels (finite, more than
// 0): 26.6 fixed point, at least 1/64 of a pixel.
FT_F26Dot6 em_size_26_6(double pixel_size);

// FreeType's own text for `error`.
std::string freetype_error_text(FT_Error error);

// `code_point` rendered by `face` at its current size, hinted as for any text.
// Throws FontError.
Glyph render_glyph(FT_Face face, char32_t code_point);

}  // namespace zebrant
