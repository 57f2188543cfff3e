#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING

#include "writer/image_writer.hpp"

#include <algorithm>

#include "core/text_case.hpp"
#include "writer/imaging/codecs.hpp"
#include "writer/imaging/font.hpp"
#include "writer/imaging/font_location.hpp"

namespace zebrant {

const std::string& PATH() {
  static const std::string path = first_folder_holding(font_folder_candidates(), kFontFileName).string();
  return path;
}

std::string FONT() {
  // Fixed with PATH; every writer starts with it, so it is joined once.
  static const std::string font = (std::filesystem::path(PATH()) / kFontFileName).string();
  return font;
}

ImageWriter::ImageWriter() : BaseWriter(nullptr, nullptr, nullptr, nullptr) {
  register_callback("initialize", InitializeFn([this](const ModulePattern& code) { _init(code); }));
  register_callback("paint_module",
                    PaintModuleFn([this](double x, double y, double width, const std::string& colour) {
                      _paint_module(x, y, width, colour);
                    }));
  register_callback("paint_text", PaintTextFn([this](double x, double y) { _paint_text(x, y); }));
  register_callback("finish", FinishFn([this] { return _finish(); }));
}

bool ImageWriter::set_option(std::string_view name, const OptionValue& value) {
  if (name == "format")
    format = value.as_text(name);
  else if (name == "dpi")
    dpi = value.as_number(name);
  else
    return BaseWriter::set_option(name, value);
  return true;
}

void ImageWriter::_init(const ModulePattern& code) {
  const auto [width, height] =
      calculate_size(static_cast<int>(code.front().size()), static_cast<int>(code.size()), dpi);
  _image.reset();  // release the last render before allocating the next
  _background = parse_colour(background);
  _foreground = parse_colour(foreground);
  _image.emplace(width, height, PixelFormat::RGB, _background);
  _band.reset();
}

// The modules of a line share their rows: each is painted on the band's first
// row only, and that row is copied down once the band is complete. The pixels
// are those of painting every rectangle whole, at a fraction of the cost.
void ImageWriter::_paint_module(double x, double y, double width, const std::string& colour) {
  // The layout engine passes the foreground or background name; others are parsed.
  const Rgba rgb = colour == foreground   ? _foreground
                   : colour == background ? _background
                                          : parse_colour(colour);
  const std::optional<PixelRect> pixels = _image->covered_pixels(
      mm2px(x, dpi), mm2px(y, dpi), mm2px(x + width, dpi), mm2px(y + module_height, dpi));
  if (!pixels) return;
  // A band grows only by rectangles of its rows that touch it, so that it
  // stays one span without gaps.
  const bool joins_band = _band && _band->top == pixels->top && _band->bottom == pixels->bottom &&
                          pixels->left <= _band->right + 1 && pixels->right >= _band->left - 1;
  if (joins_band) {
    _band->left = std::min(_band->left, pixels->left);
    _band->right = std::max(_band->right, pixels->right);
  } else {
    _complete_band();
    _band = pixels;
  }
  _image->fill_pixels(PixelRect{pixels->left, pixels->top, pixels->right, pixels->top}, rgb);
}

void ImageWriter::_complete_band() {
  if (_band) _image->copy_row_span(_band->top, _band->left, _band->right, _band->top + 1, _band->bottom);
  _band.reset();
}

void ImageWriter::_paint_text(double x, double y) {
  _complete_band();
  const Font font(font_file, font_size * 2);
  const TextExtent extent = font.measure(text);
  // Whole-number division rounded down; the extent is never negative.
  const double left = mm2px(x, dpi) - extent.width / 2;
  const double top = mm2px(y, dpi) - extent.height / 4;
  font.draw(*_image, left, top, text, _foreground);
}

// The image goes to the caller without a copy (a label sheet's copy costs as
// much as painting it), so the writer holds no pixels between renders.
RenderOutput ImageWriter::_finish() {
  _complete_band();
  Image image = std::move(*_image);
  _image.reset();
  return image;
}

std::string ImageWriter::save(const std::string& filename, const RenderOutput& output) {
  const auto* image = std::get_if<Image>(&output);
  if (image == nullptr) throw std::invalid_argument("The raster writer saves images only.");
  const std::string path = filename + "." + ascii_lower(format);
  save_image(*image, path, format, dpi);
  return path;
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
