/*
 * Sends each painting step to the operation registered for it, or to the writer's own painter
 * where none is registered. For the opening step and the text line, an operation registered as
 * null silences the step instead of falling back. Rectangles and labels treat null like absent;
 * with no own painter either, they borrow the module and text operations, passing what those
 * cannot take as arguments through the writer's attributes.
 */
#include "writer/callback_painter.hpp"

#include "writer/restore.hpp"

namespace zebrant {

void CallbackPainter::begin(const ModulePattern& code) {
  if (!callbacks_.initialize) {
    if (own_ != nullptr) own_->begin(code);
  } else if (*callbacks_.initialize) {
    (*callbacks_.initialize)(code);
  }
}

void CallbackPainter::paint_line(const ModuleLine& line) {
  if (!callbacks_.paint_module) {
    // Unlike begin, this relies on the caller's check that an own painter exists.
    own_->paint_line(line);
    return;
  }
  // The operation paints modules of module_height, which the line's height is.
  for (const ModuleRun& run : line.runs)
    (*callbacks_.paint_module)(run.x, line.top, run.width,
                               colour(run.dark ? Ink::foreground : Ink::background));
}

void CallbackPainter::paint_rectangle(double x, double y, double width, double height, Ink ink) {
  if (callbacks_.paint_rectangle && *callbacks_.paint_rectangle) {
    (*callbacks_.paint_rectangle)(x, y, width, height, colour(ink));
  } else if (own_ != nullptr) {
    own_->paint_rectangle(x, y, width, height, ink);
  } else {
    // A writer without the operation paints modules of `module_height`.
    const Restore<double> height_for_now(attributes_.module_height, height);
    (*callbacks_.paint_module)(x, y, width, colour(ink));
  }
}

void CallbackPainter::paint_text(double x, double y) {
  if (!callbacks_.paint_text) {
    if (own_ != nullptr) own_->paint_text(x, y);
  } else if (*callbacks_.paint_text) {
    (*callbacks_.paint_text)(x, y);
  }
}

void CallbackPainter::paint_label(double x, double baseline, const std::string& text, double font_size) {
  if (callbacks_.paint_label && *callbacks_.paint_label) {
    (*callbacks_.paint_label)(x, baseline, text, font_size);
    return;
  }
  if (own_ != nullptr) {
    own_->paint_label(x, baseline, text, font_size);
    return;
  }
  // With no operation and no painter left, the label is dropped without an error.
  if (!callbacks_.paint_text || !*callbacks_.paint_text) return;
  // A writer without the operation prints its `text` at its reference line.
  const Restore<std::string> text_for_now(attributes_.text, text);
  // Emptied as well, so that an operation reading `human` does not find the symbol's own text
  // there.
  const Restore<std::string> human_for_now(attributes_.human, std::string());
  const Restore<double> size_for_now(attributes_.font_size, font_size);
  (*callbacks_.paint_text)(x, baseline);
}

RenderOutput CallbackPainter::finish() {
  if (!callbacks_.finish) return own_->finish();
  return (*callbacks_.finish)();
}

}  // namespace zebrant
