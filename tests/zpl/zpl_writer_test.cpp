// The ZPL writer's labels as an independent renderer (zpl-renderer-js) draws
// them: they scan with zbar and ZXingReader, every module is a whole number of
// printer dots, and graphic fields come out pixel for pixel.
#include <gtest/gtest.h>

#include <array>
#include <regex>

#include "support/expect_error.hpp"
#include "support/tools.hpp"
#include "support/zpl_render.hpp"
#include "support/zxing_reader.hpp"
#include "symbology/registry.hpp"
#include "writer/zpl_writer.hpp"

namespace zebrant::testing {
namespace {

// ZXingReader (2.0) fails an assertion when its pass over the downscaled image
// finds again a crisp symbol that it found at full size; one pass is enough here.
constexpr const char* kWholeImageOnly = "-noscale";

// The label size a format asks for with ^PW and ^LL, in dots.
std::pair<int, int> label_dots(const std::string& zpl) {
  std::smatch width, length;
  EXPECT_TRUE(std::regex_search(zpl, width, std::regex(R"(\^PW(\d+))")));
  EXPECT_TRUE(std::regex_search(zpl, length, std::regex(R"(\^LL(\d+))")));
  return {std::stoi(width[1]), std::stoi(length[1])};
}

struct Drawn {
  std::string zpl;
  std::string png;  // the renderer's drawing of the one label
};

Drawn draw(const TempDir& dir, const std::string& name, const std::string& code, int dpi,
           const WriterOptions& options = {}) {
  auto writer = std::make_shared<ZPLWriter>();
  auto symbol = get(name, code, writer);
  WriterOptions all = options;
  all.set("dpi", dpi);
  const std::string file = symbol->save((dir.path() / name).string(), all);
  const std::string zpl = read_file(file);
  const auto [width, height] = label_dots(zpl);
  const std::vector<std::string> pngs =
      render_zpl(file, width, height, dpi, (dir.path() / (name + "-drawn")).string());
  EXPECT_EQ(pngs.size(), 1u);
  return {zpl, pngs.empty() ? std::string() : pngs.front()};
}

TEST(ZplWriter, LabelsOfEachKindScanAtEveryPrinterResolution) {
  const struct {
    const char* name;
    const char* code;
    const char* zxing_format;
  } cases[] = {
      {"code39", "HERB-42", "Code39"},
      {"code128", "Herbarium 42/x", "Code128"},
      {"ean13", "590123412345", "EAN-13"},  // bars of two heights and texts beside them
      {"itf", "12345678", "ITF"},
  };
  for (const int dpi : kZplResolutions) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(dpi) + " dpi");
      TempDir dir;
      const Drawn drawn = draw(dir, c.name, c.code, dpi);
      const std::string expected = get(c.name, c.code)->get_fullcode();
      EXPECT_EQ(zbar_decode(drawn.png, {"-Si25.min-length=2"}), std::vector<std::string>{expected});
      EXPECT_EQ(zxing_symbols(drawn.png, {kWholeImageOnly}),
                (std::vector<DecodedSymbol>{{c.zxing_format, expected}}));
      EXPECT_TRUE(drawn.zpl.starts_with("^XA\n")) << drawn.zpl;
      EXPECT_TRUE(drawn.zpl.ends_with("^XZ\n")) << drawn.zpl;
    }
  }
}

// Runs of equal pixels along row y, from the first dark pixel to the last.
std::vector<int> runs_on_row(const GreyImage& image, int y, int* first_dark) {
  std::vector<int> runs;
  int x = 0;
  while (x < image.width && image.at(x, y) >= 128) ++x;
  *first_dark = x;
  int last = image.width - 1;
  while (last > x && image.at(last, y) >= 128) --last;
  while (x <= last) {
    const bool dark = image.at(x, y) < 128;
    int end = x;
    while (end <= last && (image.at(end, y) < 128) == dark) ++end;
    runs.push_back(end - x);
    x = end;
  }
  return runs;
}

