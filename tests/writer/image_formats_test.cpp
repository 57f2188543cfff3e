// Every raster format we write, reopened by a reader we did not write
// (ImageMagick, netpbm, zbarimg); MSP, which none of them reads, by a small
// reader written from the format's published layout.
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING

#include <gtest/gtest.h>

#include <regex>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "support/expect_error.hpp"
#include "support/tools.hpp"
#include "symbology/codex.hpp"
#include "writer/file_output.hpp"
#include "writer/image_writer.hpp"
#include "writer/imaging/codecs.hpp"
#include "writer/imaging/font.hpp"

namespace zebrant {
namespace {

namespace fs = std::filesystem;
using testing::expect_error;
using testing::read_file;
using testing::run_command;
using testing::TempDir;

// The pixels of `path` as ImageMagick decodes them: 8-bit RGB or RGBA bytes.
std::string decoded_by_imagemagick(const std::string& path, bool alpha = false) {
  // The raw output has no header, so its length is exactly width x height x 3 bytes (x 4 with
  // alpha) and it can be compared byte for byte with rgb_bytes() or Image::data(). A function that
  // returns a value cannot use ASSERT, so a failed conversion is reported here and then shows up
  // again as a mismatch in the caller.
  const auto result = run_command({"convert", path, "-depth", "8", alpha ? "rgba:-" : "rgb:-"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  return result.out;
}

// The pixel bytes of a binary PPM (P6) or PBM (P4) from a netpbm converter, as RGB.
std::string decoded_by_netpbm(const std::vector<std::string>& command) {
  const auto result = run_command(command);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  std::istringstream in(result.out);
  std::string magic;
  // A PBM header has no maximum value, so the third number is read for P6 only; reading it for P4
  // would eat into the pixels.
  int width = 0, height = 0, maximum = 1;
  in >> magic >> width >> height;
  if (magic == "P6") in >> maximum;
  // Exactly one whitespace byte ends the header. Skipping more would lose pixels whose bytes
  // happen to look like spaces or newlines, which is also why the body is taken through
  // unformatted iterators.
  in.get();
  std::string body((std::istreambuf_iterator<char>(in)), {});
  if (magic == "P6") return body;
  std::string rgb;  // P4: one bit a pixel, 1 = black, rows padded to bytes
  // Nine pixels need (9 + 7) / 8 = 2 bytes, and the seven spare bits of the second are never
  // looked at.
  const int row_bytes = (width + 7) / 8;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The leftmost pixel is the top bit: x = 8 is byte 1 shifted by 7, x = 15 is byte 1 shifted
      // by 0.
      const bool black = (static_cast<unsigned char>(body[y * row_bytes + x / 8]) >> (7 - x % 8)) & 1;
      rgb.append(3, black ? '\0' : '\xff');
    }
  }
  return rgb;
}

// Rows from the top, pixels from the left, alpha left out: the order in which both decoders above
// deliver their bytes. The 131 x 7 test image gives 2751 bytes.
std::string rgb_bytes(const Image& image) {
  std::string bytes;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const Rgba p = image.pixel(x, y);
      bytes += {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b)};
    }
  }
  return bytes;
}

// How many bytes differ; keeps failure output short for whole images.
std::size_t bytes_differing(const std::string& a, const std::string& b) {
  // A difference in length counts as that many wrong bytes, so a truncated picture cannot pass.
  // The smaller size is taken from the larger because unsigned subtraction would wrap: "abc"
  // against "abXde" gives 2 + 1 = 3.
  std::size_t count = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) count += a[i] != b[i];
  return count;
}

// An odd-sized image of exactly 256 colours with long runs, which exercises
// row padding, plane order, run-length limits and a full GIF palette.
Image colourful(PixelFormat format = PixelFormat::RGB) {
  // The colour count must stay at 256: 36 x 7 = 252 in the block on the left, plus white, the two
  // corner pixels and the rectangle. One more and a GIF could no longer hold the image without
  // loss. A row is 131 x 3 = 393 bytes, which a BMP has to pad to 396.
  Image image(131, 7, format, Rgba{255, 255, 255, 255});
  image.set_pixel(130, 6, Rgba{1, 2, 3, 4});
  image.set_pixel(129, 6, Rgba{4, 5, 6, 7});
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < 36; ++x) {
      // No channel wraps, which could make two colours equal: the largest values are 35 x 7 = 245,
      // 6 x 40 = 240 and 200 + 35 + 6 = 241. Alpha runs from 255 down to 220 and matters in RGBA
      // only.
      image.set_pixel(x, y,
                      Rgba{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 40),
                           static_cast<std::uint8_t>(200 + x + y), static_cast<std::uint8_t>(255 - x)});
    }
  }
  // Both corners are included, so each run is 81 pixels long, more than the 63 that one PCX count
  // byte can express; the encoder has to split it.
  image.fill_rectangle(40, 2, 120, 4, Rgba{0xC5, 0xC5, 0xFF, 255});  // values that need a PCX count byte
  return image;
}

