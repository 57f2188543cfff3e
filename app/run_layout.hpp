// Where a run's labels go: the first sheet from a chosen cell on (a sheet whose
// first cells were used before), the following sheets whole, the last one as far
// as the labels go.
#pragma once

namespace labrivo {

class RunLayout {
 public:
  // `labels` labels from cell `start_slot` (1 to 52) of the first sheet on.
  // Throws RunRefused for a start slot outside 1 to 52.
  RunLayout(long long labels, int start_slot);
  // `pages` sheets, the first of them from cell `start_slot` on.
  static RunLayout for_pages(long long pages, int start_slot);

  long long labels() const { return labels_; }
  long long pages() const;
  // The cells (from 0) that page `page` fills: first_cell to end_cell - 1.
  int first_cell(long long page) const;
  int end_cell(long long page) const;

 private:
  long long labels_;
  int skipped_;  // empty cells at the start of the first sheet
};

}  // namespace labrivo
