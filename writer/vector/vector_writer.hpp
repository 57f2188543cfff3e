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

class VectorWriter : public BaseWriter {
 public:
  // filename + ".pdf" or ".eps", which save writes.
  std::optional<OutputFile> output_file(const std::string& filename, const RenderOutput& output) override;

  VectorFormat format() const { return format_; }

 protected:
  explicit VectorWriter(VectorFormat format);

 private:
  void _init(const ModulePattern& code);
  void _paint_module(double x, double y, double width, const std::string& colour);
  void _paint_text(double x, double y);
  RenderOutput _finish();

  VectorFormat format_;
  std::unique_ptr<CairoDocument> _document;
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
