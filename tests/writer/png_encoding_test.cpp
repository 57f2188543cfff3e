// PNG encoding: the palette file and its deflate stream are made by our own
// code, true-colour files by our own code around libdeflate, so all are checked
// with independent decoders (zlib's inflate, libpng's reader, ImageMagick).
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/tools.hpp"
#include "writer/imaging/codecs.hpp"
#include "writer/imaging/scanline_deflate.hpp"

namespace zebrant {
namespace {

using testing::TempDir;

std::string inflate_all(const std::string& stream, std::size_t expected_size) {
  std::string out(expected_size + 1, '\0');  // one spare byte shows a stream that is too long
  uLongf size = static_cast<uLongf>(out.size());
  const int result =
      uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(stream.data()),
                 static_cast<uLong>(stream.size()));
  EXPECT_EQ(result, Z_OK) << "zlib refuses the stream";
  out.resize(size);
  return out;
}

// The scanlines a PNG decoder expects: filter byte 0, then the row.
std::string scanlines(const std::vector<std::uint8_t>& rows, std::size_t row_bytes, std::size_t height) {
  std::string out;
  for (std::size_t y = 0; y < height; ++y) {
    out += '\0';
    out.append(reinterpret_cast<const char*>(rows.data() + y * row_bytes), row_bytes);
  }
  return out;
}

struct RowsCase {
  const char* what;
  std::size_t row_bytes;
  std::size_t height;
  int repeat_every;  // rows y with y % repeat_every != 0 copy the row above
  int values;        // bytes are drawn from 0 .. values - 1 (1: all zero)
};

TEST(ScanlineDeflate, ZlibInflatesExactlyTheScanlines) {
  const RowsCase cases[] = {
      {"one byte", 1, 1, 1, 256},
      {"single row", 1000, 1, 1, 256},
      {"all rows equal", 511, 280, 1000, 3},
      {"no repeats, random", 300, 40, 1, 256},
      {"runs of one byte", 700, 30, 1, 2},
      // Lengths around deflate's 258-byte limit: no piece may be left with 1 or 2 bytes.
      {"scanline of 259 bytes", 258, 6, 2, 1},
      {"scanline of 260 bytes", 259, 6, 2, 1},
      {"scanline of 261 bytes", 260, 6, 2, 1},
      {"scanline of 517 bytes", 516, 6, 2, 1},
      // Beyond deflate's 32 KiB reach the row above cannot be referred to.
      {"rows wider than the window", 40000, 5, 2, 4},
      {"rows exactly the window", 32767, 4, 2, 4},
      {"empty rows", 0, 3, 1, 1},
  };
  std::mt19937 random(7);
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> rows(c.row_bytes * c.height);
    for (std::size_t y = 0; y < c.height; ++y) {
      std::uint8_t* row = rows.data() + y * c.row_bytes;
      if (y > 0 && y % c.repeat_every != 0) {
        std::copy_n(row - c.row_bytes, c.row_bytes, row);
        continue;
      }
      // Short runs of random bytes, so runs and literals both occur.
      for (std::size_t x = 0; x < c.row_bytes; ++x) {
        row[x] = (x > 0 && random() % 3 == 0) ? row[x - 1] : static_cast<std::uint8_t>(random() % c.values);
      }
    }
    const std::string expected = scanlines(rows, c.row_bytes, c.height);
    const std::string stream = deflate_scanlines(rows.data(), c.row_bytes, c.height);
    EXPECT_EQ(inflate_all(stream, expected.size()), expected);
  }
}