// Code 39 "HERB000123" at the defaults, saved through a raster writer in `format`.
std::string save_label(const TempDir& dir, const std::string& format) {
  // The name is passed without an extension; the returned path is the one the writer chose, and
  // callers check or open that one.
  auto writer = std::make_shared<ImageWriter>();
  Code39 symbol("HERB000123", writer, false);
  return symbol.save(dir.file("label"), WriterOptions{{"format", format}});
}

// One row of the table below: the name given to the writer, which in lower case is also the
// expected extension, and what identify should say about the file.
struct FormatCase {
  const char* format;
  const char* identified_as;
  const char* resolution;  // what identify reports; "72" where the format keeps none
};

// Holds no state of its own; it only ties the parameter type to the TEST_P and to the table that
// instantiates it.
class EveryFormat : public ::testing::TestWithParam<FormatCase> {};

// The expected width follows from the label: (5.08 + 0.2 x 191) mm = 43.28 mm, and 43.28 x 300 /
// 25.4 = 511.18, so 511 whole pixels. It is the same in every format, also in those that do not
// record a resolution.
TEST_P(EveryFormat, ALabelSavedInItOpensElsewhereAtTrueSizeAndScans) {
  TempDir dir;
  const std::string format = GetParam().format;
  std::string extension = format;
  // tolower is undefined for negative values, which a plain char may hold, hence the inner cast.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string file = save_label(dir, format);
  ASSERT_EQ(file, dir.file("label." + extension));
  EXPECT_EQ(testing::identify(file), std::string(GetParam().identified_as) + " 511 280");
  EXPECT_EQ(testing::identify_dpi(file), GetParam().resolution);
  // The scanner gets a PNG made by ImageMagick whatever the format under test, so it need not read
  // that format itself. The conversion is asserted because the next line has no file to scan
  // without it.
  ASSERT_EQ(run_command({"convert", file, dir.file("scan.png")}).exit_code, 0);
  EXPECT_EQ(testing::zbar_decode(dir.file("scan.png")), std::vector<std::string>{"HERB000123"});
}

// The last argument names each test after its format, so a failure says JPEG rather than an index;
// the names have to be unique and free of punctuation. MSP is not in the table because these tools
// cannot open it; decode_msp() checks it further down.
INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat,
                         ::testing::Values(FormatCase{"BMP", "BMP3", "300"}, FormatCase{"GIF", "GIF", "72"},
                                           FormatCase{"JPEG", "JPEG", "300"}, FormatCase{"PCX", "PCX", "300"},
                                           FormatCase{"PNG", "PNG", "300"}, FormatCase{"TIFF", "TIFF", "300"},
                                           FormatCase{"XBM", "XBM", "72"}),
                         [](const auto& info) { return std::string(info.param.format); });

// ImageMagick reads all five formats, then netpbm reads three of them again, so an encoder that
// merely suits the leniency of one reader is still caught.
TEST(LosslessFormats, KeepEveryPixel) {
  TempDir dir;
  const Image image = colourful();
  for (const char* format : {"BMP", "GIF", "PCX", "PNG", "TIFF"}) {
    const std::string file = dir.file(std::string("colourful.") + format);
    save_image(image, file, format);
    EXPECT_EQ(bytes_differing(decoded_by_imagemagick(file), rgb_bytes(image)), 0u) << format;
  }
  // Lower-case names this time, so the same formats are also found without regard to case.
  save_image(image, dir.file("c.bmp"), "bmp");
  save_image(image, dir.file("c.pcx"), "pcx");
  save_image(image, dir.file("c.gif"), "gif");
  EXPECT_EQ(bytes_differing(decoded_by_netpbm({"bmptopnm", dir.file("c.bmp")}), rgb_bytes(image)), 0u);
  EXPECT_EQ(bytes_differing(decoded_by_netpbm({"pcxtoppm", dir.file("c.pcx")}), rgb_bytes(image)), 0u);
  EXPECT_EQ(bytes_differing(decoded_by_netpbm({"giftopnm", dir.file("c.gif")}), rgb_bytes(image)), 0u);
}

