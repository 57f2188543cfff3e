// The page sizes each vector format may declare, at their ends.
#include "writer/page_limits.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace zebrant {
namespace {

// The largest side is still accepted and the next value tried above it is refused. NaN fails every
// comparison, so a check that only asked whether a side is too small or too large would let it
// through; it has to be refused as not within the range.
TEST(PageLimits, EachFormatTakesSidesWithinItsRangeOnly) {
  const double inf = INFINITY, nan = std::nan("");
  const struct {
    const PageLimits& limits;
    double side;
    bool accepted;
  } cases[] = {
      // 14,400 points are 200 inches, 5080 mm; 3 points 1.0583 mm, 1 point 0.3528 mm.
      {kPdfPageLimits, 5080, true},   {kPdfPageLimits, 5080.01, false}, {kPdfPageLimits, 1.0584, true},
      {kPdfPageLimits, 1.058, false}, {kEpsPageLimits, 0.353, true},    {kEpsPageLimits, 0.352, false},
      {kEpsPageLimits, 5080, true},   {kEpsPageLimits, 5081, false},    {kSvgPageLimits, 0.001, true},
      {kSvgPageLimits, 0, false},     {kSvgPageLimits, 5080, true},     {kSvgPageLimits, 5080.01, false},
      {kPdfPageLimits, nan, false},   {kSvgPageLimits, inf, false},     {kEpsPageLimits, -10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.limits.format) + " " + std::to_string(c.side));
    // Each side is tried as width and then as height. The other is 100 mm, which all three formats
    // accept, so only the side under test can cause the error.
    for (const bool across : {true, false}) {
      const auto check = [&] { refuse_page_beyond(c.limits, across ? c.side : 100, across ? 100 : c.side); };
      if (c.accepted) {
        EXPECT_NO_THROW(check());
      } else {
        EXPECT_THROW(check(), std::length_error);
      }
    }
  }
}

}  // namespace
}  // namespace zebrant
