// One line of text drawn as the writers print theirs, for programs that lay
// out text beside symbols. Exists only in builds with imaging.
#pragma once

#include <string_view>

#include "writer/image.hpp"

namespace zebrant {

// `text` (UTF-8) in the writers' font at `em_pixels` pixels to the em, black on
// white, centred in an RGB image `height` pixels high and as wide as the text
// plus a pixel on either side.
Image text_line_image(std::string_view text, double em_pixels, int height);

}  // namespace zebrant
