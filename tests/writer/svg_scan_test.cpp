// SVG output drawn by an independent renderer and read by an independent scanner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tools.hpp"
#include "symbology/charsets/code39.hpp"
#include "symbology/codex.hpp"

namespace zebrant {
namespace {

// The picture goes to a scratch folder: the SVG file may sit in the source tree.
std::vector<std::string> scan_svg(const std::string& svg_path, int dpi) {
  const testing::TempDir folder;
  const std::string png = folder.file("scan.png");
  testing::svg_to_png(svg_path, png, dpi);
  return testing::zbar_decode(png);
}

TEST(SvgScan, HandDerivedCode39FileScans) {
  EXPECT_EQ(scan_svg(std::string(ZEBRANT_TEST_DATA_DIR) + "/code39_A.svg", 600),
            std::vector<std::string>{"A"});
}

// zbar reports a check character as the last data character.
TEST(SvgScan, Code39SymbolsScanAsTheirCode) {
  const std::string every_character(code39::REF);
  const std::pair<std::string, bool> cases[] = {
      {"HERB000123", false},
      {every_character, true},
      {"pzn", true},
  };
  testing::TempDir folder;
  int index = 0;
  for (const auto& [input, add_checksum] : cases) {
    SCOPED_TRACE(input);
    Code39 symbol(input, nullptr, add_checksum);
    const std::string file = symbol.save(folder.file("symbol" + std::to_string(index++)));
    EXPECT_TRUE(testing::xml_well_formed(testing::read_file(file)));
    EXPECT_EQ(scan_svg(file, 600), std::vector<std::string>{symbol.code});
  }
  PZN pzn("123456");
  const std::string file = pzn.save(folder.file("pzn"));
  EXPECT_TRUE(testing::xml_well_formed(testing::read_file(file)));
  EXPECT_EQ(scan_svg(file, 600), std::vector<std::string>{"PZN-1234562"});
}

}  // namespace
}  // namespace zebrant