// A module of 0.25 mm is 1.99 dots at 203 dpi, 2.95 at 300 and 5.91 at 600:
// printed as 2, 3 and 6 whole dots, every bar and space its modules times that.
TEST(ZplWriter, EveryModuleIsTheSameWholeNumberOfDots) {
  const struct {
    int dpi;
    int module_dots;
    int quiet_zone_dots;  // Code 128's: ten modules
  } cases[] = {{203, 2, 20}, {300, 3, 30}, {600, 6, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dpi) + " dpi");
    TempDir dir;
    const Drawn drawn = draw(dir, "code128", "Herbarium 42/x", c.dpi, {{"module_width", 0.25}});
    std::vector<int> expected;
    const std::string pattern = get("code128", "Herbarium 42/x")->build().front();
    for (std::size_t i = 0; i < pattern.size();) {
      std::size_t j = i;
      while (j < pattern.size() && pattern[j] == pattern[i]) ++j;
      expected.push_back(static_cast<int>(j - i) * c.module_dots);
      i = j;
    }
    const GreyImage image = read_grey(drawn.png);
    int first_dark = 0;
    // Row 5 mm down crosses the bars.
    EXPECT_EQ(runs_on_row(image, c.dpi * 5 / 25, &first_dark), expected);
    EXPECT_EQ(first_dark, c.quiet_zone_dots);
  }
}

// The boxes (^FOx,y^GBw,h) of a format: x, y, width and height in dots.
std::vector<std::array<int, 4>> boxes(const std::string& zpl) {
  std::vector<std::array<int, 4>> found;
  const std::regex box(R"(\^FO(\d+),(\d+)\^GB(\d+),(\d+))");
  for (auto it = std::sregex_iterator(zpl.begin(), zpl.end(), box); it != std::sregex_iterator(); ++it)
    found.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])});
  return found;
}

// A matrix module of 0.45 mm is 3.6 dots at 203 dpi, 5.31 at 300 and 10.63
// at 600: printed as 4, 5 and 11 whole dots, every box of modules starting
// and ending on a module's edge, the quiet zone its whole modules (QR Code 4,
// Data Matrix 1) of those dots; the renderer's drawing reads back in both
// decoders of each symbology.
TEST(ZplWriter, MatrixModulesAreWholeDotsAndReadBack) {
  const struct {
    int dpi;
    int module_dots;
  } resolutions[] = {{203, 4}, {300, 5}, {600, 11}};
  const struct {
    const char* name;
    const char* data;
    int quiet_modules;
  } symbols[] = {
      {"qr", "https://herbarium.example.org/specimen/EXV004711", 4},
      {"datamatrix", "EXV004711", 1},
  };
  for (const auto& r : resolutions) {
    for (const auto& s : symbols) {
      SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(r.dpi) + " dpi");
      TempDir dir;
      const Drawn drawn = draw(dir, s.name, s.data, r.dpi, {{"module_width", 0.45}, {"write_text", false}});
      const int modules = static_cast<int>(get(s.name, s.data)->build().front().size());
      const int quiet = s.quiet_modules * r.module_dots;
      int left = 1 << 30, top = 1 << 30, right = 0, bottom = 0, off_grid = 0;
      for (const auto& [x, y, width, height] : boxes(drawn.zpl)) {
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x + width), bottom = std::max(bottom, y + height);
        for (const int length : {x - quiet, y - quiet, width, height})
          off_grid += length % r.module_dots != 0;
      }
      EXPECT_EQ(off_grid, 0);
      EXPECT_EQ(left, quiet);
      EXPECT_EQ(top, quiet);
      EXPECT_EQ(right - left, modules * r.module_dots);
      EXPECT_EQ(bottom - top, modules * r.module_dots);
      EXPECT_EQ(label_dots(drawn.zpl), std::pair(right + quiet, bottom + quiet));
      // The label's edge is the symbol's quiet zone: the stock around it is blank.
      const std::string padded = (dir.path() / "padded.png").string();
      ASSERT_EQ(
          run_command({"convert", drawn.png, "-bordercolor", "white", "-border", "20", padded}).exit_code, 0);
      const std::vector<DecodedSymbol> zxing = zxing_symbols(padded, {kWholeImageOnly});
      ASSERT_EQ(zxing.size(), 1u);
      EXPECT_EQ(zxing[0].data, s.data);
      if (std::string(s.name) == "qr")
        EXPECT_EQ(zbar_decode(padded), std::vector<std::string>{s.data});
      else
        EXPECT_EQ(dmtx_decode(padded), s.data);
    }
  }
}

