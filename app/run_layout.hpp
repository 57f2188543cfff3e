// Where a run's labels go: the first page from a chosen cell on (a page whose
// first cells were used before), the following pages whole, the last one as far
// as the labels go. A number may have several copies, in cells next to each
// other and always on one page: cells a page cannot fill with a number's every
// copy stay empty.
#pragma once

#include "app/label_sheet.hpp"

namespace labrivo {

class RunLayout {
 public:
  // `labels` numbers from cell `start_slot` (1 to `cells_per_page`) of the
  // first page on, each in `copies` cells. Throws RunRefused for a start slot
  // outside the page, or one that leaves no room for a number's copies.
  RunLayout(long long labels, int start_slot, int cells_per_page = kLabelsPerSheet, int copies = 1);
  // `pages` pages, the first of them from cell `start_slot` on.
  static RunLayout for_pages(long long pages, int start_slot, int cells_per_page = kLabelsPerSheet,
                             int copies = 1);

  // Numbers, each with its copies.
  long long labels() const { return labels_; }
  long long pages() const;
  // The cells (from 0) that page `page` fills: first_cell to end_cell - 1.
  int first_cell(long long page) const;
  int end_cell(long long page) const;
  int copies() const { return copies_; }
  int cells_per_page() const { return cells_; }

 private:
  // Numbers on the first page and on each page after it.
  long long first_page_numbers() const { return (cells_ - skipped_) / copies_; }
  long long page_numbers() const { return cells_ / copies_; }

  long long labels_;
  int skipped_;  // empty cells at the start of the first page
  int cells_;
  int copies_;
};

}  // namespace labrivo