// A repeated row is a back reference as far back as one scanline: scanlines
// at both ends of every distance code's range (RFC 1951, 3.2.5).
TEST(ScanlineDeflate, EveryDistanceCodeInflates) {
  const std::size_t bases[] = {1,    2,    3,    4,    5,    7,     9,     13,    17,   25,   33,
                               49,   65,   97,   129,  193,  257,   385,   513,   769,  1025, 1537,
                               2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769};
  for (std::size_t code = 0; code + 1 < std::size(bases); ++code) {
    for (const std::size_t distance : {bases[code], bases[code + 1] - 1}) {
      const std::size_t row_bytes = distance - 1;  // a scanline is the row and its filter byte
      if (row_bytes == 0) continue;
      SCOPED_TRACE(distance);
      std::vector<std::uint8_t> rows(row_bytes * 3);
      for (std::size_t x = 0; x < row_bytes; ++x)
        rows[x] = rows[row_bytes + x] = static_cast<std::uint8_t>(x * 31);
      const std::string expected = scanlines(rows, row_bytes, 3);
      EXPECT_EQ(inflate_all(deflate_scanlines(rows.data(), row_bytes, 3), expected.size()), expected);
    }
  }
}

TEST(ScanlineDeflate, RepeatedRowsCostAlmostNothing) {
  std::vector<std::uint8_t> rows(2000 * 1000, 0x55);
  for (std::size_t x = 0; x < 2000; ++x) rows[x] = static_cast<std::uint8_t>(x * 7);
  const std::string stream = deflate_scanlines(rows.data(), 2000, 1000);
  EXPECT_LT(stream.size(), rows.size() / 50);  // each repeat is a handful of back references
}

// An image of `colours` colours: stripes, a noisy patch and repeated rows.
Image image_of_colours(int width, int height, int colours) {
  Image image(width, height, PixelFormat::RGB, Rgba{255, 255, 255});
  std::mt19937 random(static_cast<unsigned>(width * 1000 + colours));
  const auto colour = [](int i) {
    return Rgba{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8),
                static_cast<std::uint8_t>(i * 7)};
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int i = (y < height / 2) ? (x / 3) % colours : static_cast<int>(random() % colours);
      image.set_pixel(x, y, colour(i));
    }
  }
  // Every colour appears at least once.
  for (int i = 0; i < colours; ++i) image.set_pixel(i % width, (i / width) % height, colour(i));
  return image;
}

int bit_depth_of(const std::string& png) { return static_cast<unsigned char>(png[24]); }
int colour_type_of(const std::string& png) { return static_cast<unsigned char>(png[25]); }

// Encodes `image` as PNG, expects the colour type and bit depth, and has
// libpng read the file back: the pixels must be the image's.
void expect_png_of(const Image& image, int colour_type, int bit_depth, const TempDir& dir) {
  const std::string png = encode_image(image, "PNG");
  EXPECT_EQ(colour_type_of(png), colour_type);
  EXPECT_EQ(bit_depth_of(png), bit_depth);
  testing::write_file(dir.file("image.png"), png);
  EXPECT_EQ(read_png(dir.file("image.png")), image);
}

TEST(PngEncoding, FewColoursGiveTheSmallestPaletteAndTheSamePixels) {
  struct Case {
    int width, height, colours;
    int bit_depth, colour_type;  // 3: palette, 2: RGB
  };
  const Case cases[] = {
      {1, 1, 1, 1, 3},
      {9, 4, 2, 1, 3},
      {7, 3, 3, 2, 3},
      {8, 5, 4, 2, 3},
      {13, 6, 5, 4, 3},
      {33, 9, 16, 4, 3},
      {31, 9, 17, 8, 3},
      {64, 20, 256, 8, 3},
      {64, 20, 257, 8, 2},
      // Repeated rows too short or too long for a back reference (found by fuzzing).
      {1, 40, 17, 8, 3},
      {2, 40, 17, 8, 3},
      {33000, 4, 20, 8, 3},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.colours) + " colours, " + std::to_string(c.width) + " pixels wide");
    expect_png_of(image_of_colours(c.width, c.height, c.colours), c.colour_type, c.bit_depth, dir);
  }
}