TEST(ZplWriter, GraphicFieldsComeOutPixelForPixel) {
  // Blank rows, rows repeating the row above, runs longer than 400 hex digits
  // and rows ending in blanks: each of ZPL's short forms.
  constexpr int kWidth = 1700, kHeight = 12;
  Image image(kWidth, kHeight, PixelFormat::RGB, Rgba{255, 255, 255, 255});
  const Rgba black{0, 0, 0, 255};
  for (int x = 0; x < kWidth; ++x) {
    if (x % 2 == 0) image.set_pixel(x, 1, black), image.set_pixel(x, 2, black);
    image.set_pixel(x, 4, black);
    if (x < 37) image.set_pixel(x, 5, black);
    if (x % 9 < 4 || (x > 800 && x < 1500)) image.set_pixel(x, 7, black);
    if (x % 3 == 0) image.set_pixel(x, 11, Rgba{100, 100, 100, 255});  // dark grey prints
    if (x % 3 == 1) image.set_pixel(x, 11, Rgba{200, 200, 200, 255});  // light grey does not
  }
  TempDir dir;
  const std::string file = (dir.path() / "graphic.zpl").string();
  write_file(file, "^XA\n^PW1720\n^LL20\n^LH0,0\n" + zpl_graphic_field(image, 8, 3) + "^XZ\n");
  const std::vector<std::string> pngs = render_zpl(file, 1720, 20, 203, (dir.path() / "graphic").string());
  ASSERT_EQ(pngs.size(), 1u);
  const GreyImage drawn = read_grey(pngs.front());
  int wrong = 0;
  for (int y = 0; y < drawn.height && y < 20; ++y) {
    for (int x = 0; x < 1720; ++x) {
      const bool inside = x >= 8 && x < 8 + kWidth && y >= 3 && y < 3 + kHeight;
      const Rgba pixel = inside ? image.pixel(x - 8, y - 3) : Rgba{255, 255, 255, 255};
      const bool dark = pixel.r < 128;
      if ((drawn.at(x, y) < 128) != dark && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << "," << y;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(ZplWriter, TextIsPrintedUnderTheBarsAndItsCommandCharactersEscaped) {
  // Hand-worked: ^ ~ _ and the two bytes of é as hexadecimal escapes.
  EXPECT_EQ(zpl_field_data("A^B~C_D é"), "A_5EB_7EC_5FD _C3_A9");
  TempDir dir;
  const Drawn drawn = draw(dir, "code39", "HERB-42", 203);
  const GreyImage image = read_grey(drawn.png);
  // Bars end 1 mm + 10 mm down (row 88); the text lies below them.
  int dark_below = 0;
  for (int y = 92; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) dark_below += image.at(x, y) < 128;
  EXPECT_GT(dark_below, 100);
}

TEST(ZplWriter, RefusesResolutionsOfNoPrinter) {
  ZPLWriter writer;
  expect_error<std::invalid_argument>(
      [&] {
        writer.set_options({{"dpi", 250}});
      },
      "The ZPL writer prints at 203, 300 or 600 dpi, not 250.");
  EXPECT_EQ(writer.dpi, 203);
}

}  // namespace
}  // namespace zebrant::testing
