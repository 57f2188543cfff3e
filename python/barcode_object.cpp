/*
 * Keeps one symbol and changes the writer attached to it as different output types are asked for.
 * A render works out its options, takes the mutex, fits the writer and then draws, so that no
 * other render can change the writer in between. The module matrix is built under the same mutex
 * and then kept.
 */
#include "barcode_object.hpp"

#include <algorithm>
#include <stdexcept>
#include <variant>

#include "symbology/read_back.hpp"

namespace zebrant::python {

namespace {

// Found once: every barcode starts with it.
const OutputType& svg_type() {
  static const OutputType& svg = output_type("svg");
  return svg;
}

}  // namespace

// Members are initialised in the order the header declares them: symbol_ needs data_ and settings_
// filled, and full_code_ needs the symbol.
BarcodeObject::BarcodeObject(const BarcodeClass& kind, std::string symbology, std::string data,
                             SymbolSettings settings)
    : symbology_(std::move(symbology)),
      data_(std::move(data)),
      settings_(std::move(settings)),
      // The library's default writer, the SVG writer, serves SVG renders.
      symbol_(kind(data_, nullptr, settings_.constructor)),
      writer_type_(&svg_type()),
      full_code_(symbol_->get_fullcode()) {
  // A failed read-back throws out of the constructor, so no object comes of it.
  if (settings_.verify) verify();
}

// The caller holds mutex_. Types are compared by address, so a copy of an OutputType would get a
// new writer.
void BarcodeObject::use_writer_for(const OutputType& type) {
  if (writer_type_ == &type) return;
  symbol_->writer = make_writer(type);
  // Recorded after make_writer has succeeded: if that throws, the old writer and its type still
  // match.
  writer_type_ = &type;
}

std::string BarcodeObject::file_bytes(const OutputType& type, std::optional<double> dpi) {
  const WriterOptions options = writer_options_for(type, settings_.writer, dpi ? dpi : settings_.dpi);
  const std::lock_guard lock(mutex_);
  use_writer_for(type);
  RenderOutput output = symbol_->render(options, settings_.text);
  // A plain SVG file is the document itself: handed over, not copied.
  if (std::string* document = std::get_if<std::string>(&output);
      document != nullptr && type.writer == Writer::Svg && !type.compressed) {
    return std::move(*document);
  }
  std::optional<BaseWriter::OutputFile> file = symbol_->writer->rendered_file("barcode", output);
  if (!file) throw std::logic_error("The " + std::string(type.name) + " writer made no file.");
  return std::move(file->bytes);
}

void BarcodeObject::verify() {
  static const OutputType& png = output_type("png");
  const WriterOptions options = writer_options_for(png, settings_.writer, settings_.dpi);
  const std::lock_guard lock(mutex_);
  use_writer_for(png);
  const RenderOutput output = symbol_->render(options, settings_.text);
  const Image* image = std::get_if<Image>(&output);
  if (image == nullptr) throw std::logic_error("The raster writer drew no image.");
  verify_read_back(*symbol_, *image);
}

const ModuleMatrix& BarcodeObject::modules() {
  const std::lock_guard lock(mutex_);
  if (!modules_) {
    const ModulePattern pattern = symbol_->build();
    ModuleMatrix matrix;
    matrix.rows = pattern.size();
    // The widest line sets the columns; shorter lines keep the zeros of assign() at their end.
    for (const std::string& line : pattern) matrix.columns = std::max(matrix.columns, line.size());
    matrix.cells.assign(matrix.rows * matrix.columns, 0);
    for (std::size_t row = 0; row < matrix.rows; ++row) {
      for (std::size_t column = 0; column < pattern[row].size(); ++column) {
        // With 3 columns, row 1, column 2 is cell 1 * 3 + 2 = 5.
        matrix.cells[row * matrix.columns + column] = pattern[row][column] == '1' ? 1 : 0;
      }
    }
    modules_ = std::move(matrix);
  }
  // The reference outlives the lock, which holds because the matrix is not changed once set.
  return *modules_;
}

}  // namespace zebrant::python
