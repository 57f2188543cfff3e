// A run's pages of a sheet layout as one true-size PDF: one page per sheet,
// the layout's paper in millimetres, every label at its place on it, in
// vectors (the symbol's modules as rectangles, the texts as embedded text),
// each label drawn as its PNG page draws it. The printer's calibration moves
// and stretches everything printed; the layout names the paper.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/label_composer.hpp"
#include "app/label_layout.hpp"
#include "app/print_calibration.hpp"

namespace zebrant {
class CairoDocument;
}

namespace labrivo {

// A label placed on a page: its cell (from 0, along the rows) and its plan.
struct PlacedPlan {
  int cell;
  const LabelPlan* plan;
};

class LayoutPdf {
 public:
  // `layout` must be sheet stock; it is copied.
  LayoutPdf(const LabelLayout& layout, const PrintCalibration& calibration);
  ~LayoutPdf();
  LayoutPdf(const LayoutPdf&) = delete;
  LayoutPdf& operator=(const LayoutPdf&) = delete;

  // Draws one page with `labels` in their cells; other cells stay blank.
  void add_page(const std::vector<PlacedPlan>& labels);
  int pages() const { return pages_; }

  // The document's bytes; nothing can be added afterwards.
  std::string finish();

 private:
  LabelLayout layout_;
  PrintCalibration calibration_;
  std::unique_ptr<zebrant::CairoDocument> document_;
  int pages_ = 0;
};

}  // namespace labrivo
