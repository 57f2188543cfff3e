// The shipped font's glyphs at the default text size, rendered by FreeType when
// the library was built. A short process that prints one line of text would
// otherwise spend most of its font time opening the face and running its
// hinting programs; these glyphs are used only for the very file they were
// rendered from (same size and same table directory, whose checksums cover
// every table of the font), so they are what FreeType would draw.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zebrant {

struct BakedGlyph {
  char32_t code_point;
  std::uint32_t index;     // in the font
  std::int32_t advance;    // 26.6 fixed point
  std::int16_t left, top;  // as in Glyph
  std::uint16_t width, rows;
  std::uint32_t coverage_offset;  // into BakedFont::coverage
};

struct BakedFont {
  std::uint64_t file_size;
  std::span<const std::uint8_t> table_directory;  // the file's first bytes
  std::int64_t size_26_6;                         // the em size in pixels, 26.6 fixed point
  std::int64_t ascender;                          // 26.6 fixed point
  std::span<const BakedGlyph> glyphs;             // by code point
  const std::uint8_t* coverage;
};

// The glyphs baked at build time; null where none were (another font, or one
// with kerning).
extern const BakedFont* const kBakedFont;

// The baked glyphs when `path` holds the font they came from and
// `size_26_6` is their size; else null.
const BakedFont* baked_font_for(const std::string& path, std::int64_t size_26_6);

// The baked glyph of `code_point`, or null.
const BakedGlyph* find_glyph(const BakedFont& font, char32_t code_point);

}  // namespace zebrant
