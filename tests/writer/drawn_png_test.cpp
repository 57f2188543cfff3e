// The PNG encoder finds the rows that repeat the row above by comparing them,
// or is told them by the raster writer that drew them, and codes such rows as
// copies: a row taken wrongly for a repeat would show the row above, a
// corrupt picture. So every barcode the raster writer draws, with text, guard
// bars, add-ons and bearer bars painted after the bars (some over them), must
// read back through libpng as the very pixels drawn, and what the writer
// tells the encoder must hold for every one of them. A symbol drawn in two
// colours alone is indexed by the colours the writer names: the same must
// hold for every pair.
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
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

struct Drawn {
  Image image;
  EncodingHints hints;  // what the writer tells the encoder
};

Drawn drawn(const Drawing& drawing) {
  auto writer = std::make_shared<ImageWriter>();
  auto symbol = get(drawing.name, drawing.code, writer, drawing.symbol_options);
  Image image = std::get<Image>(symbol->render(drawing.writer_options));
  return {std::move(image), writer->last_render_hints()};
}

// Every row the hints say repeats the row above does, and every pixel is one
// of the two colours they name, if they name any.
void expect_hints_hold(const Image& image, const EncodingHints& hints) {
  const std::size_t row_bytes = static_cast<std::size_t>(image.width()) * image.channels();
  for (int y = 0; y < image.height(); ++y) {
    if (hints.repeats_row_above(y)) {
      ASSERT_GT(y, 0);
      EXPECT_TRUE(std::equal(image.row(y), image.row(y) + row_bytes, image.row(y - 1))) << "row " << y;
    }
    if (!hints.two_colours) continue;
    for (int x = 0; x < image.width(); ++x) {
      const Rgba pixel = image.pixel(x, y);
      ASSERT_TRUE(pixel == hints.two_colours->first || pixel == hints.two_colours->second) << x << ", " << y;
    }
  }
}

TEST(DrawnPng, EveryDrawingReadsBackAsItsPixels) {
  const testing::TempDir dir;
  for (const Drawing& drawing : kDrawings) {
    SCOPED_TRACE(std::string(drawing.name) + " " + drawing.code);
    const auto [image, hints] = drawn(drawing);
    int repeats = 0, told = 0;
    const std::size_t row_bytes = static_cast<std::size_t>(image.width()) * image.channels();
    for (int y = 1; y < image.height(); ++y) {
      repeats += std::equal(image.row(y), image.row(y) + row_bytes, image.row(y - 1));
      told += hints.repeats_row_above(y);
    }
    EXPECT_GT(repeats, 0);  // what the comparison is for
    EXPECT_GT(told, 0);     // what the hints are for
    expect_hints_hold(image, hints);
    const std::string told_file = encode_image(image, "PNG", 300, hints);
    testing::write_file(dir.file("drawn.png"), told_file);
    EXPECT_EQ(read_png(dir.file("drawn.png")), image);
    // Told or found out, the encoder makes the same file.
    EXPECT_TRUE(told_file == encode_image(image, "PNG", 300));
  }
}

// A pattern of several lines of bars overlaps each line's last pixel row with
// the next line's first; text drawn over the bars changes rows copied down.
TEST(DrawnPng, WhatTheWriterTellsHoldsForLinesThatShareRowsAndTextOverThem) {
  const testing::TempDir dir;
  ImageWriter writer;
  writer.set_options({{"module_width", 0.5}, {"module_height", 2.1}, {"quiet_zone", 1.3}});
  for (const char* text : {"", "AB", "A LONGER TEXT OVER THE BARS"}) {
    SCOPED_TRACE(text);
    writer.set_options({{"text", text}, {"text_distance", -5.0}});
    const Image image = std::get<Image>(writer.render({"1101100111", "0110011001", "1111000011"}));
    expect_hints_hold(image, writer.last_render_hints());
    std::ostringstream file;
    writer.write_rendered(image, file);
    testing::write_file(dir.file("lines.png"), file.str());
    EXPECT_EQ(read_png(dir.file("lines.png")), image);
  }
}

}  // namespace
}  // namespace zebrant

#endif  // ZEBRANT_HAS_IMAGING
