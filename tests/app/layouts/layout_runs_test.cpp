// `labrivo --layout`: pages of every built-in layout and of a user's layout
// file, run as the program. Every label is cut out of its page at the place
// the layout gives (worked out here from the stock's published sizes) and
// read by zbar and ZXingReader, in order; a roll's ZPL file is drawn by the
// independent renderer zpl-renderer-js and read back; bad layout files are
// refused before anything is made; a run without a layout makes the very
// sheet it made before layouts existed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "../sheet_cells.hpp"
#include "support/tools.hpp"
#include "support/zpl_render.hpp"
#include "support/zxing_reader.hpp"

namespace labrivo {
namespace {

namespace fs = std::filesystem;
using testing::label_texts;
using zebrant::testing::CommandResult;
using zebrant::testing::DecodedSymbol;
using zebrant::testing::file_names_in;
using zebrant::testing::read_file;
using zebrant::testing::render_zpl;
using zebrant::testing::run_command;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;
using zebrant::testing::zbar_decode_each;
using zebrant::testing::zxing_symbols;

constexpr const char* kSettings =
    "Herbarium of the Example Valley\nFlora of the Northern Ranges\nEXV\n004711\n";

CommandResult labrivo(const fs::path& folder, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"env", "-C", folder.string(), LABRIVO_PATH});
  return run_command(arguments);
}

// A stock as its maker gives it, in millimetres; a roll's labels lie one under
// the other in its preview, 2 mm apart.
struct Stock {
  int dpi;
  int columns;
  double left, top, width, height, pitch_x, pitch_y;
};

int px(double mm, int dpi) { return static_cast<int>(std::lround(mm * dpi / 25.4)); }

// Cuts label `cell` out of `page` into `out`.
void cut_label(const std::string& page, const Stock& stock, int cell, const std::string& out) {
  const int x = px(stock.left + (cell % stock.columns) * stock.pitch_x, stock.dpi);
  const int y = px(stock.top + (cell / stock.columns) * stock.pitch_y, stock.dpi);
  const std::string geometry = std::to_string(px(stock.width, stock.dpi)) + "x" +
                               std::to_string(px(stock.height, stock.dpi)) + "+" + std::to_string(x) + "+" +
                               std::to_string(y);
  ASSERT_EQ(run_command({"convert", page, "-crop", geometry, "+repage", out}).exit_code, 0);
}

// What zbar and ZXingReader read in each of `images`: "zbar text|zxing text",
// "?" for a decoder that finds no symbol or more than one.
std::vector<std::string> readings_of(const std::vector<std::string>& images) {
  std::vector<std::string> readings;
  const auto zbar = zbar_decode_each(images);
  for (std::size_t k = 0; k < images.size(); ++k) {
    const auto zxing = zxing_symbols(images[k], {"-noscale"});
    readings.push_back((zbar[k].size() == 1 ? zbar[k][0] : "?") + "|" +
                       (zxing.size() == 1 ? zxing[0].data : "?"));
  }
  return readings;
}

// What zbar and ZXingReader read on each label of `page`, cells `first` on:
// one entry per label, "zbar text|zxing text".
std::vector<std::string> read_labels(const std::string& page, const Stock& stock, int first, int count,
                                     const fs::path& scratch) {
  std::vector<std::string> crops;
  for (int cell = first; cell < first + count; ++cell) {
    crops.push_back((scratch / ("cell" + std::to_string(cell) + ".png")).string());
    cut_label(page, stock, cell, crops.back());
  }
  return readings_of(crops);
}

std::vector<std::string> both(const std::vector<std::string>& texts, int copies = 1) {
  std::vector<std::string> out;
  for (const std::string& text : texts)
    for (int k = 0; k < copies; ++k) out.push_back(text + "|" + text);
  return out;
}

std::string last_ledger_line(const fs::path& folder) {
  std::istringstream lines(read_file((folder / "labels-issued.csv").string()));
  std::string line, last;
  while (std::getline(lines, line)) last = line;
  return last;
}

