#include "app/layout_page.hpp"

#include <stdexcept>
#include <string>

namespace labrivo {

namespace {

zebrant::Image blank_page(const LabelLayout& layout) {
  const auto [width, height] = page_pixels(layout);
  // A layout is refused when it is read if its page cannot be held (check_page_size).
  return {static_cast<int>(width), static_cast<int>(height), zebrant::PixelFormat::Grey,
          zebrant::Rgba{255, 255, 255, 255}};
}

}  // namespace

LayoutPage::LayoutPage(const LabelLayout& layout) : layout_(layout), image_(blank_page(layout)) {}

zebrant::PixelRect LayoutPage::cell_rect(int cell) const {
  if (cell < 0 || cell >= layout_.cells_per_page()) {
    throw std::out_of_range("Label " + std::to_string(cell) + " does not exist on a page of " +
                            std::to_string(layout_.cells_per_page()) + ".");
  }
  const auto [width, height] = label_pixels(layout_);
  int left = 0, top = 0;
  if (layout_.stock == Stock::roll) {
    top = cell * (height + pixels_of(kRollGapMm, layout_.dpi));
  } else {
    left = pixels_of(layout_.left_mm + (cell % layout_.columns) * layout_.pitch_x_mm, layout_.dpi);
    top = pixels_of(layout_.top_mm + (cell / layout_.columns) * layout_.pitch_y_mm, layout_.dpi);
  }
  return {left, top, left + width - 1, top + height - 1};
}

void LayoutPage::place(int cell, const zebrant::Image& label) {
  const zebrant::PixelRect rect = cell_rect(cell);
  // Labels are black, white and grey; one of another colour turns the page into RGB first.
  if (image_.format() == zebrant::PixelFormat::Grey && !label.opaque_grey())
    image_ = image_.converted(zebrant::PixelFormat::RGB);
  image_.paste(label, rect.left, rect.top);
}

}  // namespace labrivo
