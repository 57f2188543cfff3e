// Our image type and colour names: the exact pixel rules the writers and the
// label sheets rely on.
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/colours.hpp"
#include "support/expect_error.hpp"
#include "writer/image.hpp"

namespace zebrant {
namespace {

using zebrant::testing::kWhite;
// Opaque, with three different channels, so swapped channels or a conversion to grey would change
// it.
constexpr Rgba kInk{10, 20, 30, 255};

// The filled pixels of a 6 x 6 image as a picture: '#' filled, '.' not.
std::string picture(const Image& image) {
  // Only an exact match counts as filled; a blended or partly written pixel shows as '.' and fails
  // the comparison.
  std::string rows;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) rows += image.pixel(x, y) == kInk ? '#' : '.';
    rows += '\n';
  }
  return rows;
}

TEST(Image, FillRectangleTruncatesBothCornersAndIncludesThem) {
  struct Case {
    double x0, y0, x1, y1;
    const char* expected;
  };
  // The first case tells truncation from rounding: 1.9 to 3.99 covers columns 1 to 3, where
  // rounding would give 2 to 4. Equal corners still fill one pixel, and a rectangle wholly outside
  // fills nothing instead of being pulled to the edge.
  const Case cases[] = {
      {1.9, 0.2, 3.99, 1.7, ".###..\n.###..\n......\n......\n......\n......\n"},
      {2.0, 2.0, 2.0, 2.0, "......\n......\n..#...\n......\n......\n......\n"},
      // -0.9 truncates toward zero, to column 0; beyond the image is clipped.
      {-0.9, 4.5, 99.0, 5.2, "......\n......\n......\n......\n######\n######\n"},
      // Corners given the other way round fill the same area.
      {4.5, 2.5, 2.2, 1.1, "......\n..###.\n..###.\n......\n......\n......\n"},
      {-5.0, -5.0, -1.0, -1.0, "......\n......\n......\n......\n......\n......\n"},
  };
  for (const Case& c : cases) {
    Image image(6, 6, PixelFormat::RGB, kWhite);
    image.fill_rectangle(c.x0, c.y0, c.x1, c.y1, kInk);
    EXPECT_EQ(picture(image), c.expected) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
  }
}

TEST(Image, CropIsInclusiveAndPadsOutsideWithTransparentBlack) {
  Image image(4, 3, PixelFormat::RGB, kWhite);
  image.set_pixel(1, 1, kInk);
  // Both corners belong to the crop, so 1 to 2 is two pixels each way, and the source pixel (1, 1)
  // becomes (0, 0).
  const Image crop = image.crop(1, 1, 2, 2);
  EXPECT_EQ(crop.width(), 2);
  EXPECT_EQ(crop.height(), 2);
  EXPECT_EQ(crop.pixel(0, 0), kInk);
  EXPECT_EQ(crop.pixel(1, 1), kWhite);
  // Column 4 and row 3 are just past a 4 x 3 image, so only the crop's first pixel has a source.
  // The others are padding rather than an error.
  const Image beyond = image.crop(3, 2, 4, 3);
  EXPECT_EQ(beyond.pixel(0, 0), kWhite);
  EXPECT_EQ(beyond.pixel(1, 1), (Rgba{0, 0, 0, 255}));  // RGB has no alpha to be transparent
}

TEST(Image, PasteReplacesAndMakesRgbOpaqueInRgba) {
  // Fully transparent white, so a pasted pixel shows in its alpha as well as in its colour.
  Image sheet(5, 5, PixelFormat::RGBA, Rgba{255, 255, 255, 0});
  Image piece(2, 2, PixelFormat::RGB, kInk);
  // The piece would cover columns 4 to 5 and rows -1 to 0; what lands on the sheet is its bottom
  // left pixel.
  sheet.paste(piece, 4, -1);  // clipped to one pixel at (4, 0)
  EXPECT_EQ(sheet.pixel(4, 0), kInk);
  EXPECT_EQ(sheet.pixel(3, 0), (Rgba{255, 255, 255, 0}));
  EXPECT_EQ(sheet.pixel(4, 1), (Rgba{255, 255, 255, 0}));
  Image half(1, 1, PixelFormat::RGBA, Rgba{1, 2, 3, 100});
  sheet.paste(half, 0, 0);
  EXPECT_EQ(sheet.pixel(0, 0), (Rgba{1, 2, 3, 100}));  // replaced, not blended
}

