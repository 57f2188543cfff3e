// Round trips through an independent decoder: every symbology rendered at its
// defaults, as SVG converted by rsvg-convert and as PNG from the raster writer,
// must be read back by zbarimg as the data it encodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tools.hpp"
#include "symbology/registry.hpp"
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING
#include "writer/image_writer.hpp"
#endif

namespace zebrant {
namespace {

using testing::DecodedSymbol;

struct RoundTrip {
  std::string name;  // registry name
  std::string code;
  ConstructorOptions options;
  DecodedSymbol expected;  // as zbar reports it
  std::vector<std::string> zbar_options;
};

// zbar reports UPC-A as EAN-13 with a leading 0, reads ISBN and ISSN as the
// EAN-13 digits drawn, reports a Code 39 check character as data, drops a
// leading FNC1 and skips ITF shorter than six digits unless told otherwise.
const std::vector<RoundTrip> kRoundTrips = {
    {"code39", "HERB000123", {{"add_checksum", false}}, {"CODE-39", "HERB000123"}, {}},
    {"code39", "Abc-1.$/+%", {}, {"CODE-39", "ABC-1.$/+%B"}, {}},
    {"pzn", "123456", {}, {"CODE-39", "PZN-1234562"}, {}},
    {"code128", "Hello, World! 0123456789", {}, {"CODE-128", "Hello, World! 0123456789"}, {}},
    {"code128", "a\tb~{|}`", {}, {"CODE-128", "a\tb~{|}`"}, {}},
    {"code128", "12345", {}, {"CODE-128", "12345"}, {}},
    {"gs1_128", "0112345678901231", {}, {"CODE-128", "0112345678901231"}, {}},
    {"gs1_128",
     "10ABC\u00F1"
     "3712",
     {},
     {"CODE-128",
      "10ABC\x1d"
      "3712"},
     {}},
    {"ean13", "400638133393", {}, {"EAN-13", "4006381333931"}, {}},
    {"ean", "5901234123457", {}, {"EAN-13", "5901234123457"}, {}},
    {"jan", "4901234567894", {}, {"EAN-13", "4901234567894"}, {}},
    {"ean8", "5512345", {}, {"EAN-8", "55123457"}, {}},
    // EAN-14 ("ean14", "gtin") is drawn as an EAN-13 style symbol with seven
    // digits in its right half, which no decoder here reads; its pattern is
    // checked module by module in ean_test.cpp instead.
    {"upca", "03600029145", {}, {"EAN-13", "0036000291452"}, {}},
    {"upc", "12345678901", {{"make_ean", true}}, {"EAN-13", "0123456789012"}, {}},
    {"isbn", "978-3-16-148410-0", {}, {"EAN-13", "9783161484100"}, {}},
    {"isbn13", "979-10-90636-07-1", {}, {"EAN-13", "9791090636071"}, {}},
    {"gs1", "9781234567897", {}, {"EAN-13", "9781234567897"}, {}},
    {"isbn10", "0-306-40615-2", {}, {"EAN-13", "9780306406157"}, {}},
    {"issn", "0317-8471", {}, {"EAN-13", "9770317847001"}, {}},
    {"itf", "12345678", {}, {"I2/5", "12345678"}, {}},
    {"itf", "5", {}, {"I2/5", "05"}, {"-Si25.min-length=2"}},
    {"itf", "0123", {{"narrow", 1}, {"wide", 3}}, {"I2/5", "0123"}, {"-Si25.min-length=2"}},
};

void PrintTo(const RoundTrip& trip, std::ostream* out) { *out << trip.name << " '" << trip.code << "'"; }

std::string case_name(const ::testing::TestParamInfo<RoundTrip>& info) {
  return info.param.name + "_" + std::to_string(info.index);
}

class SvgRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(SvgRoundTrip, ZbarReadsTheCodeBack) {
  const RoundTrip& trip = GetParam();
  const auto symbol = get(trip.name, trip.code, nullptr, trip.options);
  const std::string svg = std::get<std::string>(symbol->render());
  std::string complaint;
  ASSERT_TRUE(testing::xml_well_formed(svg, &complaint)) << complaint;
  EXPECT_EQ(testing::zbar_symbols_in_svg(svg, trip.zbar_options), std::vector<DecodedSymbol>{trip.expected});
}

INSTANTIATE_TEST_SUITE_P(EverySymbology, SvgRoundTrip, ::testing::ValuesIn(kRoundTrips), case_name);

#if ZEBRANT_HAS_IMAGING
class PngRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(PngRoundTrip, ZbarReadsTheCodeBack) {
  const RoundTrip& trip = GetParam();
  const testing::TempDir folder;
  const auto symbol = get(trip.name, trip.code, std::make_shared<ImageWriter>(), trip.options);
  const std::string file = symbol->save(folder.file("symbol"));
  EXPECT_EQ(testing::zbar_symbols(file, trip.zbar_options), std::vector<DecodedSymbol>{trip.expected});
}

INSTANTIATE_TEST_SUITE_P(EverySymbology, PngRoundTrip, ::testing::ValuesIn(kRoundTrips), case_name);
#endif

// Every symbol character pattern that the encoder can emit, read back: the
// characters 32 to 126 in set B, the control characters in set A and all
// hundred digit pairs in set C (with START A, B and C and every switch).
TEST(Code128Table, EveryDataValueScans) {
  std::string printable, controls, pairs;
  for (char c = 32; c < 127; ++c) printable += c;
  for (char c = 1; c < 32; ++c) {
    if (c != '\n' && c != '\r') controls += c;
  }
  for (int pair = 0; pair < 100; ++pair) pairs += std::to_string(pair / 10) + std::to_string(pair % 10);
  for (const std::string& code : {printable, controls + "A", pairs, "AB" + pairs + "\x1f"}) {
    const auto symbol = get("code128", code);
    const std::string svg = std::get<std::string>(symbol->render());
    EXPECT_EQ(testing::zbar_symbols_in_svg(svg), (std::vector<DecodedSymbol>{{"CODE-128", code}}));
  }
}

}  // namespace
}  // namespace zebrant
