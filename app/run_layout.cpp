#include "app/run_layout.hpp"

#include <algorithm>
#include <string>

#include "app/label_sheet.hpp"
#include "app/run_refused.hpp"

namespace labrivo {

RunLayout::RunLayout(long long labels, int start_slot) : labels_(labels), skipped_(start_slot - 1) {
  if (start_slot < 1 || start_slot > kLabelsPerSheet) {
    throw RunRefused("The start cell must be from 1 to " + std::to_string(kLabelsPerSheet) + ", not " +
                     std::to_string(start_slot) + "; nothing was made.");
  }
}

RunLayout RunLayout::for_pages(long long pages, int start_slot) {
  RunLayout layout(0, start_slot);
  layout.labels_ = pages > 0 ? pages * kLabelsPerSheet - layout.skipped_ : 0;
  return layout;
}

long long RunLayout::pages() const {
  return labels_ > 0 ? (skipped_ + labels_ + kLabelsPerSheet - 1) / kLabelsPerSheet : 0;
}

int RunLayout::first_cell(long long page) const { return page == 0 ? skipped_ : 0; }

int RunLayout::end_cell(long long page) const {
  const long long cells_before = page * kLabelsPerSheet;  // counting the skipped ones
  return static_cast<int>(std::min<long long>(kLabelsPerSheet, skipped_ + labels_ - cells_before));
}

}  // namespace labrivo