TEST(Image, GreyHoldsOpaqueGreysAndRefusesEveryOtherColour) {
  using testing::expect_error;
  // One byte a pixel and no row padding: 4 x 3 = 12 bytes, and pixel() reads each back as three
  // equal channels with alpha 255.
  Image grey(4, 3, PixelFormat::Grey, Rgba{200, 200, 200, 255});
  EXPECT_EQ(grey.channels(), 1);
  EXPECT_EQ(grey.data().size(), 12U);
  EXPECT_EQ(grey.pixel(3, 2), (Rgba{200, 200, 200, 255}));
  grey.set_pixel(1, 1, Rgba{7, 7, 7, 255});
  grey.fill_rectangle(2, 0, 3, 0, Rgba{0, 0, 0, 255});
  // Pixel (1, 1) is at 1 x 4 + 1 = 5.
  EXPECT_EQ(grey.data()[5], 7);
  EXPECT_EQ(grey.pixel(2, 0), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(grey.pixel(3, 0), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(grey.pixel(1, 0), (Rgba{200, 200, 200, 255}));
  // Kept for the last line of the test: a refused call must check the colour before it writes, so
  // that not even part of a rectangle is changed. The colours below include near misses, one
  // channel off by 1 and an alpha of 254.
  const Image before = grey;
  // A colour, or a grey that is not opaque: a grey image would change it.
  for (const Rgba colour : {Rgba{1, 2, 3, 255}, Rgba{9, 9, 10, 255}, Rgba{9, 9, 9, 254}, Rgba{0, 0, 0, 0}}) {
    const std::string message = "A grey image cannot hold the colour (" + std::to_string(colour.r) + ", " +
                                std::to_string(colour.g) + ", " + std::to_string(colour.b) + ", " +
                                std::to_string(colour.a) + ").";
    SCOPED_TRACE(message);
    expect_error<std::invalid_argument>([&] { Image(2, 2, PixelFormat::Grey, colour); }, message);
    expect_error<std::invalid_argument>([&] { grey.set_pixel(0, 0, colour); }, message);
    expect_error<std::invalid_argument>([&] { grey.fill_rectangle(0, 0, 1, 1, colour); }, message);
    // RGB has no place for alpha, so (9, 9, 9, 254) in an RGB piece would read back as an opaque
    // grey and be accepted; a translucent colour needs an RGBA piece.
    Image piece(1, 1, colour.a == 255 ? PixelFormat::RGB : PixelFormat::RGBA, colour);
    expect_error<std::invalid_argument>([&] { grey.paste(piece, 0, 0); }, message);
    // opaque_grey() has to agree with the refusals: it is false for the very pieces that a grey
    // image will not take.
    EXPECT_FALSE(piece.opaque_grey());
  }
  EXPECT_EQ(grey, before);
}

TEST(Image, GreyAndColourConvertBothWays) {
  Image grey(3, 2, PixelFormat::Grey, kWhite);
  grey.set_pixel(0, 0, Rgba{0, 0, 0, 255});
  grey.set_pixel(2, 1, Rgba{128, 128, 128, 255});
  EXPECT_TRUE(grey.opaque_grey());
  for (const PixelFormat format : {PixelFormat::RGB, PixelFormat::RGBA}) {
    SCOPED_TRACE(format == PixelFormat::RGB ? "RGB" : "RGBA");
    const Image colour = grey.converted(format);
    EXPECT_EQ(colour.format(), format);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(colour.pixel(x, y), grey.pixel(x, y)) << x << ", " << y;
    EXPECT_TRUE(colour.opaque_grey());
    // Nothing is lost on the way there and back, so the result equals the original as a whole
    // image, not just at the pixels set above.
    EXPECT_EQ(colour.converted(PixelFormat::Grey), grey);
    // A grey piece pasted into a colour image lands as its grey, opaque.
    Image page(4, 4, format, Rgba{1, 2, 3, 255});
    // The 3 x 2 piece covers columns 1 to 3 and rows 2 to 3, so its pixel (2, 1) lands at (3, 3).
    page.paste(grey, 1, 2);
    EXPECT_EQ(page.pixel(1, 2), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(page.pixel(3, 3), (Rgba{128, 128, 128, 255}));
    EXPECT_EQ(page.pixel(0, 2), (Rgba{1, 2, 3, 255}));
    // One coloured pixel is enough to make the answer false, and the background around the piece
    // is still (1, 2, 3).
    EXPECT_FALSE(page.opaque_grey());
  }
  // Equal channels alone are not enough; the alpha must be 255 too.
  EXPECT_FALSE(Image(1, 1, PixelFormat::RGBA, Rgba{5, 5, 5, 0}).opaque_grey());
  // Columns 1 to 3 of an image three wide: the last is outside. The crop stays grey, so its zero
  // byte reads as opaque black, not as transparent.
  EXPECT_EQ(grey.crop(1, 1, 3, 1).format(), PixelFormat::Grey);
  EXPECT_EQ(grey.crop(1, 1, 3, 1).pixel(1, 0), (Rgba{128, 128, 128, 255}));
  EXPECT_EQ(grey.crop(1, 1, 3, 1).pixel(2, 0), (Rgba{0, 0, 0, 255}));  // outside: zero bytes
}

TEST(Image, RefusesImpossibleSizes) {
  EXPECT_THROW(Image(-1, 5, PixelFormat::RGB, kWhite), std::length_error);
  // At three bytes a pixel this would need 3,175,200,000 bytes; the size is refused with a
  // length_error rather than left to fail as an allocation.
  EXPECT_THROW(Image(3780000, 280, PixelFormat::RGB, kWhite), std::length_error);
  // Valid columns are 0 and 1, so 2 is the first one outside.
  EXPECT_THROW(Image(2, 2, PixelFormat::RGB, kWhite).pixel(2, 0), std::out_of_range);
}

TEST(Colour, NamesAndHexCodes) {
  struct Case {
    const char* name;
    Rgba rgb;
  };
  // Case does not matter in names or hex digits, and every result is opaque. The short form
  // doubles each digit: #fc0 is FF CC 00, or 255, 204, 0. Plain "green" is the web colour with
  // 128, not 255.
  const Case cases[] = {
      {"white", {255, 255, 255, 255}},
      {"black", {0, 0, 0, 255}},
      {"Navy", {0, 0, 128, 255}},
      {"RED", {255, 0, 0, 255}},
      {"gray", {128, 128, 128, 255}},
      {"grey", {128, 128, 128, 255}},
      {"green", {0, 128, 0, 255}},
      {"aliceblue", {240, 248, 255, 255}},
      {"yellowgreen", {154, 205, 50, 255}},
      {"rebeccapurple", {102, 51, 153, 255}},
      {"LightGoldenrodYellow", {250, 250, 210, 255}},
      {"#FFEECC", {255, 238, 204, 255}},
      {"#0a0B0c", {10, 11, 12, 255}},
      {"#fc0", {255, 204, 0, 255}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_colour(c.name), c.rgb) << c.name;
}

TEST(Colour, UnknownNamesAreAnError) {
  // Hex codes have three or six digits, so five and seven are refused, as are digits past f. Names
  // must match in full: the space after "navy" is not trimmed.
  for (const char* name : {"", "whiteish", "#12345", "#ggg", "#1234567", "navy "}) {
    EXPECT_THROW(parse_colour(name), std::invalid_argument) << '"' << name << '"';
  }
  // The message repeats the name as it was given, with its capital letter, although the lookup
  // ignores case.
  testing::expect_error<std::invalid_argument>([] { parse_colour("Bleu"); }, "Unknown colour name: Bleu");
}

}  // namespace
}  // namespace zebrant
