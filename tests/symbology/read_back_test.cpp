// What each symbology reads back as, checked against the decoder in the
// library and against zbar: every symbology the decoder reads must pass
// verification at its defaults, and damaged or too thin symbols must not.
#include "symbology/read_back.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/expect_error.hpp"
#include "support/tools.hpp"
#include "symbology/registry.hpp"
#include "symbology/verified_output.hpp"
#include "writer/image_decoder.hpp"
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_DECODER
#include "writer/image_writer.hpp"
#include "writer/imaging/codecs.hpp"
#include "writer/svg_writer.hpp"
#endif

namespace zebrant {
namespace {

using testing::expect_error;

struct Reading {
  std::string name;  // registry name
  std::string code;
  ConstructorOptions options;
  ExpectedReading expected;  // worked out by hand from the symbology's rules
  std::string zbar;          // what zbarimg reports for the same image
};

// FNC1 to FNC4 are written as U+00F1 to U+00F4. zbar reports UPC-A as EAN-13
// with a leading 0 and drops a leading FNC1, as the decoder does; "" where
// zbar reads otherwise.
const std::vector<Reading> kReadings = {
    {"code39", "HERB000123", {{"add_checksum", false}}, {"Code39", "HERB000123"}, "HERB000123"},
    {"code39", "herb-1.5", {}, {"Code39", "HERB-1.5J"}, "HERB-1.5J"},
    {"pzn", "123456", {}, {"Code39", "PZN-1234562"}, "PZN-1234562"},
    {"code128", "Hello, World! 0123456789", {}, {"Code128", "Hello, World! 0123456789"}, ""},
    {"code128", "a\tb~{|}`", {}, {"Code128", "a\tb~{|}`"}, "a\tb~{|}`"},
    // FNC1 after two characters separates fields (GS); after a single leading
    // letter it marks an application and is not data; FNC3 is an instruction.
    {"code128",
     "AB\u00f1CD",
     {},
     {"Code128",
      "AB\x1d"
      "CD"},
     "AB\x1d"
     "CD"},
    {"code128", "A\u00f1BC", {}, {"Code128", "ABC"}, "ABC"},
    {"code128", "\u00f3ABC", {}, {"Code128", "ABC"}, "ABC"},
    // FNC4 adds 128 to the next character: B (66) becomes U+00C2.
    {"code128", "A\u00f4B", {}, {"Code128", "A\u00c2"}, ""},
    {"gs1_128", "0112345678901231", {}, {"Code128", "0112345678901231", true}, "0112345678901231"},
    {"gs1_128",
     "0112345678901231\u00f110AB12",
     {},
     {"Code128",
      "0112345678901231\x1d"
      "10AB12",
      true},
     "0112345678901231\x1d"
     "10AB12"},
    {"ean13", "590123412345", {}, {"EAN-13", "5901234123457"}, "5901234123457"},
    {"ean13", "012345678901", {}, {"EAN-13", "0123456789012"}, "0123456789012"},
    {"jan", "490123456789", {}, {"EAN-13", "4901234567894"}, "4901234567894"},
    {"ean8", "1234567", {}, {"EAN-8", "12345670"}, "12345670"},
    {"upca", "03600029145", {}, {"UPC-A", "036000291452"}, "0036000291452"},
    {"upca", "03600029145", {{"make_ean", true}}, {"UPC-A", "036000291452"}, "0036000291452"},
    {"isbn13", "978-3-16-148410-0", {}, {"EAN-13", "9783161484100"}, "9783161484100"},
    {"isbn10", "3-12-517154-7", {}, {"EAN-13", "9783125171541"}, "9783125171541"},
    {"issn", "0317-8471", {}, {"EAN-13", "9770317847001"}, "9770317847001"},
    {"itf", "12345678", {}, {"ITF", "12345678"}, "12345678"},
    // zbar misses these two at 300 dpi (narrow bars of 2.36 pixels), though it
    // reads them from the SVG drawn at 600 dpi.
    {"itf", "12345", {}, {"ITF", "012345"}, ""},
    {"itf", "00012345678905", {}, {"ITF", "00012345678905"}, ""},
};

TEST(ReadBack, EachSymbologyReadsAsItsDrawnData) {
  for (const Reading& r : kReadings) {
    SCOPED_TRACE(r.name + " " + r.code);
    EXPECT_EQ(expected_reading(*get(r.name, r.code, nullptr, r.options)), r.expected);
  }
}

TEST(ReadBack, EanFourteenIsNotReadable) {
  EXPECT_EQ(why_not_readable(get_class("ean14").class_name),
            "the decoder does not read EAN-14 symbols, drawn as EAN-13 with seven digits on the right (102 "
            "modules)");
  for (const char* name : {"code39", "code128", "gs1_128", "ean13", "ean8", "jan", "upca", "isbn13", "isbn10",
                           "issn", "itf", "pzn"})
    EXPECT_EQ(why_not_readable(get_class(name).class_name), std::nullopt) << name;
  EXPECT_THROW(expected_reading(*get("ean14", "1234567890123")), NotReadableError);
}

TEST(ReadBack, ControlCharactersAreNamedInMessages) {
  EXPECT_EQ(printable(std::string("A\x1d"
                                  "B\t\x7f",
                                  5)),
            "A<GS>B<HT><DEL>");
  EXPECT_EQ(printable(std::string("\0", 1)), "<NUL>");
  EXPECT_EQ(printable("Zoë"), "Zoë");
}

#if ZEBRANT_HAS_DECODER

Image draw(const Reading& r, const WriterOptions& options = {}) {
  auto symbol = get(r.name, r.code, std::make_shared<ImageWriter>(), r.options);
  return std::get<Image>(symbol->render(options));
}

// Every symbology the decoder reads passes verification at its defaults, and
// zbar, a second reader, finds the same data in the same pixels.
TEST(ReadBack, EverySymbologyVerifiesAtItsDefaultsAndZbarAgrees) {
  testing::TempDir folder;
  for (const Reading& r : kReadings) {
    SCOPED_TRACE(r.name + " " + r.code);
    const Image image = draw(r);
    auto symbol = get(r.name, r.code, nullptr, r.options);
    EXPECT_NO_THROW(verify_read_back(*symbol, image));
    if (r.zbar.empty()) continue;
    const std::string file = folder.file("symbol.png");
    save_image(image, file, "PNG");
    EXPECT_EQ(testing::zbar_decode(file), std::vector<std::string>{r.zbar});
  }
}

TEST(ReadBack, DamagedThinOrWrongSymbolsDoNotReadBack) {
  const Reading herb{"code39", "HERB000123", {{"add_checksum", false}}, {}, ""};
  auto symbol = get("code39", "HERB000123", nullptr, {{"add_checksum", false}});

  // Bars 0.02 mm wide are a quarter of a pixel at 300 dpi: nothing to read.
  expect_error<ReadBackError>(
      [&] {
        verify_read_back(*symbol, draw(herb, {{"module_width", 0.02}}));
      },
      "The barcode does not read back: nothing was read.");

  // A white band through the middle of the bars, two characters wide.
  Image damaged = draw(herb);
  damaged.fill_pixels({damaged.width() / 2 - 40, 0, damaged.width() / 2 + 40, damaged.height() - 1},
                      {255, 255, 255, 255});
  expect_error<ReadBackError>([&] { verify_read_back(*symbol, damaged); },
                              "The barcode does not read back: nothing was read.");

  // Another symbol's pixels read as that symbol's data.
  const Image other = draw({"code39", "HERB000124", {{"add_checksum", false}}, {}, ""});
  expect_error<ReadBackError>(
      [&] { verify_read_back(*symbol, other); },
      "The barcode does not read back: \"HERB000124\" was read instead of \"HERB000123\".");

  // GS1 data must be marked GS1: the same characters as plain Code 128 are wrong.
  auto gs1 = get("gs1_128", "0112345678901231");
  const Image plain = draw({"code128", "0112345678901231", {}, {}, ""});
  expect_error<ReadBackError>(
      [&] { verify_read_back(*gs1, plain); },
      "The barcode does not read back: \"0112345678901231\" was read instead of GS1 \"0112345678901231\".");
}

// A file is written only when its barcode reads back; SVG is read through the
// raster writer at the same options, so too thin bars fail there too.
TEST(ReadBack, GenerateVerifiedWritesOnlyWhatReadsBack) {
  testing::TempDir folder;
  const auto writers = [] {
    return std::vector<std::shared_ptr<BaseWriter>>{std::make_shared<ImageWriter>(),
                                                    std::make_shared<SVGWriter>()};
  };
  for (const auto& writer : writers()) {
    const std::string file = generate_verified("code128", "Zebrant", writer, folder.file("ok"));
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
  }
  for (const auto& writer : writers()) {
    expect_error<ReadBackError>(
        [&] {
          generate_verified("code128", "Zebrant", writer, folder.file("thin"), {{"module_width", 0.02}});
        },
        "The barcode does not read back: nothing was read.");
  }
  EXPECT_THROW(generate_verified("ean14", "1234567890123", std::make_shared<SVGWriter>(), folder.file("no")),
               NotReadableError);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ok.png", "ok.svg"}));
}

// Pages are read back as RGBA or, one byte a pixel, as grey.
class ReadBackPages : public ::testing::TestWithParam<PixelFormat> {};

INSTANTIATE_TEST_SUITE_P(ReadBack, ReadBackPages, ::testing::Values(PixelFormat::RGBA, PixelFormat::Grey),
                         [](const auto& info) { return info.param == PixelFormat::Grey ? "Grey" : "RGBA"; });

TEST_P(ReadBackPages, RegionsLimitWhereTheDecoderLooks) {
  const Image left = draw({"code39", "LEFT", {}, {}, ""});
  const Image right = draw({"code39", "RIGHT", {}, {}, ""});
  Image both(left.width() + right.width(), std::max(left.height(), right.height()), GetParam(),
             Rgba{255, 255, 255, 255});
  both.paste(left, 0, 0);
  both.paste(right, left.width(), 0);
  const ExpectedReading left_reading{"Code39", "LEFT-"};  // "-": the check character of LEFT
  EXPECT_EQ(read_back_fault(both, left_reading, PixelRect{0, 0, left.width() - 1, both.height() - 1}),
            std::nullopt);
  EXPECT_EQ(
      read_back_fault(both, left_reading, PixelRect{left.width(), 0, both.width() - 1, both.height() - 1}),
      "\"RIGHTL\" was read instead of \"LEFT-\"");
  // Told that the region holds one symbol, the first reading settles it: a
  // wrong one is still a fault.
  EXPECT_EQ(read_back_fault(both, left_reading,
                            PixelRect{left.width(), 0, both.width() - 1, both.height() - 1}, true),
            "\"RIGHTL\" was read instead of \"LEFT-\"");
  EXPECT_EQ(decode_symbols(both, std::nullopt, "Code39", 1).size(), 1U);
  // The whole image holds two symbols: not the one expected alone.
  EXPECT_NE(read_back_fault(both, left_reading), std::nullopt);
  EXPECT_EQ(decode_symbols(both, PixelRect{5000, 0, 6000, 10}), std::vector<DecodedSymbol>{});
  // The decoder reads the symbologies drawn here, not every one it knows.
  EXPECT_THROW(decode_symbols(both, std::nullopt, "Aztec"), std::invalid_argument);
}

#else

TEST(ReadBack, ABuildWithoutTheDecoderSaysSo) {
  EXPECT_FALSE(decoder_available());
  EXPECT_THROW(decode_symbols(Image(10, 10, PixelFormat::RGB, Rgba{})), DecoderUnavailableError);
}

#endif

}  // namespace
}  // namespace zebrant
