// The run's true-size PDF, read back by poppler: pages and paper, embedded
// fonts, no raster images, bar edges against the PNG sheet, and zbar reading
// every label; the printer calibration moving and stretching the sheet.
#include "app/sheet_pdf.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>

#include "app/label_sheet.hpp"
#include "app/sheet_run.hpp"
#include "fake_form.hpp"
#include "support/tools.hpp"
#include "writer/imaging/codecs.hpp"

namespace labrivo {
namespace {

using zebrant::Image;
using zebrant::testing::run_command;
using zebrant::testing::TempDir;

std::string pdfinfo_field(const std::string& pdf, const std::string& field) {
  const std::string out = run_command({"pdfinfo", pdf}).out;
  std::smatch match;
  if (!std::regex_search(out, match, std::regex(field + R"(:\s+([^\n]*))"))) return "";
  return match[1];
}

// Page `page` (from 1) rasterised at 300 dpi.
Image rasterise(const std::string& pdf, int page, const std::string& stem) {
  const auto result = run_command({"pdftoppm", "-r", "300", "-png", "-singlefile", "-f", std::to_string(page),
                                   "-l", std::to_string(page), pdf, stem});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  return zebrant::read_png(stem + ".png");
}

bool dark(const Image& image, int x, int y) {
  const zebrant::Rgba p = image.pixel(x, y);
  return p.r + p.g + p.b < 3 * 128;
}

// Columns where row `y` turns from light to dark or back, from `first` to `last`.
std::vector<int> edges_across(const Image& image, int y, int first, int last) {
  std::vector<int> edges;
  for (int x = first + 1; x <= last; ++x) {
    if (dark(image, x, y) != dark(image, x - 1, y)) edges.push_back(x);
  }
  return edges;
}

std::vector<int> edges_down(const Image& image, int x, int first, int last) {
  std::vector<int> edges;
  for (int y = first + 1; y <= last; ++y) {
    if (dark(image, x, y) != dark(image, x, y - 1)) edges.push_back(y);
  }
  return edges;
}

// The largest distance between matching bar edges of the PNG sheet and of the
// rasterised page, whose sheet starts at (dx, dy) and is stretched by (sx, sy)
// pixels per sheet pixel; 1000 when the edges do not pair up.
double worst_edge_deviation(const Image& sheet, const Image& page, double dx, double dy, double sx = 1,
                            double sy = 1) {
  double worst = 0;
  for (int cell = 0; cell < kLabelsPerSheet; ++cell) {
    const int left = kCellWidth * (cell % kSheetColumns), top = kCellHeight * (cell / kSheetColumns);
    // Across the bars, on a row through their middle.
    const int row = top + 160;
    const std::vector<int> png = edges_across(sheet, row, left + kBarsColumn - 5, left + kCellWidth - 5);
    const std::vector<int> pdf = edges_across(page, static_cast<int>(std::lround(dy + row * sy)),
                                              static_cast<int>(dx + (left + kBarsColumn - 5) * sx),
                                              static_cast<int>(dx + (left + kCellWidth - 5) * sx));
    if (png.size() != pdf.size() || png.size() < 2) return 1000;
    for (std::size_t i = 0; i < png.size(); ++i)
      worst = std::max(worst, std::abs(pdf[i] - (dx + png[i] * sx)));
    // Down the first bar: its top and bottom edge.
    const int column = png[0] + 1;
    const std::vector<int> png_rows = edges_down(sheet, column, top + 137, top + 184);
    const std::vector<int> pdf_rows =
        edges_down(page, static_cast<int>(std::lround(dx + column * sx)),
                   static_cast<int>(dy + (top + 137) * sy), static_cast<int>(dy + (top + 184) * sy));
    if (png_rows.size() != 2 || pdf_rows.size() != 2) return 1000;
    for (std::size_t i = 0; i < 2; ++i)
      worst = std::max(worst, std::abs(pdf_rows[i] - (dy + png_rows[i] * sy)));
  }
  return worst;
}

std::vector<std::string> sorted(std::vector<std::string> values) {
  std::sort(values.begin(), values.end());
  return values;
}

std::vector<std::string> codes(const std::string& letters, int first, int count) {
  std::vector<std::string> all;
  for (int k = first; k < first + count; ++k) {
    const std::string digits = std::to_string(k);
    all.push_back(letters + std::string(6 - digits.size(), '0') + digits);
  }
  return all;
}

TEST(RunPdf, TwoPagesOnLetterMatchThePngSheetsAndScan) {
  TempDir folder;
  testing::FakeForm form;
  form.pages = "2";
  SheetRun run(form, folder.path());
  run.also_write_pdf(PrintCalibration{});
  ASSERT_TRUE(run.generate());
  const std::string pdf = folder.file("HBG000001-000104 barcodes.pdf");
  ASSERT_EQ(run.saved_pdfs(), std::vector<std::filesystem::path>{pdf});
  EXPECT_EQ(form.number_text, "000105");

  EXPECT_EQ(pdfinfo_field(pdf, "Pages"), "2");
  EXPECT_EQ(pdfinfo_field(pdf, "Page size"), "792 x 612 pts (letter)");  // 11 by 8.5 inches
  const std::string fonts = run_command({"pdffonts", pdf}).out;
  EXPECT_TRUE(std::regex_search(fonts, std::regex(R"(DejaVuSansMono\s+TrueType\s+\S+\s+yes\s+yes)")))
      << fonts;
  // No raster image: only the two header lines of the listing.
  const std::string images = run_command({"pdfimages", "-list", pdf}).out;
  EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << images;
  // The header lines and the codes are text.
  const std::string text = run_command({"pdftotext", "-f", "2", "-l", "2", pdf, "-"}).out;
  EXPECT_NE(text.find("Herbarium Hamburgense"), std::string::npos);
  EXPECT_NE(text.find("HBG000104"), std::string::npos);

  // 3300 by 2550 pixels; the 2750 by 2125 sheet starts at (275, 212.5).
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE(page);
    const Image raster = rasterise(pdf, page, folder.file("page" + std::to_string(page)));
    ASSERT_EQ(raster.width(), 3300);
    ASSERT_EQ(raster.height(), 2550);
    const Image sheet = zebrant::read_png(run.saved_sheets()[page - 1].string());
    const double deviation = worst_edge_deviation(sheet, raster, 275, 212.5);
    EXPECT_LE(deviation, 1.0);
    std::cout << "page " << page << ": largest bar-edge deviation from the PNG sheet " << deviation
              << " px\n";
    EXPECT_EQ(sorted(zebrant::testing::zbar_decode(folder.file("page" + std::to_string(page)) + ".png")),
              codes("HBG", 1 + 52 * (page - 1), 52));
  }
}

TEST(RunPdf, TheCalibrationMovesAndStretchesTheSheetOnA4) {
  TempDir folder;
  testing::FakeForm form;
  SheetRun run(form, folder.path());
  const PrintCalibration calibration{Paper::a4, 5, -3, 101, 98.5};
  run.also_write_pdf(calibration);
  ASSERT_TRUE(run.generate());
  const std::string pdf = folder.file("HBG000001-000052 barcodes.pdf");
  EXPECT_EQ(pdfinfo_field(pdf, "Page size"), "841.89 x 595.276 pts (A4)");
  const Image raster = rasterise(pdf, 1, folder.file("page"));
  const Image sheet = zebrant::read_png(run.saved_sheets()[0].string());
  // The sheet's corner lies at ((297 - 232.833) / 2, (210 - 179.917) / 2) mm on
  // the page and is printed at (5 + 1.01 x that, -3 + 0.985 x that) mm.
  const double px = 300 / 25.4;
  const double dx = (5 + 1.01 * (297 - 2750 * 25.4 / 300) / 2) * px;
  const double dy = (-3 + 0.985 * (210 - 2125 * 25.4 / 300) / 2) * px;
  EXPECT_LE(worst_edge_deviation(sheet, raster, dx, dy, 1.01, 0.985), 1.5);
  EXPECT_EQ(sorted(zebrant::testing::zbar_decode(folder.file("page.png"))), codes("HBG", 1, 52));
}

TEST(RunPdf, WideHeaderLinesGetASmallerTypeSizeInsideTheCell) {
  TempDir folder;
  testing::FakeForm form;
  form.top = "Herbarium of the University of Tartu, Estonia (TU)";
  form.letters = "TU";
  SheetRun run(form, folder.path());
  run.also_write_pdf(PrintCalibration{});
  ASSERT_TRUE(run.generate());
  const Image raster = rasterise(folder.file("TU000001-000052 barcodes.pdf"), 1, folder.file("page"));
  // Around every cell edge the caption rows (90 to 129 of a cell) stay white.
  for (int row = 0; row < kSheetRows; ++row) {
    for (int edge = 0; edge <= kSheetColumns; ++edge) {
      for (int r = 90; r < 130; ++r) {
        for (int c = -5; c < 5; ++c) {
          const int x = 275 + edge * kCellWidth + c, y = 213 + row * kCellHeight + r;
          if (x < 275 || x >= 275 + kSheetWidth) continue;  // beside the sheet
          ASSERT_FALSE(dark(raster, x, y)) << "edge " << edge << " row " << row;
        }
      }
    }
  }
  EXPECT_NE(run_command({"pdftotext", folder.file("TU000001-000052 barcodes.pdf"), "-"}).out.find(form.top),
            std::string::npos);
}

}  // namespace
}  // namespace labrivo
