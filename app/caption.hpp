// The caption strip: the two header lines, centred one above the other, as
// every label of a page shows them above its bars.
//
// There is no text drawing of our own: each line is printed as the text under
// a throw-away Code 39 probe symbol by the raster writer, found on one pixel
// row of the saved image, and cropped out with fixed margins.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "writer/image.hpp"

namespace labrivo {

// The probe's code: upper-case letters only, so constructing it never fails.
inline constexpr const char* kProbeCode = "THISISATEMPORARYBARCODEUSEDFORGETTINGTEXT";
// Scratch files left in the working folder: the latest probe image, and the strip.
inline constexpr const char* kProbeFileStem = "top+bottom";
inline constexpr const char* kStripFileName = "testsavepastewords.png";

// In a probe image, row 255 crosses the body of the printed letters and rows
// 245 to 266 hold the whole text line, ascenders and descenders included.
inline constexpr int kScanRow = 255;
inline constexpr int kLineFirstRow = 245;
inline constexpr int kLineLastRow = 266;
inline constexpr int kStripHeight = 48;
inline constexpr int kSecondLineRow = 23;

// Columns holding ink (any pixel not exactly white), first and last inclusive.
struct InkSpan {
  int first;
  int last;
};

// The ink of a probe's text on the scan row. A line that leaves none there
// (only dots or underscores, say) is measured over its whole text band instead;
// nothing when the line leaves no ink at all (a line of blanks).
std::optional<InkSpan> find_ink(const zebrant::Image& probe);

// One header line's crop: columns first - 5 to last + 6, rows 245 to 266.
zebrant::Image crop_line(const zebrant::Image& probe, InkSpan ink);

// Stacks the two line crops into the 48-pixel strip: the wider at column 0,
// the narrower centred on it. A missing line (blank) leaves its rows white and
// the other is placed as if it were the wider. Nothing when both are missing.
std::optional<zebrant::Image> compose_strip(const std::optional<zebrant::Image>& top,
                                            const std::optional<zebrant::Image>& bottom);

// The caption as labels carry it: the strip without its first column and first
// row, and the width of the whole strip (which centres it on the bars).
struct PlacedCaption {
  zebrant::Image piece;
  int strip_width = 0;
};

// Builds the page's caption from the two header lines (UTF-8), writing the
// scratch files into `folder`. Nothing when both lines are blank: such labels
// carry no caption. File errors propagate.
std::optional<PlacedCaption> build_caption(const std::string& top_text, const std::string& bottom_text,
                                           const std::filesystem::path& folder);

}  // namespace labrivo
