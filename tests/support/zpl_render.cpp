/*
 * Draws ZPL labels with a node script and reads pictures as raw grey bytes. Both functions leave
 * the work to a subprocess through run_command and turn a non-zero exit code into
 * std::runtime_error.
 */
#include "support/zpl_render.hpp"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "support/tools.hpp"

namespace zebrant::testing {

std::vector<std::string> render_zpl(const std::string& zpl_path, int width_dots, int height_dots, int dpi,
                                    const std::string& prefix) {
  // The renderer counts whole dots per millimetre: 8 at 203 dpi, 12 at 300, 24 at 600.
  const int dots_per_mm = static_cast<int>(std::lround(dpi / 25.4));
  // Divides by the rounded density, not by dpi / 25.4, so whole dots survive: 400 dots at 203 dpi
  // become 50 mm, and 50 x 8 is 400 again.
  const auto mm = [&](int dots) { return std::to_string(static_cast<double>(dots) / dots_per_mm); };
  const CommandResult result =
      run_command({"node", ZEBRANT_ZPL_RENDER_SCRIPT, ZEBRANT_ZPL_RENDERER_DIR, zpl_path, mm(width_dots),
                   mm(height_dots), std::to_string(dots_per_mm), prefix});
  if (result.exit_code != 0) throw std::runtime_error("zpl-renderer-js failed: " + result.err);
  std::vector<std::string> files;
  for (int k = 0, count = std::stoi(result.out); k < count; ++k) {
    files.push_back(prefix + "-" + std::to_string(k) + ".png");
  }
  return files;
}

GreyImage read_grey(const std::string& image_path) {
  GreyImage image;
  std::istringstream size(identify(image_path, "%w %h"));
  size >> image.width >> image.height;
  const CommandResult grey =
      run_command({"convert", image_path, "-colorspace", "Gray", "-depth", "8", "gray:-"});
  // One byte a pixel: 397 by 280 must give 111160 bytes. GreyImage::at relies on this, as it
  // indexes without a bounds check.
  if (grey.exit_code != 0 || grey.out.size() != static_cast<std::size_t>(image.width) * image.height) {
    throw std::runtime_error("ImageMagick cannot read " + image_path + ": " + grey.err);
  }
  image.pixels = grey.out;
  return image;
}

}  // namespace zebrant::testing
