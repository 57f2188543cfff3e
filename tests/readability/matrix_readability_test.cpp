// Two-dimensional symbols scan: QR Code read by zbar and zxing-cpp, Data
// Matrix (GS1 too) by zxing-cpp and libdmtx's dmtxread, each case drawn as PNG
// at the defaults and snapped at 203, 300 and 600 dpi, as SVG rasterised by
// rsvg-convert and as PDF rasterised by pdftoppm. Every reading must be
// exactly the data; a GS1 symbol must read as GS1.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "readability/grey_png.hpp"
#include "support/tools.hpp"
#include "symbology/registry.hpp"
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING
#include "writer/image_writer.hpp"
#endif
#if ZEBRANT_HAS_VECTOR
#include "writer/vector/vector_writer.hpp"
#endif

namespace zebrant {
namespace {

enum class Drawing { png, svg, pdf };

struct Rendering {
  const char* name;
  Drawing drawing;
  int dpi;
  bool snap_to_dots;
};

constexpr Rendering kRenderings[] = {
    {"PNG at the defaults", Drawing::png, 300, false},
    {"PNG at 203 dpi, snapped", Drawing::png, 203, true},
    {"PNG at 300 dpi, snapped", Drawing::png, 300, true},
    {"PNG at 600 dpi, snapped", Drawing::png, 600, true},
    {"SVG through rsvg-convert", Drawing::svg, 300, false},
    {"PDF through pdftoppm", Drawing::pdf, 300, false},
};

struct Case {
  std::string name;  // registry name
  std::string data;
  ConstructorOptions options;
  std::string zxing_text;     // what zxing-cpp reports (GS1: separators as GS)
  std::string other_text;     // what zbar (QR Code) or dmtxread (Data Matrix) reports
  bool gs1 = false;           // zxing-cpp must report GS1 content, symbology identifier ]d2
  bool every_drawing = true;  // the largest symbols only at the defaults, to keep the run short
};

Case same(std::string name, std::string data, ConstructorOptions options = {}, bool every_drawing = true) {
  return {name, data, options, data, data, false, every_drawing};
}

const std::string kUrl = "https://example.org/specimen/KRT000417";
const std::string kAccentsAndGreek = "Café Ἡράκλειον, Κρήτη 日本";
const std::string kDigits = "0123456789012345678901234567890123456789";

const std::vector<Case> kCases = {
    same("qr", "1"),
    same("qr", kDigits),
    same("qr", "Herbarium specimen KRT000417"),
    same("qr", kUrl),
    same("qr", kAccentsAndGreek),
    same("qr", kUrl, {{"error_correction", "L"}}),
    same("qr", kUrl, {{"error_correction", "Q"}}),
    same("qr", kUrl, {{"error_correction", "H"}}),
    same("qr", "KRT000417", {{"version", 12}}),
    same("qr", std::string(2331, 'x'), {}, false),
    same("datamatrix", "A"),
    same("datamatrix", kDigits),
    same("datamatrix", "Herbarium specimen KRT000417"),
    same("datamatrix", kUrl),
    same("datamatrix", kAccentsAndGreek),
    same("datamatrix", "KRT000417", {{"size", "12x36"}}),
    same("datamatrix", "KRT000417", {{"size", "32x32"}}),
    same("datamatrix", std::string(1304, 'x'), {}, false),
    // dmtxread shows no FNC1, neither the leading one nor a separator.
    {"gs1_datamatrix",
     "(01)09506000134352(17)261231(10)AB-123",
     {},
     "01095060001343521726123110AB-123",
     "01095060001343521726123110AB-123",
     true},
    {"gs1_datamatrix",
     "(10)AB-123(21)XYZ",
     {},
     "10AB-123\x1d"
     "21XYZ",
     "10AB-12321XYZ",
     true},
};

std::string draw(const Case& c, const Rendering& rendering, const testing::TempDir& folder,
                 const std::string& stem) {
  WriterOptions options;
  if (rendering.dpi != 300) options.set("dpi", rendering.dpi);
  if (rendering.snap_to_dots) options.set("snap_to_dots", true);
  const std::string png = folder.file(stem + ".png");
  switch (rendering.drawing) {
    case Drawing::svg:
      testing::svg_to_png(get(c.name, c.data, nullptr, c.options)->save(folder.file(stem)), png,
                          rendering.dpi);
      return png;
    case Drawing::pdf: {
#if ZEBRANT_HAS_VECTOR
      const std::string pdf =
          get(c.name, c.data, std::make_shared<PDFWriter>(), c.options)->save(folder.file(stem));
      const auto result = testing::run_command(
          {"pdftoppm", "-r", std::to_string(rendering.dpi), "-png", "-singlefile", pdf, folder.file(stem)});
      if (result.exit_code != 0) throw std::runtime_error("pdftoppm failed: " + result.err);
#endif
      return png;
    }
    case Drawing::png:
      break;
  }
#if ZEBRANT_HAS_IMAGING
  return get(c.name, c.data, std::make_shared<ImageWriter>(), c.options)->save(folder.file(stem), options);
#else
  return png;
#endif
}

using readability::GreyImage;
using readability::read_grey;

// The rows from the top of the image to below the symbol by as much as lies
// above it: zxing-cpp 1.4 finds a Data Matrix only where the image's middle
// lies inside the symbol, and the text under it moves the middle out. A
// scanner is aimed at the symbol, not at its text.
int symbol_band_height(const GreyImage& grey) {
  const auto blank = [&](int y) {
    const auto row = grey.pixels.begin() + static_cast<std::ptrdiff_t>(y) * grey.width;
    return std::all_of(row, row + grey.width, [](std::uint8_t v) { return v > 127; });
  };
  int top = 0;
  while (top < grey.height && blank(top)) ++top;
  int bottom = top;
  while (bottom < grey.height && !blank(bottom)) ++bottom;
  return std::min(grey.height, bottom + top);
}

// What zxing-cpp reads, as "text" or "GS1 ]d2 text".
std::vector<std::string> zxing_read(const std::string& path, const std::string& name) {
  const GreyImage grey = read_grey(path);
  const bool qr = name == "qr";
  const int height = qr ? grey.height : symbol_band_height(grey);
  const ZXing::ImageView view(grey.pixels.data(), grey.width, height, ZXing::ImageFormat::Lum);
  const ZXing::DecodeHints hints = ZXing::DecodeHints().setTryDownscale(false).setFormats(
      qr ? ZXing::BarcodeFormat::QRCode : ZXing::BarcodeFormat::DataMatrix);
  std::vector<std::string> found;
  for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
    const bool gs1 = result.contentType() == ZXing::ContentType::GS1;
    found.push_back((gs1 ? "GS1 " + result.symbologyIdentifier() + " " : "") + result.text());
  }
  return found;
}

class MatrixReadability : public ::testing::TestWithParam<std::string> {};

TEST_P(MatrixReadability, BothDecodersReadEveryCaseInEveryDrawing) {
  if (!raster_output_available()) GTEST_SKIP() << "this build has no raster output";
  const std::string& name = GetParam();
  const testing::TempDir folder;
  struct Drawn {
    std::string file;
    const Case* c;
    const Rendering* rendering;
  };
  std::vector<Drawn> drawn;
  for (const Case& c : kCases) {
    if (c.name != name) continue;
    for (const Rendering& rendering : kRenderings) {
      if (!c.every_drawing && &rendering != &kRenderings[0]) continue;
      if (rendering.drawing == Drawing::pdf && !build_config::has_vector) continue;
      drawn.push_back({draw(c, rendering, folder, "symbol-" + std::to_string(drawn.size())), &c, &rendering});
    }
  }
  std::vector<std::string> files;
  for (const Drawn& d : drawn) files.push_back(d.file);
  // The second decoder runs beside the first, one process a file: zbar's
  // XML output, which could report all files in one run, garbles bytes above
  // 127, so it is read as raw lines.
  std::vector<std::future<std::vector<std::string>>> other;
  for (const std::string& file : files) {
    other.push_back(std::async(std::launch::async, [&name, file] {
      return name == "qr" ? testing::zbar_decode(file) : std::vector<std::string>{testing::dmtx_decode(file)};
    }));
  }
  std::vector<std::vector<std::string>> zxing_found;
  for (const Drawn& d : drawn) zxing_found.push_back(zxing_read(d.file, name));

  for (std::size_t k = 0; k < drawn.size(); ++k) {
    const Drawn& d = drawn[k];
    SCOPED_TRACE(name + " '" + d.c->data.substr(0, 40) + "', " + d.rendering->name);
    const std::string zxing_expected = (d.c->gs1 ? "GS1 ]d2 " : "") + d.c->zxing_text;
    EXPECT_EQ(zxing_found[k], std::vector<std::string>{zxing_expected});
    EXPECT_EQ(other[k].get(), std::vector<std::string>{d.c->other_text})
        << (name == "qr" ? "zbar" : "dmtxread");
  }
}

INSTANTIATE_TEST_SUITE_P(EveryMatrixSymbology, MatrixReadability,
                         ::testing::Values("qr", "datamatrix", "gs1_datamatrix"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace zebrant
