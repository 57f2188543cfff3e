// Every symbology scans: each registry name, with a few codes, drawn as PNG at
// the defaults and with snap_to_dots at the common printer resolutions, and as
// SVG rasterised by rsvg-convert, must be read back by two decoders that we did
// not write, zbar (zbarimg) and zxing-cpp, as exactly the data it encodes.
// One test per registry name, so that ctest runs them side by side.
// Results give their text as UTF-8.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "readability/grey_png.hpp"
#include "support/tools.hpp"
#include "symbology/registry.hpp"
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING
#include "writer/image_writer.hpp"
#endif

namespace zebrant {
namespace {

using ZXing::BarcodeFormat;

struct Code {
  std::string code;
  ConstructorOptions options;
  std::string data;  // what both decoders must report
  // Why zxing-cpp cannot read this code at all; nullptr when it must.
  const char* unread_by_zxing = nullptr;
};

struct Symbology {
  std::string name;  // registry name
  std::vector<Code> codes;
  BarcodeFormat zxing_format;  // None: every format, to catch any misreading
  std::vector<std::string> zbar_options;
  // Why no decoder here reads this symbology at all; nullptr when both must.
  const char* unread = nullptr;
};

// zxing-cpp reads ITF from six digits up, and has no setting to lower that.
constexpr const char* kShortItf = "ITF shorter than six digits: below zxing-cpp's fixed minimum length";

// Check digits worked out by hand (EAN: weights 1 and 3 from the left of 13
// digits; Code 39: sum of the character values modulo 43; PZN: weights 2 to 7
// modulo 11). zbar and zxing-cpp both report a Code 39 check character as data;
// zbar needs ITF's minimum length lowered and UPC-A reporting switched on.
const std::vector<Symbology> kSymbologies = {
    {"code39",
     {{"A", {}, "AA"},
      {"Z9", {}, "Z91"},
      {"12345", {}, "12345F"},
      {"Abc-1.$/+%", {}, "ABC-1.$/+%B"},
      {"HERB000123", {{"add_checksum", false}}, "HERB000123"},
      {"THISISATEMPORARYBARCODEUSEDFORGETTINGTEXT",
       {{"add_checksum", false}},
       "THISISATEMPORARYBARCODEUSEDFORGETTINGTEXT"}},
     BarcodeFormat::Code39,
     {}},
    {"pzn",
     {{"123456", {}, "PZN-1234562"}, {"000001", {}, "PZN-0000017"}, {"987654", {}, "PZN-9876544"}},
     BarcodeFormat::Code39,
     {}},
    {"code128",
     {{"A", {}, "A"},
      {"12345", {}, "12345"},
      {"123456", {}, "123456"},
      {"a\tb~{|}`", {}, "a\tb~{|}`"},
      {"Hello, World! 0123456789", {}, "Hello, World! 0123456789"},
      {"HERB000123 specimen 4711 collected 2026-12-14", {}, "HERB000123 specimen 4711 collected 2026-12-14"}},
     BarcodeFormat::Code128,
     {}},
    // A leading FNC1 is not data; one further on reads as the GS character.
    {"gs1_128",
     {{"0112345678901231", {}, "0112345678901231"},
      {"10ABC\u00F1"
       "3712",
       {},
       "10ABC\x1d"
       "3712"}},
     BarcodeFormat::Code128,
     {}},
    {"ean13",
     {{"400638133393", {}, "4006381333931"},
      {"123456789012", {}, "1234567890128"},
      {"000000000000", {}, "0000000000000"},
      {"871234567890", {}, "8712345678906"},
      {"999999999999", {}, "9999999999994"}},
     BarcodeFormat::EAN13,
     {}},
    {"ean",
     {{"5901234123457", {}, "5901234123457"}, {"9783161484100", {}, "9783161484100"}},
     BarcodeFormat::EAN13,
     {}},
    {"jan",
     {{"490123456789", {}, "4901234567894"}, {"450000000000", {}, "4500000000001"}},
     BarcodeFormat::EAN13,
     {}},
    {"ean8",
     {{"5512345", {}, "55123457"},
      {"9638507", {}, "96385074"},
      {"0000000", {}, "00000000"},
      {"1234567", {}, "12345670"}},
     BarcodeFormat::EAN8,
     {}},
    // EAN-14 is drawn as an EAN-13 style symbol with seven digits in its right
    // half, 102 modules; it is checked module by module elsewhere.
    {"ean14",
     {{"1234567890123", {}, "12345678901231"}},
     BarcodeFormat::None,
     {},
     "the 102-module EAN-14 form is no symbology that zbar or zxing-cpp reads"},
    {"gtin",
     {{"0400638133393", {}, "04006381333931"}},
     BarcodeFormat::None,
     {},
     "the 102-module EAN-14 form is no symbology that zbar or zxing-cpp reads"},
    {"upca",
     {{"03600029145", {}, "036000291452"},
      {"04210000526", {}, "042100005264"},
      {"88888888888", {}, "888888888886"}},
     BarcodeFormat::UPCA,
     {"-Supca.enable"}},
    // make_ean changes the printed number, not the bars.
    {"upc",
     {{"12345678901", {}, "123456789012"}, {"12345678901", {{"make_ean", true}}, "123456789012"}},
     BarcodeFormat::UPCA,
     {"-Supca.enable"}},
    {"isbn", {{"978-3-16-148410-0", {}, "9783161484100"}}, BarcodeFormat::EAN13, {}},
    {"isbn13",
     {{"979-10-90636-07-1", {}, "9791090636071"}, {"9781234567897", {}, "9781234567897"}},
     BarcodeFormat::EAN13,
     {}},
    {"gs1", {{"9781234567897", {}, "9781234567897"}}, BarcodeFormat::EAN13, {}},
    {"isbn10",
     {{"0-306-40615-2", {}, "9780306406157"}, {"3-16-148410-X", {}, "9783161484100"}},
     BarcodeFormat::EAN13,
     {}},
    {"issn",
     {{"0317-8471", {}, "9770317847001"}, {"1234566", {}, "9771234566006"}},
     BarcodeFormat::EAN13,
     {}},
    // An odd number of digits gets a leading 0.
    {"itf",
     {{"5", {}, "05", kShortItf},
      {"0123", {}, "0123", kShortItf},
      {"1234", {{"narrow", 1}, {"wide", 3}}, "1234", kShortItf},
      {"1234567", {}, "01234567"},
      {"12345678", {}, "12345678"},
      {"00012345678905", {}, "00012345678905"},
      {"123456789012345678901234567", {}, "0123456789012345678901234567"}},
     BarcodeFormat::ITF,
     {"-Si25.min-length=2"}},
};

void PrintTo(const Symbology& symbology, std::ostream* out) { *out << symbology.name; }

// How a case is drawn: as PNG by the raster writer at a resolution, snapped to
// whole dots or not, or as SVG rasterised by rsvg-convert at a resolution.
struct Rendering {
  const char* name;
  bool svg;
  int dpi;
  bool snap_to_dots;
};

constexpr Rendering kRenderings[] = {
    {"PNG at the defaults", false, 300, false},    {"PNG at 203 dpi, snapped", false, 203, true},
    {"PNG at 300 dpi, snapped", false, 300, true}, {"PNG at 600 dpi, snapped", false, 600, true},
    {"SVG at 300 dpi", true, 300, false},          {"SVG at 600 dpi", true, 600, false},
};

// The file `rendering` makes of `code`, in `folder`, as PNG.
std::string draw(const Symbology& symbology, const Code& code, const Rendering& rendering,
                 const testing::TempDir& folder, const std::string& stem) {
  if (rendering.svg) {
    const std::string svg = get(symbology.name, code.code, nullptr, code.options)->save(folder.file(stem));
    const std::string png = folder.file(stem + ".png");
    testing::svg_to_png(svg, png, rendering.dpi);
    return png;
  }
#if ZEBRANT_HAS_IMAGING
  const auto symbol = get(symbology.name, code.code, std::make_shared<ImageWriter>(), code.options);
  WriterOptions options;
  if (rendering.dpi != 300) options.set("dpi", rendering.dpi);
  if (rendering.snap_to_dots) options.set("snap_to_dots", true);
  return symbol->save(folder.file(stem), options);
#else
  return {};
#endif
}

using readability::GreyImage;
using readability::read_grey;

// Every symbol of `format` that zxing-cpp finds in the PNG file, as "FORMAT:data".
// An EAN-13 that begins with 0 is a UPC-A as well; the format says which to report.
std::vector<std::string> zxing_symbols(const std::string& path, BarcodeFormat format) {
  const GreyImage grey = read_grey(path);
  const ZXing::ImageView view(grey.pixels.data(), grey.width, grey.height, ZXing::ImageFormat::Lum);
  std::vector<std::string> found;
  // Without the scaled-down copies of large images: zxing-cpp 1.4 aborts on an
  // internal assertion when it compares the results found at two scales.
  const ZXing::DecodeHints hints = ZXing::DecodeHints().setTryDownscale(false).setFormats(format);
  for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints))
    found.push_back(std::string(ZXing::ToString(result.format())) + ":" + result.text());
  return found;
}