// Black text anti-aliased on white gives dozens of greys: stored as grey
// levels, as many bytes as palette indices but without the palette. Few greys
// keep the smaller palette, and one colour among the greys needs one.
TEST(PngEncoding, ManyGreysAloneAreStoredAsGreyLevels) {
  struct Case {
    int levels;
    bool one_colour;
    int bit_depth, colour_type;  // 0: grey, 3: palette
  };
  const Case cases[] = {{17, false, 8, 0}, {256, false, 8, 0}, {16, false, 4, 3}, {200, true, 8, 3}};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.levels) + " greys" + (c.one_colour ? " and a colour" : ""));
    Image image(64, 12, PixelFormat::RGB, Rgba{255, 255, 255});
    std::mt19937 random(static_cast<unsigned>(c.levels));
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const int i = y < 4 ? (x * 4 + y) % c.levels : static_cast<int>(random() % c.levels);
        const auto level = static_cast<std::uint8_t>(255 - i * 255 / std::max(1, c.levels - 1));
        image.set_pixel(x, y, Rgba{level, level, level});
      }
    }
    if (c.one_colour) image.set_pixel(63, 11, Rgba{200, 0, 0});
    expect_png_of(image, c.colour_type, c.bit_depth, dir);
  }
}

// A row that repeats the row above but for a pixel anywhere in it (and one
// near its start): the encoder reads only the stretch that changed, and must
// find its ends, a single changed channel included, wherever they lie.
TEST(PngEncoding, APixelChangedAnywhereInARowIsKept) {
  struct Case {
    int column;
    int red, green, blue;  // added to the pixel's grey level
    int colour_type;       // 0: grey, 3: palette
  };
  const Case cases[] = {{0, 1, 1, 1, 0},  {39, 1, 1, 1, 0}, {21, 5, 5, 5, 0}, {0, 0, 0, 1, 3},
                        {0, 1, 0, 0, 3},  {39, 1, 0, 0, 3}, {39, 0, 1, 0, 3}, {39, 0, 0, 1, 3},
                        {21, 1, 0, 0, 3}, {34, 0, 0, 1, 3}};
  const auto level_of = [](int column) { return static_cast<std::uint8_t>(column % 20 * 12); };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE("column " + std::to_string(c.column) + ", red + " + std::to_string(c.red) + ", green + " +
                 std::to_string(c.green) + ", blue + " + std::to_string(c.blue));
    Image image(40, 9, PixelFormat::RGB, Rgba{255, 255, 255});
    for (int x = 0; x < image.width(); ++x) {  // 20 greys in the first row, repeated below
      for (int y = 0; y < image.height(); ++y)
        image.set_pixel(x, y, Rgba{level_of(x), level_of(x), level_of(x)});
    }
    // A second change near the start: the stretch to read spans most of the row.
    image.set_pixel(1, 5, Rgba{1, 1, 1});
    const int level = level_of(c.column);
    image.set_pixel(c.column, 5,
                    Rgba{static_cast<std::uint8_t>(level + c.red), static_cast<std::uint8_t>(level + c.green),
                         static_cast<std::uint8_t>(level + c.blue)});
    expect_png_of(image, c.colour_type, 8, dir);  // over 16 colours: 8 bits either way
  }
}

// 40 x 12 pixels of `light` whose row 2, a `dark` pixel every third column,
// is copied down to row 9, and what its drawer knows of it: rows 3 to 9
// repeat the row above, and two colours.
struct Drawn {
  Image image;
  EncodingHints hints;
};

Drawn row_copied_down(Rgba light, Rgba dark) {
  Drawn drawn{Image(40, 12, PixelFormat::RGB, light), {}};
  for (int x = 0; x < 40; x += 3) drawn.image.set_pixel(x, 2, dark);
  drawn.image.copy_row_down(2, 9);
  drawn.hints.repeats.assign(12, 0);
  for (int y = 3; y <= 9; ++y) drawn.hints.repeats[static_cast<std::size_t>(y)] = 1;
  drawn.hints.two_colours = {{dark, light}};
  return drawn;
}

