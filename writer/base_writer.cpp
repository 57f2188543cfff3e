#include "writer/base_writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

#include "core/utf8.hpp"
#include "writer/file_output.hpp"
#include "writer/imaging_status.hpp"
#include "writer/restore.hpp"
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING
#include "writer/imaging/codecs.hpp"
#endif

namespace zebrant {

double whole_dots(double mm, double dpi, double fewest) {
  return std::max(fewest, std::round(mm2px(mm, dpi))) * 25.4 / dpi;
}

double pt2mm(double pt) { return pt * 0.352777778; }

BaseWriter::BaseWriter(InitializeFn initialize, PaintModuleFn paint_module, PaintTextFn paint_text,
                       FinishFn finish)
    : callbacks_{
          std::move(initialize), std::move(paint_module), std::move(paint_text), std::move(finish), {}, {}} {
  note_imaging_status();  // the writer component's first use
}

BaseWriter::BaseWriter() { note_imaging_status(); }

namespace {

// Truncates a canvas side to whole pixels; a size that is no number or does not
// fit an int is refused rather than converted with undefined behaviour.
int whole_pixels(double pixels) {
  if (std::isnan(pixels)) throw std::length_error("The canvas size is not a number.");
  if (std::fabs(pixels) >= 2147483648.0) {
    // The shortest form that reads back ("1703937007874", "1e+300") always fits
    // 32 characters; a fixed form of a huge size would not.
    char digits[32];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, std::trunc(pixels));
    const std::string size = error == std::errc() ? std::string(digits, end) : "more than 2147483647";
    throw std::length_error("A canvas side of " + size + " pixels is too large to render.");
  }
  return static_cast<int>(pixels);
}

}  // namespace

double BaseWriter::whole_dot_quiet_zone(double dpi) const {
  if (!presentation_.matrix || module_width <= 0) return whole_dots(quiet_zone, dpi, 0);
  // The modules it was given, a part of one counting as a whole one.
  const double modules = std::ceil(quiet_zone / module_width - 1e-9);
  return modules * whole_dots(module_width, dpi, 1);
}

double BaseWriter::side_margin(int modules_per_line) const {
  const double quiet = effective_quiet_zone();
  if (!presentation_.matrix || font_size == 0 || text.empty()) return quiet;
  // The text under a matrix is often wider than the symbol (a web address
  // under a QR Code): the margins grow so that the canvas holds it, with half
  // an em to spare on each side. The font's glyphs advance 0.602 em. A text
  // far wider than any label (the whole data of a large symbol) is cut at
  // the edges of a canvas six times the symbol's width, as a 1D symbol's is
  // at its own.
  constexpr double kAdvancePerEm = 0.602, kWidestCanvasPerSymbol = 6;
  const double em = em_height(font_size);
  const double symbol = modules_per_line * effective_module_width();
  const double text_width = static_cast<double>(utf8::decode(text).size()) * kAdvancePerEm * em;
  const double widest = kWidestCanvasPerSymbol * (symbol + 2 * quiet);
  return std::max(quiet, (std::min(text_width + em, widest) - symbol) / 2);
}

std::pair<double, double> BaseWriter::calculate_size_mm(int modules_per_line, int number_of_lines) const {
  if (presenting()) {
    const PresentedGeometry geometry = presented_geometry(modules_per_line, number_of_lines);
    return {geometry.width, geometry.height};
  }
  const double width = 2 * side_margin(modules_per_line) + modules_per_line * effective_module_width();
  // A matrix has its quiet zone above and below too, and square modules.
  double height = presentation_.matrix
                      ? 2 * effective_quiet_zone() + effective_module_width() * number_of_lines
                      : 2.0 + module_height * number_of_lines;
  if (font_size != 0 && !text.empty()) height += pt2mm(font_size) / 2 + text_distance;
  return {width, height};
}

std::pair<int, int> BaseWriter::calculate_size(int modules_per_line, int number_of_lines, double dpi) const {
  const auto [width, height] = calculate_size_mm(modules_per_line, number_of_lines);
  return {whole_pixels(mm2px(width, dpi)), whole_pixels(mm2px(height, dpi))};
}

namespace {

void expect_action(std::string_view action, std::string_view expected) {
  if (action != expected) {
    throw std::invalid_argument("The operation given for the action '" + std::string(action) +
                                "' is an operation for '" + std::string(expected) + "'.");
  }
}

}  // namespace

bool BaseWriter::paints_text(Painter* own) const {
  return callbacks_.paint_text ? static_cast<bool>(*callbacks_.paint_text) : own != nullptr;
}

void BaseWriter::register_callback(std::string_view action, InitializeFn callback) {
  expect_action(action, "initialize");
  callbacks_.initialize = std::move(callback);
}
void BaseWriter::register_callback(std::string_view action, PaintModuleFn callback) {
  expect_action(action, "paint_module");
  callbacks_.paint_module = std::move(callback);
}
void BaseWriter::register_callback(std::string_view action, PaintTextFn callback) {
  expect_action(action, "paint_text");
  callbacks_.paint_text = std::move(callback);
}
void BaseWriter::register_callback(std::string_view action, FinishFn callback) {
  expect_action(action, "finish");
  callbacks_.finish = std::move(callback);
}

