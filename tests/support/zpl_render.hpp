// ZPL drawn by an independent renderer: the npm package zpl-renderer-js, which
// the test setup installs into the build folder (tests needing it ask for the
// CTest fixture "zpl_renderer"), run with node.
#pragma once

#include <string>
#include <vector>

namespace zebrant::testing {

// Draws every ^XA...^XZ label of `zpl_path` on a label of `width_dots` by
// `height_dots` printer dots at `dpi` (203, 300 or 600) and returns the PNG
// files, `prefix`-0.png on, one a label. Throws std::runtime_error with node's
// complaint when the renderer cannot run.
std::vector<std::string> render_zpl(const std::string& zpl_path, int width_dots, int height_dots, int dpi,
                                    const std::string& prefix);

// An 8-bit grey image read by ImageMagick: row-major bytes, 0 black, 255 white.
struct GreyImage {
  int width = 0, height = 0;
  std::string pixels;
  unsigned char at(int x, int y) const {
    return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * width + x]);
  }
};
GreyImage read_grey(const std::string& image_path);

}  // namespace zebrant::testing
