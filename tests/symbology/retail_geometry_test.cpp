// One EAN-13 with guard bars and an EAN-2 add-on, its geometry worked by hand
// from the GS1 figures and checked in the SVG document (read by an XML parser)
// and in the pixels of the raster writer.
//
// The symbol: 5901234123457 with the add-on 12, at the EAN defaults (module
// 0.33 mm, bars 15 mm from y 1 mm, quiet zones 6.5 mm, type of 10 points).
// From the figures: the start guard is modules 0-2, the centre guard 45-49,
// the end guard 92-94, and their bars reach 5 modules (1.65 mm) lower than the
// others; the first digit stands before the start guard, six digits under the
// 7-module characters of each half; the add-on begins 9 modules after the end
// guard (module 104), its digits above its bars, whose tops are lowered
// under them, and its bars reach as low as the guard bars. Digits stand one
// module under the bars; their height is 0.729 em (the digit height of the
// font). EAN-2 of 12: 12 mod 4 = 0, sets AA: 1011 0011001 01 0010011, bars at
// add-on modules 0, 2-3, 6-7, 10, 12, 15 and 18-19.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "support/svg_query.hpp"
#include "symbology/ean.hpp"
#include "symbology/itf.hpp"
#include "writer/svg_writer.hpp"
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING
#include "writer/image_writer.hpp"
#endif

