/*
 * Turns the layout engine's painting calls into drawing on a CairoDocument that lives for one
 * render. begin() creates the page and parses the colours, the paint methods draw on it, and
 * finish() takes its bytes and drops it, so painting is valid only between those two.
 * output_file() then pairs the bytes with a file name.
 */
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_VECTOR

#include "writer/vector/vector_writer.hpp"

#include "writer/file_output.hpp"

namespace zebrant {

VectorWriter::VectorWriter(VectorFormat format) : format_(format) {}

void VectorWriter::begin(const ModulePattern& code) {
  // The width comes from the first row alone, so the pattern needs at least one row.
  const auto [width, height] =
      calculate_size_mm(static_cast<int>(code.front().size()), static_cast<int>(code.size()));
  // Drops a document left by a render that did not reach its end, before the new one is built.
  _document.reset();
  _document = std::make_unique<CairoDocument>(format_, width, height);
  _document->fill_page(parse_colour(background));
  _foreground = parse_colour(foreground);
}

void VectorWriter::paint_line(const ModuleLine& line) {
  // Spaces are the page's own background; only the bars are drawn.
  for (const ModuleRun& run : line.runs)
    if (run.dark) paint_rectangle(run.x, line.top, run.width, line.height, Ink::foreground);
}

// Dark runs from paint_line() pass through here too, so the test below also decides whether bars
// are drawn.
void VectorWriter::paint_rectangle(double x, double y, double width, double height, Ink ink) {
  // A foreground named as the background is the page itself too.
  if (ink == Ink::background || foreground == background) return;
  _document->fill_rectangle(x, y, width, height, _foreground);
}

void VectorWriter::paint_text(double x, double y) {
  // The document measures in millimetres, so the font size is converted from points.
  _document->text(human.empty() ? text : human, x, y, pt2mm(font_size), _foreground,
                  CairoDocument::Anchor::middle);
}

void VectorWriter::paint_label(double x, double baseline, const std::string& label, double size) {
  _document->text(label, x, baseline, pt2mm(size), _foreground, CairoDocument::Anchor::middle);
}

RenderOutput VectorWriter::finish() {
  // If this throws, the document stays until the next begin() replaces it.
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
