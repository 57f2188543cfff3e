// The raster writer's pixel geometry: the label program cuts its output by
// fixed pixel rows, so these numbers are worked out by hand from the layout
// rules (sizes in mm x 300 / 25.4, truncated) rather than taken from a render.
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/colours.hpp"
#include "symbology/codex.hpp"
#include "writer/image_writer.hpp"

namespace zebrant {
namespace {

using zebrant::testing::kBlack;
using zebrant::testing::kWhite;

// A Code 39 symbol of `n` characters (no check character) rendered at the
// Code 39 defaults through a new raster writer.
Image render_code39(int n, std::optional<WriterOptions> options = std::nullopt,
                    std::optional<std::string> text = std::nullopt) {
  std::string code;
  for (int i = 0; i < n; ++i) code += "HERB0123456789"[i % 14];
  Code39 symbol(code, std::make_shared<ImageWriter>(), false);
  return std::get<Image>(symbol.render(options, text));
}

struct InkBox {
  int top = -1, bottom = -1, left = -1, right = -1;
};

// The box of non-white pixels within rows [first_row, last_row].
InkBox ink_between(const Image& image, int first_row, int last_row) {
  InkBox box;
  for (int y = first_row; y <= last_row; ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == kWhite) continue;
      if (box.top < 0) box.top = y;
      box.bottom = y;
      box.left = box.left < 0 ? x : std::min(box.left, x);
      box.right = std::max(box.right, x);
    }
  }
  return box;
}

struct RasterSizeCase {
  int characters;
  int width;
  double text_centre;
};

class RasterSize : public ::testing::TestWithParam<RasterSizeCase> {};

TEST_P(RasterSize, WidthFollowsTheCharacterCountAndHeightIs280) {
  const Image image = render_code39(GetParam().characters);
  EXPECT_EQ(image.width(), GetParam().width);
  EXPECT_EQ(image.height(), 280);
  EXPECT_EQ(image.format(), PixelFormat::RGB);
}

TEST_P(RasterSize, TextIsCentredOnTheBars) {
  const Image image = render_code39(GetParam().characters);
  const InkBox text = ink_between(image, 189, image.height() - 1);
  ASSERT_GE(text.left, 0);
  EXPECT_NEAR((text.left + text.right + 1) / 2.0, GetParam().text_centre, 6.0);
}

INSTANTIATE_TEST_SUITE_P(Code39, RasterSize,
                         ::testing::Values(RasterSizeCase{7, 397, 198.90}, RasterSizeCase{8, 435, 217.80},
                                           RasterSizeCase{9, 473, 236.69}, RasterSizeCase{10, 511, 255.59},
                                           RasterSizeCase{11, 548, 274.49}, RasterSizeCase{12, 586, 293.39},
                                           RasterSizeCase{13, 624, 312.28}, RasterSizeCase{14, 662, 331.18},
                                           RasterSizeCase{41, 1682, 841.42}),
                         [](const auto& info) {
                           return std::to_string(info.param.characters) + "_characters";
                         });

TEST(RasterGeometry, BarsFillRows11To188FromColumn30) {
  const Image image = render_code39(12);
  // Column 30 is the first module: a bar of the start character.
  for (int y = 0; y < 280; ++y) {
    const bool in_bars = y >= 11 && y <= 188;
    EXPECT_EQ(image.pixel(30, y), in_bars ? kBlack : kWhite) << "row " << y;
    EXPECT_EQ(image.pixel(29, y), kWhite) << "row " << y;
  }
  // Nothing but bars between the top and row 244.
  EXPECT_EQ(ink_between(image, 0, 10).top, -1);
  EXPECT_EQ(ink_between(image, 189, 244).top, -1);
  // The last bar is one module, from 2.54 + 0.2 * 222 = 46.94 mm (554.41
  // pixels) to 47.14 mm (556.77 pixels): columns 554 and 555, as wide as the
  // element; column 556 belongs to the quiet zone.
  EXPECT_EQ(image.pixel(553, 100), kWhite);
  EXPECT_EQ(image.pixel(554, 100), kBlack);
  EXPECT_EQ(image.pixel(555, 100), kBlack);
  EXPECT_EQ(image.pixel(556, 100), kWhite);
}

