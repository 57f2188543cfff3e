// The glyphs rendered at build time stand in for FreeType only where they are
// exactly what FreeType draws: the same font file (its size and its table
// directory, which holds every table's checksum), the same size.
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "support/tools.hpp"
#include "writer/image_writer.hpp"
#include "writer/imaging/baked_font.hpp"
#include "writer/imaging/font.hpp"
#include "writer/imaging/glyph.hpp"

namespace zebrant {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

constexpr std::int64_t kTextSize = 20 * 64;  // 10 points, as the raster writer draws them

TEST(BakedFont, EveryGlyphIsWhatFreeTypeDrawsFromTheShippedFont) {
  ASSERT_NE(kBakedFont, nullptr);
  ASSERT_EQ(baked_font_for(FONT(), kTextSize), kBakedFont);
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  const std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> library_owner(library, FT_Done_FreeType);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(library, FONT().c_str(), 0, &face), 0);
  const std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> face_owner(face, FT_Done_Face);
  ASSERT_EQ(FT_Set_Char_Size(face, 0, kTextSize, 72, 72), 0);
  EXPECT_FALSE(FT_HAS_KERNING(face));
  EXPECT_EQ(kBakedFont->ascender, face->size->metrics.ascender);
  ASSERT_EQ(kBakedFont->glyphs.size(), 95u);  // printable ASCII
  for (const BakedGlyph& baked : kBakedFont->glyphs) {
    SCOPED_TRACE(static_cast<char>(baked.code_point));
    const Glyph drawn = render_glyph(face, baked.code_point);
    EXPECT_EQ(baked.index, drawn.index);
    EXPECT_EQ(baked.advance, drawn.advance);
    EXPECT_EQ(baked.left, drawn.left);
    EXPECT_EQ(baked.top, drawn.top);
    ASSERT_EQ(baked.width, drawn.width);
    ASSERT_EQ(baked.rows, drawn.rows);
    const std::uint8_t* coverage = kBakedFont->coverage + baked.coverage_offset;
    EXPECT_EQ(std::vector<std::uint8_t>(coverage, coverage + drawn.coverage.size()), drawn.coverage);
  }
}

TEST(BakedFont, AnyOtherFileOrSizeIsDrawnByFreeType) {
  TempDir dir;
  std::string altered = read_file(FONT());
  // Same size, one table's checksum other, as any change of that table gives
  // (the directory of tables, each with its checksum, follows a 12-byte header).
  altered[12 + 4] ^= 1;
  write_file(dir.file("altered.ttf"), altered);
  write_file(dir.file("same.ttf"), read_file(FONT()));
  EXPECT_EQ(baked_font_for(dir.file("same.ttf"), kTextSize), kBakedFont);
  EXPECT_EQ(baked_font_for(dir.file("altered.ttf"), kTextSize), nullptr);
  EXPECT_EQ(baked_font_for(dir.file("same.ttf"), kTextSize + 1), nullptr);
  EXPECT_EQ(baked_font_for(dir.file("missing.ttf"), kTextSize), nullptr);
  EXPECT_EQ(baked_font_for(dir.path().string(), kTextSize), nullptr);
}

// A copy with one byte more is the same font to FreeType but not the baked
// file: both must measure and draw alike, also for characters that were not
// baked (the baked face then opens FreeType itself).
TEST(BakedFont, TextDrawsAsFreeTypeDrawsIt) {
  TempDir dir;
  write_file(dir.file("longer.ttf"), read_file(FONT()) + '\0');
  const Font baked(FONT(), 20);
  const Font freetype(dir.file("longer.ttf"), 20);
  EXPECT_EQ(baked.ascent(), freetype.ascent());
  for (const std::string text : {"HERB000123", "ABC-1234567", "Äg ~é\xE2\x82\xAC|"}) {
    SCOPED_TRACE(text);
    const TextExtent extent = freetype.measure(text);
    EXPECT_EQ(baked.measure(text).width, extent.width);
    EXPECT_EQ(baked.measure(text).height, extent.height);
    Image expected(extent.width + 4, extent.height + 4, PixelFormat::RGB, Rgba{255, 255, 255});
    Image actual = expected;
    freetype.draw(expected, 2, 2, text, Rgba{0, 0, 128});
    baked.draw(actual, 2, 2, text, Rgba{0, 0, 128});
    EXPECT_EQ(actual, expected);
  }
}

// Smoothed black text on a grey page blends as on an RGB one; coloured ink
// cannot be held there and is refused before anything is drawn.
TEST(BakedFont, GreyImagesTakeGreyTextAlone) {
  const Font font(FONT(), 20);
  const std::string text = "HERB000123";
  const TextExtent extent = font.measure(text);
  Image rgb(extent.width + 4, extent.height + 4, PixelFormat::RGB, Rgba{255, 255, 255});
  Image grey = rgb.converted(PixelFormat::Grey);
  font.draw(rgb, 2, 2, text, Rgba{40, 40, 40});
  font.draw(grey, 2, 2, text, Rgba{40, 40, 40});
  EXPECT_NE(rgb, Image(rgb.width(), rgb.height(), PixelFormat::RGB, Rgba{255, 255, 255}));
  EXPECT_EQ(grey.converted(PixelFormat::RGB), rgb);
  const Image before = grey;
  EXPECT_THROW(font.draw(grey, 2, 2, text, Rgba{0, 0, 128}), std::invalid_argument);
  EXPECT_EQ(grey, before);
}

}  // namespace
}  // namespace zebrant

#endif
