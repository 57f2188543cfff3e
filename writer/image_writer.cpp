#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING

#include "writer/image_writer.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "core/text_case.hpp"
#include "writer/file_output.hpp"
#include "writer/imaging/codecs.hpp"
#include "writer/imaging/font.hpp"

namespace zebrant {

ImageWriter::ImageWriter() = default;

bool ImageWriter::set_option(std::string_view name, const OptionValue& value) {
  if (name == "format")
    format = value.as_text(name);
  else if (name == "dpi")
    dpi = value.as_number(name);
  else if (name == "snap_to_dots")
    snap_to_dots = value.as_bool(name);
  else if (name == "most_pixels")
    most_pixels = value.as_integer(name);
  else
    return BaseWriter::set_option(name, value);
  return true;
}

double ImageWriter::effective_module_width() const {
  return snap_to_dots ? whole_dots(module_width, dpi, 1) : module_width;
}

double ImageWriter::effective_quiet_zone() const {
  return snap_to_dots ? whole_dot_quiet_zone(dpi) : quiet_zone;
}

double ImageWriter::_column(double x) const {
  const double column = mm2px(x, dpi);
  return snap_to_dots ? std::round(column) : column;
}

double ImageWriter::_row(double y) const {
  const double row = mm2px(y, dpi);
  // A matrix's rows, like snapped columns, lie on edges that the conversion
  // may miss by a hair either way.
  if (!presentation().matrix) return row;
  const double nearest = std::round(row);
  return std::abs(row - nearest) < 1e-6 ? nearest : row;
}

void ImageWriter::begin(const ModulePattern& code) {
  const int modules = static_cast<int>(code.front().size()), lines = static_cast<int>(code.size());
  auto [width, height] = calculate_size(modules, lines, dpi);
  // A snapped width is a whole number of dots that truncation could miss by one.
  if (snap_to_dots)
    width = static_cast<int>(_column(presentation().matrix
                                         ? calculate_size_mm(modules, lines).first
                                         : 2 * effective_quiet_zone() + modules * effective_module_width()));
  if (presentation().matrix) height = static_cast<int>(_row(calculate_size_mm(modules, lines).second));
  if (most_pixels > 0 && static_cast<std::int64_t>(width) * height > most_pixels) {
    throw std::length_error("Image of " + std::to_string(width) + " x " + std::to_string(height) +
                            " pixels is more than the " + std::to_string(most_pixels) + " pixels allowed.");
  }
  _image.reset();  // release the last render before allocating the next
  _background = parse_colour(background);
  _foreground = parse_colour(foreground);
  _image.emplace(width, height, PixelFormat::RGB, Image::Unset{});
  _band.reset();
  _rows_of_line.reset();
  _fresh_from = 0;
  _two_colours = true;
  _repeats.assign(static_cast<std::size_t>(height), 0);
  _last_hints = EncodingHints{};
  _last_pixels = nullptr;
}

void ImageWriter::_rows_changed(int first, int last) {
  const int end = std::min(last + 1, _image->height() - 1);
  for (int y = std::max(first, 0); y <= end; ++y) _repeats[static_cast<std::size_t>(y)] = 0;
}

void ImageWriter::_row_copied_down(int source, int last) {
  _image->copy_row_down(source, last);
  for (int y = source + 1; y <= last; ++y) _repeats[static_cast<std::size_t>(y)] = 1;
  // The row below the copies no longer follows the row it followed.
  if (last + 1 < _image->height()) _repeats[static_cast<std::size_t>(last) + 1] = 0;
}

// The modules of a line share their rows: each run is painted on the band's
// first row only, and that row is copied down once the band is complete. The
// pixels are those of painting every run as a rectangle whole, at a fraction
// of the cost.
void ImageWriter::paint_line(const ModuleLine& line) {
  const std::optional<Image::Span>& rows = _module_rows(line.top, line.height);
  if (!rows) return;
  for (const ModuleRun& run : line.runs) {
    // A light run on a band of fresh rows paints the background that its row
    // already holds.
    if (!run.dark && _band && _band_fresh && _band->top == rows->first && _band->bottom == rows->last)
      continue;
    _paint_run(run.x, run.width, *rows, run.dark);
  }
}

void ImageWriter::_paint_run(double x, double width, const Image::Span& rows, bool dark) {
  const double right_edge = _column(x + width);
  std::optional<Image::Span> columns = _image->covered_columns(_column(x), right_edge);
  if (!columns) return;
  // A run ends where its width ends: the column of its right edge belongs to
  // what follows. Within a line the next run paints that column anyway; at the
  // end of a line this keeps the last bar as narrow as its element.
  const double last_column = std::trunc(right_edge) - 1;
  if (last_column < columns->first) return;
  if (last_column < columns->last) columns->last = static_cast<int>(last_column);
  const auto pixels = PixelRect{columns->first, rows.first, columns->last, rows.last};
  // A band grows only by runs of its rows that touch it, so that it stays
  // one span without gaps; a fresh band's rows are copied whole, gaps and
  // all, so every run of its rows joins it (a matrix's dark runs).
  const bool same_rows = _band && _band->top == pixels.top && _band->bottom == pixels.bottom;
  const bool joins_band =
      same_rows && (_band_fresh || (pixels.left <= _band->right + 1 && pixels.right >= _band->left - 1));
  if (joins_band) {
    _band->left = std::min(_band->left, pixels.left);
    _band->right = std::max(_band->right, pixels.right);
  } else {
    _complete_band();
    _band_fresh = pixels.top >= _fresh_from;
    _fill_background_to(_band_fresh ? pixels.top : pixels.bottom);
    _band = pixels;
    _fresh_from = std::max(_fresh_from, pixels.bottom + 1);
  }
  _image->fill_pixels(PixelRect{pixels.left, pixels.top, pixels.right, pixels.top},
                      _colour(dark ? Ink::foreground : Ink::background));
  _rows_changed(pixels.top, pixels.top);
}

// Every run of a line has the line's rows: they are found once a line.
const std::optional<Image::Span>& ImageWriter::_module_rows(double y, double height) {
  if (_rows_of_line && _rows_of_line->y == y && _rows_of_line->height == height) return _rows_of_line->rows;
  const double bottom_edge = _row(y + height);
  std::optional<Image::Span> rows = _image->covered_rows(_row(y), bottom_edge);
  // A matrix's rows tile like its columns: the row of a module's bottom edge
  // belongs to the row of modules below.
  if (rows && presentation().matrix) {
    const double last_row = std::trunc(bottom_edge) - 1;
    if (last_row < rows->first)
      rows.reset();
    else if (last_row < rows->last)
      rows->last = static_cast<int>(last_row);
  }
  _rows_of_line = RowsOfLine{y, height, rows};
  return _rows_of_line->rows;
}

void ImageWriter::_complete_band() {
  if (!_band) return;
  // Rows painted by nothing else hold the background beside the band, as its
  // first row does: whole rows are copied, and the image knows them repeated.
  if (_band_fresh) {
    _row_copied_down(_band->top, _band->bottom);
  } else {
    _image->copy_row_span(_band->top, _band->left, _band->right, _band->top + 1, _band->bottom);
    _rows_changed(_band->top + 1, _band->bottom);
  }
  _band.reset();
}

void ImageWriter::_fill_background_to(int last_row) {
  if (last_row >= _fresh_from) {
    _image->fill_pixels(PixelRect{0, _fresh_from, _image->width() - 1, _fresh_from}, _background);
    _rows_changed(_fresh_from, _fresh_from);
    _row_copied_down(_fresh_from, last_row);
  }
  _fresh_from = std::max(_fresh_from, last_row + 1);
}

void ImageWriter::_complete_rows() {
  _complete_band();
  _fill_background_to(_image->height() - 1);
}

void ImageWriter::paint_text(double x, double y) {
  _two_colours = false;
  _complete_rows();
  const Font font(font_file, font_size * 2);
  const TextExtent extent = font.measure(text);
  // Whole-number division rounded down; the extent is never negative.
  const double left = mm2px(x, dpi) - extent.width / 2;
  const double top = mm2px(y, dpi) - extent.height / 4;
  if (const std::optional<Image::Span> rows = font.draw(*_image, left, top, text, _foreground))
    _rows_changed(rows->first, rows->last);
}

// Rectangles tile without overlap: the pixel edges are those of their corners
// truncated, the right and bottom edges excluded (one pixel at least). So an
// extended bar below a module run is exactly as wide as the run shows.
void ImageWriter::paint_rectangle(double x, double y, double width, double height, Ink ink) {
  _complete_rows();
  const auto edge = [](double pixels) { return pixels < 0 ? 0.0 : std::trunc(pixels); };
  const double left = edge(mm2px(x, dpi)), top = edge(mm2px(y, dpi));
  const double right = std::max(left, edge(mm2px(x + width, dpi)) - 1);
  const double bottom = std::max(top, edge(mm2px(y + height, dpi)) - 1);
  _image->fill_rectangle(left, top, right, bottom, _colour(ink));
  const double rows = _image->height();
  _rows_changed(static_cast<int>(std::min(top, rows)), static_cast<int>(std::min(bottom, rows)));
}

// The text's baseline on row `baseline`, its middle at x.
void ImageWriter::paint_label(double x, double baseline, const std::string& label, double size) {
  _two_colours = false;
  _complete_rows();
  const Font font(font_file, size * 2);
  const TextExtent extent = font.measure(label);
  if (const std::optional<Image::Span> rows =
          font.draw(*_image, mm2px(x, dpi) - extent.width / 2, mm2px(baseline, dpi) - font.ascent(), label,
                    _foreground))
    _rows_changed(rows->first, rows->last);
}

// The image goes to the caller without a copy (a label sheet's copy costs as
// much as painting it), so the writer holds no pixels between renders.
RenderOutput ImageWriter::finish() {
  _complete_rows();
  Image image = std::move(*_image);
  _image.reset();
  _last_hints.repeats = std::move(_repeats);
  _repeats.clear();
  if (_two_colours) _last_hints.two_colours = {{_background, _foreground}};
  _last_pixels = image.data().data();
  return image;
}

const EncodingHints& ImageWriter::_hints_for(const Image& image) const {
  static const EncodingHints kNothingKnown;
  // A caller's own image, or one from before the last render, gets nothing.
  const bool last = _last_pixels != nullptr && std::as_const(image).data().data() == _last_pixels &&
                    _last_hints.repeats.size() == static_cast<std::size_t>(image.height());
  return last ? _last_hints : kNothingKnown;
}

std::string ImageWriter::save_rendered(const std::string& filename, const RenderOutput& output) {
  std::optional<OutputFile> file = rendered_file(filename, output);
  write_file_atomically(file->path, file->bytes);
  return std::move(file->path);
}

std::optional<BaseWriter::OutputFile> ImageWriter::rendered_file(const std::string& filename,
                                                                 const RenderOutput& output) {
  const auto* image = std::get_if<Image>(&output);
  if (image == nullptr) throw std::invalid_argument("The raster writer saves images only.");
  return OutputFile{filename + "." + ascii_lower(format),
                    encode_image(*image, format, dpi, _hints_for(*image))};
}

void ImageWriter::write_rendered(const RenderOutput& output, std::ostream& out) {
  if (const auto* image = std::get_if<Image>(&output)) {
    encode_image(*image, format, out, dpi, _hints_for(*image));
  } else {
    BaseWriter::write(output, out);
  }
}

std::optional<BaseWriter::OutputFile> ImageWriter::output_file(const std::string& filename,
                                                               const RenderOutput& output) {
  const auto* image = std::get_if<Image>(&output);
  if (image == nullptr) throw std::invalid_argument("The raster writer saves images only.");
  return OutputFile{filename + "." + ascii_lower(format), encode_image(*image, format, dpi)};
}

void ImageWriter::write(const RenderOutput& output, std::ostream& out) {
  if (const auto* image = std::get_if<Image>(&output)) {
    encode_image(*image, format, out, dpi);
  } else {
    BaseWriter::write(output, out);
  }
}

}  // namespace zebrant

#endif  // ZEBRANT_HAS_IMAGING
