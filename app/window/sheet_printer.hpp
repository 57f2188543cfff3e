// Printing label sheets at true size: each sheet's image drawn at its size in
// millimetres, never fitted to the page, with the printer's correction: a
// 52-up sheet centred on the calibration's paper in landscape, a page of
// another sheet layout on the layout's own paper.
#pragma once

#include <filesystem>
#include <vector>

#include "app/label_layout.hpp"
#include "app/print_calibration.hpp"

class QPrinter;

namespace labrivo {

// Sets the printer to the paper, without margins, and prints one sheet of
// `layout` a page. Throws std::runtime_error when the printer cannot be
// started, a sheet cannot be read, or `layout` is a roll (it prints from its
// ZPL file).
void print_sheets(QPrinter& printer, const std::vector<std::filesystem::path>& sheets,
                  const LabelLayout& layout, const PrintCalibration& calibration);

}  // namespace labrivo