// Told which rows repeat and which two colours there are, the encoder makes
// the file it makes by finding them out: for greys and colours, the colours
// named in either order, and either fact alone.
TEST(PngEncoding, WhatTheDrawerTellsGivesTheFileThatScanningGives) {
  struct Case {
    const char* name;
    Rgba light, dark;
    bool swap_colours, drop_repeats, drop_colours;
  };
  const Case cases[] = {
      {"black on white", {255, 255, 255}, {0, 0, 0}, false, false, false},
      {"named light first", {255, 255, 255}, {0, 0, 0}, true, false, false},
      {"navy on yellow", {250, 250, 0}, {0, 0, 90}, false, false, false},
      {"navy on yellow, light first", {250, 250, 0}, {0, 0, 90}, true, false, false},
      {"two greys", {128, 128, 128}, {64, 64, 64}, false, false, false},
      {"colours differing in blue alone", {16, 32, 49}, {16, 32, 48}, false, false, false},
      {"rows alone", {255, 255, 255}, {0, 0, 0}, false, false, true},
      {"colours alone", {250, 250, 0}, {0, 0, 90}, false, true, false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drawn drawn = row_copied_down(c.light, c.dark);
    if (c.swap_colours) std::swap(drawn.hints.two_colours->first, drawn.hints.two_colours->second);
    if (c.drop_repeats) drawn.hints.repeats.clear();
    if (c.drop_colours) drawn.hints.two_colours.reset();
    const std::string told = encode_image(drawn.image, "PNG", 300, drawn.hints);
    EXPECT_TRUE(told == encode_image(drawn.image, "PNG", 300));
    testing::write_file(dir.file("told.png"), told);
    EXPECT_EQ(read_png(dir.file("told.png")), drawn.image);
  }
}

// The encoder takes what it is told as true and does not compare a row told
// to repeat the row above: so the drawer must tell the truth, which the raster
// writer's tests check for everything it draws (drawn_png_test.cpp).
TEST(PngEncoding, ARowToldToRepeatTheRowAboveIsCodedAsThatRow) {
  TempDir dir;
  Drawn drawn = row_copied_down(Rgba{255, 255, 255}, Rgba{0, 0, 0});
  drawn.image.set_pixel(1, 6, Rgba{0, 0, 0});  // the hints now say something false of row 6
  testing::write_file(dir.file("told.png"), encode_image(drawn.image, "PNG", 300, drawn.hints));
  const Image read = read_png(dir.file("told.png"));
  EXPECT_EQ(read.pixel(1, 6), (Rgba{255, 255, 255}));
  testing::write_file(dir.file("found.png"), encode_image(drawn.image, "PNG", 300));
  EXPECT_EQ(read_png(dir.file("found.png")), drawn.image);
}

TEST(PngEncoding, ImageMagickReadsThePaletteFileWithItsResolution) {
  TempDir dir;
  const Image image = image_of_colours(40, 10, 5);
  save_image(image, dir.file("label.png"), "PNG", 300);
  const auto identified = testing::run_command(
      {"identify", "-units", "PixelsPerInch", "-format", "%m %w %h %[type] %x", dir.file("label.png")});
  EXPECT_EQ(identified.exit_code, 0) << identified.err;
  EXPECT_EQ(identified.err, "");  // no warning about the file
  EXPECT_EQ(identified.out.substr(0, 10), "PNG 40 10 ");
  EXPECT_NE(identified.out.find(" 300"), std::string::npos) << identified.out;
}

// The concatenated data of every chunk of `type` in a PNG file.
std::string chunk_data(const std::string& png, std::string_view type) {
  std::string data;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const auto byte = [&](std::size_t i) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(png[i]));
    };
    const std::uint32_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    if (png.compare(at + 4, 4, type) == 0) data += png.substr(at + 8, length);
    at += 12 + length;
  }
  return data;
}

