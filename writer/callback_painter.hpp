// The public adapter of the layout engine: operations registered by name on a
// writer (BaseWriter::register_callback), painting in place of the writer's
// own painter for the actions they name.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "writer/painter.hpp"

namespace zebrant {

// The operations, each empty until registered; a registered one may be null.
struct WriterCallbacks {
  using InitializeFn = std::function<void(const ModulePattern&)>;
  using PaintModuleFn = std::function<void(double x, double y, double width, const std::string& colour)>;
  using PaintTextFn = std::function<void(double x, double y)>;
  using FinishFn = std::function<RenderOutput()>;
  using PaintRectangleFn =
      std::function<void(double x, double y, double width, double height, const std::string& colour)>;
  using PaintLabelFn =
      std::function<void(double x, double baseline, const std::string& text, double font_size)>;

  std::optional<InitializeFn> initialize;
  std::optional<PaintModuleFn> paint_module;
  std::optional<PaintTextFn> paint_text;
  std::optional<FinishFn> finish;
  std::optional<PaintRectangleFn> paint_rectangle;
  std::optional<PaintLabelFn> paint_label;

  bool any() const {
    return initialize || paint_module || paint_text || finish || paint_rectangle || paint_label;
  }
};

// The writer's attributes that the operations read or that stand in for
// arguments they do not take (a rectangle's height, a label's text and size).
struct CallbackAttributes {
  const std::string& foreground;
  const std::string& background;
  double& module_height;
  std::string& text;
  std::string& human;
  double& font_size;
};

class CallbackPainter final : public Painter {
 public:
  // `own` may be null: a writer made of operations alone. The caller checks
  // that lines and the finish have a painter.
  CallbackPainter(const WriterCallbacks& callbacks, CallbackAttributes attributes, Painter* own)
      : callbacks_(callbacks), attributes_(attributes), own_(own) {}

  void begin(const ModulePattern& code) override;
  // Every run as one "paint_module" call in the foreground or background colour.
  void paint_line(const ModuleLine& line) override;
  // "paint_rectangle", else the writer's own, else "paint_module" at that height.
  void paint_rectangle(double x, double y, double width, double height, Ink ink) override;
  void paint_text(double x, double y) override;
  // "paint_label", else the writer's own, else "paint_text" with that text and size.
  void paint_label(double x, double baseline, const std::string& text, double font_size) override;
  RenderOutput finish() override;

 private:
  const std::string& colour(Ink ink) const {
    return ink == Ink::foreground ? attributes_.foreground : attributes_.background;
  }

  const WriterCallbacks& callbacks_;
  CallbackAttributes attributes_;
  Painter* own_;
};

}  // namespace zebrant
