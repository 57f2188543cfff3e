// TrueType text through FreeType: one line measured and drawn anti-aliased into
// our Image.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "writer/image.hpp"
#include "writer/imaging/font_error.hpp"

namespace zebrant {

struct TextExtent {
  int width = 0;   // from the left edge of the text to its right-most point
  int height = 0;  // from the ascent line down to the lowest point of the glyphs
};

// One TrueType face at one pixel size (the em size). Move-only. Fonts of the
// same unchanged file at the same size share one face and the glyphs it has
// rendered, so a label's text costs little after the first.
class Font {
 public:
  // Loads `path` at `pixel_size` pixels, at most 4096. A size of 0 or less
  // gives a font that measures and draws nothing. Throws FontError.
  Font(const std::string& path, double pixel_size);
  ~Font();
  Font(Font&&) noexcept;
  Font& operator=(Font&&) noexcept;

  // The ascent line's distance above the baseline, in whole pixels.
  int ascent() const;

  // Width and height of one line of UTF-8 `text` in whole pixels.
  TextExtent measure(std::string_view text) const;

  // Draws `text` with the top-left corner of its layout box (ascent line, left
  // edge) at (x, y), each truncated toward zero. Glyph coverage blends
  // `colour` over the pixels below; parts outside the image are clipped.
  // Returns the rows it changed, nothing when none.
  std::optional<Image::Span> draw(Image& image, double x, double y, std::string_view text, Rgba colour) const;

 private:
  struct Face;
  std::shared_ptr<const Face> face_;
};

}  // namespace zebrant
