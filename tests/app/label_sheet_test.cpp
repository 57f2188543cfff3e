// Composition of a label sheet from symbol images, checked at hand-worked coordinates.
#include "app/label_sheet.hpp"
#include "support/colours.hpp"
#include "support/tools.hpp"

#include <gtest/gtest.h>

namespace labrivo {
namespace {

using zebrant::Image;
using zebrant::PixelFormat;
using zebrant::Rgba;

using zebrant::testing::kWhite;
constexpr Rgba kCaptionColour{10, 20, 30, 255};

// A stand-in for a symbol image, x by 280 pixels, whose every pixel tells where
// it came from, and none of them white; in greys alone (as Labrivo's labels
// are) where `grey` says, else in colours.
Image traceable_symbol(int x, bool grey = false) {
  Image symbol(x, 280, PixelFormat::RGB, Rgba{0, 0, 0, 255});
  for (int r = 0; r < symbol.height(); ++r) {
    for (int c = 0; c < x; ++c) {
      const auto level = std::uint8_t((r * 7 + c) % 251);
      symbol.set_pixel(
          c, r,
          grey ? Rgba{level, level, level, 255}
               : Rgba{std::uint8_t(r), std::uint8_t(c & 255), std::uint8_t(0x80 | (c >> 8)), 255});
    }
  }
  return symbol;
}

PlacedCaption solid_caption(int strip_width, Rgba colour = kCaptionColour) {
  return PlacedCaption{Image(strip_width - 1, 47, PixelFormat::RGBA, colour), strip_width};
}

TEST(LabelSheet, IsAnOpaqueWhitePageOf2750By2125HeldInGrey) {
  const LabelSheet sheet;
  EXPECT_EQ(sheet.image().width(), 2750);
  EXPECT_EQ(sheet.image().height(), 2125);
  EXPECT_EQ(sheet.image().format(), PixelFormat::Grey);
  EXPECT_EQ(sheet.image().pixel(1374, 1062), kWhite);
}

TEST(LabelSheet, PiecesLandAtTheirCellCoordinates) {
  // A symbol of six digits (360 pixels) under a 400-pixel caption strip: the
  // caption starts 20 columns left of the bars piece. Grey pieces keep the
  // page grey; a coloured one turns it into RGBA.
  for (const bool grey : {true, false}) {
    const Image symbol = traceable_symbol(360, grey);
    const Rgba caption_colour = grey ? Rgba{90, 90, 90, 255} : kCaptionColour;
    const auto caption = solid_caption(400, caption_colour);
    for (const int index : {0, 1, 4, 22}) {
      SCOPED_TRACE(std::to_string(index) + (grey ? ", grey" : ", colour"));
      LabelSheet sheet;
      sheet.place_label(index, symbol, caption);
      const Image& page = sheet.image();
      EXPECT_EQ(page.format(), grey ? PixelFormat::Grey : PixelFormat::RGBA);
      const int left = 650 * (index % 4), top = 150 * (index / 4);
      // Printed code: symbol columns 1 to 359, rows 245 to 264, at column 50, row 185.
      EXPECT_EQ(page.pixel(left + 50, top + 185), symbol.pixel(1, 245));
      EXPECT_EQ(page.pixel(left + 50 + 358, top + 185 + 19), symbol.pixel(359, 264));
      EXPECT_EQ(page.pixel(left + 49, top + 185), kWhite);
      EXPECT_EQ(page.pixel(left + 50 + 359, top + 185), kWhite);
      EXPECT_EQ(page.pixel(left + 50, top + 205), kWhite);
      // Bars: symbol columns 1 to 359, rows 1 to 53, at column 60, row 130; the
      // caption covers their first seven rows.
      EXPECT_EQ(page.pixel(left + 60, top + 137), symbol.pixel(1, 8));
      EXPECT_EQ(page.pixel(left + 60 + 358, top + 182), symbol.pixel(359, 53));
      EXPECT_EQ(page.pixel(left + 60 + 359, top + 182), kWhite);
      for (int c = left; c < left + 650; ++c) {
        ASSERT_EQ(page.pixel(c, top + 183), kWhite) << c;
        ASSERT_EQ(page.pixel(c, top + 184), kWhite) << c;
        ASSERT_EQ(page.pixel(c, top + 89), kWhite) << c;
      }
      // Caption: 399 by 47 pixels from column 60 + (360 - 400) / 2 = 40, row 90.
      EXPECT_EQ(page.pixel(left + 39, top + 90), kWhite);
      EXPECT_EQ(page.pixel(left + 40, top + 90), caption_colour);
      EXPECT_EQ(page.pixel(left + 438, top + 136), caption_colour);
      EXPECT_EQ(page.pixel(left + 439, top + 130), kWhite);
      EXPECT_EQ(page.pixel(left + 40, top + 137), kWhite);
    }
  }
}

// The page held in grey and the same page held in RGBA (turned so by a
// coloured label far away) have the same pixels; the file is RGBA with every
// one of them, as an independent reader (ImageMagick) sees it, at 300 dpi.
TEST(LabelSheet, AGreyPageSavesTheSamePixelsAsItsRgbaForm) {
  const Image symbol = traceable_symbol(473, true);
  const auto caption = solid_caption(500, Rgba{60, 60, 60, 255});
  LabelSheet grey, rgba;
  rgba.place_label(51, traceable_symbol(360), std::nullopt);
  ASSERT_EQ(rgba.image().format(), PixelFormat::RGBA);
  for (const int index : {0, 3, 6, 9}) {
    grey.place_label(index, symbol, caption);
    rgba.place_label(index, symbol, caption);
  }
  ASSERT_EQ(grey.image().format(), PixelFormat::Grey);
  // Rows 0 to 599 hold the four labels; row 1800 on holds the coloured one.
  EXPECT_EQ(grey.image().crop(0, 0, 2749, 599).converted(PixelFormat::RGBA),
            rgba.image().crop(0, 0, 2749, 599));

  zebrant::testing::TempDir dir;
  for (const LabelSheet* sheet : {&grey, &rgba}) {
    SCOPED_TRACE(sheet == &grey ? "grey" : "RGBA");
    sheet->save(dir.file("sheet.png"));
    const auto decoded =
        zebrant::testing::run_command({"convert", dir.file("sheet.png"), "-depth", "8", "rgba:-"});
    ASSERT_EQ(decoded.exit_code, 0) << decoded.err;
    const Image expected = sheet->image().converted(PixelFormat::RGBA);
    EXPECT_TRUE(decoded.out == std::string(expected.data().begin(), expected.data().end()));
    const auto identified = zebrant::testing::run_command(
        {"identify", "-units", "PixelsPerInch", "-format", "%w %h %[channels] %x", dir.file("sheet.png")});
    EXPECT_EQ(identified.out.substr(0, 16), "2750 2125 srgba ") << identified.out;
    EXPECT_NE(identified.out.find(" 300"), std::string::npos) << identified.out;
  }
}

TEST(LabelSheet, TheLastCellOfTheWidestSymbolFitsThePage) {
  // Six letters and six digits: 586 pixels. Row 12, column 3 is the last label.
  const Image symbol = traceable_symbol(586);
  LabelSheet sheet;
  sheet.place_label(51, symbol, solid_caption(300));
  const Image& page = sheet.image();
  EXPECT_EQ(page.pixel(2010, 1940), symbol.pixel(1, 11));
  EXPECT_EQ(page.pixel(2594, 1982), symbol.pixel(585, 53));
  EXPECT_EQ(page.pixel(2595, 1982), kWhite);
  EXPECT_EQ(page.pixel(2000, 2004), symbol.pixel(1, 264));
  EXPECT_EQ(page.pixel(2000, 2005), kWhite);
  // A caption narrower than the symbol: (586 - 300) / 2 = 143 columns in.
  EXPECT_EQ(page.pixel(2010 + 143, 1890), kCaptionColour);
  EXPECT_EQ(page.pixel(2010 + 142, 1890), kWhite);
  EXPECT_THROW(sheet.place_label(52, symbol, std::nullopt), std::out_of_range);
}

TEST(LabelSheet, WithoutCaptionTheSpaceAboveTheBarsStaysWhite) {
  const Image symbol = traceable_symbol(473);
  LabelSheet sheet;
  sheet.place_label(5, symbol, std::nullopt);
  const Image& page = sheet.image();
  for (int r = 150 + 0; r < 150 + 130; ++r) {
    for (int c = 650; c < 1300; ++c) ASSERT_EQ(page.pixel(c, r), kWhite) << c << ", " << r;
  }
  EXPECT_EQ(page.pixel(650 + 60, 150 + 130), symbol.pixel(1, 1));
}

TEST(LabelSheet, FileNameJoinsLetterCodeAndFirstAndLastNumber) {
  EXPECT_EQ(sheet_file_name("ABC", "000001", "000052"), "ABC000001-000052 barcodes.png");
  EXPECT_EQ(sheet_file_name("", "000001", "000052"), "000001-000052 barcodes.png");
  EXPECT_EQ(sheet_file_name("abc", "999950", "999999"), "abc999950-999999 barcodes.png");
}

}  // namespace
}  // namespace labrivo