void BaseWriter::register_callback(std::string_view action, PaintRectangleFn callback) {
  expect_action(action, "paint_rectangle");
  callbacks_.paint_rectangle = std::move(callback);
}
void BaseWriter::register_callback(std::string_view action, PaintLabelFn callback) {
  expect_action(action, "paint_label");
  callbacks_.paint_label = std::move(callback);
}

void BaseWriter::set_options(const WriterOptions& options) {
  for (const auto& [key, value] : options) {
    std::string_view name = key;
    while (!name.empty() && name.front() == '_') name.remove_prefix(1);
    set_option(name, value);
  }
}

bool BaseWriter::set_option(std::string_view name, const OptionValue& value) {
  if (name == "module_width")
    module_width = value.as_number(name);
  else if (name == "module_height")
    module_height = value.as_number(name);
  else if (name == "font_size")
    font_size = value.as_number(name);
  else if (name == "quiet_zone")
    quiet_zone = value.as_number(name);
  else if (name == "background")
    background = value.as_text(name);
  else if (name == "foreground")
    foreground = value.as_text(name);
  else if (name == "text")
    text = value.as_text(name);
  else if (name == "human")
    human = value.as_text(name);
  else if (name == "text_distance")
    text_distance = value.as_number(name);
  else if (name == "center_text")
    center_text = value.as_bool(name);
  else if (name == "quiet_zone_marks")
    quiet_zone_marks = value.as_bool(name);
  else
    return false;
  return true;
}

RenderOutput BaseWriter::render(const ModulePattern& code) {
  if (code.empty()) throw std::invalid_argument("A module pattern needs at least one line.");
  Painter* own = own_painter();
  const bool paints_lines =
      callbacks_.paint_module ? static_cast<bool>(*callbacks_.paint_module) : own != nullptr;
  const bool finishes = callbacks_.finish ? static_cast<bool>(*callbacks_.finish) : own != nullptr;
  if (!paints_lines || !finishes)
    throw std::logic_error("A writer needs a paint_module and a finish operation.");
  // The registered operations stand in for the writer's own painting.
  CallbackPainter callbacks(callbacks_, {foreground, background, module_height, text, human, font_size}, own);
  Painter& painter = callbacks_.any() ? callbacks : *own;
  if (presenting()) return render_presented(code, painter);
  const double margin = side_margin(static_cast<int>(code.front().size()));
  const double unit = effective_module_width();
  const bool matrix = presentation_.matrix;
  // A matrix's rows are as tall as its modules are wide, while this render lasts.
  const Restore<double> row_height(module_height, matrix ? unit : module_height);
  painter.begin(code);
  double y = matrix ? effective_quiet_zone() : 1.0;
  double end = margin;  // where the last line's modules end
  for (std::size_t line_index = 0; line_index < code.size(); ++line_index) {
    const std::string& line = code[line_index];
    double x = margin;
    // Runs of equal modules, spaces included (a matrix's light modules are
    // the background it is painted on).
    runs_.clear();
    for (std::size_t i = 0; i < line.size();) {
      std::size_t j = i + 1;
      while (j < line.size() && line[j] == line[i]) ++j;
      const double width = unit * static_cast<double>(j - i);
      const bool dark = line[i] == '1';
      if (dark || !matrix) runs_.push_back(ModuleRun{x, width, dark});
      x += width;
      i = j;
    }
    end = x;
    if (line_index + 1 < code.size() && !matrix) runs_.push_back(ModuleRun{x, margin, false});
    painter.paint_line(ModuleLine{y, module_height, runs_});
    y += module_height;
  }
  if (!text.empty() && paints_text(own)) {
    y += text_distance;
    const double x = center_text ? margin + (end - margin) / 2.0 : margin;
    painter.paint_text(x, y);
  }
  return painter.finish();
}

std::string BaseWriter::save(const std::string& filename, const RenderOutput& output) {
  std::optional<OutputFile> file = output_file(filename, output);
  if (!file) throw std::logic_error("BaseWriter::save is not implemented; use a concrete writer.");
  write_file_atomically(file->path, file->bytes);
  return std::move(file->path);
}

std::optional<BaseWriter::OutputFile> BaseWriter::output_file(const std::string&, const RenderOutput&) {
  return std::nullopt;
}

void BaseWriter::write(const RenderOutput& output, std::ostream& out) {
  if (const auto* image = std::get_if<Image>(&output)) {
#if ZEBRANT_HAS_IMAGING
    encode_image(*image, "PNG", out, kDefaultDpi);
#else
    (void)image;
    throw std::logic_error("This build of the library has no raster output.");
#endif
    return;
  }
  const auto& bytes = std::get<std::string>(output);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace zebrant
