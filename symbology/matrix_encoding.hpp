// The encoders of the two-dimensional symbols, behind one small interface:
// data and options in, a matrix of modules out (lines of "1" for a dark
// module and "0" for a light one, without quiet zone). Each is a well-kept
// library's; the Reed-Solomon codes, masks and encodation modes are theirs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "writer/base_writer.hpp"

namespace zebrant {

enum class QrErrorCorrection { L, M, Q, H };

// The level named "L", "M", "Q" or "H" (any letter case); std::nullopt for others.
std::optional<QrErrorCorrection> qr_error_correction_named(std::string_view name);
char qr_error_correction_letter(QrErrorCorrection level);

struct QrEncoding {
  QrErrorCorrection error_correction = QrErrorCorrection::M;
  int min_version = 0;  // 1 to 40, or 0 for the smallest that holds the data
};

// Whether this program has the QR Code encoder, a part of its own (see
// symbology/qr_encoder/); without it, encode_qr throws std::logic_error.
bool qr_encoder_available();

// `data` is UTF-8 text; text beyond ASCII is preceded by the ECI of UTF-8,
// so that readers show it as written. Throws BarcodeError when the data does
// not fit version 40, saying how much fits.
ModulePattern encode_qr(std::string_view data, const QrEncoding& encoding);

// An ECC 200 symbol size: rows by columns.
struct MatrixSize {
  int rows = 0;
  int columns = 0;
  friend bool operator==(const MatrixSize&, const MatrixSize&) = default;
};

// The size named like "16x16" or "12x36" among the ECC 200 sizes; std::nullopt
// for other names.
std::optional<MatrixSize> data_matrix_size_named(std::string_view name);
std::string data_matrix_size_name(MatrixSize size);

struct DataMatrixEncoding {
  std::optional<MatrixSize> size;  // absent: the smallest square that holds the data
  // GS1 data: the group separator (0x1D) stands for FNC1, and FNC1 leads.
  bool gs1 = false;
};

// Throws BarcodeError when the data does not fit the asked size or the
// largest one, saying how much fits.
ModulePattern encode_data_matrix(std::string_view data, const DataMatrixEncoding& encoding);

}  // namespace zebrant