namespace zebrant {
namespace {

using testing::SvgElement;

const ConstructorOptions kDressed = {{"guard_bars", true}, {"addon", "12"}};

std::vector<std::string> values(const std::vector<SvgElement>& elements, const std::string& attribute) {
  std::vector<std::string> out;
  for (const SvgElement& element : elements) out.push_back(element[attribute]);
  return out;
}

TEST(RetailGeometry, SvgEan13WithGuardBarsAndAddon) {
  const std::string svg = std::get<std::string>(EAN13("590123412345", nullptr, kDressed).render());
  const SvgElement root = testing::svg_elements(svg, "svg").at(0);
  // 2 x 6.5 + (95 + 9 + 20) x 0.33 = 53.92; the digits' baseline at
  // 16 + 0.33 + 0.729 x 3.5278 = 18.902, and 1 mm below it.
  EXPECT_EQ(root["width"], "53.920mm");
  EXPECT_EQ(root["height"], "19.902mm");

  std::vector<SvgElement> extensions, lowered, others;
  for (const SvgElement& rect : testing::svg_elements(svg, "rect", "[@x]")) {  // not the background
    if (rect["style"] != "fill:black;") continue;
    (rect["y"] == "16.000mm" ? extensions : rect["y"] == "3.902mm" ? lowered : others).push_back(rect);
  }
  // Guard bars at modules 0, 2, 46, 48, 92, 94: x = 6.5 + 0.33 m.
  EXPECT_EQ(values(extensions, "x"),
            (std::vector<std::string>{"6.500mm", "7.160mm", "21.680mm", "22.340mm", "36.860mm", "37.520mm"}));
  for (const SvgElement& rect : extensions) {
    EXPECT_EQ(rect["height"], "1.650mm");
    EXPECT_EQ(rect["width"], "0.330mm");
  }
  // Add-on bars from module 104 (x 40.82): their top under the add-on's
  // digits, 1 + 2.572 + 0.33 = 3.902, their bottom with the guard bars' at 17.65.
  EXPECT_EQ(values(lowered, "x"), (std::vector<std::string>{"40.820mm", "41.480mm", "42.800mm", "44.120mm",
                                                            "44.780mm", "45.770mm", "46.760mm"}));
  EXPECT_EQ(values(lowered, "width"), (std::vector<std::string>{"0.330mm", "0.660mm", "0.660mm", "0.330mm",
                                                                "0.330mm", "0.330mm", "0.660mm"}));
  for (const SvgElement& rect : lowered) EXPECT_EQ(rect["height"], "13.748mm");
  // Every other bar has the plain height and top.
  for (const SvgElement& rect : others) {
    EXPECT_EQ(rect["y"], "1.000mm");
    EXPECT_EQ(rect["height"], "15.000mm");
  }

  struct Digit {
    std::string text, x, y;
  };
  // Lead digit at module -4.5; halves' characters centred at 6.5 + 7k and
  // 53.5 + 7k; add-on characters at 104 + 4 + 9k + 3.5.
  const std::vector<Digit> expected = {
      {"5", "5.015mm", "18.902mm"},  {"9", "8.645mm", "18.902mm"},  {"0", "10.955mm", "18.902mm"},
      {"1", "13.265mm", "18.902mm"}, {"2", "15.575mm", "18.902mm"}, {"3", "17.885mm", "18.902mm"},
      {"4", "20.195mm", "18.902mm"}, {"1", "24.155mm", "18.902mm"}, {"2", "26.465mm", "18.902mm"},
      {"3", "28.775mm", "18.902mm"}, {"4", "31.085mm", "18.902mm"}, {"5", "33.395mm", "18.902mm"},
      {"7", "35.705mm", "18.902mm"}, {"1", "43.295mm", "3.572mm"},  {"2", "46.265mm", "3.572mm"},
  };
  const std::vector<SvgElement> texts = testing::svg_elements(svg, "text");
  ASSERT_EQ(texts.size(), expected.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(texts[i].text, expected[i].text);
    EXPECT_EQ(texts[i]["x"], expected[i].x);
    EXPECT_EQ(texts[i]["y"], expected[i].y);
    EXPECT_EQ(texts[i]["style"], "fill:black;font-size:10pt;text-anchor:middle;");
  }
}

// Without guard bars the code keeps its centred line, centred under the
// symbol alone (6.5 + 95 x 0.33 / 2 = 22.175) rather than under symbol and
// add-on, 5 mm under the bars; the add-on's digits stand above it as before.
TEST(RetailGeometry, SvgAddonWithoutGuardBars) {
  const std::string svg = std::get<std::string>(EAN13("590123412345", nullptr, {{"addon", "12"}}).render());
  const std::vector<SvgElement> texts = testing::svg_elements(svg, "text");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "1");
  EXPECT_EQ(texts[0]["x"], "43.295mm");
  EXPECT_EQ(texts[1].text, "2");
  EXPECT_EQ(texts[2].text, "5901234123457");
  EXPECT_EQ(texts[2]["x"], "22.175mm");
  EXPECT_EQ(texts[2]["y"], "21.000mm");
  // No bar reaches lower; the add-on's bars end with the others at 16 mm.
  for (const SvgElement& rect : testing::svg_elements(svg, "rect", "[@x][@style='fill:black;']")) {
    EXPECT_NE(rect["y"], "16.000mm");
    if (rect["y"] == "3.902mm") EXPECT_EQ(rect["height"], "12.098mm");
  }
}

// ITF bearer bars, 4.8 narrow elements thick: with the defaults (narrow 2
// modules of 0.1 mm) 0.96 mm. The code 12 has 49 modules (4.9 mm) and quiet
// zones of 6.4 mm. The bars move down by the top bearer (1 + 0.96 = 1.96 to
// 16.96); the text's reference line lies 5 mm under the bottom bearer.
TEST(RetailGeometry, SvgItfBearerBars) {
  struct Rect {
    std::string x, y, width, height;
  };
  struct Case {
    std::string bearer_bars;
    std::string width, height;
    std::vector<Rect> bearers;
    std::string first_bar_x, text_x;
  };
  // Canvas height: 16.96 + 0.96 + 3.5278 / 2 + 5 + 1 = 25.684.
  const std::vector<Case> cases = {
      {"frame",
       "19.620mm",  // 2 x 0.96 + 2 x 6.4 + 4.9
       "25.684mm",
       {{"0.000mm", "1.000mm", "19.620mm", "0.960mm"},
        {"0.000mm", "16.960mm", "19.620mm", "0.960mm"},
        {"0.000mm", "1.000mm", "0.960mm", "16.920mm"},
        {"18.660mm", "1.000mm", "0.960mm", "16.920mm"}},
       "7.360mm",  // inside the frame and the quiet zone
       "9.810mm"},
      {"bars",
       "17.700mm",
       "25.684mm",
       {{"0.000mm", "1.000mm", "17.700mm", "0.960mm"}, {"0.000mm", "16.960mm", "17.700mm", "0.960mm"}},
       "6.400mm",
       "8.850mm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bearer_bars);
    const std::string svg =
        std::get<std::string>(ITF("12", nullptr, 2, 5, bearer_bars_named(c.bearer_bars)).render());
    const SvgElement root = testing::svg_elements(svg, "svg").at(0);
    EXPECT_EQ(root["width"], c.width);
    EXPECT_EQ(root["height"], c.height);
    std::vector<SvgElement> bars, bearers;
    for (const SvgElement& rect : testing::svg_elements(svg, "rect", "[@x][@y!='1.960mm']"))
      bearers.push_back(rect);
    for (const SvgElement& rect : testing::svg_elements(svg, "rect", "[@y='1.960mm']")) bars.push_back(rect);
    ASSERT_EQ(bearers.size(), c.bearers.size());
    for (std::size_t i = 0; i < bearers.size(); ++i) {
      EXPECT_EQ(bearers[i]["x"], c.bearers[i].x);
      EXPECT_EQ(bearers[i]["y"], c.bearers[i].y);
      EXPECT_EQ(bearers[i]["width"], c.bearers[i].width);
      EXPECT_EQ(bearers[i]["height"], c.bearers[i].height);
      EXPECT_EQ(bearers[i]["style"], "fill:black;");
    }
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars.front()["x"], c.first_bar_x);
    EXPECT_EQ(bars.front()["height"], "15.000mm");
    const SvgElement text = testing::svg_elements(svg, "text").at(0);
    EXPECT_EQ(text.text, "12");
    EXPECT_EQ(text["x"], c.text_x);
    EXPECT_EQ(text["y"], "22.920mm");
  }
}

#if ZEBRANT_HAS_IMAGING

bool dark(const Image& image, int x, int y) { return image.pixel(x, y).r < 128; }

// The columns holding dark pixels in the box, as (first, last); (-1, -1) when none.
std::pair<int, int> ink_columns(const Image& image, int left, int right, int top, int bottom) {
  int first = -1, last = -1;
  for (int x = left; x <= right; ++x) {
    for (int y = top; y <= bottom; ++y) {
      if (dark(image, x, y)) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  }
  return {first, last};
}

// The same symbol at 300 dpi: millimetres x 300 / 25.4 give pixels; a
// rectangle covers the pixels from its corners truncated, its right and
// bottom edges excluded. The raster writer sets type at twice the point size
// in pixels (20 px, 1.693 mm), so its digits are 0.729 x 1.693 = 1.234 mm tall.
TEST(RetailGeometry, PixelsEan13WithGuardBarsAndAddon) {
  const Image image =
      std::get<Image>(EAN13("590123412345", std::make_shared<ImageWriter>(), kDressed).render());
  // 53.92 mm = 636.85 px; bottom of the guard bars 17.65 mm + 1 mm = 220.28 px.
  EXPECT_EQ(image.width(), 636);
  EXPECT_EQ(image.height(), 220);

  // Start guard's first bar: columns 76 (6.5 mm) to 79; rows 11 (1 mm) to 188
  // (16 mm), its extension to 207 (17.65 mm = 208.46 px, excluded).
  for (int y : {11, 100, 188, 190, 200, 207}) EXPECT_TRUE(dark(image, 77, y)) << y;
  for (int y : {10, 208}) EXPECT_FALSE(dark(image, 77, y)) << y;
  // A bar of the first character (module 6, columns 100 to 103) ends at row 188.
  EXPECT_TRUE(dark(image, 101, 188));
  for (int y : {189, 190, 191}) EXPECT_FALSE(dark(image, 101, y)) << y;
  // Centre guard (module 46: 21.68 mm = 256.06 px) and end guard (module 94: 37.52 mm = 443.15 px).
  for (int x : {257, 444}) {
    EXPECT_TRUE(dark(image, x, 200)) << x;
    EXPECT_FALSE(dark(image, x, 208)) << x;
  }
  // Add-on's first bar: module 104, 40.82 mm = 482.13 px, columns 482 to 485;
  // its top at 1 + 1.234 + 0.33 = 2.564 mm = 30.29 px, its bottom with the guard bars'.
  for (int y : {30, 100, 207}) EXPECT_TRUE(dark(image, 483, y)) << y;
  for (int y : {11, 29, 208}) EXPECT_FALSE(dark(image, 483, y)) << y;

  // Each digit's ink is centred on its character: centre = 6.5 + 0.33 m mm.
  struct Digit {
    double centre;  // pixels
    int top, bottom;
  };
  std::vector<Digit> digits;
  const auto centre = [](double modules) { return (6.5 + 0.33 * modules) * 300 / 25.4; };
  // Under the bars: rows from 16.33 mm (192.9 px) to the baseline at 17.564 mm (207.45 px).
  digits.push_back({centre(-4.5), 191, 209});
  for (int k = 0; k < 6; ++k) digits.push_back({centre(6.5 + 7 * k), 191, 209});
  for (int k = 0; k < 6; ++k) digits.push_back({centre(53.5 + 7 * k), 191, 209});
  // Above the add-on: from the bars' top (11.8 px) to the baseline at 2.234 mm (26.39 px).
  for (int k = 0; k < 2; ++k) digits.push_back({centre(104 + 4 + 9 * k + 3.5), 10, 28});
  for (const Digit& digit : digits) {
    SCOPED_TRACE(digit.centre);
    const auto [first, last] = ink_columns(image, static_cast<int>(digit.centre) - 9,
                                           static_cast<int>(digit.centre) + 9, digit.top, digit.bottom);
    ASSERT_GE(first, 0);
    EXPECT_NEAR((first + last + 1) / 2.0, digit.centre, 2.5);
  }
  // Nothing in the gap between the main symbol and the add-on, nor right of the add-on.
  EXPECT_EQ(ink_columns(image, 451, 480, 0, 219).first, -1);
  EXPECT_EQ(ink_columns(image, 569, 635, 0, 219).first, -1);
}

#endif

}  // namespace
}  // namespace zebrant