// Compared with the image's own bytes, so data() has to be packed RGBA without row padding. The
// pixel (1, 2, 3) with alpha 4 would show a writer that multiplies colours by alpha: 3 x 4 / 255
// rounds to 0 and cannot be recovered.
TEST(LosslessFormats, PngAndTiffKeepAlpha) {
  TempDir dir;
  const Image image = colourful(PixelFormat::RGBA);
  for (const char* format : {"PNG", "TIFF"}) {
    const std::string file = dir.file(std::string("alpha.") + format);
    save_image(image, file, format);
    EXPECT_EQ(bytes_differing(decoded_by_imagemagick(file, true),
                              std::string(image.data().begin(), image.data().end())),
              0u)
        << format;
  }
}

TEST(Gif, MoreThan256ColoursAreReducedToANearPalette) {
  TempDir dir;
  // Every pixel gets its own colour, 64 x 64 = 4096 in all, sixteen times what a GIF palette
  // holds.
  Image image(64, 64, PixelFormat::RGB, Rgba{});
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      image.set_pixel(x, y,
                      Rgba{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 128, 255});
    }
  }
  save_image(image, dir.file("many.gif"), "GIF");
  const std::string decoded = decoded_by_imagemagick(dir.file("many.gif"));
  const std::string original = rgb_bytes(image);
  ASSERT_EQ(decoded.size(), original.size());
  int worst = 0;
  double total = 0;
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    // Without the casts a signed char would turn the neighbours 127 and 128 into 127 and -128, an
    // error of 255 instead of 1.
    const int error =
        std::abs(static_cast<unsigned char>(decoded[i]) - static_cast<unsigned char>(original[i]));
    worst = std::max(worst, error);
    total += error;
  }
  // An even split gives each palette entry a 4 x 4 block of colours, at most 6 away from its
  // middle in a channel and 4 on average, so both limits leave room for a coarser choice. The mean
  // is taken over all 12288 bytes, including the constant blue channel.
  EXPECT_LE(worst, 40);
  EXPECT_LT(total / decoded.size(), 8.0);
}

TEST(Jpeg, StaysCloseToTheImageAndDropsAlpha) {
  TempDir dir;
  const Image image = colourful(PixelFormat::RGBA);
  // The reference is the stored colour without its alpha, so the encoder is expected to drop alpha
  // rather than blend with a background. Only the mean error is limited, because JPEG may be well
  // off at single pixels beside sharp edges.
  save_image(image, dir.file("photo.jpeg"), "jpeg");
  const std::string decoded = decoded_by_imagemagick(dir.file("photo.jpeg"));
  const std::string original = rgb_bytes(image);
  ASSERT_EQ(decoded.size(), original.size());
  double error = 0;
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    error += std::abs(static_cast<unsigned char>(decoded[i]) - static_cast<unsigned char>(original[i]));
  }
  EXPECT_LT(error / decoded.size(), 4.0);
}

// Microsoft Paint version 1 from its published layout: sixteen little-endian
// words (keys "DanM", width, height, aspect ratios, printer size, aspect
// correction, a checksum that XORs the words before it to zero, padding), then
// rows of width/8 bytes rounded up, most significant bit first, 1 = white.
std::string decode_msp(const std::string& file) {
  // Low byte first: a width of 511 is stored as FF 01 and read as 0xFF | 1 << 8. The inner casts
  // keep a byte of 0x80 or more from being extended with ones over the high byte.
  const auto word = [&](std::size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(file[2 * i])) |
           static_cast<unsigned>(static_cast<unsigned char>(file[2 * i + 1])) << 8;
  };
  EXPECT_GE(file.size(), 32u);
  EXPECT_EQ(file.substr(0, 4), "DanM");
  unsigned checksum = 0;
  // Word 12 is the checksum itself, so including it cancels the XOR of words 0 to 11. The padding
  // in words 13 to 15 is not covered.
  for (std::size_t i = 0; i < 13; ++i) checksum ^= word(i);
  EXPECT_EQ(checksum, 0u);
  const unsigned width = word(2), height = word(3), row_bytes = (width + 7) / 8;
  // An exact size, so missing rows and trailing bytes both fail: a 9 x 3 image takes 32 + 2 x 3 =
  // 38 bytes.
  EXPECT_EQ(file.size(), 32 + row_bytes * height);
  std::string rgb;
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      // Same bit order as the P4 branch of decoded_by_netpbm(), but the opposite meaning: here a
      // set bit is white.
      const bool white = (static_cast<unsigned char>(file[32 + y * row_bytes + x / 8]) >> (7 - x % 8)) & 1;
      rgb.append(3, white ? '\xff' : '\0');
    }
  }
  return rgb;
}

