// The caption strip: measuring a header line's ink, cropping it, and stacking two lines.
#include "app/caption.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/colours.hpp"
#include "support/tools.hpp"
#include "writer/imaging/codecs.hpp"

namespace labrivo {
namespace {

namespace fs = std::filesystem;
using zebrant::Image;
using zebrant::PixelFormat;
using zebrant::Rgba;
using zebrant::testing::TempDir;

using zebrant::testing::kWhite;
constexpr Rgba kInk{0, 0, 0, 255};

Image blank_probe() { return Image(1682, 280, PixelFormat::RGB, kWhite); }

// Columns of `row` that are not pure white, as a first-last pair; {-1, -1} when none.
std::pair<int, int> ink_columns(const Image& image, int row) {
  std::pair<int, int> span{-1, -1};
  for (int c = 0; c < image.width(); ++c) {
    const Rgba p = image.pixel(c, row);
    if (p.r == 255 && p.g == 255 && p.b == 255) continue;
    if (span.first < 0) span.first = c;
    span.second = c;
  }
  return span;
}

bool rows_white(const Image& image, int first_row, int last_row) {
  for (int r = first_row; r <= last_row; ++r) {
    if (ink_columns(image, r).first >= 0) return false;
  }
  return true;
}

TEST(CaptionInk, IsMeasuredOnTheScanRowGreyIncluded) {
  Image probe = blank_probe();
  probe.set_pixel(700, 255, kInk);
  probe.set_pixel(690, 255, Rgba{254, 255, 255, 255});  // the faint edge of a smoothed letter
  probe.set_pixel(980, 255, kInk);
  probe.set_pixel(600, 250, kInk);  // ink off the scan row does not widen the line
  probe.set_pixel(900, 266, kInk);
  const auto ink = find_ink(probe);
  ASSERT_TRUE(ink);
  EXPECT_EQ(ink->first, 690);
  EXPECT_EQ(ink->last, 980);

  // The crop reaches 5 columns before the first ink and 6 after the last, rows 245 to 266.
  const Image crop = crop_line(probe, *ink);
  EXPECT_EQ(crop.width(), 980 - 690 + 12);
  EXPECT_EQ(crop.height(), 22);
  EXPECT_EQ(ink_columns(crop, 10), std::make_pair(5, crop.width() - 7));
  EXPECT_EQ(crop.pixel(900 - 685, 21), kInk);
}

TEST(CaptionInk, ALineWithoutInkOnTheScanRowIsMeasuredOverItsTextBand) {
  Image probe = blank_probe();
  probe.set_pixel(800, 262, kInk);  // dots or underscores sit below the scan row
  probe.set_pixel(812, 262, kInk);
  probe.set_pixel(100, 200, kInk);  // the probe's bars lie above the band
  const auto ink = find_ink(probe);
  ASSERT_TRUE(ink);
  EXPECT_EQ(ink->first, 800);
  EXPECT_EQ(ink->last, 812);

  probe.set_pixel(800, 262, kWhite);
  probe.set_pixel(812, 262, kWhite);
  EXPECT_FALSE(find_ink(probe));
}

TEST(CaptionStrip, StacksTheLinesCentringTheNarrower) {
  const Rgba top_colour{200, 0, 0, 255}, bottom_colour{0, 0, 200, 255};
  const Image top(245, 22, PixelFormat::RGB, top_colour);
  const Image bottom(300, 22, PixelFormat::RGB, bottom_colour);

  // A first line 245 pixels wide over a second line 300 pixels wide.
  const auto strip = compose_strip(top, bottom);
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->width(), 300);
  EXPECT_EQ(strip->height(), 48);
  EXPECT_EQ(strip->format(), PixelFormat::RGBA);
  EXPECT_EQ(ink_columns(*strip, 0), std::make_pair(27, 27 + 244));
  EXPECT_EQ(ink_columns(*strip, 21), std::make_pair(27, 27 + 244));
  EXPECT_TRUE(rows_white(*strip, 22, 22));
  EXPECT_EQ(strip->pixel(0, 23), bottom_colour);
  EXPECT_EQ(ink_columns(*strip, 44), std::make_pair(0, 299));
  EXPECT_TRUE(rows_white(*strip, 45, 47));

