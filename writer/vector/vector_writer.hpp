// The PDF and EPS writers: the layout engine's bars as filled rectangles and
// the printed text as real, selectable text, on a page exactly the symbol's
// size in millimetres. They take the SVG writer's options and read the text
// the same way: `human` when it is set, else `text`, with its baseline on the
// layout engine's text line and its middle over the bars.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "writer/base_writer.hpp"
#include "writer/vector/cairo_document.hpp"

namespace zebrant {

class VectorWriter : public BaseWriter, private Painter {
 public:
  // filename + ".pdf" or ".eps", which save writes.
  std::optional<OutputFile> output_file(const std::string& filename, const RenderOutput& output) override;

  VectorFormat format() const { return format_; }

 protected:
  explicit VectorWriter(VectorFormat format);
  Painter* own_painter() override { return this; }

 private:
  // The painter: filled rectangles for the dark runs, the text as text.
  void begin(const ModulePattern& code) override;
  void paint_line(const ModuleLine& line) override;
  void paint_rectangle(double x, double y, double width, double height, Ink ink) override;
  void paint_text(double x, double y) override;
  void paint_label(double x, double baseline, const std::string& label, double size) override;
  RenderOutput finish() override;

  VectorFormat format_;
  std::unique_ptr<CairoDocument> _document;
  Rgba _foreground;  // parsed once a render
};

class PDFWriter : public VectorWriter {
 public:
  PDFWriter() : VectorWriter(VectorFormat::PDF) {}
};

class EPSWriter : public VectorWriter {
 public:
  EPSWriter() : VectorWriter(VectorFormat::EPS) {}
};

}  // namespace zebrant
