// The two-dimensional symbols: QR Code, Data Matrix and GS1 Data Matrix. Each
// is a matrix of square modules that the layout engine draws row by row with
// its quiet zone on all four sides; the encoders are in matrix_encoding.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "symbology/base.hpp"
#include "symbology/matrix_encoding.hpp"

namespace zebrant {

// What the two-dimensional symbols share: the data, the matrix made from it
// when the symbol is constructed, and square modules with a quiet zone of a
// number of modules.
class MatrixBarcode : public Barcode {
 public:
  std::string get_fullcode() const override { return code; }
  // The matrix, made again when `code` was changed since.
  ModulePattern build() override;
  Presentation presentation(const std::string& printed) const override;

  // The data as given (UTF-8 text; for GS1, the bracketed element strings).
  std::string code;

 protected:
  // Refuses empty data and data that is not UTF-8 with IllegalCharacterError.
  MatrixBarcode(std::string code, std::shared_ptr<BaseWriter> writer, std::string_view name);
  // Makes the matrix of `code`; called by the subclass constructor, so that
  // data that does not fit is refused before anything is drawn.
  void encode_now();
  // Module width `module` mm and a quiet zone of `quiet_modules` modules,
  // unless the caller's options set them; the quiet zone follows the
  // caller's module width. No text is printed unless `write_text` is true in
  // the caller's options or a text is given.
  RenderOutput render_matrix(double module, int quiet_modules,
                             const std::optional<WriterOptions>& writer_options,
                             const std::optional<std::string>& text);

 private:
  virtual ModulePattern encode() const = 0;
  ModulePattern matrix_;
  std::string encoded_code_;
};

class QRCode : public MatrixBarcode {
 public:
  static constexpr std::string_view exported_name = "QRCode";
  static constexpr std::string_view name = "QR Code";
  static constexpr double MODULE = 0.5;    // mm
  static constexpr int QUIET_MODULES = 4;  // the quiet zone, in modules

  // `version` 0 lets the data choose; 1 to 40 is the smallest version used.
  // Another version is refused with std::invalid_argument.
  explicit QRCode(std::string code, std::shared_ptr<BaseWriter> writer = nullptr,
                  QrErrorCorrection error_correction = QrErrorCorrection::M, int version = 0);

  RenderOutput render(const std::optional<WriterOptions>& writer_options = std::nullopt,
                      const std::optional<std::string>& text = std::nullopt) override;
  std::string_view class_name() const override { return exported_name; }

  QrErrorCorrection error_correction;
  int version;

 private:
  ModulePattern encode() const override;
};

class DataMatrix : public MatrixBarcode {
 public:
  static constexpr std::string_view exported_name = "DataMatrix";
  static constexpr std::string_view name = "Data Matrix";
  static constexpr double MODULE = 0.4;    // mm
  static constexpr int QUIET_MODULES = 1;  // the quiet zone, in modules

  // Without a size, the smallest square that holds the data.
  explicit DataMatrix(std::string code, std::shared_ptr<BaseWriter> writer = nullptr,
                      std::optional<MatrixSize> size = std::nullopt);

  RenderOutput render(const std::optional<WriterOptions>& writer_options = std::nullopt,
                      const std::optional<std::string>& text = std::nullopt) override;
  std::string_view class_name() const override { return exported_name; }

  std::optional<MatrixSize> size;

 protected:
  struct Gs1Data {};
  DataMatrix(Gs1Data, std::string code, std::shared_ptr<BaseWriter> writer, std::optional<MatrixSize> size);

 private:
  ModulePattern encode() const override;
  bool gs1_ = false;
};

// GS1 Data Matrix: GS1 element strings in the bracketed form
// "(01)09506000134352(17)261231(10)AB-123", led by FNC1.
class Gs1DataMatrix : public DataMatrix {
 public:
  static constexpr std::string_view exported_name = "Gs1DataMatrix";
  static constexpr std::string_view name = "GS1 Data Matrix";

  // Refuses malformed element strings (see parse_gs1_elements).
  explicit Gs1DataMatrix(std::string code, std::shared_ptr<BaseWriter> writer = nullptr,
                         std::optional<MatrixSize> size = std::nullopt);
  std::string_view class_name() const override { return exported_name; }
};

}  // namespace zebrant
