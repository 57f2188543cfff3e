/*
 * Keeps the data of a two-dimensional symbol together with a cached matrix made from it, and
 * renders it with square modules. Construction has a fixed order: the base class tests the text
 * and sets the writer, the symbol's own options are stored, and encode_now() comes last, so data
 * that the encoder refuses makes the constructor throw. build() returns the cached matrix as long
 * as code still equals the text it was made from. The render() methods pass their module size and
 * quiet zone to render_matrix().
 */
#include "symbology/matrix.hpp"

#include <stdexcept>

#include "core/utf8.hpp"
#include "symbology/errors.hpp"
#include "symbology/gs1_elements.hpp"
#include "symbology/render_defaults.hpp"

namespace zebrant {

namespace {

std::string checked_data(std::string code, std::string_view name) {
  if (code.empty()) throw BarcodeError(std::string(name) + " can not encode an empty code.");
  for (std::size_t position = 0; position < code.size();) {
    const utf8::Character character = utf8::decode_at(code, position);
    if (character.length == 0) {
      throw IllegalCharacterError(std::string(name) + " data must be UTF-8 text; byte " +
                                  std::to_string(position + 1) + " does not begin a UTF-8 character.");
    }
    // Steps over whole characters, so the error names the first byte where decoding fails, counted
    // from 1: "A" followed by a stray 0xFF reports byte 2.
    position += character.length;
  }
  return code;
}

}  // namespace

MatrixBarcode::MatrixBarcode(std::string code_, std::shared_ptr<BaseWriter> writer_, std::string_view name)
    : code(checked_data(std::move(code_), name)) {
  set_writer(std::move(writer_));
}

// The base constructor must not call this, because encode() is still pure virtual there. If
// encode() throws, neither member has changed, so a later build() with the changed code tries
// again instead of returning the old matrix.
void MatrixBarcode::encode_now() {
  matrix_ = encode();
  encoded_code_ = code;
}

ModulePattern MatrixBarcode::build() {
  if (code != encoded_code_) encode_now();
  return matrix_;
}

Presentation MatrixBarcode::presentation(const std::string&) const {
  Presentation matrix;
  matrix.matrix = true;
  return matrix;
}

RenderOutput MatrixBarcode::render_matrix(double module, int quiet_modules,
                                          const std::optional<WriterOptions>& writer_options,
                                          const std::optional<std::string>& text) {
  if (writer_options) {
    // Read before the defaults are built, because the quiet zone is computed from it: a QR Code
    // has 0.5 * 4 = 2 mm by default, and 4 mm when the caller asks for modules of 1 mm.
    if (const OptionValue* given = writer_options->find("module_width"))
      module = given->as_number("module_width");
  }
  // No text unless asked (write_text, or a text): a text under a small symbol
  // moves the image's middle off it, where some readers start looking.
  return render_over_defaults(
      *this, {{"module_width", module}, {"quiet_zone", module * quiet_modules}, {"write_text", false}},
      writer_options, text);
}

QRCode::QRCode(std::string code_, std::shared_ptr<BaseWriter> writer_, QrErrorCorrection error_correction_,
               int version_)
    : MatrixBarcode(std::move(code_), std::move(writer_), name),
      error_correction(error_correction_),
      version(version_) {
  if (version < 0 || version > 40) {
    throw std::invalid_argument("A QR Code version is 1 to 40, not " + std::to_string(version) + ".");
  }
  // encode() reads error_correction and version, so both must be set and the range tested by now.
  encode_now();
}

ModulePattern QRCode::encode() const { return encode_qr(code, {error_correction, version}); }

RenderOutput QRCode::render(const std::optional<WriterOptions>& writer_options,
                            const std::optional<std::string>& text) {
  return render_matrix(MODULE, QUIET_MODULES, writer_options, text);
}

DataMatrix::DataMatrix(std::string code_, std::shared_ptr<BaseWriter> writer_,
                       std::optional<MatrixSize> size_)
    : MatrixBarcode(std::move(code_), std::move(writer_), name), size(size_) {
  encode_now();
}

DataMatrix::DataMatrix(Gs1Data, std::string code_, std::shared_ptr<BaseWriter> writer_,
                       std::optional<MatrixSize> size_)
    : MatrixBarcode(std::move(code_), std::move(writer_), Gs1DataMatrix::name), size(size_), gs1_(true) {
  // gs1_ is already true here, so this first encoding takes the GS1 branch of encode().
  encode_now();
}

ModulePattern DataMatrix::encode() const {
  if (!gs1_) return encode_data_matrix(code, {size, false});
  // code keeps its bracketed form for get_fullcode(); the element string is derived afresh for
  // each encoding.
  return encode_data_matrix(gs1_element_string(parse_gs1_elements(code)), {size, true});
}

RenderOutput DataMatrix::render(const std::optional<WriterOptions>& writer_options,
                                const std::optional<std::string>& text) {
  return render_matrix(MODULE, QUIET_MODULES, writer_options, text);
}

Gs1DataMatrix::Gs1DataMatrix(std::string code_, std::shared_ptr<BaseWriter> writer_,
                             std::optional<MatrixSize> size_)
    : DataMatrix(Gs1Data{}, std::move(code_), std::move(writer_), size_) {}

}  // namespace zebrant