TEST(LayoutRuns, EveryBuiltInLayoutMakesAPageWhoseLabelsReadBackInOrder) {
  const struct {
    const char* layout;
    Stock stock;
    int labels;
  } cases[] = {
      // US Letter 30-up: 1 by 2 5/8 inch labels, 3/16 inch from the left, half an inch from the top.
      {"letter-30", {300, 3, 4.8, 12.7, 66.7, 25.4, 69.85, 25.4}, 30},
      // A4 65-up: 38.1 by 21.2 mm in 5 columns 40.6 mm apart.
      {"a4-65", {300, 5, 4.75, 10.7, 38.1, 21.2, 40.6, 21.2}, 65},
      // A roll of 2 by 1 inch labels at 203 dpi: 52 to a run unit.
      {"roll-50x25", {203, 1, 0, 0, 50.8, 25.4, 0, 25.4 + 2}, 52},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    TempDir folder;
    write_file(folder.file("conf.ini"), kSettings);
    const CommandResult run = labrivo(folder.path(), {"--pages", "1", "--layout", c.layout});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<std::string> texts = label_texts("EXV", 4711, 4711 + c.labels - 1);
    const std::string range = texts.front() + "-" + texts.back().substr(3);
    const fs::path page = folder.path() / (range + " barcodes.png");
    ASSERT_TRUE(fs::exists(page)) << run.err;
    TempDir scratch;
    EXPECT_EQ(read_labels(page.string(), c.stock, 0, c.labels, scratch.path()), both(texts));
    EXPECT_TRUE(last_ledger_line(folder.path()).ends_with(",issued," + std::string(c.layout)));
    EXPECT_EQ(read_file(folder.file("conf.ini")),
              "Herbarium of the Example Valley\nFlora of the Northern "
              "Ranges\nEXV\n" +
                  label_texts("", 4711 + c.labels, 4711 + c.labels)[0]);
    if (c.stock.columns != 1) continue;
    // The roll's labels for the printer: one ^XA...^XZ each, drawn by an independent renderer.
    const fs::path zpl = folder.path() / (range + " labels.zpl");
    ASSERT_TRUE(fs::exists(zpl));
    const auto drawn =
        render_zpl(zpl.string(), px(50.8, 203), px(25.4, 203), 203, (scratch.path() / "zpl").string());
    ASSERT_EQ(drawn.size(), static_cast<std::size_t>(c.labels));
    EXPECT_EQ(readings_of(drawn), both(texts));
  }
}

// A user's layout: landscape A4 of 4 by 6 labels, Code 128 of a web address,
// two labels per number (sheet and packet), no header lines.
constexpr const char* kUserLayout =
    "# labels for sheet and packet\n"
    "paper = a4\n"
    "orientation = landscape\n"
    "columns = 4\n"
    "rows = 6\n"
    "label_width_mm = 70\n"
    "label_height_mm = 30\n"
    "left_mm = 8.5\n"
    "top_mm = 15\n"
    "pitch_x_mm = 70\n"
    "pitch_y_mm = 30\n"
    "symbology = code128\n"
    "data = hx.org/s/{code}{number}\n"
    "header_lines = no\n"
    "copies = 2\n";

