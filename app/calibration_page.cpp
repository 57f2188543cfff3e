/*
 * Draws a landscape page of rulers, crosses and instructions from which a user works out a
 * printer's scale and offset. save_calibration_pdf reads the paper, has calibration_page_pdf build
 * the PDF in memory, and then writes it. The positions from cross_marks serve both the drawing and
 * the expected distances in the text, so the two agree. Coordinates are millimetres from the
 * paper's top-left corner.
 */
#include "app/calibration_page.hpp"

#include <cmath>
#include <exception>

#include "core/error_message.hpp"
#include "writer/file_output.hpp"
#include "writer/vector/cairo_document.hpp"

namespace labrivo {

namespace {

using zebrant::CairoDocument;

constexpr zebrant::Rgba kBlack{0, 0, 0, 255};
constexpr double kLine = 0.2;       // mm: ticks and crosses
// Also the known position of A in the printed offset formulas, so moving the cross moves the
// formulas with it.
constexpr double kCrossInset = 40;  // mm from the paper's edges to the outer crosses
constexpr double kCrossArm = 6;     // mm from a cross's centre to the end of an arm
constexpr double kTextSize = 3.5;   // mm: the em size of the page's text
constexpr double kNumberSize = 2.5;

std::string whole(double millimetres) { return std::to_string(static_cast<long>(std::lround(millimetres))); }

// Ticks every millimetre along one edge from kRulerStart on: longer at every
// fifth and tenth, with the distance from the paper's edge written at every tenth.
void ruler(CairoDocument& page, double length, bool horizontal) {
  // `mm` counts from the ruler's start, but the numbers are distances from the paper's edge: with
  // a start of 20, the tick at mm = 10 is labelled 30. The zero tick has no number because both
  // rulers begin at that corner.
  for (int mm = 0; mm <= static_cast<int>(length); ++mm) {
    const double tick = mm % 10 == 0 ? 6 : mm % 5 == 0 ? 4 : 2.5;
    const double along = kRulerStart + mm;
    if (horizontal) {
      page.line(along, kRulerStart, along, kRulerStart + tick, kLine, kBlack);
      if (mm % 10 == 0 && mm > 0)
        page.text(whole(along), along, kRulerStart + 6 + kNumberSize, kNumberSize, kBlack,
                  CairoDocument::Anchor::middle);
    } else {
      page.line(kRulerStart, along, kRulerStart + tick, along, kLine, kBlack);
      if (mm % 10 == 0 && mm > 0)
        page.text(whole(along), kRulerStart + 7, along + kNumberSize / 3, kNumberSize, kBlack);
    }
  }
  // The ruler's spine.
  if (horizontal)
    page.line(kRulerStart, kRulerStart, kRulerStart + std::floor(length), kRulerStart, kLine, kBlack);
  else
    page.line(kRulerStart, kRulerStart, kRulerStart, kRulerStart + std::floor(length), kLine, kBlack);
}

void cross(CairoDocument& page, const CrossMark& mark, const std::string& name) {
  page.line(mark.x - kCrossArm, mark.y, mark.x + kCrossArm, mark.y, kLine, kBlack);
  page.line(mark.x, mark.y - kCrossArm, mark.x, mark.y + kCrossArm, kLine, kBlack);
  page.text(name + " (" + whole(mark.x) + ", " + whole(mark.y) + ")", mark.x + 1.5, mark.y - 1.5, kNumberSize,
            kBlack);
}

}  // namespace

// The order matters: the second mark shares its y with the first and the third shares its x, so
// the distances between them are purely horizontal and purely vertical. The caller names the marks
// A to D by position, and a further mark would need a further name there.
std::vector<CrossMark> cross_marks(Paper paper) {
  const PaperSize size = landscape_size(paper);
  // Whole millimetres, so that the page can name them exactly.
  return {{kCrossInset, kCrossInset},
          {std::floor(size.width - kCrossInset), kCrossInset},
          {kCrossInset, std::floor(size.height - kCrossInset)},
          {std::floor(size.width / 2), std::floor(size.height / 2)}};
}

// For a side of 297 mm: (297 - 20 - 20) / 10 = 25.7, floored to 25, gives 250 mm. The ruler then
// ends at 270 mm, and the floor leaves at least 20 mm free before the far edge.
double ruler_length(double paper_side) { return std::floor((paper_side - kRulerStart - 20) / 10) * 10; }

std::string calibration_page_pdf(Paper paper) {
  const PaperSize size = landscape_size(paper);
  CairoDocument page(zebrant::VectorFormat::PDF, size.width, size.height);
  ruler(page, ruler_length(size.width), true);
  ruler(page, ruler_length(size.height), false);
  const std::vector<CrossMark> marks = cross_marks(paper);
  const char* names[] = {"A", "B", "C", "D"};
  for (std::size_t i = 0; i < marks.size(); ++i) cross(page, marks[i], names[i]);

  // On a page of 297 by 210 mm, A is at (40, 40), B at x = 257 and C at y = 170, so the spans are
  // 217 and 130. If a user measures h = 215 and a = 41, the printed formulas give a scale of 100 *
  // 217 / 215 = 100.93 percent and an offset of 40 - 41 * 1.0093 = -1.38 mm.
  const double span_x = marks[1].x - marks[0].x, span_y = marks[2].y - marks[0].y;
  const std::string lines[] = {
      std::string("Labrivo printer calibration: ") + paper_name(paper) +
          ", landscape. Positions in mm from the",
      "paper's top-left corner. Print at actual size (100 %, no fit to page), then measure:",
      "  a = paper's left edge to the centre of A, b = paper's top edge to the centre of A,",
      "  h = centre of A to centre of B (should be " + whole(span_x) +
          "), v = centre of A to centre of C (should be " + whole(span_y) + ").",
      "Enter in labrivo-print.ini, beside conf.ini:",
      "  scale_x_percent = 100 * " + whole(span_x) + " / h      scale_y_percent = 100 * " + whole(span_y) +
          " / v",
      "  offset_x_mm = " + whole(kCrossInset) + " - a * scale_x_percent / 100      offset_y_mm = " +
          whole(kCrossInset) + " - b * scale_y_percent / 100",
      "This page is always printed without correction; label PDFs and printing use it.",
  };
  // Starts 18 mm below the middle, which clears the lower arm of cross D; that arm ends about 6 mm
  // below the middle.
  double y = size.height / 2 + 18;
  for (const std::string& line : lines) {
    page.text(line, 55, y, kTextSize * 0.8, kBlack);
    y += kTextSize * 1.25;
  }
  return page.finish();
}

int save_calibration_pdf(std::ostream& err, const std::filesystem::path& folder) {
  try {
    const PrintCalibration calibration = read_calibration(folder);
    const std::filesystem::path path = folder / kCalibrationPdfName;
    // The page is finished as bytes before the write begins, so an error while drawing leaves
    // nothing on disk.
    zebrant::write_file_atomically(path.string(), calibration_page_pdf(calibration.paper));
    err << "labrivo: saved " << kCalibrationPdfName << " (" << paper_name(calibration.paper) << ", landscape)"
        << std::endl;
    return 0;
  } catch (const std::exception& error) {
    err << "labrivo: " << zebrant::message_of(error) << std::endl;
    return 1;
  }
}

}  // namespace labrivo
