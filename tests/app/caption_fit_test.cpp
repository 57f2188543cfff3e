// Captions wider than a label: scaled down to fit their cell, by area averaging;
// captions that fit stay exactly as they are.
#include "app/caption_fit.hpp"

#include <gtest/gtest.h>

#include "app/label_sheet.hpp"
#include "app/sheet_run.hpp"
#include "fake_form.hpp"
#include "support/tools.hpp"
#include "writer/imaging/codecs.hpp"

namespace labrivo {
namespace {

using zebrant::Image;
using zebrant::PixelFormat;
using zebrant::Rgba;
using zebrant::testing::TempDir;

Image grey_row(std::initializer_list<int> values) {
  Image image(static_cast<int>(values.size()), 1, PixelFormat::RGB, Rgba{255, 255, 255, 255});
  int x = 0;
  for (const int v : values) {
    const auto g = static_cast<std::uint8_t>(v);
    image.set_pixel(x++, 0, Rgba{g, g, g, 255});
  }
  return image;
}

std::vector<int> greys(const Image& image) {
  std::vector<int> values;
  for (int x = 0; x < image.width(); ++x) values.push_back(image.pixel(x, 0).r);
  return values;
}

TEST(ShrinkByArea, EveryNewPixelIsTheMeanOfTheAreaItCovers) {
  struct Case {
    Image source;
    int width;
    std::vector<int> expected;  // worked by hand
  };
  const Case cases[] = {
      {grey_row({0, 255, 255, 0}), 2, {128, 128}},  // 127.5 each, rounded
      {grey_row({0, 255, 255}), 2, {85, 255}},      // (0 + 255 / 2) / 1.5 and (255 / 2 + 255) / 1.5
      {grey_row({0, 90, 180, 30, 60}), 1, {72}},    // the mean of all five
      {grey_row({10, 20, 30}), 3, {10, 20, 30}},    // same size: unchanged
  };
  for (const Case& c : cases) EXPECT_EQ(greys(shrink_by_area(c.source, c.width, 1)), c.expected);

  // Rows average like columns: a 2 by 2 checkerboard becomes one mid grey.
  Image board(2, 2, PixelFormat::RGBA, Rgba{255, 255, 255, 255});
  board.set_pixel(0, 0, Rgba{0, 0, 0, 255});
  board.set_pixel(1, 1, Rgba{0, 0, 0, 255});
  EXPECT_EQ(shrink_by_area(board, 1, 1).pixel(0, 0), (Rgba{128, 128, 128, 255}));
  EXPECT_THROW(shrink_by_area(board, 3, 1), std::invalid_argument);
}

TEST(CaptionFit, CellColumnsAndTheWidthThatFits) {
  struct Case {
    int strip_width, symbol_width;
    int first, last;  // cell columns covered, worked from the paste position 60 + (x - W) / 2
    bool fits;
    int fitting_width;
  };
  const Case cases[] = {
      {400, 360, 40, 438, true, 400},   // the six-digit label under a 400-pixel strip
      {300, 586, 203, 501, true, 300},  // a short caption over the widest label
      // A 614-pixel strip over a three-letter code runs 10 columns off the cell's left
      // edge; with 10 columns to spare on both sides it may be 574 wide: (473 - 574) / 2
      // truncates to -50, so it covers columns 10 to 582 (575 would start at column 9).
      {614, 473, -10, 602, false, 574},
      // Over the widest label it runs off the right edge: 60 + (586 - W) / 2 + W - 2
      // must stay at or below 639, so W is 577 (columns 64 to 639; 578 ends at 640).
      {700, 586, 3, 701, false, 577},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strip_width);
    const CellColumns columns = caption_columns(c.strip_width, c.symbol_width);
    EXPECT_EQ(columns.first, c.first);
    EXPECT_EQ(columns.last, c.last);
    EXPECT_EQ(caption_fits(c.strip_width, c.symbol_width), c.fits);
    EXPECT_EQ(fitting_caption_width(c.strip_width, c.symbol_width), c.fitting_width);
  }
}

TEST(CaptionFit, ACaptionThatFitsKeepsItsPixels) {
  Image piece(399, 47, PixelFormat::RGBA, Rgba{255, 255, 255, 255});
  piece.set_pixel(7, 9, Rgba{1, 2, 3, 255});
  const PlacedCaption caption{piece, 400};
  bool shrunk = true;
  const PlacedCaption fitted = fit_caption(caption, 360, &shrunk);
  EXPECT_FALSE(shrunk);
  EXPECT_EQ(fitted.strip_width, 400);
  EXPECT_EQ(fitted.piece, piece);
}

bool white(Rgba p) { return p.r == 255 && p.g == 255 && p.b == 255; }

// Ink columns of a cell's caption rows (90 to 129, above the bars) on a saved
// sheet, counted within the cell.
std::pair<int, int> caption_ink(const Image& sheet, int cell) {
  const int left = kCellWidth * (cell % kSheetColumns), top = kCellHeight * (cell / kSheetColumns);
  int first = -1, last = -1;
  for (int r = top + 90; r < top + 130; ++r) {
    for (int c = 0; c < kCellWidth; ++c) {
      if (white(sheet.pixel(left + c, r))) continue;
      if (first < 0 || c < first) first = c;
      last = std::max(last, c);
    }
  }
  return {first, last};
}

// Whether columns `first` to `last` of the sheet are white in the caption rows
// of every row of cells: where label stock is cut, nothing may be printed.
bool caption_rows_white(const Image& sheet, int first, int last) {
  for (int row = 0; row < kSheetRows; ++row) {
    for (int r = row * kCellHeight + 90; r < row * kCellHeight + 130; ++r) {
      for (int c = std::max(first, 0); c <= std::min(last, kSheetWidth - 1); ++c) {
        if (!white(sheet.pixel(c, r))) return false;
      }
    }
  }
  return true;
}

// Header lines of 49 to 51 characters, as the window and "conf.ini" let them
// through, run over a page: every caption stays inside its cell, keeps its
// centre, loses no ink at either end, and the form is told.
TEST(CaptionFit, WideHeaderLinesAreShrunkIntoEveryCell) {
  TempDir folder;
  testing::FakeForm form;
  form.top = "Herbarium of the University of Tartu, Estonia (TU)";      // 50 characters
  form.bottom = "Flora of the Baltic States and adjacent territories";  // 51
  form.letters = "TU";
  SheetRun run(form, folder.path());
  ASSERT_TRUE(run.generate());
  EXPECT_EQ(form.notices, std::vector<std::string>{kCaptionShrunkNotice});

  const Image sheet = zebrant::read_png(folder.file("TU000001-000052 barcodes.png"));
  const int symbol_width = 435;  // eight characters
  const int centre = kBarsColumn + symbol_width / 2;
  for (const int cell : {0, 1, 2, 3, 51}) {
    SCOPED_TRACE(cell);
    const auto [first, last] = caption_ink(sheet, cell);
    // The longer line's ink nearly fills the fitting width (5 and 6 columns of
    // white margin, a few more for the scaled glyph edges): nothing was cut off.
    EXPECT_GE(last - first, fitting_caption_width(623, symbol_width) - 24);
    EXPECT_NEAR((first + last) / 2.0, centre, 3.0);
  }
  // Around every cell edge the caption rows stay white.
  for (int edge = 0; edge <= kSheetColumns; ++edge) {
    SCOPED_TRACE(edge);
    EXPECT_TRUE(caption_rows_white(sheet, edge * kCellWidth - kCaptionMargin,
                                   edge * kCellWidth + kCaptionMargin - 1));
  }
  // The labels under the shrunk captions still scan.
  EXPECT_EQ(zebrant::testing::zbar_decode(folder.file("TU000001-000052 barcodes.png")).size(), 52u);
}

TEST(CaptionFit, HeaderLinesThatFitLeaveTheFormUntold) {
  TempDir folder;
  testing::FakeForm form;
  SheetRun run(form, folder.path());
  ASSERT_TRUE(run.generate());
  EXPECT_TRUE(form.notices.empty());
}

}  // namespace
}  // namespace labrivo
