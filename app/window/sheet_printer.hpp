// Printing label sheets at true size: each sheet's 300-dpi image drawn at its
// size in millimetres, centred on the calibrated paper, never fitted to the page.
#pragma once

#include <filesystem>
#include <vector>

#include "app/print_calibration.hpp"

class QPrinter;

namespace labrivo {

// Sets the printer to the calibration's paper in landscape, without margins,
// and prints one sheet a page. Throws std::runtime_error when the printer
// cannot be started or a sheet cannot be read.
void print_sheets(QPrinter& printer, const std::vector<std::filesystem::path>& sheets,
                  const PrintCalibration& calibration);

}  // namespace labrivo
