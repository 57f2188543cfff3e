// The page sizes a vector file may declare: what its format allows and real
// paper needs. Anything beyond is refused before a byte is written, since no
// reader could use the file (a PDF reader refuses pages over 14,400 points; a
// page of 10^302 points, or a bounding box rounded to nothing, opens nowhere).
//
//   PDF        3 to 14,400 points per side (1.06 to 5,080 mm), PDF's own limits
//   EPS        1 to 14,400 points per side: a bounding box of whole points
//              that is not empty, and no larger than a PDF page it may become
//   SVG, SVGZ  0.001 to 5,080 mm per side: lengths are written in thousandths
//              of a millimetre; 200 inches is the widest roll paper
//
// Raster images are bounded by pixels instead (see image.hpp).
#pragma once

#include <string>

namespace zebrant {

struct PageLimits {
  const char* format;
  double least_mm;          // per side
  double most_mm;           // per side
  const char* range_words;  // the range as messages state it
};

inline constexpr double kMillimetresPerPoint = 25.4 / 72;
inline constexpr PageLimits kPdfPageLimits{"PDF", 3 * kMillimetresPerPoint, 14400 * kMillimetresPerPoint,
                                           "from 3 to 14400 points (1.06 to 5080 mm)"};
inline constexpr PageLimits kEpsPageLimits{"EPS", 1 * kMillimetresPerPoint, 14400 * kMillimetresPerPoint,
                                           "from 1 to 14400 points (0.35 to 5080 mm)"};
inline constexpr PageLimits kSvgPageLimits{"SVG", 0.001, 5080, "from 0.001 to 5080 mm"};

// Throws std::length_error, naming the format, the size and the range, unless
// both sides (millimetres) are within `limits`.
void refuse_page_beyond(const PageLimits& limits, double width_mm, double height_mm);

}  // namespace zebrant
