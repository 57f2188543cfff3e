// Printing at true size: the paper, and the correction of one printer's offset
// and scale, kept in "labrivo-print.ini" beside "conf.ini":
//
//   paper=letter            letter or a4, always landscape
//   offset_x_mm=0           moves everything printed right (left when negative)
//   offset_y_mm=0           moves everything printed down (up when negative)
//   scale_x_percent=100     stretches everything across the paper
//   scale_y_percent=100     stretches everything down the paper
//
// Read as every Labrivo settings file is (app/ini_file.hpp: comments after "#"
// or ";", a byte order mark, no sections); a missing file or key means the
// default above.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "app/ini_file.hpp"

namespace labrivo {

inline constexpr const char* kCalibrationFileName = "labrivo-print.ini";

enum class Paper { letter, a4 };

struct PrintCalibration {
  Paper paper = Paper::letter;
  double offset_x_mm = 0;
  double offset_y_mm = 0;
  double scale_x_percent = 100;
  double scale_y_percent = 100;
};

// A calibration file that cannot be used; the message names the file, the line
// and the key.
using CalibrationError = IniError;

// The accepted ranges: a correction beyond them is a typing error, not a printer.
inline constexpr double kMostOffsetMm = 50;
inline constexpr double kLeastScalePercent = 50;
inline constexpr double kMostScalePercent = 150;

// Reads the text of a calibration file. Throws CalibrationError.
PrintCalibration parse_calibration(std::string_view text);

// Reads "labrivo-print.ini" in `folder`; the defaults when there is none.
// Throws CalibrationError, also when the file exists but cannot be read.
PrintCalibration read_calibration(const std::filesystem::path& folder = ".");

// The paper in landscape, in millimetres.
struct PaperSize {
  double width;
  double height;
};
PaperSize landscape_size(Paper paper);
const char* paper_name(Paper paper);  // "US Letter" or "A4"

// Where a drawing of `width` by `height` millimetres, centred on the paper,
// lands once the calibration is applied: every point (x, y) of the page is
// printed at (offset_x + x * scale_x, offset_y + y * scale_y).
struct Placement {
  double x, y;                // the drawing's top-left corner on the page, before the correction
  double offset_x, offset_y;  // millimetres
  double scale_x, scale_y;    // factors
};
Placement centred_placement(const PrintCalibration& calibration, double width, double height);

}  // namespace labrivo