  // The other way round, and equal widths.
  EXPECT_EQ(ink_columns(*compose_strip(bottom, top), 23), std::make_pair(27, 27 + 244));
  const auto even = compose_strip(top, Image(245, 22, PixelFormat::RGB, bottom_colour));
  EXPECT_EQ(ink_columns(*even, 0), std::make_pair(0, 244));
  EXPECT_EQ(ink_columns(*even, 23), std::make_pair(0, 244));
}

TEST(CaptionStrip, ABlankLineStaysWhiteAndTheOtherIsPlacedAsUsual) {
  const Image line(245, 22, PixelFormat::RGB, kInk);
  const auto without_top = compose_strip(std::nullopt, line);
  ASSERT_TRUE(without_top);
  EXPECT_EQ(without_top->width(), 245);
  EXPECT_TRUE(rows_white(*without_top, 0, 22));
  EXPECT_EQ(ink_columns(*without_top, 23), std::make_pair(0, 244));

  const auto without_bottom = compose_strip(line, std::nullopt);
  EXPECT_EQ(ink_columns(*without_bottom, 0), std::make_pair(0, 244));
  EXPECT_TRUE(rows_white(*without_bottom, 22, 47));

  EXPECT_FALSE(compose_strip(std::nullopt, std::nullopt));
}

// Captions drawn by the raster writer through the probe symbol.
class RenderedCaption : public ::testing::Test {
 protected:
  std::optional<PlacedCaption> caption(const std::string& top, const std::string& bottom) {
    return build_caption(top, bottom, folder.path());
  }
  Image strip_file() const { return zebrant::read_png(folder.file(kStripFileName)); }

  TempDir folder;
};

TEST_F(RenderedCaption, CentresTheNarrowerLineWithFixedMargins) {
  const auto placed = caption("HERBARIUM", "FLORA OF MADAGASCAR");
  ASSERT_TRUE(placed);
  const Image strip = strip_file();
  EXPECT_EQ(strip.height(), 48);
  EXPECT_EQ(strip.width(), placed->strip_width);
  // Strip rows 10 and 33 are probe row 255 of the first and second line.
  const auto [top_first, top_last] = ink_columns(strip, 10);
  const auto [bottom_first, bottom_last] = ink_columns(strip, 33);
  EXPECT_EQ(bottom_first, 5);
  EXPECT_EQ(bottom_last, strip.width() - 7);
  const int top_width = top_last - top_first + 12;
  const int shift = top_first - 5;
  EXPECT_EQ(shift, (strip.width() - top_width) / 2);
  EXPECT_GT(shift, 0);  // the first line is the shorter one
  EXPECT_TRUE(rows_white(strip, 22, 22));
  EXPECT_TRUE(rows_white(strip, 45, 47));

  // Labels carry the strip without its first column and row.
  EXPECT_EQ(placed->piece.width(), strip.width() - 1);
  EXPECT_EQ(placed->piece.height(), 47);
  EXPECT_EQ(placed->piece, strip.crop(1, 1, strip.width() - 1, 47));

  // The probe of the second line is left behind, 1682 by 280 pixels.
  const auto size = zebrant::testing::run_command(
      {"identify", "-format", "%w %h", folder.file(std::string(kProbeFileStem) + ".png")});
  EXPECT_EQ(size.out, "1682 280");
}

TEST_F(RenderedCaption, BlanksAroundALineDoNotWidenIt) {
  const auto bare = caption("AB", "CD");
  const auto padded = caption("   AB   ", " CD ");
  ASSERT_TRUE(bare && padded);
  EXPECT_EQ(padded->strip_width, bare->strip_width);
  EXPECT_EQ(padded->piece, bare->piece);
}

TEST_F(RenderedCaption, BlankLinesStayWhite) {
  // The blank line prints nothing (not the probe's own code); the other keeps its place.
  const auto bottom_only = caption("", "FLORA");
  ASSERT_TRUE(bottom_only);
  const Image strip = strip_file();
  EXPECT_TRUE(rows_white(strip, 0, 22));
  EXPECT_EQ(ink_columns(strip, 33).first, 5);

  const auto top_only = caption("FLORA", "    ");
  ASSERT_TRUE(top_only);
  EXPECT_TRUE(rows_white(strip_file(), 22, 47));
  EXPECT_EQ(ink_columns(strip_file(), 10).first, 5);

  const auto both = caption("FLORA", "FLORA");
  EXPECT_EQ(bottom_only->strip_width, both->strip_width);
  EXPECT_EQ(top_only->strip_width, both->strip_width);

  // With both lines blank the labels carry no caption.
  EXPECT_FALSE(caption("", ""));
  EXPECT_FALSE(caption("  ", "   "));
}

TEST_F(RenderedCaption, FailsWhenTheScratchFileCannotBeWritten) {
  fs::create_directories(folder.path() / (std::string(kProbeFileStem) + ".png") / "in the way");
  EXPECT_ANY_THROW(caption("A", "B"));
}

}  // namespace
}  // namespace labrivo
