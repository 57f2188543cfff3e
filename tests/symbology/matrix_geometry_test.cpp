// How the layout engine draws a matrix: square modules, the quiet zone on all
// four sides, the text under it. The SVG is read by an XML parser and the
// matrix rebuilt from its rectangles; raster modules are checked dot by dot.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <variant>

#include "support/svg_query.hpp"
#include "symbology/registry.hpp"
#include "writer/svg_writer.hpp"
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING
#include "writer/image_writer.hpp"
#endif

namespace zebrant {
namespace {

double mm(const std::string& length) { return std::stod(length.substr(0, length.size() - 2)); }

// The matrix that the dark rectangles of an SVG document draw, read with
// the module size and the symbol's top left corner.
ModulePattern matrix_of_svg(const std::string& svg, double module, double left, double top, std::size_t rows,
                            std::size_t columns) {
  ModulePattern m(rows, std::string(columns, '0'));
  for (const testing::SvgElement& rect : testing::svg_elements(svg, "rect", "[@x]")) {
    EXPECT_EQ(rect["style"], "fill:black;");
    EXPECT_EQ(rect["height"], SIZE(module));
    const long row = std::lround((mm(rect["y"]) - top) / module);
    const long first = std::lround((mm(rect["x"]) - left) / module);
    const long count = std::lround(mm(rect["width"]) / module);
    for (long c = first; c < first + count; ++c)
      m.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(c)) = '1';
  }
  return m;
}

TEST(MatrixSvg, RectanglesDrawExactlyTheDarkModulesWithTheQuietZoneAround) {
  struct Case {
    std::string name, data;
    double module, quiet;
  };
  for (const Case& c : {Case{"qr", "1", 0.5, 2.0}, Case{"datamatrix", "KRT000417", 0.4, 0.4},
                        Case{"gs1_datamatrix", "(01)09506000134352(10)A1", 0.4, 0.4}}) {
    SCOPED_TRACE(c.name);
    auto symbol = get(c.name, c.data);
    const ModulePattern expected = symbol->build();
    const auto svg = std::get<std::string>(symbol->render(WriterOptions{{"write_text", false}}));
    const double width = 2 * c.quiet + c.module * expected.front().size();
    const double height = 2 * c.quiet + c.module * expected.size();
    const testing::SvgElement root = testing::svg_elements(svg, "svg").at(0);
    EXPECT_EQ(root["width"], SIZE(width));
    EXPECT_EQ(root["height"], SIZE(height));
    EXPECT_EQ(matrix_of_svg(svg, c.module, c.quiet, c.quiet, expected.size(), expected.front().size()),
              expected);
    // One rectangle a run of dark modules: none touches the next in its row.
    std::size_t runs = 0;
    for (const std::string& row : expected) {
      for (std::size_t i = 0; i < row.size(); ++i) runs += row[i] == '1' && (i == 0 || row[i - 1] == '0');
    }
    EXPECT_EQ(testing::svg_elements(svg, "rect", "[@x]").size(), runs);
    EXPECT_EQ(std::get<std::string>(get(c.name, c.data)->render(WriterOptions{{"write_text", false}})), svg);
  }
}

TEST(MatrixSvg, NoTextUnlessAskedFor) {
  // 29 modules of 0.5 mm and the quiet zone of 2 mm all round: 18.5 mm square.
  const std::string url = "https://example.org/specimen/KRT000417";
  for (const std::optional<WriterOptions>& options :
       {std::optional<WriterOptions>{}, std::optional<WriterOptions>{{{"write_text", false}}}}) {
    const auto svg = std::get<std::string>(get("qr", url)->render(options));
    EXPECT_TRUE(testing::svg_elements(svg, "text").empty());
    const testing::SvgElement root = testing::svg_elements(svg, "svg").at(0);
    EXPECT_EQ(root["width"], SIZE(18.5));
    EXPECT_EQ(root["height"], SIZE(18.5));
  }
  // a text given is asked for, and so is an empty one, which prints nothing
  const auto given = std::get<std::string>(get("datamatrix", "A")->render(std::nullopt, std::string("KRT")));
  EXPECT_EQ(testing::svg_elements(given, "text").at(0).text, "KRT");
  const auto empty = std::get<std::string>(get("datamatrix", "A")->render(std::nullopt, std::string()));
  EXPECT_TRUE(testing::svg_elements(empty, "text").empty());
}

TEST(MatrixSvg, TheTextSitsUnderTheSymbolAndWidensTheCanvasWhenItMust) {
  // 38 characters of 0.602 em at 10 pt (3.528 mm) and half an em each side: 84.23 mm.
  const std::string url = "https://example.org/specimen/KRT000417";
  const WriterOptions with_text{{"write_text", true}};
  const auto svg = std::get<std::string>(get("qr", url)->render(with_text));
  const testing::SvgElement root = testing::svg_elements(svg, "svg").at(0);
  const double width = mm(root["width"]);
  EXPECT_NEAR(width, 38 * 0.602 * 3.52777778 + 3.52777778, 0.002);
  // 29 modules of 0.5 mm, the quiet zone of 2 mm above and below, the text 5 mm under the symbol.
  EXPECT_EQ(root["height"], SIZE(2 + 14.5 + 2 + 10 * 0.352777778 / 2 + 5));
  const testing::SvgElement text = testing::svg_elements(svg, "text").at(0);
  EXPECT_EQ(text.text, url);
  EXPECT_NEAR(mm(text["x"]), width / 2, 0.0011);
  EXPECT_EQ(text["y"], SIZE(2 + 14.5 + 5));
  const ModulePattern expected = get("qr", url)->build();
  EXPECT_EQ(matrix_of_svg(svg, 0.5, (width - 14.5) / 2, 2, 29, 29), expected);
  // A short text leaves the quiet zone as it is; the caller's quiet zone and module width hold.
  const auto short_text = std::get<std::string>(get("qr", "1")->render(with_text));
  EXPECT_EQ(testing::svg_elements(short_text, "svg").at(0)["width"], SIZE(2 * 2 + 21 * 0.5));
  const auto own = std::get<std::string>(
      get("qr", "1")->render(WriterOptions{{"module_width", 0.3}, {"write_text", true}}));
  EXPECT_EQ(testing::svg_elements(own, "svg").at(0)["width"], SIZE(2 * 4 * 0.3 + 21 * 0.3));
  const auto own_zone =
      std::get<std::string>(get("qr", "1")->render(WriterOptions{{"quiet_zone", 1.0}, {"write_text", true}}));
  EXPECT_EQ(testing::svg_elements(own_zone, "svg").at(0)["width"], SIZE(2 * 1.0 + 21 * 0.5));
}

#if ZEBRANT_HAS_IMAGING
TEST(MatrixRaster, SnappedModulesAreWholeDotsInBothDirections) {
  struct Case {
    std::string name, data;
    int dpi, module_dots, quiet_dots;
  };
  // 0.5 mm at 203 dpi is 3.996 dots, the 2 mm quiet zone 15.98; 0.4 mm at 600 dpi 9.45 dots.
  // The quiet zone is whole modules: at 600 dpi 4 of 12 dots, 48 (its 2 mm
  // alone would round to 47 dots, less than 4 modules).
  for (const Case& c :
       {Case{"qr", "https://example.org/KRT0004", 203, 4, 16}, Case{"qr", "KRT000417", 300, 6, 24},
        Case{"qr", "KRT000417", 600, 12, 48}, Case{"datamatrix", "KRT000417", 203, 3, 3},
        Case{"datamatrix", "KRT000417", 600, 9, 9},
        Case{"gs1_datamatrix", "(01)09506000134352", 300, 5, 5}}) {
    SCOPED_TRACE(c.name + " at " + std::to_string(c.dpi));
    auto symbol = get(c.name, c.data, std::make_shared<ImageWriter>());
    const ModulePattern expected = symbol->build();
    const Image image = std::get<Image>(
        symbol->render(WriterOptions{{"dpi", c.dpi}, {"snap_to_dots", true}, {"write_text", false}}));
    const int columns = static_cast<int>(expected.front().size()), rows = static_cast<int>(expected.size());
    ASSERT_EQ(image.width(), 2 * c.quiet_dots + columns * c.module_dots);
    ASSERT_EQ(image.height(), 2 * c.quiet_dots + rows * c.module_dots);
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const int row = (y - c.quiet_dots) / c.module_dots, column = (x - c.quiet_dots) / c.module_dots;
        const bool inside = y >= c.quiet_dots && x >= c.quiet_dots && row < rows && column < columns;
        const bool dark =
            inside && expected[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] == '1';
        wrong += (image.pixel(x, y).r == 0) != dark;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(MatrixRaster, DefaultsAtThreeHundredDots) {
  // QR "1": 21 modules of 0.5 mm and 2 mm either side, 14.5 mm: 171.26 dots,
  // square without text. Asked for, the text "1" at 20 dots stays inside; it
  // adds 10 pt / 2 and 5 mm below.
  const Image qr = std::get<Image>(get("qr", "1", std::make_shared<ImageWriter>())->render());
  EXPECT_EQ(qr.width(), 171);
  EXPECT_EQ(qr.height(), 171);
  const Image qr_text = std::get<Image>(
      get("qr", "1", std::make_shared<ImageWriter>())->render(WriterOptions{{"write_text", true}}));
  EXPECT_EQ(qr_text.width(), 171);
  EXPECT_EQ(qr_text.height(), static_cast<int>((14.5 + 10 * 0.352777778 / 2 + 5) * 300 / 25.4));
  // Data Matrix "A": 10 modules of 0.4 mm and 0.4 mm either side, 4.8 mm: 56.69 dots.
  const Image dm = std::get<Image>(
      get("datamatrix", "A", std::make_shared<ImageWriter>())->render(WriterOptions{{"write_text", false}}));
  EXPECT_EQ(dm.width(), 56);
  EXPECT_EQ(dm.height(), 56);
}
#endif

}  // namespace
}  // namespace zebrant