// A true-colour image: a gradient band, a band of noise, then rows repeating
// the one above (as in label sheets); with alpha, every alpha value occurs.
Image true_colour_image(int width, int height, PixelFormat format) {
  Image image(width, height, format, Rgba{255, 255, 255, 255});
  std::mt19937 random(static_cast<unsigned>(width * 7 + height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (y >= 8 && y % 8 != 0) {  // a repeat of the row above
        image.set_pixel(x, y, image.pixel(x, y - 1));
        continue;
      }
      const auto v = static_cast<std::uint8_t>(random());
      image.set_pixel(x, y,
                      y < height / 3 ? Rgba{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), v,
                                            static_cast<std::uint8_t>(x + y)}
                                     : Rgba{v, static_cast<std::uint8_t>(v * 3), static_cast<std::uint8_t>(x),
                                            static_cast<std::uint8_t>(255 - v)});
    }
  }
  if (format == PixelFormat::RGB) return image;
  for (int i = 0; i < 256; ++i) {
    Rgba p = image.pixel(i % width, (i / width) % height);
    p.a = static_cast<std::uint8_t>(i);
    image.set_pixel(i % width, (i / width) % height, p);
  }
  return image;
}

TEST(PngEncoding, TrueColourAndAlphaKeepEveryPixelInAValidZlibStream) {
  struct Case {
    int width, height;
    PixelFormat format;
    int colour_type;  // 2: RGB, 6: RGBA
  };
  const Case cases[] = {
      {1, 1, PixelFormat::RGBA, 6},
      {300, 1, PixelFormat::RGB, 2},
      {257, 40, PixelFormat::RGB, 2},
      {33, 70, PixelFormat::RGBA, 6},
      // A label sheet's size: its pixels live in huge pages.
      {2750, 2125, PixelFormat::RGBA, 6},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", colour type " +
                 std::to_string(c.colour_type));
    const Image image = true_colour_image(c.width, c.height, c.format);
    const std::string png = encode_image(image, "PNG");
    EXPECT_EQ(colour_type_of(png), c.colour_type);
    EXPECT_EQ(bit_depth_of(png), 8);
    // zlib accepts the stream (its check value included), and it holds one
    // scanline a row, each with a filter type PNG knows.
    const std::size_t stride = static_cast<std::size_t>(c.width) * image.channels() + 1;
    const std::string scanlines = inflate_all(chunk_data(png, "IDAT"), stride * c.height);
    ASSERT_EQ(scanlines.size(), stride * c.height);
    for (int y = 0; y < c.height; ++y) EXPECT_LE(static_cast<unsigned char>(scanlines[y * stride]), 4);
    testing::write_file(dir.file("true.png"), png);
    EXPECT_EQ(read_png(dir.file("true.png")), image);  // libpng
  }
}

TEST(PngEncoding, ImageMagickReadsTheAlphaFileAsWritten) {
  TempDir dir;
  const Image image = true_colour_image(120, 50, PixelFormat::RGBA);
  save_image(image, dir.file("alpha.png"), "PNG", 300);
  const auto decoded = testing::run_command({"convert", dir.file("alpha.png"), "-depth", "8", "rgba:-"});
  ASSERT_EQ(decoded.exit_code, 0) << decoded.err;
  EXPECT_EQ(decoded.err, "");
  EXPECT_TRUE(decoded.out == std::string(image.data().begin(), image.data().end()));
  const auto identified = testing::run_command(
      {"identify", "-units", "PixelsPerInch", "-format", "%m %w %h %[channels] %x", dir.file("alpha.png")});
  EXPECT_EQ(identified.out.substr(0, 16), "PNG 120 50 srgba") << identified.out;
  EXPECT_NE(identified.out.find(" 300"), std::string::npos) << identified.out;
}

