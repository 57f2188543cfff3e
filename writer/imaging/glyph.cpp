/*
 * Renders one character through FreeType into a bitmap that owns its pixels. render_glyph maps the
 * code point to an index and loads it into the face's slot, which copy_glyph then copies out. A
 * failed load becomes a FontError worded from FreeType's error list.
 */
#include "writer/imaging/glyph.hpp"

#include <algorithm>
#include <cmath>

#include "writer/imaging/font_error.hpp"

namespace zebrant {

namespace {

// FreeType's own error texts, from its error list.
struct FreeTypeErrorText {
  int code;
  const char* text;
};
// fterrors.h expands FT_ERRORDEF once per error when included this way.
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST \
  { 0, nullptr }          \
  }                       \
  ;
constexpr FreeTypeErrorText kFreeTypeErrors[] =
#include FT_ERRORS_H

    Glyph copy_glyph(FT_UInt index, const FT_GlyphSlot slot) {
  const FT_Bitmap& bitmap = slot->bitmap;
  Glyph glyph;
  glyph.index = index;
  glyph.advance = slot->advance.x;
  glyph.left = slot->bitmap_left;
  // FreeType measures bitmap_top upwards from the baseline; here y grows downwards, so 12 becomes
  // -12.
  glyph.top = -slot->bitmap_top;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.rows = static_cast<int>(bitmap.rows);
  const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  glyph.drawable = mono || bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
  // Other pixel modes keep their metrics but leave coverage empty.
  if (!glyph.drawable) return glyph;
  glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.rows);
  for (int row = 0; row < glyph.rows; ++row) {
    const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    std::uint8_t* target = glyph.coverage.data() + static_cast<std::size_t>(row) * glyph.width;
    for (int column = 0; column < glyph.width; ++column) {
      // One-bit pixels start at the high bit: column 10 is bit 5 of byte 1, widened to 0 or 255.
      target[column] =
          mono ? static_cast<std::uint8_t>(((source[column >> 3] >> (7 - (column & 7))) & 1) * 255u)
               : source[column];
    }
  }
  return glyph;
}

}  // namespace

// 12.5 pixels give 800; 0.001 rounds to 0 and is raised to 1.
FT_F26Dot6 em_size_26_6(double pixel_size) { return std::max<FT_F26Dot6>(std::lround(pixel_size * 64), 1); }

std::string freetype_error_text(FT_Error error) {
  for (const auto& entry : kFreeTypeErrors) {
    if (entry.text != nullptr && entry.code == error) return entry.text;
  }
  return "FreeType error " + std::to_string(error);
}

Glyph render_glyph(FT_Face face, char32_t code_point) {
  // A character the face lacks gives index 0, the missing-glyph shape, not an error.
  const FT_UInt index = FT_Get_Char_Index(face, code_point);
  if (const FT_Error error = FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) {
    throw FontError("Cannot draw the character U+" + std::to_string(static_cast<unsigned>(code_point)) +
                    ": " + freetype_error_text(error));
  }
  // The next load into this face overwrites the slot, hence the copy.
  return copy_glyph(index, face->glyph);
}

}  // namespace zebrant
