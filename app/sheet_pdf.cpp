#include "app/sheet_pdf.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/caption_fit.hpp"
#include "app/label_sheet.hpp"
#include "symbology/registry.hpp"
#include "writer/vector/cairo_document.hpp"

namespace labrivo {

namespace {

using zebrant::CairoDocument;
using zebrant::mm2px;

constexpr zebrant::Rgba kBlack{0, 0, 0, 255};
// The raster writer prints at twice the font size in pixels: 20 pixels for 10 points.
constexpr double kTextPixels = 20;

// Where the layout engine puts a label symbol's bars and text, in millimetres,
// with the options the raster writer gets for a label.
class LabelGeometry : public zebrant::BaseWriter {
 public:
  struct Bar {
    double x, width;
  };
  LabelGeometry()
      : BaseWriter(
            [this](const zebrant::ModulePattern& code) { modules = static_cast<int>(code.front().size()); },
            [this](double x, double, double width, const std::string& colour) {
              if (colour == foreground) bars.push_back({x, width});
            },
            [this](double x, double y) { text_x = x, text_y = y; },
            [] { return zebrant::RenderOutput(std::string()); }) {}

  int modules = 0;
  std::vector<Bar> bars;
  double text_x = 0, text_y = 0;
};

// The label's symbol laid out as the run lays it out for the PNG sheet.
struct LabelLayout {
  std::vector<LabelGeometry::Bar> bars;  // pixels from the symbol's left edge
  double text_x = 0, text_y = 0;         // pixels in the symbol image
  int width = 0;                         // the symbol image's width in whole pixels
  std::string text;                      // the printed code (capitals, as the symbol has it)
};

LabelLayout lay_out(const std::string& code) {
  auto geometry = std::make_shared<LabelGeometry>();
  auto symbol = zebrant::get_barcode_class("code39")(code, geometry, {{"add_checksum", false}});
  symbol->render();
  LabelLayout layout;
  layout.text = symbol->get_fullcode();
  for (const auto& bar : geometry->bars)
    layout.bars.push_back({mm2px(bar.x), mm2px(bar.x + bar.width) - mm2px(bar.x)});
  layout.text_x = mm2px(geometry->text_x);
  layout.text_y = mm2px(geometry->text_y);
  layout.width = geometry->calculate_size(geometry->modules, 1).first;
  return layout;
}

// The raster writer's text placement: the top of the layout box lies a quarter
// of the text's height (whole pixels) above the reference line, and the
// baseline one ascent below that top. Returns the baseline's row in the image.
double baseline_row(CairoDocument& document, const std::string& text, double reference_row) {
  const double ascent = std::round(document.ascent(kTextPixels));
  const double height = std::round(ascent + document.ink_below_baseline(text, kTextPixels));
  return std::trunc(reference_row - std::floor(height / 4)) + ascent;
}

// Draws the label of `code` in the cell whose top-left pixel is (left, top).
void draw_label(CairoDocument& document, const SheetLabels& sheet, const std::string& code, double left,
                double top) {
  const LabelLayout layout = lay_out(code);
  // Symbol column c lands at cell column 59 + c (its columns from 1 are pasted at 60),
  // and the bars show from cell row 140 down to row 182.
  for (const auto& bar : layout.bars) {
    document.fill_rectangle(left + kBarsColumn - 1 + bar.x, top + 140, bar.width, 183 - 140, kBlack);
  }
  // The printed code: symbol rows from y - 35 land at cell row 185, that is 60
  // rows up, and its columns from 1 at cell column 50.
  document.text(layout.text, left + 49 + layout.text_x,
                top + baseline_row(document, layout.text, layout.text_y) - 60, kTextPixels, kBlack,
                CairoDocument::Anchor::middle);

  // The caption: the first line's probe rows from 246 land at cell row 90, the
  // second's from 245 at cell row 112; both centred on the bars. Too wide for
  // the cell, both lines get a smaller type size, as the PNG strip shrinks.
  const double widest = std::max(document.text_width(sheet.top_text, kTextPixels),
                                 document.text_width(sheet.bottom_text, kTextPixels));
  const int strip_width = static_cast<int>(std::ceil(widest)) + 12;
  double size = kTextPixels;
  if (widest > 0 && !caption_fits(strip_width, layout.width)) {
    size = kTextPixels * (fitting_caption_width(strip_width, layout.width) - 12) / widest;
  }
  const double centre = left + kBarsColumn - 1 + layout.text_x;
  const struct {
    const std::string& text;
    int shift;
  } lines[] = {{sheet.top_text, 246 - 90}, {sheet.bottom_text, 245 - 112}};
  for (const auto& line : lines) {
    if (line.text.find_first_not_of(' ') == std::string::npos) continue;
    document.text(line.text, centre, top + baseline_row(document, line.text, layout.text_y) - line.shift,
                  size, kBlack, CairoDocument::Anchor::middle);
  }
}

}  // namespace

std::string run_pdf_file_name(const std::string& letter_code, const std::string& first_number,
                              const std::string& last_number, bool reprint) {
  return letter_code + first_number + "-" + last_number + (reprint ? " reprint" : "") + " barcodes.pdf";
}

SheetPdf::SheetPdf(const PrintCalibration& calibration) : calibration_(calibration) {}

SheetPdf::~SheetPdf() = default;

void SheetPdf::add_sheet(const SheetLabels& sheet) {
  const PaperSize paper = landscape_size(calibration_.paper);
  if (!document_) {
    document_ = std::make_unique<CairoDocument>(zebrant::VectorFormat::PDF, paper.width, paper.height);
  } else {
    document_->next_page(paper.width, paper.height);
  }
  ++pages_;
  const Placement place = centred_placement(calibration_, kSheetWidthMm, kSheetHeightMm);
  cairo_t* context = document_->context();
  cairo_save(context);
  cairo_translate(context, place.offset_x, place.offset_y);
  cairo_scale(context, place.scale_x, place.scale_y);
  cairo_translate(context, place.x, place.y);
  // From here on in the PNG sheet's pixels.
  cairo_scale(context, 25.4 / kSheetDpi, 25.4 / kSheetDpi);
  for (std::size_t q = 0; q < sheet.codes.size() && q < static_cast<std::size_t>(kLabelsPerSheet); ++q) {
    // An empty cell (before the start slot of a partly used sheet) stays blank.
    if (sheet.codes[q].empty()) continue;
    const int cell = static_cast<int>(q);
    draw_label(*document_, sheet, sheet.codes[q], kCellWidth * (cell % kSheetColumns),
               kCellHeight * (cell / kSheetColumns));
  }
  cairo_restore(context);
}

std::string SheetPdf::finish() {
  if (!document_) throw std::logic_error("A PDF of no sheets has no pages.");
  std::string bytes = document_->finish();
  document_.reset();
  return bytes;
}

}  // namespace labrivo
