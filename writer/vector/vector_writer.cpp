#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_VECTOR

#include "writer/vector/vector_writer.hpp"

#include "writer/file_output.hpp"

namespace zebrant {

VectorWriter::VectorWriter(VectorFormat format)
    : BaseWriter(nullptr, nullptr, nullptr, nullptr), format_(format) {
  register_callback("initialize", InitializeFn([this](const ModulePattern& code) { _init(code); }));
  register_callback("paint_module",
                    PaintModuleFn([this](double x, double y, double width, const std::string& colour) {
                      _paint_module(x, y, width, colour);
                    }));
  register_callback("paint_text", PaintTextFn([this](double x, double y) { _paint_text(x, y); }));
  register_callback("finish", FinishFn([this] { return _finish(); }));
  // A symbol's presentation: bars of any height and texts on their own baselines.
  register_callback("paint_rectangle", PaintRectangleFn([this](double x, double y, double width,
                                                               double height, const std::string& colour) {
                      if (colour != background)
                        _document->fill_rectangle(x, y, width, height, parse_colour(colour));
                    }));
  register_callback("paint_label",
                    PaintLabelFn([this](double x, double baseline, const std::string& label, double size) {
                      _document->text(label, x, baseline, pt2mm(size), parse_colour(foreground),
                                      CairoDocument::Anchor::middle);
                    }));
}

void VectorWriter::_init(const ModulePattern& code) {
  const auto [width, height] =
      calculate_size_mm(static_cast<int>(code.front().size()), static_cast<int>(code.size()));
  _document.reset();
  _document = std::make_unique<CairoDocument>(format_, width, height);
  _document->fill_page(parse_colour(background));
}

void VectorWriter::_paint_module(double x, double y, double width, const std::string& colour) {
  // Spaces are the page's own background; only other colours are drawn.
  if (colour == background) return;
  _document->fill_rectangle(x, y, width, module_height, parse_colour(colour));
}

void VectorWriter::_paint_text(double x, double y) {
  _document->text(human.empty() ? text : human, x, y, pt2mm(font_size), parse_colour(foreground),
                  CairoDocument::Anchor::middle);
}

RenderOutput VectorWriter::_finish() {
  std::string bytes = _document->finish();
  _document.reset();
  return bytes;
}

std::optional<BaseWriter::OutputFile> VectorWriter::output_file(const std::string& filename,
                                                                const RenderOutput& output) {
  const auto* bytes = std::get_if<std::string>(&output);
  if (bytes == nullptr) throw std::invalid_argument("The PDF and EPS writers save documents, not images.");
  return OutputFile{filename + (format_ == VectorFormat::PDF ? ".pdf" : ".eps"), *bytes};
}

}  // namespace zebrant

#endif  // ZEBRANT_HAS_VECTOR
