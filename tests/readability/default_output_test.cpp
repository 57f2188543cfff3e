// The default output of every symbology reads back in two decoders that we did
// not write: each registry name made by `zebrant create` with no option but -b,
// as SVG (the default type, rasterised at 300 dpi) and as PNG, is read by zbar
// (dmtxread for Data Matrix, which zbar does not know) and by ZXingReader, the
// zxing-cpp 1.4 program of the system, which finds a matrix symbol only near
// the image's middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/tools.hpp"
#include "support/zxing_reader.hpp"
#include "symbology/registry.hpp"
#include "zebrant/build_config.hpp"

#if defined(ZEBRANT_CLI_PATH) && ZEBRANT_HAS_IMAGING

namespace zebrant::testing {
namespace {

struct DefaultCase {
  std::string name;  // registry name
  std::string code;
  std::string data;                       // what both decoders report
  std::vector<std::string> zbar_options;  // UPC-A reported as itself, not as EAN-13
  const char* unread = nullptr;           // why neither decoder reads it, or nullptr
};

// Check characters by hand: Code 39 KRT000417: 20+27+29+0+0+0+4+1+7 = 88, 88 mod 43 = 2.
const std::vector<DefaultCase> kDefaults = {
    {"code39", "KRT000417", "KRT0004172", {}},
    {"pzn", "123456", "PZN-1234562", {}},
    {"code128", "KRT000417", "KRT000417", {}},
    {"gs1_128",
     "(01)09506000134352(17)261231",
     "0109506000134352"
     "17261231",
     {}},
    {"ean13", "590123412345", "5901234123457", {}},
    {"ean", "5901234123457", "5901234123457", {}},
    {"jan", "490123456789", "4901234567894", {}},
    {"ean8", "5512345", "55123457", {}},
    {"upca", "03600029145", "036000291452", {"-Supca.enable"}},
    {"upc", "03600029145", "036000291452", {"-Supca.enable"}},
    {"isbn13", "978316148410", "9783161484100", {}},
    {"isbn", "978-3-16-148410-0", "9783161484100", {}},
    {"gs1", "978316148410", "9783161484100", {}},
    {"isbn10", "3-16-148410-X", "9783161484100", {}},
    {"issn", "0317-8471", "9770317847001", {}},
    {"itf", "1234567890123", "01234567890123", {}},
    {"qr", "https://example.org/specimen/KRT000417", "https://example.org/specimen/KRT000417", {}},
    {"datamatrix", "KRT000417", "KRT000417", {}},
    {"gs1_datamatrix", "(01)09506000134352(17)261231(10)AB-123", "01095060001343521726123110AB-123", {}},
    {"ean14",
     "1234567890123",
     "",
     {},
     "the 102-module EAN-14 form is no symbology that zbar or zxing-cpp reads"},
    {"gtin",
     "1234567890123",
     "",
     {},
     "the 102-module EAN-14 form is no symbology that zbar or zxing-cpp reads"},
};

void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.name << " " << c.code; }

// What the independent reader of the symbology finds in `png`: one entry a symbol.
std::vector<std::string> read_by_zbar_or_dmtxread(const DefaultCase& c, const std::string& png) {
  if (c.name.find("datamatrix") == std::string::npos) return zbar_decode(png, c.zbar_options);
  const std::string read = dmtx_decode(png);
  return read.empty() ? std::vector<std::string>{} : std::vector<std::string>{read};
}

std::vector<std::string> read_by_zxing(const std::string& png) {
  std::vector<std::string> found;
  for (const DecodedSymbol& symbol : zxing_symbols(png)) found.push_back(symbol.data);
  return found;
}

class DefaultOutput : public ::testing::TestWithParam<DefaultCase> {
 protected:
  TempDir dir_;
};

TEST_P(DefaultOutput, ReadsBackInBothDecodersAsSvgAndAsPng) {
  const DefaultCase& c = GetParam();
  const std::string stem = (dir_.path() / c.name).string();
  for (const char* type : {"svg", "png"}) {
    SCOPED_TRACE(std::string(type));
    const CommandResult made =
        run_command({ZEBRANT_CLI_PATH, "create", "-b", c.name, c.code, stem, "-t", type});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    std::string png = stem + ".png";
    if (std::string(type) == "svg") {
      png = stem + ".svg.png";
      svg_to_png(stem + ".svg", png, 300);
    }
    const std::vector<std::string> expected =
        c.unread == nullptr ? std::vector<std::string>{c.data} : std::vector<std::string>{};
    EXPECT_EQ(read_by_zbar_or_dmtxread(c, png), expected) << (c.unread ? c.unread : "");
    EXPECT_EQ(read_by_zxing(png), expected) << (c.unread ? c.unread : "");
  }
}

INSTANTIATE_TEST_SUITE_P(EveryRegistryName, DefaultOutput, ::testing::ValuesIn(kDefaults),
                         [](const ::testing::TestParamInfo<DefaultCase>& info) { return info.param.name; });

TEST(DefaultOutputTable, CoversEveryRegistryName) {
  std::vector<std::string> names;
  for (const DefaultCase& c : kDefaults) names.push_back(c.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, PROVIDED_BARCODES);
}

}  // namespace
}  // namespace zebrant::testing

#endif
