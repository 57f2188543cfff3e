// One label of a layout drawn at the layout's resolution: the header lines, the
// symbol and the plain-text number inside the label's rectangle, centred, the
// texts scaled down (never cut) when the label is small. A linear symbol lies
// between the header lines and the number; a two-dimensional one beside the
// texts on a wide label, above them on a tall one.
#pragma once

#include <string>
#include <vector>

#include "app/label_layout.hpp"
#include "symbology/read_back.hpp"
#include "writer/image.hpp"

namespace labrivo {

// What one label shows besides its symbol.
struct LabelTexts {
  std::string top_text;
  std::string bottom_text;
  std::string number_text;  // letter code and number, as the label prints them
};

// A text row of a label: `text` on a row `height` pixels high whose top is
// `top`, centred on column `centre`, shrunk evenly to at most `width` pixels.
struct LabelTextRow {
  std::string text;
  int centre, top, width, height;
};

// The font's em, as a share of a text row's height.
inline constexpr double kTextEm = 0.8;

// Where everything of one label lies, in pixels at the layout's dpi from the
// label's top-left corner: the symbol (every module whole pixels, its quiet
// zone inside the label) and the text rows. Raster and vector output draw the
// same plan.
struct LabelPlan {
  zebrant::Image symbol;
  int symbol_left = 0, symbol_top = 0;
  std::vector<LabelTextRow> rows;
};

// The plan of the label that encodes `data`. Throws LayoutError when the
// symbol does not fit the label, or `data` is nothing its symbology encodes.
LabelPlan plan_label(const LabelLayout& layout, const std::string& data, const LabelTexts& texts);

// The label of `plan`, `label_pixels` in size.
zebrant::Image draw_label(const LabelLayout& layout, const LabelPlan& plan);

// The label that encodes `data`, `label_pixels` in size. Throws as plan_label.
zebrant::Image compose_label(const LabelLayout& layout, const std::string& data, const LabelTexts& texts);

// Throws LayoutError unless a label of `layout` can show `data` (with two
// header lines and its number, the most a label holds).
void check_label_fits(const LabelLayout& layout, const std::string& data);

// The checks that need the run's letter code: the data must be what the
// symbology encodes and read back exactly, and the symbol must fit its label.
// Throws LayoutError naming the key.
void check_layout_for_run(const LabelLayout& layout, const std::string& letter_code);

// Where the label of `plan`, placed at `label` on its page, is read back: a
// matrix symbol on its own with its quiet zone (the decoder looks for one from
// the middle of what it is given, and the texts under a symbol on a tall
// label would push it off the middle), a linear symbol with its whole label.
zebrant::PixelRect read_back_region(const LabelLayout& layout, const LabelPlan& plan,
                                    const zebrant::PixelRect& label);

// What the label's symbol must read back as: exactly `data`.
zebrant::ExpectedReading label_data_reading(const LabelLayout& layout, const std::string& data);

}  // namespace labrivo
