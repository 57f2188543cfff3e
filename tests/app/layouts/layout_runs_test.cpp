// `labrivo --layout`: pages of every built-in layout and of a user's layout
// file, run as the program. Every label is cut out of its page at the place
// the layout gives (worked out here from the stock's published sizes) and
// read by two decoders, in order (zbar and ZXingReader; Data Matrix by
// ZXingReader and dmtxread); a sheet's PDF is rasterised by pdftoppm, its
// labels found at the stock's places and read the same way; a roll's ZPL file
// is drawn by the independent renderer zpl-renderer-js and read back; bad
// layout files are refused before anything is made; a run without a layout
// makes the very sheet it made before layouts existed.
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
using zebrant::testing::dmtx_decode;
using zebrant::testing::file_names_in;
using zebrant::testing::GreyImage;
using zebrant::testing::read_file;
using zebrant::testing::read_grey;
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

// The two decoders that read a symbology: zbar cannot read Data Matrix,
// dmtxread reads nothing else.
enum class Readers { zbar_and_zxing, zxing_and_dmtxread };

// What two decoders read in each of `images`: "first text|second text", "?"
// for a decoder that finds no symbol or more than one.
std::vector<std::string> readings_of(const std::vector<std::string>& images,
                                     Readers readers = Readers::zbar_and_zxing) {
  std::vector<std::string> readings;
  const auto zbar =
      readers == Readers::zbar_and_zxing ? zbar_decode_each(images) : std::vector<std::vector<std::string>>();
  for (std::size_t k = 0; k < images.size(); ++k) {
    const auto zxing = zxing_symbols(images[k], {"-noscale"});
    const std::string zxing_text = zxing.size() == 1 ? zxing[0].data : "?";
    if (readers == Readers::zbar_and_zxing)
      readings.push_back((zbar[k].size() == 1 ? zbar[k][0] : "?") + "|" + zxing_text);
    else
      readings.push_back(zxing_text + "|" + dmtx_decode(images[k]));
  }
  return readings;
}

// What two decoders read on each label of `page`, cells `first` on: one
// entry per label, "first text|second text".
std::vector<std::string> read_labels(const std::string& page, const Stock& stock, int first, int count,
                                     const fs::path& scratch, Readers readers = Readers::zbar_and_zxing) {
  std::vector<std::string> crops;
  for (int cell = first; cell < first + count; ++cell) {
    crops.push_back((scratch / ("cell" + std::to_string(cell) + ".png")).string());
    cut_label(page, stock, cell, crops.back());
  }
  return readings_of(crops, readers);
}

// Page 1 of `pdf` rasterised by pdftoppm at the stock's resolution.
std::string pdf_page(const std::string& pdf, const Stock& stock, const fs::path& scratch) {
  const std::string prefix = (scratch / "pdf-page").string();
  EXPECT_EQ(run_command({"pdftoppm", "-r", std::to_string(stock.dpi), "-png", "-f", "1", "-l", "1",
                         "-singlefile", pdf, prefix})
                .exit_code,
            0);
  return prefix + ".png";
}

// The page size pdfinfo reports, in points ("612 x 792").
std::string pdf_page_size(const std::string& pdf) {
  const std::string info = run_command({"pdfinfo", pdf}).out;
  const std::size_t at = info.find("Page size:");
  if (at == std::string::npos) return "?";
  const std::size_t from = info.find_first_not_of(' ', at + 10);
  return info.substr(from, info.find(" pts", from) - from);
}

