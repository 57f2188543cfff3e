// The error of a font that cannot be loaded or a text that cannot be laid out,
// shared by the font and the glyphs it renders.
#pragma once

#include <stdexcept>

namespace zebrant {

// The message names the file and FreeType's reason.
class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zebrant
