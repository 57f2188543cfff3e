/*
 * Draws one line of black text on a white RGB image, one pixel in from the left and centred in the
 * caller's height, with width from measurement.
 */
#include "writer/text_image.hpp"

#include <algorithm>

#include "writer/font_file.hpp"
#include "writer/imaging/font.hpp"

namespace zebrant {

Image text_line_image(std::string_view text, double em_pixels, int height) {
  const Font font(FONT(), em_pixels);
  const TextExtent extent = font.measure(text);
  Image line(std::max(1, extent.width + 2), height, PixelFormat::RGB, Rgba{255, 255, 255, 255});
  font.draw(line, 1, (height - extent.height) / 2.0, text, Rgba{0, 0, 0, 255});
  return line;
}

}  // namespace zebrant