TEST(OneBitFormats, AreTheImageThresholdedAtMiddleGrey) {
  // Columns: black, dark grey, just below and at middle grey, light, white, red, yellow.
  const Rgba columns[] = {{0, 0, 0, 255},       {60, 60, 60, 255},    {127, 127, 127, 255},
                          {128, 128, 128, 255}, {200, 200, 200, 255}, {255, 255, 255, 255},
                          {255, 0, 0, 255},     {255, 255, 0, 255}};
  // Nine columns for eight colours: the last stays white in both images and pushes each row into a
  // second, mostly unused byte.
  Image image(9, 3, PixelFormat::RGB, Rgba{255, 255, 255, 255});
  Image expected = image;
  for (int x = 0; x < 8; ++x) {
    image.fill_rectangle(x, 0, x, 2, columns[x]);
    // Greys 0, 60 and 127 turn black, 128 and above white. Red and yellow show that brightness
    // decides, not a single channel: with the usual weights red is about 76 and yellow about 226,
    // though both have red at 255.
    const bool dark = x < 3 || x == 6;
    expected.fill_rectangle(x, 0, x, 2, dark ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255});
  }
  TempDir dir;
  save_image(image, dir.file("t.xbm"), "XBM");
  save_image(image, dir.file("t.msp"), "MSP");
  // The first eight columns, dark as 11100010, read differently backwards, so a writer with the
  // wrong bit order fails here.
  EXPECT_EQ(decoded_by_netpbm({"xbmtopbm", dir.file("t.xbm")}), rgb_bytes(expected));
  EXPECT_EQ(decoded_by_imagemagick(dir.file("t.xbm")), rgb_bytes(expected));
  EXPECT_EQ(decode_msp(read_file(dir.file("t.msp"))), rgb_bytes(expected));
}

TEST(OneBitFormats, AnMspLabelIsTheBlackAndWhiteRender) {
  TempDir dir;
  auto writer = std::make_shared<ImageWriter>();
  Code39 symbol("HERB000123", writer, false);
  // Text is off in both calls because decode_msp() can return only pure black and white; any grey
  // pixel in the render would count as a mismatch.
  const Image image = std::get<Image>(symbol.render(WriterOptions{{"write_text", false}}));
  const std::string file =
      symbol.save(dir.file("label"), WriterOptions{{"format", "msp"}, {"write_text", false}});
  EXPECT_EQ(file, dir.file("label.msp"));
  EXPECT_EQ(decode_msp(read_file(file)), rgb_bytes(image));
}