// A grey image with the same bands: a gradient, noise, repeated rows.
Image grey_image(int width, int height) {
  Image image(width, height, PixelFormat::Grey, Rgba{255, 255, 255, 255});
  std::mt19937 random(static_cast<unsigned>(width * 5 + height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto v = y >= 8 && y % 8 != 0 ? image.pixel(x, y - 1).r
                     : y < height / 3     ? static_cast<std::uint8_t>(x + y)
                                          : static_cast<std::uint8_t>(random());
      image.set_pixel(x, y, Rgba{v, v, v, 255});
    }
  }
  return image;
}

// Black bars on white, in a grey image: two levels, a palette's worth.
Image black_bars(int width, int height) {
  Image image(width, height, PixelFormat::Grey, Rgba{255, 255, 255, 255});
  for (int x = 10; x + 3 < width - 10; x += 7)
    image.fill_rectangle(x, 5, x + 2 + x % 2, height - 6, Rgba{0, 0, 0, 255});
  return image;
}

// Every pixel of `image` as ImageMagick's raw "rgba:" or "rgb:" output gives it.
std::string raw_pixels(const Image& image, bool alpha) {
  std::string bytes;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const Rgba p = image.pixel(x, y);
      bytes += static_cast<char>(p.r);
      bytes += static_cast<char>(p.g);
      bytes += static_cast<char>(p.b);
      if (alpha) bytes += static_cast<char>(p.a);
    }
  }
  return bytes;
}

std::string imagemagick_pixels(const std::string& file, const std::string& raw_format) {
  const auto decoded = testing::run_command({"convert", file, "-depth", "8", raw_format + ":-"});
  EXPECT_EQ(decoded.exit_code, 0) << decoded.err;
  return decoded.out;
}

// A page that must be RGBA in its file is written so from any image, its rows
// expanded on the way; a grey image is otherwise stored as an RGB image of its
// greys is (grey levels or a palette), and as RGB in formats without a grey form.
TEST(PngEncoding, GreyImagesAndTheirRgbaFilesKeepEveryPixel) {
  struct Case {
    const char* what;
    Image image;
  };
  const Case cases[] = {
      {"grey, one pixel", grey_image(1, 1)},
      {"grey", grey_image(257, 40)},
      {"grey, a label's width", grey_image(650, 300)},
      {"grey, black bars on white", black_bars(300, 60)},
      {"RGB", true_colour_image(120, 50, PixelFormat::RGB)},
      {"RGBA", true_colour_image(120, 50, PixelFormat::RGBA)},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    save_rgba_png(c.image, dir.file("page.png"), 300);
    const std::string file = testing::read_file(dir.file("page.png"));
    EXPECT_EQ(colour_type_of(file), 6);
    EXPECT_EQ(bit_depth_of(file), 8);
    EXPECT_TRUE(imagemagick_pixels(dir.file("page.png"), "rgba") == raw_pixels(c.image, true));
    const auto identified =
        testing::run_command({"identify", "-units", "PixelsPerInch", "-format", "%x", dir.file("page.png")});
    EXPECT_NE(identified.out.find("300"), std::string::npos) << identified.out;
    if (c.image.format() != PixelFormat::Grey) continue;

    // The file an RGB image of the same greys gives (palette or grey levels).
    const std::string grey = encode_image(c.image, "PNG");
    EXPECT_TRUE(grey == encode_image(c.image.converted(PixelFormat::RGB), "PNG"));
    testing::write_file(dir.file("grey.png"), grey);
    EXPECT_TRUE(imagemagick_pixels(dir.file("grey.png"), "gray") ==
                std::string(c.image.data().begin(), c.image.data().end()));
    save_image(c.image, dir.file("grey.bmp"), "BMP");
    EXPECT_TRUE(imagemagick_pixels(dir.file("grey.bmp"), "rgb") == raw_pixels(c.image, false));
  }
}

}  // namespace
}  // namespace zebrant

#endif  // ZEBRANT_HAS_IMAGING
