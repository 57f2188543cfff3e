// What a symbol may ask of the layout engine besides its module pattern: bars
// that reach lower or start lower, texts set at chosen places, marks in the
// quiet zones and bearer bars. Horizontal places and lengths are in modules,
// counted from the left edge of the bars; the layout engine turns them into
// millimetres and draws them through the writer's operations.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zebrant {

// Modules `first` to `first + count - 1` of a line.
struct ModuleRange {
  std::size_t first = 0;
  std::size_t count = 0;
  bool contains(std::size_t module) const { return module >= first && module - first < count; }
  std::size_t end() const { return first + count; }
  friend bool operator==(const ModuleRange&, const ModuleRange&) = default;
};

enum class TextRow {
  below,  // under the bars, one module down from their bottom
  above,  // over the lowered bars, its top level with the top of the other bars
};

// A text centred on a place, on one of the two rows.
struct PlacedText {
  std::string text;
  double centre = 0;  // modules from the left edge of the bars
  TextRow row = TextRow::below;
  double scale = 1.0;  // of the writer's font size
  friend bool operator==(const PlacedText&, const PlacedText&) = default;
};

// Bars that frame a symbol, or lie above and below it, so that a slanting
// scan line cannot leave the symbol through its top or bottom unnoticed.
enum class BearerBars { none, frame, bars };

// The kind named "none", "frame" or "bars"; std::invalid_argument for any
// other name.
BearerBars bearer_bars_named(std::string_view name);

struct Presentation {
  // Bars that reach `extension` modules below the others.
  std::vector<ModuleRange> extended;
  double extension = 0;
  // Bars that start under the row of texts above; they end where the
  // extended bars end (or with the others when there are none).
  std::vector<ModuleRange> lowered;
  // Texts printed in place of the centred text line: when one of them lies on
  // the row below, the centred line is left out.
  std::vector<PlacedText> texts;
  // Printed only when the writer's `quiet_zone_marks` is set.
  std::vector<PlacedText> marks;
  // When not 0, the centred text line is centred under the first this many
  // modules rather than under the whole line.
  std::size_t text_line_modules = 0;
  BearerBars bearer_bars = BearerBars::none;
  double bearer_thickness = 0;  // modules
  // A two-dimensional symbol: every line is a row of square modules (as tall
  // as a module is wide), the quiet zone lies on all four sides, and only the
  // dark modules are painted, over the background. Drawn by the plain layout.
  bool matrix = false;

  // Nothing asked but marks: without the marks printed, the layout engine
  // draws the module pattern as it always has.
  bool empty_but_marks() const {
    return extended.empty() && lowered.empty() && texts.empty() && text_line_modules == 0 &&
           bearer_bars == BearerBars::none;
  }
  friend bool operator==(const Presentation&, const Presentation&) = default;
};

}  // namespace zebrant
