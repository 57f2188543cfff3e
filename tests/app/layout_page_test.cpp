// A layout's page: held in grey while its labels are grey, turned into RGB
// before a label of another colour, its labels where their cells are either way.
#include "app/layout_page.hpp"

#include <gtest/gtest.h>

#include "app/label_composer.hpp"
#include "support/colours.hpp"

namespace labrivo {
namespace {

using zebrant::Image;
using zebrant::PixelFormat;
using zebrant::Rgba;
using zebrant::testing::kWhite;

// A label whose pixel (x, y) is a level that tells where it lies; in colour,
// the red channel differs.
Image traceable_label(int width, int height, bool colour) {
  Image label(width, height, PixelFormat::RGB, kWhite);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto level = static_cast<std::uint8_t>((x * 3 + y * 5) % 251);
      label.set_pixel(x, y,
                      Rgba{static_cast<std::uint8_t>(colour ? level ^ 0x40 : level), level, level, 255});
    }
  }
  return label;
}

TEST(LayoutPage, GreyLabelsKeepItGreyAndAColouredOneTurnsItRgb) {
  const LabelLayout layout = *built_in_layout("letter-30");
  const auto [width, height] = label_pixels(layout);
  LayoutPage page(layout);
  EXPECT_EQ(page.image().format(), PixelFormat::Grey);
  EXPECT_EQ(page.image().width(), 2550);  // 8.5 inches at 300 dpi
  const Image grey = traceable_label(width, height, false);
  page.place(0, grey);
  page.place(4, grey);
  EXPECT_EQ(page.image().format(), PixelFormat::Grey);
  const Image coloured = traceable_label(width, height, true);
  page.place(29, coloured);
  EXPECT_EQ(page.image().format(), PixelFormat::RGB);
  for (const auto& [cell, label] : {std::pair{0, &grey}, std::pair{4, &grey}, std::pair{29, &coloured}}) {
    SCOPED_TRACE(cell);
    const zebrant::PixelRect rect = page.cell_rect(cell);
    EXPECT_EQ(page.image().crop(rect.left, rect.top, rect.right, rect.bottom), *label);
    EXPECT_EQ(page.image().pixel(rect.left - 1, rect.top), kWhite);
  }
}

}  // namespace
}  // namespace labrivo
