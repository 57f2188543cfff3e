// One page of a layout as an image at the layout's resolution: the paper of a
// sheet with every label at its place, or a roll's run unit as a preview, its
// labels one under the other with the gap of the roll's backing between them.
#pragma once

#include "app/label_layout.hpp"
#include "writer/image.hpp"

namespace labrivo {

class LayoutPage {
 public:
  // An opaque white page, held in grey (one byte a pixel) while its labels
  // are grey, as they are: a page of US Letter at 300 dpi takes 8 MiB, not 24
  // as RGB. Its file is the one an RGB page of the same pixels gives.
  explicit LayoutPage(const LabelLayout& layout);

  // The pixels of cell `cell` (from 0, along the rows).
  zebrant::PixelRect cell_rect(int cell) const;
  // Puts a label, composed for this layout, into cell `cell`.
  void place(int cell, const zebrant::Image& label);

  const zebrant::Image& image() const { return image_; }
  zebrant::Image& pixels() { return image_; }

 private:
  const LabelLayout& layout_;
  zebrant::Image image_;
};

}  // namespace labrivo
