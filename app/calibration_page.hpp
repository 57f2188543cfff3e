// The calibration page: millimetre rulers along the paper's top and left edges
// and cross marks at known places, printed without any correction so that a
// user can measure what the printer does and enter the correction in
// "labrivo-print.ini".
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/print_calibration.hpp"

namespace labrivo {

inline constexpr const char* kCalibrationPdfName = "labrivo-calibration.pdf";

// Where the rulers start and how long they are, in millimetres from the
// paper's top-left corner, and the centres of the cross marks (whole millimetres).
inline constexpr double kRulerStart = 20;
struct CrossMark {
  double x, y;
};
std::vector<CrossMark> cross_marks(Paper paper);
double ruler_length(double paper_side);  // whole centimetres that fit after kRulerStart, less 20 mm

// The page as PDF bytes, on `paper` in landscape.
std::string calibration_page_pdf(Paper paper);

// `labrivo --calibration-pdf`: reads the paper from "labrivo-print.ini" in
// `folder` and saves "labrivo-calibration.pdf" there. Messages go to `err`;
// returns the exit status (0, or 1 after an error, leaving no file).
int save_calibration_pdf(std::ostream& err, const std::filesystem::path& folder = ".");

}  // namespace labrivo
