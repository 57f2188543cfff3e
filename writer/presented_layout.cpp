// The layout engine's road when a symbol asks for more than its module
// pattern: bars of other heights, texts on rows, marks and bearer bars.
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "writer/base_writer.hpp"

namespace zebrant {

namespace {

// The digits of the writers' font (DejaVu Sans Mono) stand 0.729 em tall.
constexpr double kDigitHeightPerEm = 0.729;

bool in_any(const std::vector<ModuleRange>& ranges, std::size_t module) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [module](const ModuleRange& r) { return r.contains(module); });
}

}  // namespace

BearerBars bearer_bars_named(std::string_view name) {
  if (name == "none") return BearerBars::none;
  if (name == "frame") return BearerBars::frame;
  if (name == "bars") return BearerBars::bars;
  throw std::invalid_argument("Bearer bars are none, frame or bars, not '" + std::string(name) + "'.");
}

double BaseWriter::digit_height(double size) const { return kDigitHeightPerEm * em_height(size); }

// A placed text on the row below suppresses the centred line even if others sit above; marks do
// not count, since only `texts` is searched.
bool BaseWriter::draws_text_line() const {
  if (text.empty()) return false;
  return std::none_of(presentation_.texts.begin(), presentation_.texts.end(),
                      [](const PlacedText& placed) { return placed.row == TextRow::below; });
}

// Uses the same two conditions under which render_presented prints texts and marks, so height is
// reserved only for a row that will appear. Change both together.
bool BaseWriter::prints_row_below() const {
  const auto on_row_below = [](const PlacedText& placed) { return placed.row == TextRow::below; };
  const auto& p = presentation_;
  return (!text.empty() && std::any_of(p.texts.begin(), p.texts.end(), on_row_below)) ||
         (quiet_zone_marks && std::any_of(p.marks.begin(), p.marks.end(), on_row_below));
}

BaseWriter::PresentedGeometry BaseWriter::presented_geometry(int modules_per_line,
                                                             int number_of_lines) const {
  const Presentation& p = presentation_;
  PresentedGeometry g;
  g.bearer = p.bearer_bars == BearerBars::none ? 0.0 : p.bearer_thickness * module_width;
  g.left = p.bearer_bars == BearerBars::frame ? g.bearer : 0.0;
  g.gap = module_width;
  g.bars_top = 1.0 + g.bearer;
  g.bars_bottom = g.bars_top + module_height * number_of_lines;
  g.extended_bottom = g.bars_bottom + (p.extended.empty() ? 0.0 : p.extension * module_width);
  g.lowered_top = g.bars_top + (p.lowered.empty() ? 0.0 : digit_height(font_size) + g.gap);

  // Extended bars start from the same edge as the lower bearer, so the deeper of the two counts
  // and not their sum.
  double bottom = std::max(g.bars_bottom + g.bearer, g.extended_bottom);
  if (prints_row_below()) bottom = std::max(bottom, g.bars_bottom + g.gap + digit_height(font_size));
  if (draws_text_line() && font_size != 0) {
    bottom = std::max(bottom, g.bars_bottom + g.bearer + pt2mm(font_size) / 2 + text_distance);
  }
  g.width = 2 * g.left + 2 * quiet_zone + modules_per_line * module_width;
  g.height = bottom + 1.0;
  return g;
}

// Shares its geometry with render_presented, so the announced size and the drawing cannot drift
// apart.
std::pair<double, double> BaseWriter::presented_size(int modules_per_line, int number_of_lines) const {
  const PresentedGeometry g = presented_geometry(modules_per_line, number_of_lines);
  return {g.width, g.height};
}

