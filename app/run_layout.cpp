/*
 * Computes page and cell ranges on demand from four stored values. It counts in numbers first and
 * multiplies by the copies last; integer division leaves out cells that cannot hold a full set.
 * With 24 cells, start cell 6 and 3 copies, the first page takes 19 / 3 = 6 numbers and later
 * pages 8.
 */
#include "app/run_layout.hpp"

#include <algorithm>
#include <string>

#include "app/run_refused.hpp"

namespace labrivo {

RunLayout::RunLayout(long long labels, int start_slot, int cells_per_page, int copies)
    : labels_(labels), skipped_(start_slot - 1), cells_(cells_per_page), copies_(copies) {
  if (start_slot < 1 || start_slot > cells_per_page) {
    throw RunRefused("The start cell must be from 1 to " + std::to_string(cells_per_page) + ", not " +
                     std::to_string(start_slot) + "; nothing was made.");
  }
  // Room for one number on the first page means room on the later ones too, so pages() never
  // divides by zero.
  if (first_page_numbers() == 0) {
    throw RunRefused("From the start cell " + std::to_string(start_slot) + " on, a page has no room for " +
                     std::to_string(copies) + " copies of a label; nothing was made.");
  }
}

RunLayout RunLayout::for_pages(long long pages, int start_slot, int cells_per_page, int copies) {
  RunLayout layout(0, start_slot, cells_per_page, copies);
  // In the example above, 3 pages give 6 + 2 * 8 = 22 numbers.
  layout.labels_ = pages > 0 ? layout.first_page_numbers() + (pages - 1) * layout.page_numbers() : 0;
  return layout;
}

long long RunLayout::pages() const {
  if (labels_ <= 0) return 0;
  const long long after_first = labels_ - first_page_numbers();
  // Rounds up: 22 numbers need 3 pages, 23 need 4.
  return after_first <= 0 ? 1 : 1 + (after_first + page_numbers() - 1) / page_numbers();
}

int RunLayout::first_cell(long long page) const { return page == 0 ? skipped_ : 0; }

// Expects a page from 0 to pages() - 1. With 20 numbers, page 2 has 14 before it, so 6 remain and
// the end is cell 18.
int RunLayout::end_cell(long long page) const {
  const long long before = page == 0 ? 0 : first_page_numbers() + (page - 1) * page_numbers();
  const long long room = page == 0 ? first_page_numbers() : page_numbers();
  const long long numbers = std::min(room, labels_ - before);
  return first_cell(page) + static_cast<int>(numbers) * copies_;
}

}  // namespace labrivo