TEST(RasterGeometry, CapitalsAndDigitsLieWithinRows245To264AndCrossRow255) {
  for (const char* text : {"HERBARIUM", "ABC000001", "THISISATEMPORARYBARCODEUSEDFORGETTINGTEXT", "QJ0569"}) {
    const Image image = render_code39(41, std::nullopt, std::string(text));
    const InkBox box = ink_between(image, 189, 279);
    EXPECT_GE(box.top, 245) << text;
    EXPECT_LE(box.bottom, 264) << text;
    EXPECT_GE(ink_between(image, 255, 255).left, 0) << text;
  }
}

TEST(RasterGeometry, ALineWithDescendersLiesWithinRows245To266) {
  const Image image = render_code39(41, std::nullopt, std::string("Herbarium Senckenbergianum, gjpqy"));
  const InkBox box = ink_between(image, 189, 279);
  EXPECT_GE(box.top, 245);
  EXPECT_LE(box.bottom, 266);
  EXPECT_GE(ink_between(image, 255, 255).left, 0);
}

TEST(RasterGeometry, TextIsAntiAliasedInTheForeground) {
  const Image image = render_code39(12, WriterOptions{{"foreground", "navy"}});
  bool grey_edge = false, full_ink = false;
  for (int x = 0; x < image.width(); ++x) {
    const Rgba p = image.pixel(x, 255);
    full_ink = full_ink || p == Rgba{0, 0, 128, 255};
    grey_edge = grey_edge || (p != kWhite && p != Rgba{0, 0, 128, 255});
  }
  EXPECT_TRUE(full_ink);
  EXPECT_TRUE(grey_edge);
}

TEST(RasterGeometry, WithoutTextTheImageIs200PixelsHigh) {
  const Image image = render_code39(12, WriterOptions{{"write_text", false}});
  EXPECT_EQ(image.height(), 200);
  EXPECT_EQ(image.pixel(30, 188), kBlack);
  EXPECT_EQ(ink_between(image, 189, 199).top, -1);
}

TEST(RasterGeometry, At600DpiTheCanvasDoublesButTheFontStays20Pixels) {
  const Image image = render_code39(41, WriterOptions{{"dpi", 600}});
  EXPECT_EQ(image.width(), 3365);
  EXPECT_EQ(image.height(), 561);
  // Bars from 1 mm (23.62 px) to 16 mm (377.95 px), both corner rows filled.
  EXPECT_EQ(image.pixel(60, 22), kWhite);
  EXPECT_EQ(image.pixel(60, 23), kBlack);
  EXPECT_EQ(image.pixel(60, 377), kBlack);
  EXPECT_EQ(image.pixel(60, 378), kWhite);
  // Capitals of a 20-pixel face are about 15 rows high, not the 30 of a 40-pixel one.
  const InkBox text = ink_between(image, 378, 560);
  ASSERT_GE(text.top, 0);
  EXPECT_LE(text.bottom - text.top + 1, 20);
  EXPECT_GE(text.bottom - text.top + 1, 13);
}

TEST(RasterGeometry, HumanTextDoesNotChangeWhatIsPrinted) {
  EXPECT_EQ(render_code39(9, WriterOptions{{"human", "SOMETHING ELSE"}}), render_code39(9));
}

TEST(RasterGeometry, BackgroundColourFillsTheCanvas) {
  const Image image = render_code39(7, WriterOptions{{"background", "#FFEECC"}, {"write_text", false}});
  EXPECT_EQ(image.pixel(0, 0), (Rgba{0xff, 0xee, 0xcc, 255}));
  EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1), (Rgba{0xff, 0xee, 0xcc, 255}));
}

}  // namespace
}  // namespace zebrant

#endif  // ZEBRANT_HAS_IMAGING
