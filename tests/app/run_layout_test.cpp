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
  // Slot 30 of 30 has room for one label, not for two copies of it.
  EXPECT_THROW(RunLayout(1, 30, 30, 2), RunRefused);
}

// Copies lie next to each other on one page; a page whose remaining cells
// cannot hold every copy of the next number leaves them empty.
TEST(RunLayout, CopiesOfANumberStayOnOnePage) {
  using Cells = std::vector<std::pair<int, int>>;
  // 65 cells, two copies: 32 numbers a page, the last cell empty.
  EXPECT_EQ(cells(RunLayout::for_pages(2, 1, 65, 2)), (Cells{{0, 64}, {0, 64}}));
  EXPECT_EQ(RunLayout::for_pages(2, 1, 65, 2).labels(), 64);
  // From slot 4 of 30 with three copies: 9 numbers, then 10 a page.
  EXPECT_EQ(cells(RunLayout(25, 4, 30, 3)), (Cells{{3, 30}, {0, 30}, {0, 18}}));
  EXPECT_EQ(RunLayout::for_pages(1, 4, 30, 3).labels(), 9);
  // A roll of 52 labels a page, one copy: as the 52-up sheet.
  EXPECT_EQ(cells(RunLayout(60, 50, 52, 1)), (Cells{{49, 52}, {0, 52}, {0, 5}}));
}

}  // namespace
}  // namespace labrivo
