#include "app/layout_pdf.hpp"

#include <cairo.h>

#include <stdexcept>

#include "writer/vector/cairo_document.hpp"

namespace labrivo {

namespace {

using zebrant::CairoDocument;

constexpr zebrant::Rgba kBlack{0, 0, 0, 255};

bool dark(const zebrant::Image& image, int x, int y) {
  const zebrant::Rgba pixel = image.pixel(x, y);
  return 299 * pixel.r + 587 * pixel.g + 114 * pixel.b < 128 * 1000;
}

// The symbol's dark pixels as rectangles, in pixels from (left, top): each
// row's runs of dark pixels, a run joined with the same run on the rows below
// (a bar, or a matrix module row that repeats), so that every module edge
// lies exactly where the PNG page has it.
void draw_symbol(CairoDocument& document, const zebrant::Image& symbol, double left, double top) {
  struct Run {
    int x0, x1, y0;
  };
  std::vector<Run> open;  // runs reaching down to the previous row
  const auto close = [&](const Run& run, int y_end) {
    document.fill_rectangle(left + run.x0, top + run.y0, run.x1 - run.x0, y_end - run.y0, kBlack);
  };
  for (int y = 0; y <= symbol.height(); ++y) {
    std::vector<Run> row;
    for (int x = 0; y < symbol.height() && x < symbol.width();) {
      if (!dark(symbol, x, y)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < symbol.width() && dark(symbol, x, y)) ++x;
      row.push_back({start, x, y});
    }
    std::vector<Run> still_open;
    for (const Run& run : open) {
      bool continues = false;
      for (Run& next : row) {
        if (next.x0 == run.x0 && next.x1 == run.x1) {
          next.y0 = run.y0;
          continues = true;
        }
      }
      if (!continues) close(run, y);
    }
    open = std::move(row);
  }
}

// A text row as the PNG label sets it: centred on its row, the font's em at
// kTextEm of the row's height, evenly smaller when wider than the row.
void draw_text_row(CairoDocument& document, const LabelTextRow& row, double left, double top) {
  double size = row.height * kTextEm;
  const double width = document.text_width(row.text, size);
  if (width > row.width) size *= row.width / width;
  const double ascent = document.ascent(size), descent = document.descent(size);
  const double baseline = row.top + (row.height - (ascent + descent)) / 2 + ascent;
  document.text(row.text, left + row.centre, top + baseline, size, kBlack, CairoDocument::Anchor::middle);
}

}  // namespace

LayoutPdf::LayoutPdf(const LabelLayout& layout, const PrintCalibration& calibration)
    : layout_(layout), calibration_(calibration) {
  if (layout_.stock != Stock::sheet) throw std::logic_error("A roll has no true-size PDF.");
}

LayoutPdf::~LayoutPdf() = default;

void LayoutPdf::add_page(const std::vector<PlacedPlan>& labels) {
  const double width = layout_.paper_width_mm, height = layout_.paper_height_mm;
  if (!document_) {
    document_ = std::make_unique<CairoDocument>(zebrant::VectorFormat::PDF, width, height);
  } else {
    document_->next_page(width, height);
  }
  ++pages_;
  cairo_t* context = document_->context();
  cairo_save(context);
  // Every point (x, y) of the paper is printed at (offset + x * scale).
  cairo_translate(context, calibration_.offset_x_mm, calibration_.offset_y_mm);
  cairo_scale(context, calibration_.scale_x_percent / 100, calibration_.scale_y_percent / 100);
  for (const PlacedPlan& label : labels) {
    const int column = label.cell % layout_.columns, row = label.cell / layout_.columns;
    cairo_save(context);
    // The label's corner lies exactly where the layout puts it; inside the
    // label everything is in the PNG label's pixels.
    cairo_translate(context, layout_.left_mm + column * layout_.pitch_x_mm,
                    layout_.top_mm + row * layout_.pitch_y_mm);
    cairo_scale(context, 25.4 / layout_.dpi, 25.4 / layout_.dpi);
    draw_symbol(*document_, label.plan->symbol, label.plan->symbol_left, label.plan->symbol_top);
    for (const LabelTextRow& text : label.plan->rows) draw_text_row(*document_, text, 0, 0);
    cairo_restore(context);
  }
  cairo_restore(context);
}

std::string LayoutPdf::finish() {
  if (!document_) throw std::logic_error("A PDF of no pages has no pages.");
  std::string bytes = document_->finish();
  document_.reset();
  return bytes;
}

}  // namespace labrivo
