// Which cells of which sheet a run fills, from its start slot.
#include "app/run_layout.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/run_refused.hpp"

namespace labrivo {
namespace {

// Each page's cells as [first, end).
std::vector<std::pair<int, int>> cells(const RunLayout& layout) {
  std::vector<std::pair<int, int>> pages;
  for (long long page = 0; page < layout.pages(); ++page)
    pages.emplace_back(layout.first_cell(page), layout.end_cell(page));
  return pages;
}

TEST(RunLayout, PagesFromAStartSlot) {
  using Cells = std::vector<std::pair<int, int>>;
  EXPECT_EQ(cells(RunLayout::for_pages(2, 1)), (Cells{{0, 52}, {0, 52}}));
  EXPECT_EQ(RunLayout::for_pages(2, 1).labels(), 104);
  // Slot 51: two cells left on the first sheet, then a whole one.
  EXPECT_EQ(cells(RunLayout::for_pages(2, 51)), (Cells{{50, 52}, {0, 52}}));
  EXPECT_EQ(RunLayout::for_pages(2, 51).labels(), 54);
  EXPECT_EQ(cells(RunLayout::for_pages(1, 52)), (Cells{{51, 52}}));
  EXPECT_EQ(RunLayout::for_pages(0, 30).labels(), 0);
  EXPECT_EQ(RunLayout::for_pages(0, 30).pages(), 0);
}

TEST(RunLayout, LabelsFromAStartSlotEndWhereTheLabelsEnd) {
  using Cells = std::vector<std::pair<int, int>>;
  EXPECT_EQ(cells(RunLayout(11, 1)), (Cells{{0, 11}}));
  EXPECT_EQ(cells(RunLayout(11, 3)), (Cells{{2, 13}}));
  EXPECT_EQ(cells(RunLayout(52, 2)), (Cells{{1, 52}, {0, 1}}));
  EXPECT_EQ(cells(RunLayout(60, 50)), (Cells{{49, 52}, {0, 52}, {0, 5}}));
  EXPECT_EQ(cells(RunLayout(104, 1)), (Cells{{0, 52}, {0, 52}}));
}

TEST(RunLayout, SlotsOutsideTheSheetAreRefused) {
  for (int slot : {0, 53, -1}) EXPECT_THROW(RunLayout(1, slot), RunRefused) << slot;
}

}  // namespace
}  // namespace labrivo
