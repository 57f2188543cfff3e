// The PNG encoder finds the rows that repeat the row above by comparing them,
// or knows them from the drawing, and codes such rows as copies: a row taken
// wrongly for a repeat would show the row above, a corrupt picture. So every barcode the raster writer draws,
// with text, guard bars, add-ons and bearer bars painted after the bars (some
// over them), must read back through libpng as the very pixels drawn. A
// symbol drawn in two colours alone is indexed by the colours the writer
// declares: the same must hold for every pair.
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/tools.hpp"
#include "symbology/registry.hpp"
#include "writer/image_writer.hpp"
#include "writer/imaging/codecs.hpp"

namespace zebrant {
namespace {

struct Drawing {
  const char* name;
  const char* code;
  ConstructorOptions symbol_options;
  WriterOptions writer_options;
};

// A negative text distance puts the text on the bars themselves.
const Drawing kDrawings[] = {
    {"code39", "HERB000123", {}, {}},
    {"code128", "ABC1234567", {}, {}},
    {"code128", "ABC1234567", {}, {{"text_distance", -8.0}}},
    {"code128", "ABC1234567", {}, {{"write_text", false}}},
    {"ean13", "590123412345", {{"guard_bars", true}, {"addon", "12345"}}, {}},
    {"upca", "03600029145", {{"guard_bars", true}}, {{"quiet_zone_marks", true}}},
    {"itf", "12345678", {{"bearer_bars", "frame"}}, {}},
    {"itf", "12345678", {{"bearer_bars", "bars"}}, {{"dpi", 203.0}, {"snap_to_dots", true}}},
    {"code39", "A", {}, {{"module_height", 0.05}}},
    {"qr", "https://example.org/item/K0417", {}, {}},
    {"datamatrix", "KRT000417ABC", {}, {{"dpi", 203.0}, {"snap_to_dots", true}}},
    {"gs1_datamatrix", "(01)09506000134352(10)AB-123", {{"size", "16x48"}}, {{"text_distance", -3.0}}},
    // Symbols painted in their two colours alone, which the writer declares
    // to the encoder: any pair, dark or light first, a symbol from its edge.
    {"qr", "K0417", {}, {{"write_text", false}, {"foreground", "navy"}, {"background", "yellow"}}},
    {"datamatrix",
     "KRT000417ABC",
     {},
     {{"write_text", false}, {"foreground", "white"}, {"background", "black"}, {"quiet_zone", 0.0}}},
    {"datamatrix",
     "KRT000417ABC",
     {},
     {{"write_text", false}, {"foreground", "#102030"}, {"background", "#102031"}}},
    {"code128",
     "ABC1234567",
     {},
     {{"write_text", false}, {"foreground", "#808080"}, {"background", "#404040"}}},
};

Image drawn(const Drawing& drawing) {
  auto symbol = get(drawing.name, drawing.code, std::make_shared<ImageWriter>(), drawing.symbol_options);
  return std::get<Image>(symbol->render(drawing.writer_options));
}

TEST(DrawnPng, EveryDrawingReadsBackAsItsPixels) {
  const testing::TempDir dir;
  for (const Drawing& drawing : kDrawings) {
    SCOPED_TRACE(std::string(drawing.name) + " " + drawing.code);
    const Image image = drawn(drawing);
    int repeats = 0;
    const std::size_t row_bytes = static_cast<std::size_t>(image.width()) * image.channels();
    for (int y = 1; y < image.height(); ++y)
      repeats += std::equal(image.row(y), image.row(y) + row_bytes, image.row(y - 1));
    EXPECT_GT(repeats, 0);  // what the comparison is for
    testing::write_file(dir.file("drawn.png"), encode_image(image, "PNG"));
    EXPECT_EQ(read_png(dir.file("drawn.png")), image);
  }
}

}  // namespace
}  // namespace zebrant

#endif  // ZEBRANT_HAS_IMAGING
