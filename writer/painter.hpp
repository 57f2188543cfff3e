// What the layout engine asks of a writer: whole lines of modules with their
// geometry, rectangles and texts, in millimetres, in the writer's own two
// colours. Every concrete writer is a painter; the operations registered by
// name on a writer (BaseWriter::register_callback) stand in for its own.
#pragma once

#include <span>
#include <string>
#include <variant>
#include <vector>

#include "writer/image.hpp"

namespace zebrant {

// Lines of "1" (bar module) and "0" (space module); any other character is a space.
using ModulePattern = std::vector<std::string>;

// What a render produces: the bytes of a document (SVG) or an image (raster).
using RenderOutput = std::variant<std::string, Image>;

// Which of the writer's two colours: `foreground` (bars and text) or `background`.
enum class Ink { background, foreground };

// Modules of one kind side by side, placed in millimetres.
struct ModuleRun {
  double x = 0;      // left edge
  double width = 0;  // of all the modules together
  bool dark = false;
};

// A line of modules as the layout engine placed it: its runs from left to
// right, each as tall as the line. A matrix's line holds its dark runs alone
// (its light modules are the background it is painted on); a line of bars
// holds every run, spaces included, and a multi-line pattern's lines but the
// last end in a light run as wide as the quiet zone.
struct ModuleLine {
  double top = 0;
  double height = 0;
  std::span<const ModuleRun> runs;
};

class Painter {
 public:
  virtual ~Painter() = default;

  // A blank canvas for `code`, first in every render.
  virtual void begin(const ModulePattern& code) = 0;
  virtual void paint_line(const ModuleLine& line) = 0;
  // A rectangle of any height (bars that reach lower, bearer bars).
  virtual void paint_rectangle(double x, double y, double width, double height, Ink ink) = 0;
  // The writer's text line centred on x, its reference line at y.
  virtual void paint_text(double x, double y) = 0;
  // `text` set at `font_size` points, centred on x, its baseline at `baseline`.
  virtual void paint_label(double x, double baseline, const std::string& text, double font_size) = 0;
  // What the render returns: the document's bytes or the image.
  virtual RenderOutput finish() = 0;
};

}  // namespace zebrant