// Where the dark pixels of `image` lie within a rectangle, in pixels.
struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool none() const { return right < 0; }
};
Ink ink_in(const GreyImage& image, int x0, int y0, int x1, int y1) {
  Ink ink;
  for (int y = std::max(0, y0); y < std::min(y1, image.height); ++y) {
    for (int x = std::max(0, x0); x < std::min(x1, image.width); ++x) {
      if (image.at(x, y) >= 128) continue;
      ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

// Dark pixels of `image` outside the labels of `stock` in cells `first` to
// `end` - 1: the paper's margins, the gaps and the empty cells stay blank.
int ink_outside_labels(const GreyImage& image, const Stock& stock, int first, int end) {
  std::vector<char> inside(static_cast<std::size_t>(image.width) * image.height, 0);
  for (int cell = first; cell < end; ++cell) {
    const int x = px(stock.left + (cell % stock.columns) * stock.pitch_x, stock.dpi);
    const int y = px(stock.top + (cell / stock.columns) * stock.pitch_y, stock.dpi);
    for (int row = std::max(0, y - 1); row < std::min(image.height, y + px(stock.height, stock.dpi) + 1);
         ++row)
      for (int col = std::max(0, x - 1); col < std::min(image.width, x + px(stock.width, stock.dpi) + 1);
           ++col)
        inside[static_cast<std::size_t>(row) * image.width + col] = 1;
  }
  int outside = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      outside += image.at(x, y) < 128 && !inside[static_cast<std::size_t>(y) * image.width + x];
  return outside;
}

// The PDF of a sheet layout's page whose labels fill the cells from `first`
// on: the paper's size, nothing outside those labels, each label's ink where
// the PNG page has it within half a millimetre, and every label read back in
// order as `expected`.
void expect_true_size_pdf(const std::string& pdf, const std::string& png, const Stock& stock, int first,
                          const std::string& page_size_points, const std::vector<std::string>& expected,
                          Readers readers = Readers::zbar_and_zxing) {
  const int end = first + static_cast<int>(expected.size());
  EXPECT_EQ(pdf_page_size(pdf), page_size_points);
  TempDir scratch;
  const std::string raster = pdf_page(pdf, stock, scratch.path());
  const GreyImage drawn = read_grey(raster), page = read_grey(png);
  EXPECT_EQ(ink_outside_labels(drawn, stock, first, end), 0);
  const int half_mm = static_cast<int>(0.5 * stock.dpi / 25.4);
  for (int cell = first; cell < end; ++cell) {
    SCOPED_TRACE("label " + std::to_string(cell));
    const int x = px(stock.left + (cell % stock.columns) * stock.pitch_x, stock.dpi);
    const int y = px(stock.top + (cell / stock.columns) * stock.pitch_y, stock.dpi);
    const int x1 = x + px(stock.width, stock.dpi), y1 = y + px(stock.height, stock.dpi);
    const Ink in_pdf = ink_in(drawn, x, y, x1, y1), in_png = ink_in(page, x, y, x1, y1);
    ASSERT_FALSE(in_pdf.none());
    EXPECT_NEAR(in_pdf.left, in_png.left, half_mm);
    EXPECT_NEAR(in_pdf.right, in_png.right, half_mm);
    EXPECT_NEAR(in_pdf.top, in_png.top, half_mm);
    EXPECT_NEAR(in_pdf.bottom, in_png.bottom, half_mm);
  }
  EXPECT_EQ(read_labels(raster, stock, first, end - first, scratch.path(), readers), expected);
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
    const char* pdf_points;  // the paper in points, for sheets (their PDF is asked for)
  } cases[] = {
      // US Letter 30-up: 1 by 2 5/8 inch labels, 3/16 inch from the left, half an inch from the top.
      {"letter-30", {300, 3, 4.8, 12.7, 66.7, 25.4, 69.85, 25.4}, 30, "612 x 792"},
      // A4 65-up: 38.1 by 21.2 mm in 5 columns 40.6 mm apart.
      {"a4-65", {300, 5, 4.75, 10.7, 38.1, 21.2, 40.6, 21.2}, 65, "595.276 x 841.89"},
      // A roll of 2 by 1 inch labels at 203 dpi: 52 to a run unit.
      {"roll-50x25", {203, 1, 0, 0, 50.8, 25.4, 0, 25.4 + 2}, 52, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    TempDir folder;
    write_file(folder.file("conf.ini"), kSettings);
    std::vector<std::string> arguments = {"--pages", "1", "--layout", c.layout};
    if (c.pdf_points) arguments.push_back("--pdf");
    const CommandResult run = labrivo(folder.path(), arguments);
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
    if (c.pdf_points) {
      expect_true_size_pdf(folder.file(range + " barcodes.pdf"), page.string(), c.stock, 0, c.pdf_points,
                           both(texts));
      continue;
    }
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
      // 109 bytes: past the 106 that QR Code version 6 holds at error
      // correction M, so version 7, 45 modules and 4 on each side of 6 dots
      // (0.5 mm at 300 dpi): 318 dots, 26.9 mm, higher than the 25.4 mm label.
      {"symbology=qr\ndata=https://herbarium.example.org/specimen/" + std::string(60, 'a') +
           "/{code}{number}",
       "bad.ini, line 11, key data: the QR Code symbol of \"https://herbarium.example.org/specimen/" +
           std::string(60, 'a') +
           "/EXV000000\" is 26.9 mm square with its quiet zone at a module of 0.5 mm, too large for the "
           "label; shorten the data or make the modules smaller"},
      {"symbology=datamatrix\ndata=\xff{code}{number}",
       "bad.ini, line 11, key data: Data Matrix cannot encode \"\\xFFEXV000000\": Data Matrix data must be "
       "UTF-8 text; byte 1 does not begin a UTF-8 character"},
      // Too large to render: a page is drawn whole in grey, a label in RGB, and
      // an image holds at most 1 GiB. 2000 mm x 600 / 25.4 = 47244 pixels.
      {"paper=2000x2000\ndpi=600",
       "bad.ini, line 1, key paper: a page of 2000 x 2000 mm is 47244 x 47244 pixels at 600 dpi, too large "
       "to "
       "render; choose a smaller paper or lower the dpi"},
      // 1000 mm is 23622 pixels at 600 dpi: 23622 x 23622 x 3 bytes is 1.67 GB.
      {"paper=1000x1000\ncolumns=1\nrows=1\nlabel_width_mm=1000\nlabel_height_mm=1000\nleft_mm=0\ntop_mm=0\n"
       "dpi=600",
       "bad.ini, line 4, key label_width_mm: a label of 1000 x 1000 mm is 23622 x 23622 pixels at 600 dpi, "
       "too "
       "large to render; make the labels smaller or lower the dpi"},
      // At 203 dpi: 66.7 mm is 533 dots, 600 mm 4795 and the 2 mm gap 16; the
      // page is 10000 x (4795 + 16) - 16 = 48109984 dots high.
      {"paper=roll\nlabel_height_mm=600\ndpi=203\nmodule_width_mm=0.3\nlabels_per_page=10000",
       "bad.ini, line 12, key labels_per_page: a page of 10000 labels 600 mm high is 533 x 48109984 pixels "
       "at "
       "203 dpi, too large to render; put fewer labels on a page or lower the dpi"},
      // 0.16 mm x 300 / 25.4 = 1.89 dots.
      {"symbology=qr\nmodule_width_mm=0.16",
       "bad.ini, line 11, key module_width_mm: a module of 0.16 mm is 1.89 printer dots at 300 dpi; a module "
       "must be at least two dots to print reliably"},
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

// The specimen's web address that the QR Code labels carry.
constexpr const char* kUrlTemplate = "data=https://herbarium.example.org/specimen/{code}{number}";

std::vector<std::string> specimen_urls(int first, int last) {
  std::vector<std::string> urls;
  for (const std::string& text : label_texts("EXV", first, last))
    urls.push_back("https://herbarium.example.org/specimen/" + text);
  return urls;
}

// Two-dimensional labels on sheets: a QR Code of the web address, two labels
// a number, on the US Letter stock; Data Matrix labels of the code and number
// on a 100 by 150 mm sheet of 2 by 4; QR Codes above the texts of tall labels. Each page's labels read back
// in order, the PNG page and its PDF alike; the ledger names the layout; a reprint from a later cell reads
// back too.
TEST(LayoutRuns, QrCodeAndDataMatrixLabelsReadBackFromPageAndPdf) {
  const struct {
    const char* file;
    std::string layout;
    Stock stock;
    int numbers, copies;
    Readers readers;
    const char* pdf_points;
    std::vector<std::string> data;  // of the first page's numbers, then of the reprint's two
  } cases[] = {
      {"qr.ini",
       letter_layout_with("symbology=qr\n" + std::string(kUrlTemplate) + "\ncopies=2"),
       {300, 3, 4.8, 12.7, 66.7, 25.4, 69.85, 25.4},
       15,
       2,
       Readers::zbar_and_zxing,
       "612 x 792",
       specimen_urls(4711, 4725)},
      {"dm.ini",
       "paper=100x150\ncolumns=2\nrows=4\nlabel_width_mm=45\nlabel_height_mm=30\nleft_mm=4\ntop_mm=10\n"
       "pitch_x_mm=48\npitch_y_mm=32\nsymbology=datamatrix\n",
       {300, 2, 4, 10, 45, 30, 48, 32},
       8,
       1,
       Readers::zxing_and_dmtxread,
       "283.465 x 425.197",
       label_texts("EXV", 4711, 4718)},
      // Tall labels: the symbol above the texts.
      {"tall.ini",
       "paper=a4\ncolumns=4\nrows=3\nlabel_width_mm=40\nlabel_height_mm=60\nleft_mm=20\ntop_mm=30\n"
       "pitch_x_mm=43\npitch_y_mm=80\nsymbology=qr\n" +
           std::string(kUrlTemplate) + "\n",
       {300, 4, 20, 30, 40, 60, 43, 80},
       12,
       1,
       Readers::zbar_and_zxing,
       "595.276 x 841.89",
       specimen_urls(4711, 4722)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir folder;
    write_file(folder.file("conf.ini"), kSettings);
    write_file(folder.file(c.file), c.layout);
    const CommandResult run = labrivo(folder.path(), {"--pages", "1", "--pdf", "--layout", c.file});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string cells = std::to_string(c.numbers * c.copies);
    EXPECT_NE(run.err.find(cells + " of " + cells + " labels verified"), std::string::npos) << run.err;
    const std::string range = "EXV004711-" + label_texts("", 4711 + c.numbers - 1, 4711 + c.numbers - 1)[0];
    const std::string page = folder.file(range + " barcodes.png");
    ASSERT_TRUE(fs::exists(page)) << run.err;
    TempDir scratch;
    EXPECT_EQ(read_labels(page, c.stock, 0, c.numbers * c.copies, scratch.path(), c.readers),
              both(c.data, c.copies));
    expect_true_size_pdf(folder.file(range + " barcodes.pdf"), page, c.stock, 0, c.pdf_points,
                         both(c.data, c.copies), c.readers);
    EXPECT_TRUE(last_ledger_line(folder.path()).ends_with(",issued," + std::string(c.file)));

    // Two of them again, from the third cell on, with their PDF.
    const CommandResult reprint = labrivo(
        folder.path(), {"--reprint", "004712-004713", "--start-slot", "3", "--pdf", "--layout", c.file});
    ASSERT_EQ(reprint.exit_code, 0) << reprint.err;
    const std::string again = folder.file("EXV004712-004713 reprint barcodes.png");
    ASSERT_TRUE(fs::exists(again));
    EXPECT_EQ(read_labels(again, c.stock, 2, 2 * c.copies, scratch.path(), c.readers),
              both({c.data[1], c.data[2]}, c.copies));
    expect_true_size_pdf(folder.file("EXV004712-004713 reprint barcodes.pdf"), again, c.stock, 2,
                         c.pdf_points, both({c.data[1], c.data[2]}, c.copies), c.readers);
    EXPECT_TRUE(last_ledger_line(folder.path()).ends_with(",reprint," + std::string(c.file)));
  }
}

// A Data Matrix above the texts of a tall label lies off the label's middle,
// where a decoder that searches from the middle of its image (zxing-cpp,
// which the run links) does not look: the run reads each symbol on its own
// and saves the page, and dmtxread finds every one on its whole label.
TEST(LayoutRuns, ADataMatrixAboveTheTextsOfATallLabelIsVerifiedAndReadsBack) {
  TempDir folder;
  write_file(folder.file("conf.ini"), kSettings);
  write_file(folder.file("tall.ini"),
             "paper=100x150\ncolumns=3\nrows=3\nlabel_width_mm=30\nlabel_height_mm=40\nleft_mm=4\n"
             "top_mm=10\npitch_x_mm=31\npitch_y_mm=41\nsymbology=datamatrix\nmodule_width_mm=0.5\n");
  const CommandResult run = labrivo(folder.path(), {"--pages", "1", "--layout", "tall.ini"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("9 of 9 labels verified"), std::string::npos) << run.err;
  const Stock stock{300, 3, 4, 10, 30, 40, 31, 41};
  TempDir scratch;
  std::vector<std::string> read;
  for (int cell = 0; cell < 9; ++cell) {
    const std::string label = scratch.file("cell" + std::to_string(cell) + ".png");
    cut_label(folder.file("EXV004711-004719 barcodes.png"), stock, cell, label);
    read.push_back(dmtx_decode(label));
  }
  EXPECT_EQ(read, label_texts("EXV", 4711, 4719));
}

// The PDF of a layout is printed as labrivo-print.ini corrects the printer:
// every point (x, y) of the paper at (offset_x + x * scale_x, offset_y + y *
// scale_y). Each label's ink, found in the corrected PDF, lies where the
// correction puts that of the plain PDF, within half a millimetre.
TEST(LayoutRuns, ALayoutsPdfFollowsThePrintersCalibration) {
  const Stock stock{300, 3, 4.8, 12.7, 66.7, 25.4, 69.85, 25.4};
  std::vector<GreyImage> drawn;
  for (const bool calibrated : {false, true}) {
    TempDir folder;
    write_file(folder.file("conf.ini"), kSettings);
    write_file(folder.file("qr.ini"), letter_layout_with("symbology=qr\n" + std::string(kUrlTemplate)));
    if (calibrated)
      write_file(folder.file("labrivo-print.ini"),
                 "offset_x_mm=3\noffset_y_mm=-2\nscale_x_percent=98\nscale_y_percent=101\n");
    const CommandResult run = labrivo(folder.path(), {"--pages", "1", "--pdf", "--layout", "qr.ini"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    TempDir scratch;
    drawn.push_back(read_grey(pdf_page(folder.file("EXV004711-004740 barcodes.pdf"), stock, scratch.path())));
  }
  const double dots_per_mm = stock.dpi / 25.4;
  const auto moved_x = [&](int x) { return 3 * dots_per_mm + 0.98 * x; };
  const auto moved_y = [&](int y) { return -2 * dots_per_mm + 1.01 * y; };
  for (int cell = 0; cell < 30; ++cell) {
    SCOPED_TRACE("label " + std::to_string(cell));
    const int x = px(stock.left + (cell % 3) * stock.pitch_x, stock.dpi);
    const int y = px(stock.top + (cell / 3) * stock.pitch_y, stock.dpi);
    const Ink plain = ink_in(drawn[0], x, y, x + px(stock.width, stock.dpi), y + px(stock.height, stock.dpi));
    // The corrected label: its plain rectangle moved, with 2 mm to spare all round.
    const int spare = px(2, stock.dpi);
    const Ink corrected =
        ink_in(drawn[1], static_cast<int>(moved_x(x)) - spare, static_cast<int>(moved_y(y)) - spare,
               static_cast<int>(moved_x(x + px(stock.width, stock.dpi))) + spare,
               static_cast<int>(moved_y(y + px(stock.height, stock.dpi))) + spare);
    ASSERT_FALSE(plain.none() || corrected.none());
    EXPECT_NEAR(corrected.left, moved_x(plain.left), dots_per_mm / 2);
    EXPECT_NEAR(corrected.right, moved_x(plain.right), dots_per_mm / 2);
    EXPECT_NEAR(corrected.top, moved_y(plain.top), dots_per_mm / 2);
    EXPECT_NEAR(corrected.bottom, moved_y(plain.bottom), dots_per_mm / 2);
  }
}

// QR Code and Data Matrix labels on a roll: the ZPL file's labels, drawn by
// the independent renderer, read back in order; a roll has no true-size PDF.
TEST(LayoutRuns, QrCodeAndDataMatrixRollLabelsScanFromTheirZpl) {
  const struct {
    std::string layout;
    Readers readers;
    std::vector<std::string> data;
  } cases[] = {
      {"symbology=qr\n" + std::string(kUrlTemplate), Readers::zbar_and_zxing, specimen_urls(4711, 4713)},
      {"symbology=datamatrix\n", Readers::zxing_and_dmtxread, label_texts("EXV", 4711, 4713)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    TempDir folder;
    write_file(folder.file("conf.ini"), kSettings);
    write_file(
        folder.file("roll.ini"),
        "paper=roll\ndpi=203\nlabel_width_mm=50.8\nlabel_height_mm=25.4\nlabels_per_page=3\n" + c.layout);
    const CommandResult pdf = labrivo(folder.path(), {"--pages", "1", "--pdf", "--layout", "roll.ini"});
    EXPECT_EQ(pdf.exit_code, 1);
    EXPECT_EQ(
        pdf.err,
        "labrivo: A roll has no true-size PDF; the layout roll.ini prints from its ZPL file and its PNG "
        "previews. Nothing was made.\n");
    const CommandResult run = labrivo(folder.path(), {"--pages", "1", "--layout", "roll.ini"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const fs::path zpl = folder.path() / "EXV004711-004713 labels.zpl";
    ASSERT_TRUE(fs::exists(zpl));
    TempDir scratch;
    const auto labels =
        render_zpl(zpl.string(), px(50.8, 203), px(25.4, 203), 203, (scratch.path() / "zpl").string());
    EXPECT_EQ(readings_of(labels, c.readers), both(c.data));
    EXPECT_TRUE(last_ledger_line(folder.path()).ends_with(",issued,roll.ini"));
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
