// Two independent decoders read the dressed symbols back: zbar reports an
// add-on as a symbol of its own (EAN-2, EAN-5), ZXingReader appends it to the
// main digits after a blank. Each case is drawn by the SVG writer (rendered
// by rsvg-convert at 300 dpi) and by the raster writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/tools.hpp"
#include "support/zxing_reader.hpp"
#include "symbology/registry.hpp"
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING
#include "writer/image_writer.hpp"
#endif

namespace zebrant {
namespace {

using testing::DecodedSymbol;

// One row of the table: code and options go in, and the expected readings come out with the check
// digit the symbol adds. The zbar list must match completely, while the zxing entry need only be
// among what was found.
struct ScanCase {
  std::string label;  // names the test
  std::string name;   // registry name
  std::string code;
  ConstructorOptions options;
  WriterOptions writer_options;
  std::vector<DecodedSymbol> zbar;  // as zbar reports them, in any order
  DecodedSymbol zxing;              // one of the symbols ZXingReader reports
};

// Passed to save() with the drawing, unlike guard_bars and addon, which go to get() and shape the
// symbol itself.
const WriterOptions kMarks = {{"quiet_zone_marks", true}};
// ITF-14 as cartons carry it: 0.5 mm narrow elements.
const WriterOptions kCarton = {{"module_width", 0.25}};

// Codes are mostly given without their check digit. ISSN 0317847 becomes 977 + 0317847 + 00, whose
// weighted sum 30 + 3 x 23 = 99 gives check digit 1. The 13 ITF digits gain a leading 0, since ITF
// encodes digits in pairs.
const std::vector<ScanCase> kCases = {
    {"isbn_guards_ean5",
     "isbn",
     "978316148410",
     {{"guard_bars", true}, {"addon", "90000"}},
     kMarks,
     {{"EAN-13", "9783161484100"}, {"EAN-5", "90000"}},
     {"EAN-13", "9783161484100 90000"}},
    {"ean13_ean2",
     "ean13",
     "590123412345",
     {{"addon", "05"}},
     {},
     {{"EAN-13", "5901234123457"}, {"EAN-2", "05"}},
     {"EAN-13", "5901234123457 05"}},
    {"jan_guards_ean5",
     "jan",
     "490123456789",
     {{"guard_bars", true}, {"addon", "12345"}},
     {},
     {{"EAN-13", "4901234567894"}, {"EAN-5", "12345"}},
     {"EAN-13", "4901234567894 12345"}},
    {"issn_guards_ean2",
     "issn",
     "0317847",
     {{"guard_bars", true}, {"addon", "05"}},
     kMarks,
     {{"EAN-13", "9770317847001"}, {"EAN-2", "05"}},
     {"EAN-13", "9770317847001 05"}},
    {"isbn10_guards",
     "isbn10",
     "3161484100",
     {{"guard_bars", true}},
     {},
     {{"EAN-13", "9783161484100"}},
     {"EAN-13", "9783161484100"}},
    // zbar reports UPC-A as EAN-13 with a leading 0
    {"upca_guards_ean2",
     "upca",
     "03600029145",
     {{"guard_bars", true}, {"addon", "12"}},
     {},
     {{"EAN-13", "0036000291452"}, {"EAN-2", "12"}},
     {"UPC-A", "036000291452 12"}},
    {"upca_as_ean_guards",
     "upc",
     "12345678901",
     {{"make_ean", true}, {"guard_bars", true}},
     kMarks,
     {{"EAN-13", "0123456789012"}},
     {"UPC-A", "123456789012"}},
    {"ean8_guards_marks",
     "ean8",
     "5512345",
     {{"guard_bars", true}},
     kMarks,
     {{"EAN-8", "55123457"}},
     {"EAN-8", "55123457"}},
    {"itf14_frame",
     "itf",
     "1234567890123",
     {{"bearer_bars", "frame"}},
     kCarton,
     {{"I2/5", "01234567890123"}},
     {"ITF", "01234567890123"}},
    {"itf14_bars",
     "itf",
     "1234567890123",
     {{"bearer_bars", "bars"}},
     kCarton,
     {{"I2/5", "01234567890123"}},
     {"ITF", "01234567890123"}},
};

enum class Writer { svg, raster };

struct Param {
  ScanCase scan;
  Writer writer;
};

// Pairs each case with each writer, so the ten cases give twenty tests, or ten where raster output
// is not available.
std::vector<Param> params() {
  std::vector<Param> out;
  for (const ScanCase& scan : kCases) {
    out.push_back({scan, Writer::svg});
    // The raster branch of the test is compiled only with imaging; queued without it, a case would
    // reach the decoders with no picture drawn.
    if (raster_output_available()) out.push_back({scan, Writer::raster});
  }
  return out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Param;
// failures then show the label.
void PrintTo(const Param& param, std::ostream* out) { *out << param.scan.label; }

class RetailScan : public ::testing::TestWithParam<Param> {};

TEST_P(RetailScan, BothDecodersReadTheSymbolAndItsAddon) {
  const ScanCase& scan = GetParam().scan;
  const testing::TempDir folder;
  const std::string png = folder.file("symbol.png");
  if (GetParam().writer == Writer::svg) {
    // With a null writer, save() produces the SVG and returns its path, which is converted to the
    // PNG both decoders read.
    const auto symbol = get(scan.name, scan.code, nullptr, scan.options);
    const std::string svg = symbol->save(folder.file("symbol"), scan.writer_options);
    testing::svg_to_png(svg, png);
  } else {
#if ZEBRANT_HAS_IMAGING
    const auto symbol = get(scan.name, scan.code, std::make_shared<ImageWriter>(), scan.options);
    // save() is given a name without extension and must return the very path read below, so a
    // mismatch ends the test here.
    ASSERT_EQ(symbol->save(folder.file("symbol"), scan.writer_options), png);
#endif
  }

  std::vector<DecodedSymbol> zbar =
      testing::zbar_symbols(png, {"-Sean2.enable", "-Sean5.enable", "-Si25.min-length=2"});
  std::vector<DecodedSymbol> expected = scan.zbar;
  // Comparing types alone is enough because no case expects two symbols of one type; a case that
  // did would need the data compared too, as std::sort may swap equals.
  const auto by_type = [](const DecodedSymbol& a, const DecodedSymbol& b) { return a.type < b.type; };
  std::sort(zbar.begin(), zbar.end(), by_type);
  std::sort(expected.begin(), expected.end(), by_type);
  EXPECT_EQ(zbar, expected);

  const std::vector<DecodedSymbol> zxing = testing::zxing_symbols(png);
  // Only membership is asked for here, so further symbols reported by ZXingReader do not fail the
  // test.
  EXPECT_NE(std::find(zxing.begin(), zxing.end(), scan.zxing), zxing.end())
      << "ZXingReader found: " << ::testing::PrintToString(zxing);
}

INSTANTIATE_TEST_SUITE_P(Dressed, RetailScan, ::testing::ValuesIn(params()),
                         [](const ::testing::TestParamInfo<Param>& info) {
                           // The suffix keeps the two tests of a case apart, as in ean13_ean2_svg
                           // and ean13_ean2_png. Labels must be unique and hold only letters,
                           // digits and underscores, as GoogleTest demands.
                           return info.param.scan.label +
                                  (info.param.writer == Writer::svg ? "_svg" : "_png");
                         });

}  // namespace
}  // namespace zebrant
