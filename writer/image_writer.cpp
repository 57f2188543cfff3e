#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING

#include "writer/image_writer.hpp"

#include <algorithm>

#include "writer/imaging/codecs.hpp"
#include "writer/imaging/font.hpp"
#include "writer/imaging/font_location.hpp"

namespace zebrant {

const std::string& PATH() {
  static const std::string path = first_folder_holding(font_folder_candidates(), kFontFileName).string();
  return path;
}

std::string FONT() { return (std::filesystem::path(PATH()) / kFontFileName).string(); }

ImageWriter::ImageWriter()
    : BaseWriter(nullptr, nullptr, nullptr, nullptr) {
  register_callback("initialize", InitializeFn([this](const ModulePattern& code) { _init(code); }));
  register_callback("paint_module", PaintModuleFn([this](double x, double y, double width,
                                                         const std::string& colour) {
                      _paint_module(x, y, width, colour);
                    }));
  register_callback("paint_text", PaintTextFn([this](double x, double y) { _paint_text(x, y); }));
  register_callback("finish", FinishFn([this] { return _finish(); }));
}

bool ImageWriter::set_option(std::string_view name, const OptionValue& value) {
  if (name == "format") format = value.as_text(name);
  else if (name == "dpi") dpi = value.as_number(name);
  else return BaseWriter::set_option(name, value);
  return true;
}

void ImageWriter::_init(const ModulePattern& code) {
  const auto [width, height] = calculate_size(static_cast<int>(code.front().size()),
                                              static_cast<int>(code.size()), dpi);
  _image.reset();  // release the last render before allocating the next
  _background = parse_colour(background);
  _foreground = parse_colour(foreground);
  _image.emplace(width, height, PixelFormat::RGB, _background);
}

void ImageWriter::_paint_module(double x, double y, double width, const std::string& colour) {
  // The layout engine passes the foreground or background name; others are parsed.
  const Rgba rgb = colour == foreground ? _foreground : colour == background ? _background : parse_colour(colour);
  _image->fill_rectangle(mm2px(x, dpi), mm2px(y, dpi), mm2px(x + width, dpi), mm2px(y + module_height, dpi), rgb);
}

void ImageWriter::_paint_text(double x, double y) {
  const Font font(font_file, font_size * 2);
  const TextExtent extent = font.measure(text);
  // Whole-number division rounded down; the extent is never negative.
  const double left = mm2px(x, dpi) - extent.width / 2;
  const double top = mm2px(y, dpi) - extent.height / 4;
  font.draw(*_image, left, top, text, _foreground);
}

RenderOutput ImageWriter::_finish() const { return *_image; }

std::string ImageWriter::save(const std::string& filename, const RenderOutput& output) {
  const auto* image = std::get_if<Image>(&output);
  if (image == nullptr) throw std::invalid_argument("The raster writer saves images only.");
  std::string extension = format;
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  const std::string path = filename + "." + extension;
  save_image(*image, path, format, dpi);
  return path;
}

}  // namespace zebrant

#endif  // ZEBRANT_HAS_IMAGING