// Paints in order: canvas, modules, bearer bars, placed texts and marks, then the centred text
// line. The pattern must hold at least one line, because the first line alone fixes the width.
RenderOutput BaseWriter::render_presented(const ModulePattern& code, Painter& painter) {
  const Presentation& p = presentation_;
  const PresentedGeometry g =
      presented_geometry(static_cast<int>(code.front().size()), static_cast<int>(code.size()));
  painter.begin(code);
  // Each run is a line of its own: the bars that reach lower are painted
  // right after the run they extend.
  const auto paint_run = [&](double x, double y, double width, bool dark) {
    // The span points at this local run, so a painter must use it before paint_line returns.
    const ModuleRun run{x, width, dark};
    painter.paint_line(ModuleLine{y, module_height, std::span<const ModuleRun>(&run, 1)});
  };
  const double bars_left = g.left + quiet_zone;
  const double lowered_bottom = p.extended.empty() ? g.bars_bottom : g.extended_bottom;

  double y = g.bars_top;
  double end = bars_left;  // where the last line's modules end
  for (std::size_t line_index = 0; line_index < code.size(); ++line_index) {
    const std::string& line = code[line_index];
    const bool last_line = line_index + 1 == code.size();
    double x = bars_left;
    // Runs of equal modules that also agree on how far they reach.
    for (std::size_t i = 0; i < line.size();) {
      // A run also breaks where the reach changes: with module 0 alone extended, "110" becomes
      // three runs of one module each, so the extension falls under the first bar only.
      const bool extended = in_any(p.extended, i), lowered = in_any(p.lowered, i);
      std::size_t j = i + 1;
      while (j < line.size() && line[j] == line[i] && in_any(p.extended, j) == extended &&
             in_any(p.lowered, j) == lowered)
        ++j;
      const double width = module_width * static_cast<double>(j - i);
      const bool bar = line[i] == '1';
      if (lowered) {
        // Under a row of texts: the spaces are the canvas itself.
        if (bar)
          painter.paint_rectangle(x, g.lowered_top, width, lowered_bottom - g.lowered_top, Ink::foreground);
      } else {
        paint_run(x, y, width, bar);
        // Only on the last line does y + module_height meet bars_bottom, where the extension has
        // to begin.
        if (bar && extended && last_line) {
          painter.paint_rectangle(x, y + module_height, width, g.extended_bottom - g.bars_bottom,
                                  Ink::foreground);
        }
      }
      x += width;
      i = j;
    }
    end = x;
    if (!last_line) paint_run(x, y, quiet_zone, false);
    y += module_height;
  }

  if (p.bearer_bars != BearerBars::none) {
    const double top = g.bars_top - g.bearer, bottom = g.bars_bottom;
    painter.paint_rectangle(0, top, g.width, g.bearer, Ink::foreground);
    painter.paint_rectangle(0, bottom, g.width, g.bearer, Ink::foreground);
    if (p.bearer_bars == BearerBars::frame) {
      // Side bars span both horizontal bearers, which closes the corners.
      painter.paint_rectangle(0, top, g.bearer, g.bars_bottom + g.bearer - top, Ink::foreground);
      painter.paint_rectangle(g.width - g.bearer, top, g.bearer, g.bars_bottom + g.bearer - top,
                              Ink::foreground);
    }
  }

  // Labels are placed by baseline, hence the added digit height: at scale 1, digits below start
  // one gap under the bars, and digits above end one gap over the lowered bars.
  const double below = g.bars_bottom + g.gap + digit_height(font_size);
  const double above = g.bars_top + digit_height(font_size);
  const auto print = [&](const PlacedText& placed) {
    painter.paint_label(bars_left + placed.centre * module_width,
                        placed.row == TextRow::below ? below : above, placed.text, font_size * placed.scale);
  };
  // An empty `text` silences the symbol's texts, while marks depend on their own switch alone.
  if (!text.empty()) std::for_each(p.texts.begin(), p.texts.end(), print);
  if (quiet_zone_marks) std::for_each(p.marks.begin(), p.marks.end(), print);

  if (draws_text_line() && paints_text(own_painter())) {
    // With bars_left 6.5, modules 0.5 wide and 40 text modules, end becomes 26.5 and the centred x
    // 16.5.
    if (p.text_line_modules != 0) end = bars_left + module_width * static_cast<double>(p.text_line_modules);
    const double x = center_text ? bars_left + (end - bars_left) / 2.0 : bars_left;
    painter.paint_text(x, g.bars_bottom + g.bearer + text_distance);
  }
  return painter.finish();
}

}  // namespace zebrant
