// Element widths in raster output: every bar and space is drawn at its own
// width, the last of a line too, and with snap_to_dots every module is a whole
// number of dots. Expected columns are worked out by hand from the layout rules.
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "support/colours.hpp"
#include "symbology/codex.hpp"
#include "writer/image_writer.hpp"
#include "writer/svg_writer.hpp"

namespace zebrant {
namespace {

using zebrant::testing::kBlack;

using Columns = std::vector<std::pair<int, int>>;  // first and last column of each bar

// The bars found on one pixel row.
Columns bars_on_row(const Image& image, int row) {
  Columns bars;
  for (int x = 0; x < image.width(); ++x) {
    if (image.pixel(x, row) != kBlack) continue;
    if (!bars.empty() && bars.back().second == x - 1)
      bars.back().second = x;
    else
      bars.emplace_back(x, x);
  }
  return bars;
}

Image render(const ModulePattern& pattern, WriterOptions options) {
  options.set("text", "");
  ImageWriter writer;
  writer.set_options(options);
  return std::get<Image>(writer.render(pattern));
}

// 0.2 mm modules after a 2.54 mm quiet zone at 300 dpi: module k starts at
// (2.54 + 0.2 k) x 300 / 25.4 = 30 + 2.3622 k pixels, so the module edges fall
// in columns 30, 32, 34, 37, 39, 41 (k = 0 to 5). A bar of modules a to b-1
// fills the columns from edge a up to the one before edge b.
TEST(ElementWidths, EveryBarEndsWhereItsWidthEndsTheLastOneToo) {
  struct Case {
    std::string pattern;
    Columns bars;
  };
  const Case cases[] = {
      {"1", {{30, 31}}},     {"101", {{30, 31}, {34, 36}}}, {"10011", {{30, 31}, {37, 40}}},
      {"11111", {{30, 40}}}, {"0110", {{32, 36}}},          {"01001", {{32, 33}, {39, 40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const Image image =
        render({c.pattern}, {{"module_width", 0.2}, {"quiet_zone", 2.54}, {"module_height", 15.0}});
    EXPECT_EQ(bars_on_row(image, 100), c.bars);
    // The bars keep their rows: 1 mm (11.81 px) to 16 mm (188.98 px).
    EXPECT_EQ(image.pixel(c.bars.front().first, 10), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(image.pixel(c.bars.front().first, 11), kBlack);
    EXPECT_EQ(image.pixel(c.bars.front().first, 188), kBlack);
    EXPECT_EQ(image.pixel(c.bars.front().first, 189), (Rgba{255, 255, 255, 255}));
  }
}

// With snap_to_dots a module is round(module_width x dpi / 25.4) dots, at least
// one, and the quiet zone round(quiet_zone x dpi / 25.4) dots.
struct DotCase {
  double dpi, module_width, quiet_zone;
  int module_dots, quiet_dots;
};

class SnapToDots : public ::testing::TestWithParam<DotCase> {};

TEST_P(SnapToDots, EveryModuleIsAWholeNumberOfDots) {
  const DotCase& c = GetParam();
  const std::string pattern = "110100111011000101";  // 18 modules, ends in a bar
  const Image image = render({pattern}, {{"module_width", c.module_width},
                                         {"quiet_zone", c.quiet_zone},
                                         {"module_height", 15.0},
                                         {"dpi", c.dpi},
                                         {"snap_to_dots", true}});
  EXPECT_EQ(image.width(), 2 * c.quiet_dots + 18 * c.module_dots);
  Columns expected;
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    if (pattern[k] != '1') continue;
    const int first = c.quiet_dots + static_cast<int>(k) * c.module_dots;
    if (k > 0 && pattern[k - 1] == '1')
      expected.back().second = first + c.module_dots - 1;
    else
      expected.emplace_back(first, first + c.module_dots - 1);
  }
  EXPECT_EQ(bars_on_row(image, image.height() / 2), expected);
}

INSTANTIATE_TEST_SUITE_P(PrinterResolutions, SnapToDots,
                         ::testing::Values(
                             // Thermal printers: 0.2 x 203 / 25.4 = 1.60 -> 2 dots; 2.54 mm = 20.3 -> 20.
                             DotCase{203, 0.2, 2.54, 2, 20},
                             // EAN's 0.33 mm: 2.64 -> 3 dots; 6.5 mm = 51.95 -> 52.
                             DotCase{203, 0.33, 6.5, 3, 52},
                             // ITF's 0.1 mm module: 0.80 -> 1 dot; 6.4 mm = 51.15 -> 51.
                             DotCase{203, 0.1, 6.4, 1, 51},
                             // Office lasers: 2.36 -> 2 dots at 300, 4.72 -> 5 at 600.
                             DotCase{300, 0.2, 2.54, 2, 30}, DotCase{300, 0.33, 6.5, 4, 77},
                             DotCase{600, 0.2, 2.54, 5, 60}, DotCase{600, 0.1, 6.4, 2, 151},
                             // Never fewer than one dot: 0.01 mm is 0.12 dots at 300 dpi.
                             DotCase{300, 0.01, 0.0, 1, 0}),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

TEST(SnapToDotsOption, IsOffByDefaultAndLeavesTheRowsAndTheSvgAlone) {
  const ModulePattern pattern = {"1011001110"};
  const WriterOptions options = {{"module_width", 0.2}, {"quiet_zone", 2.54}, {"module_height", 15.0}};
  WriterOptions snapped = options;
  snapped.set("snap_to_dots", true);
  EXPECT_FALSE(ImageWriter().snap_to_dots);
  WriterOptions unsnapped = options;
  unsnapped.set("snap_to_dots", false);
  EXPECT_EQ(render(pattern, options), render(pattern, unsnapped));
  // Snapping moves columns only: the bars keep rows 11 to 188 and the height.
  const Image image = render(pattern, snapped);
  EXPECT_EQ(image.height(), 200);
  EXPECT_EQ(image.width(), 2 * 30 + 10 * 2);
  EXPECT_EQ(image.pixel(30, 10), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(image.pixel(30, 11), kBlack);
  EXPECT_EQ(image.pixel(30, 188), kBlack);
  EXPECT_EQ(image.pixel(30, 189), (Rgba{255, 255, 255, 255}));
  // The SVG writer takes the option and draws the same document.
  for (const bool compress : {false, true}) {
    SVGWriter plain, with_option;
    plain.compress = with_option.compress = compress;
    plain.set_options(options);
    with_option.set_options(snapped);
    EXPECT_EQ(plain.render(pattern), with_option.render(pattern));
  }
}

TEST(SnapToDotsOption, ACode39SymbolAt203DpiHasTwoDotModulesAndItsTextCentred) {
  // 12 characters: 223 modules of 2 dots after 20 dots of quiet zone.
  Code39 symbol("HERB01234567", std::make_shared<ImageWriter>(), false);
  const Image image = std::get<Image>(symbol.render(WriterOptions{{"dpi", 203}, {"snap_to_dots", true}}));
  EXPECT_EQ(image.width(), 2 * 20 + 223 * 2);
  const Columns bars = bars_on_row(image, 60);
  ASSERT_FALSE(bars.empty());
  EXPECT_EQ(bars.front().first, 20);
  EXPECT_EQ(bars.back().second, 20 + 223 * 2 - 1);
  for (const auto& [first, last] : bars) {
    const int width = last - first + 1;
    EXPECT_TRUE(width == 2 || width == 6) << first;  // narrow and wide bars of 1 and 3 modules
  }
}

}  // namespace
}  // namespace zebrant

#endif  // ZEBRANT_HAS_IMAGING