class Readability : public ::testing::TestWithParam<Symbology> {};

TEST_P(Readability, BothDecodersReadEveryCodeAtEveryResolution) {
  const Symbology& symbology = GetParam();
  if (!raster_output_available()) GTEST_SKIP() << "this build has no raster output";
  const testing::TempDir folder;
  struct Drawn {
    std::string file;
    const Code* code;
    const Rendering* rendering;
  };
  std::vector<Drawn> drawn;
  for (const Code& code : symbology.codes) {
    for (const Rendering& rendering : kRenderings) {
      const std::string stem = "symbol-" + std::to_string(drawn.size());
      drawn.push_back({draw(symbology, code, rendering, folder, stem), &code, &rendering});
    }
  }
  std::vector<std::string> files;
  for (const Drawn& d : drawn) files.push_back(d.file);
  const std::vector<std::vector<std::string>> zbar_found =
      testing::zbar_decode_each(files, symbology.zbar_options);

  const std::string format(ZXing::ToString(symbology.zxing_format));
  for (std::size_t k = 0; k < drawn.size(); ++k) {
    const Drawn& d = drawn[k];
    SCOPED_TRACE(symbology.name + " '" + d.code->code + "', " + d.rendering->name);
    const std::vector<std::string> zxing_found = zxing_symbols(d.file, symbology.zxing_format);
    if (symbology.unread != nullptr) {
      // Not read, and above all not misread as something else.
      EXPECT_EQ(zbar_found[k], std::vector<std::string>{}) << symbology.unread;
      EXPECT_EQ(zxing_found, std::vector<std::string>{}) << symbology.unread;
      continue;
    }
    EXPECT_EQ(zbar_found[k], std::vector<std::string>{d.code->data});
    if (d.code->unread_by_zxing != nullptr) {
      EXPECT_EQ(zxing_found, std::vector<std::string>{}) << d.code->unread_by_zxing;
    } else {
      EXPECT_EQ(zxing_found, std::vector<std::string>{format + ":" + d.code->data});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EverySymbology, Readability, ::testing::ValuesIn(kSymbologies),
                         [](const auto& info) { return info.param.name; });

// The exceptions are the ones named: two registry names of one form, and ITF
// below zxing-cpp's minimum length.
TEST(ReadabilityTable, CoversEveryRegistryNameAndNamesItsExceptions) {
  std::vector<std::string> names, unread;
  for (const Symbology& symbology : kSymbologies) {
    names.push_back(symbology.name);
    if (symbology.unread != nullptr) unread.push_back(symbology.name);
    for (const Code& code : symbology.codes) {
      if (code.unread_by_zxing != nullptr) {
        EXPECT_EQ(symbology.name, "itf");
        EXPECT_LT(code.data.size(), 6u) << code.code;
      }
    }
  }
  // The two-dimensional symbols have a table of their own (matrix_readability_test).
  for (const char* matrix : {"datamatrix", "gs1_datamatrix", "qr"}) names.push_back(matrix);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, std::vector<std::string>(PROVIDED_BARCODES.begin(), PROVIDED_BARCODES.end()));
  EXPECT_EQ(unread, (std::vector<std::string>{"ean14", "gtin"}));
}

}  // namespace
}  // namespace zebrant
