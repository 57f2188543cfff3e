// The raster writer paints a line's modules on one row and copies it down; its
// pixels must be exactly those of painting every rectangle the layout engine
// asks for, whole and in order: a rectangle from x0 to x1 fills the columns from
// x0 up to the one before x1 (both truncated), and the rows of both its corners.
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>

#include "recording_writer.hpp"
#include "writer/image_writer.hpp"

namespace zebrant {
namespace {

Image painted_rectangle_by_rectangle(const ModulePattern& pattern, const WriterOptions& options, double dpi) {
  testing::RecordingWriter recorder;
  recorder.set_options(options);
  recorder.render(pattern);
  const auto [width, height] = recorder.calculate_size(static_cast<int>(pattern.front().size()),
                                                       static_cast<int>(pattern.size()), dpi);
  Image image(width, height, PixelFormat::RGB, recorder.background);
  for (const testing::ModuleCall& call : recorder.modules) {
    const int first_column = static_cast<int>(mm2px(call.x, dpi));
    const int end_column = static_cast<int>(mm2px(call.x + call.width, dpi));
    const int first_row = static_cast<int>(mm2px(call.y, dpi));
    const int last_row = static_cast<int>(mm2px(call.y + recorder.module_height, dpi));
    for (int row = first_row; row <= std::min(last_row, height - 1); ++row) {
      for (int column = first_column; column < std::min(end_column, width); ++column)
        image.set_pixel(column, row, parse_colour(call.colour));
    }
  }
  return image;
}

TEST(RasterModules, PixelsAreThoseOfEveryRectanglePaintedWhole) {
  struct Case {
    const char* what;
    ModulePattern pattern;
    WriterOptions options;
  };
  const Case cases[] = {
      {"library defaults", {"1010011100101"}, {}},
      {"several lines", {"110100", "011", "1010111"}, {}},
      // Modules narrower than a pixel overlap and share columns.
      {"modules of a fifth of a pixel", {"1101001011100101"}, {{"module_width", 0.017}}},
      {"wide modules", {"10011"}, {{"module_width", 1.37}}},
      {"one row high", {"1011", "0110"}, {{"module_height", 0.05}}},
      {"no quiet zone", {"1001"}, {{"quiet_zone", 0.0}}},
      {"low resolution", {"101100111"}, {{"dpi", 72}}},
      {"colours", {"110010", "001101"}, {{"foreground", "#123456"}, {"background", "orange"}}},
      {"only spaces", {"0000"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriterOptions options = c.options;
    options.set("text", "");  // the modules alone
    ImageWriter writer;
    writer.set_options(options);
    const RenderOutput output = writer.render(c.pattern);
    const Image& image = std::get<Image>(output);
    EXPECT_EQ(image, painted_rectangle_by_rectangle(c.pattern, options, writer.dpi));
  }
}

}  // namespace
}  // namespace zebrant

#endif  // ZEBRANT_HAS_IMAGING