TEST(EncodingErrors, UnknownFormatsAreRefusedAndNothingIsWritten) {
  TempDir dir;
  const Image image(2, 2, PixelFormat::RGB, "white");
  // The message lists the aliases JPG and TIF too, so a new format or alias has to be added to
  // this text.
  expect_error<std::invalid_argument>(
      [&] { encode_image(image, "WEBP"); },
      "Unknown image format 'WEBP'; known formats: BMP, GIF, JPEG, JPG, MSP, PCX, PNG, TIF, TIFF, XBM.");
  EXPECT_FALSE(can_encode("webp"));
  EXPECT_TRUE(can_encode("jpeg") && can_encode("Tiff") && can_encode("PNG"));
  auto writer = std::make_shared<ImageWriter>();
  Code39 symbol("HERB000123", writer, false);
  // The folder must stay empty, so the format has to be refused before any file, even a temporary
  // one, is left there.
  EXPECT_THROW(symbol.save(dir.file("label"), WriterOptions{{"format", "webp"}}), std::invalid_argument);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(EncodingErrors, ImagesTooLargeOrEmptyForAFormatAreRefused) {
  // These four formats store a side in 16 bits, at most 65535. A height of 1 keeps the test image
  // itself small.
  const Image wide(70000, 1, PixelFormat::RGB, "white");
  for (const char* format : {"JPEG", "GIF", "PCX", "MSP"}) {
    try {
      encode_image(wide, format);
      FAIL() << "expected ImageEncodeError for " << format;
    } catch (const ImageEncodeError& error) {
      // Only the shared part of the message is checked, as what follows depends on the format.
      EXPECT_NE(std::string(error.what()).find("70000 x 1 pixels is too large for"), std::string::npos)
          << error.what();
    }
  }
  const Image empty;
  for (const char* format : {"BMP", "GIF", "JPEG", "MSP", "PCX", "PNG", "TIFF", "XBM"}) {
    EXPECT_THROW(encode_image(empty, format), ImageEncodeError) << format;
  }
}

TEST(EncodingErrors, ARenderTooLargeForMemoryFailsCleanly) {
  TempDir dir;
  auto writer = std::make_shared<ImageWriter>();
  // Each character takes 16 modules, so the label is about 3.78 million pixels wide. At 280 rows
  // and three bytes a pixel that would be some 3.2 GB.
  Code39 symbol(std::string(100000, 'A'), writer, false);
  EXPECT_THROW(symbol.save(dir.file("huge")), std::length_error);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(EncodingErrors, AbsurdSizesAreRefusedBeforeAnythingIsDrawn) {
  struct Case {
    WriterOptions options;
    const char* message;
  };
  // NaN needs a message of its own because every ordered comparison with it is false: a plain
  // "larger than the limit" test would let it through.
  const Case cases[] = {
      // (5.08 + 0.2 x 191) mm at 10^12 dots per inch.
      {{{"dpi", 1e12}}, "A canvas side of 1703937007874 pixels is too large to render."},
      {{{"dpi", std::nan("")}}, "The canvas size is not a number."},
  };
  for (const Case& c : cases) {
    Code39 symbol("HERB000123", std::make_shared<ImageWriter>(), false);
    expect_error<std::length_error>([&] { symbol.render(c.options); }, c.message);
  }
  // A side too long to write out in full digits is given in its shortest
  // form: 43.28 mm x 10^300 / 25.4 mm = 1.7039370...e300 pixels.
  try {
    Code39("HERB000123", std::make_shared<ImageWriter>(), false).render(WriterOptions{{"dpi", 1e300}});
    ADD_FAILURE() << "rendered";
  } catch (const std::length_error& error) {
    // The digits after the fifteenth are left open, since the last ones depend on how the
    // floating-point steps round.
    EXPECT_TRUE(std::regex_match(
        error.what(),
        std::regex(R"(A canvas side of 1\.70393700787401\d*e\+300 pixels is too large to render\.)")))
        << error.what();
  }
  // A 2100-point text would need glyphs of 4200 x 4200 pixels and more.
  Code39 symbol("HERB000123", std::make_shared<ImageWriter>(), false);
  // The error type differs from the cases above: too large a canvas is a length_error, too large a
  // glyph a FontError.
  EXPECT_THROW(symbol.render(WriterOptions{{"font_size", 2100}}), FontError);
}

TEST(EncodingErrors, UnwritablePlacesLeaveNoFileBehind) {
  TempDir dir;
  auto writer = std::make_shared<ImageWriter>();
  Code39 symbol("HERB000123", writer, false);
  EXPECT_THROW(symbol.save(dir.file("missing-folder/label")), FileWriteError);
  fs::create_directory(dir.file("locked"));
  // Read and execute without write: the folder can still be listed for the check below, but no
  // file can be created in it.
  fs::permissions(dir.file("locked"), fs::perms::owner_read | fs::perms::owner_exec);
  if (::geteuid() != 0) {  // root writes anywhere
    EXPECT_THROW(symbol.save(dir.file("locked/label")), FileWriteError);
    EXPECT_TRUE(fs::is_empty(dir.file("locked")));
  }
}

TEST(EncodingErrors, SavingReplacesAnExistingFileWhole) {
  TempDir dir;
  // Not a PNG, and longer than the label's 511 x 280 x 3 = 429240 raw bytes, so the new file
  // cannot merely cover the old one.
  testing::write_file(dir.file("label.png"), std::string(1000000, 'x'));
  auto writer = std::make_shared<ImageWriter>();
  Code39 symbol("HERB000123", writer, false);
  symbol.save(dir.file("label"));
  EXPECT_EQ(read_png(dir.file("label.png")).width(), 511);
  // One entry means that the file was replaced under its own name and no temporary file stayed
  // beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace zebrant

#endif  // ZEBRANT_HAS_IMAGING
