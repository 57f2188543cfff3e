// Keeping a caption inside its label: header lines of nearly fifty characters
// make a strip wider than a cell. Such a strip is scaled down to fit; one that
// fits is left exactly as it is.
#pragma once

#include <optional>

#include "app/caption.hpp"
#include "writer/image.hpp"

namespace labrivo {

// Pixels kept free between a shrunk caption and the edges of its cell.
inline constexpr int kCaptionMargin = 10;

// The first and last cell column that a caption strip `strip_width` pixels
// wide covers on a label whose symbol image is `symbol_width` pixels wide.
struct CellColumns {
  int first;
  int last;
};
CellColumns caption_columns(int strip_width, int symbol_width);

// Whether such a strip lies within its cell with `margin` pixels to spare.
bool caption_fits(int strip_width, int symbol_width, int margin = 0);

// The widest strip, at most `strip_width`, that lies within the cell with
// kCaptionMargin to spare: the width a caption that does not fit shrinks to.
int fitting_caption_width(int strip_width, int symbol_width);

// `image` scaled to `width` by `height` pixels by area averaging: every new
// pixel is the mean of the source area it covers, so thin strokes fade into
// grey rather than vanish. Only shrinks.
zebrant::Image shrink_by_area(const zebrant::Image& image, int width, int height);

// The caption as labels of `symbol_width` carry it: unchanged when it fits its
// cell; otherwise scaled down evenly to fitting_caption_width, keeping its
// centre, with nothing returned in `shrunk` but true.
PlacedCaption fit_caption(const PlacedCaption& caption, int symbol_width, bool* shrunk = nullptr);

}  // namespace labrivo
