// A run's label sheets as one true-size PDF: one page per sheet, in vectors
// (bars as rectangles, header lines and codes as embedded text), at the
// geometry of the PNG sheet at 300 dpi, centred on landscape paper with the
// printer's calibration applied.
#pragma once

#include <string>
#include <vector>

#include "app/print_calibration.hpp"

namespace zebrant {
class CairoDocument;
}

namespace labrivo {

// What one sheet shows: the header lines and the codes of its labels in cell
// order (letter code and number, as the symbols encode them; empty for a cell
// left blank).
struct SheetLabels {
  std::string top_text;
  std::string bottom_text;
  std::vector<std::string> codes;
};

// The sheet's size on paper: 2750 by 2125 pixels at 300 dpi.
inline constexpr double kSheetWidthMm = 2750 * 25.4 / 300;
inline constexpr double kSheetHeightMm = 2125 * 25.4 / 300;

// "<letter code><first>-<last> barcodes.pdf", "... reprint barcodes.pdf" for a
// reprint, as its sheets are named.
std::string run_pdf_file_name(const std::string& letter_code, const std::string& first_number,
                              const std::string& last_number, bool reprint = false);

class SheetPdf {
 public:
  explicit SheetPdf(const PrintCalibration& calibration);
  ~SheetPdf();
  SheetPdf(const SheetPdf&) = delete;
  SheetPdf& operator=(const SheetPdf&) = delete;

  // Draws one sheet on a page of its own. Throws the library's errors for a
  // code that Code 39 cannot encode.
  void add_sheet(const SheetLabels& sheet);
  int pages() const { return pages_; }

  // The document's bytes; nothing can be added afterwards.
  std::string finish();

 private:
  PrintCalibration calibration_;
  std::unique_ptr<zebrant::CairoDocument> document_;
  int pages_ = 0;
};

}  // namespace labrivo
