/*
 * Takes one Code 39 symbol from registry lookup through its check character and modules to SVG.
 */
#include <gtest/gtest.h>

#include "symbology/registry.hpp"

TEST(Smoke, Code39RendersSvg) {
  auto symbol = zebrant::get("code39", "abc");
  EXPECT_EQ(symbol->get_fullcode(), "ABCX");
  // Start, four characters and stop: 6 x 16 - 1 = 95 modules.
  EXPECT_EQ(symbol->build().front().size(), 95u);
  auto out = std::get<std::string>(symbol->render());
  EXPECT_NE(out.find("<text"), std::string::npos);
}