TEST(LayoutRuns, AUserLayoutPrintsEachNumberTwiceAndItsWebAddressReadsBackExactly) {
  TempDir folder;
  write_file(folder.file("conf.ini"), kSettings);
  write_file(folder.file("packet.ini"), kUserLayout);
  const CommandResult run = labrivo(folder.path(), {"--pages", "1", "--layout", "packet.ini"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const fs::path page = folder.path() / "EXV004711-004722 barcodes.png";
  ASSERT_TRUE(fs::exists(page)) << run.err;
  std::vector<std::string> urls;
  for (const std::string& text : label_texts("EXV", 4711, 4722)) urls.push_back("hx.org/s/" + text);
  TempDir scratch;
  EXPECT_EQ(read_labels(page.string(), {300, 4, 8.5, 15, 70, 30, 70, 30}, 0, 24, scratch.path()),
            both(urls, 2));
  EXPECT_TRUE(last_ledger_line(folder.path()).ends_with(",issued,packet.ini"));

  // The same layout from the folder's own file, reprinting two of them from cell 5.
  fs::rename(folder.file("packet.ini"), folder.file("labrivo-layout.ini"));
  const CommandResult reprint = labrivo(folder.path(), {"--reprint", "004715-004716", "--start-slot", "5"});
  ASSERT_EQ(reprint.exit_code, 0) << reprint.err;
  const fs::path again = folder.path() / "EXV004715-004716 reprint barcodes.png";
  ASSERT_TRUE(fs::exists(again));
  EXPECT_EQ(read_labels(again.string(), {300, 4, 8.5, 15, 70, 30, 70, 30}, 4, 4, scratch.path()),
            both({"hx.org/s/EXV004715", "hx.org/s/EXV004716"}, 2));
  EXPECT_TRUE(last_ledger_line(folder.path()).ends_with(",reprint,labrivo-layout.ini"));
}

// The US Letter 30-up stock, one key a line; a case's value replaces the
// line of its key, or comes after them (line 10) for a key not among them.
const std::vector<std::string> kLetterLines = {
    "paper=letter", "columns=3",   "rows=10",          "label_width_mm=66.7", "label_height_mm=25.4",
    "left_mm=4.8",  "top_mm=12.7", "pitch_x_mm=69.85", "pitch_y_mm=25.4"};

std::string letter_layout_with(const std::string& changes) {
  std::vector<std::string> lines = kLetterLines;
  std::istringstream changed(changes);
  for (std::string line; std::getline(changed, line);) {
    const std::string key = line.substr(0, line.find('=') + 1);
    const auto same =
        std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(key); });
    if (same != lines.end())
      *same = line;
    else
      lines.push_back(line);
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(LayoutRuns, EveryBadValueIsRefusedWithFileLineAndKeyBeforeAnythingIsMade) {
  const struct {
    std::string change;
    std::string message;
  } cases[] = {
      {"paper=legal",
       "bad.ini, line 1, key paper: paper must be letter, a4, WIDTHxHEIGHT in millimetres "
       "(e.g. 210x297) or roll, not \"legal\""},
      {"orientation=sideways",
       "bad.ini, line 10, key orientation: orientation must be portrait or landscape, "
       "not \"sideways\""},
      {"rows=0", "bad.ini, line 3, key rows: rows must be a whole number from 1 to 200, not \"0\""},
      {"label_height_mm=-3",
       "bad.ini, line 5, key label_height_mm: label_height_mm must be a length in "
       "millimetres greater than 0 up to 2000, not \"-3\""},
      {"pitch_x_mm=60", "bad.ini, line 8, key pitch_x_mm: labels 66.7 mm wide overlap at a pitch of 60 mm"},
      // 4.8 + 3 x 69.85 + 66.7 = 281.05 mm.
      {"columns=4",
       "bad.ini, line 2, key columns: the labels reach 281.05 mm from the left edge, past the "
       "paper's 215.9 mm"},
      // 30 + 9 x 25.4 + 25.4 = 284 mm.
      {"top_mm=30",
       "bad.ini, line 3, key rows: the labels reach 284 mm from the top edge, past the paper's "
       "279.4 mm"},
      {"symbology=pdf417",
       "bad.ini, line 10, key symbology: unknown symbology \"pdf417\"; the symbologies are "
       "code39, code128, qr and datamatrix"},
      {"data=https://x.org/{code}{number}",
       "bad.ini, line 10, key data: Code 39 cannot encode \"h\" (it has "
       "capitals, digits and - . space $ / + % only)"},
      {"data={code}",
       "bad.ini, line 10, key data: the data must hold {number}, or every label would read the "
       "same"},
      {"data={code}{number}{date}",
       "bad.ini, line 10, key data: unknown field \"{date}\"; a data template "
       "knows {code} and {number}"},
      // 0.15 mm x 300 / 25.4 = 1.77 dots.
      {"module_width_mm=0.15",
       "bad.ini, line 10, key module_width_mm: a module of 0.15 mm is 1.77 printer "
       "dots at 300 dpi; a module must be at least two dots to print reliably"},
      {"paper=roll\ndpi=250",
       "bad.ini, line 10, key dpi: a thermal printer prints at 203, 300 or 600 dpi, not 250"},
      {"copies=31", "bad.ini, line 10, key copies: 31 copies of a label do not fit a page of 30 labels"},
      {"colour=red",
       "bad.ini, line 10, key colour: unknown key \"colour\"; the keys are paper, orientation, "
       "columns, rows, label_width_mm, label_height_mm, left_mm, top_mm, pitch_x_mm, pitch_y_mm, "
       "symbology, data, header_lines, number_text, copies, dpi, module_width_mm and "
       "labels_per_page"},
      {"header_lines=maybe",
       "bad.ini, line 10, key header_lines: header_lines must be yes or no, not "
       "\"maybe\""},
      // Start B, 35 characters of set B, Code C, 3 digit pairs and the check
      // character of 11 modules each, and the stop of 13: 464 modules of 2
      // dots (0.2 mm at 300 dpi) and quiet zones of 30 dots: 988 dots, 83.7 mm.
      {"symbology=code128\ndata=HERBARIUM-OF-THE-EXAMPLE-VALLEY/{code}{number}",
       "bad.ini, line 11, key data: the Code 128 symbol of \"HERBARIUM-OF-THE-EXAMPLE-VALLEY/EXV000000\" is "
       "83.7 mm wide with its quiet zones, wider than the label's 66.7 mm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    TempDir folder;
    write_file(folder.file("conf.ini"), kSettings);
    write_file(folder.file("bad.ini"), letter_layout_with(c.change));
    const CommandResult run = labrivo(folder.path(), {"--pages", "1", "--layout", "bad.ini"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "labrivo: " + c.message + "; nothing was made.\n");
    EXPECT_EQ(file_names_in(folder.path()), (std::set<std::string>{"bad.ini", "conf.ini"}));
  }
}

// The sheets of a run without a layout are those the program made before
// layouts existed: the reference files in the test data were made by that
// program (one page from cell 5, with its PDF), not by this one.
TEST(LayoutRuns, WithoutALayoutTheSheetAndItsPdfAreThoseMadeBeforeLayouts) {
  for (const std::vector<std::string>& layout : {std::vector<std::string>{}, {"--layout", "sheet-52"}}) {
    SCOPED_TRACE(layout.empty() ? "no layout" : "sheet-52");
    TempDir folder;
    write_file(folder.file("conf.ini"), kSettings);
    std::vector<std::string> arguments = {"--pages", "1", "--start-slot", "5", "--pdf"};
    arguments.insert(arguments.end(), layout.begin(), layout.end());
    const CommandResult run = labrivo(folder.path(), arguments);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string data = ZEBRANT_TEST_DATA_DIR;
    const CommandResult png =
        run_command({"compare", "-metric", "AE", folder.file("EXV004711-004758 barcodes.png"),
                     data + "/sheet-52-before-layouts.png", "null:"});
    EXPECT_EQ(png.err, "0");
    TempDir pages;
    for (const auto& [pdf, prefix] : {std::pair{folder.file("EXV004711-004758 barcodes.pdf"), "now"},
                                      std::pair{data + "/sheet-52-before-layouts.pdf", "before"}}) {
      ASSERT_EQ(
          run_command({"pdftoppm", "-r", "150", "-png", "-singlefile", pdf, pages.file(prefix)}).exit_code,
          0);
    }
    const CommandResult pdf =
        run_command({"compare", "-metric", "AE", pages.file("now.png"), pages.file("before.png"), "null:"});
    EXPECT_EQ(pdf.err, "0");
    EXPECT_TRUE(last_ledger_line(folder.path()).ends_with(",EXV004711-004758 barcodes.png,issued"));
  }
}

}  // namespace
}  // namespace labrivo
