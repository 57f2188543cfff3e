// The raster writer tells the PNG encoder which rows repeat the row above, so
// that the encoder need not compare them. A row marked wrongly would be stored
// as a copy of the row above: a corrupt picture. So every marked row must
// equal the row above, whatever was drawn over the bars, and the encoding must
// not change when nothing is known.
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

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

// Text, guard bars, add-ons and bearer bars are painted after the bars, some
// over them; a negative text distance puts the text on the bars themselves.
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
};

Image drawn(const Drawing& drawing) {
  auto symbol = get(drawing.name, drawing.code, std::make_shared<ImageWriter>(), drawing.symbol_options);
  return std::get<Image>(symbol->render(drawing.writer_options));
}

TEST(KnownRepeats, EveryRowTheWriterMarksEqualsTheRowAbove) {
  for (const Drawing& drawing : kDrawings) {
    SCOPED_TRACE(std::string(drawing.name) + " " + drawing.code);
    const Image image = drawn(drawing);
    const std::vector<bool>& known = image.known_repeats();
    ASSERT_EQ(known.size(), static_cast<std::size_t>(image.height()));
    EXPECT_FALSE(known[0]);
    const std::size_t row_bytes = static_cast<std::size_t>(image.width()) * image.channels();
    int marked = 0, equal = 0;
    for (int y = 1; y < image.height(); ++y) {
      const bool same = std::memcmp(image.row(y), image.row(y - 1), row_bytes) == 0;
      equal += same;
      if (!known[y]) continue;
      ++marked;
      EXPECT_TRUE(same) << "row " << y << " is marked as a repeat but differs from the row above";
    }
    // The point of it: nearly all equal rows are known without comparing.
    EXPECT_GE(marked, equal * 8 / 10);
  }
}

TEST(KnownRepeats, ThePngIsTheSameWithoutThem) {
  for (const Drawing& drawing : kDrawings) {
    SCOPED_TRACE(std::string(drawing.name) + " " + drawing.code);
    const Image image = drawn(drawing);
    Image unknown = image;
    unknown.data();  // writable access forgets them
    ASSERT_TRUE(unknown.known_repeats().empty());
    EXPECT_EQ(encode_image(image, "PNG"), encode_image(unknown, "PNG"));
  }
}

TEST(KnownRepeats, AnyChangeOfPixelsForgetsThem) {
  const Drawing code39 = kDrawings[0];
  const auto forgets = [&](const auto& change) {
    Image image = drawn(code39);
    EXPECT_FALSE(image.known_repeats().empty());
    change(image);
    return image.known_repeats().empty();
  };
  EXPECT_TRUE(forgets([](Image& image) { image.set_pixel(40, 50, Rgba{255, 255, 255}); }));
  EXPECT_TRUE(forgets([](Image& image) { image.fill_pixels(PixelRect{0, 40, 10, 60}, Rgba{}); }));
  EXPECT_TRUE(forgets([](Image& image) { image.row(30)[0] = 0; }));
  EXPECT_TRUE(forgets([](Image& image) { image.paste(Image(3, 3, PixelFormat::RGB, Rgba{}), 40, 50); }));
  EXPECT_TRUE(forgets([](Image& image) { image.copy_row_span(0, 0, 10, 50, 60); }));
  // Reading does not.
  EXPECT_FALSE(forgets([](Image& image) { std::as_const(image).row(30); }));
  // Equal pixels are equal images, whatever is known of them.
  Image image = drawn(code39), copy = image;
  copy.data();
  EXPECT_EQ(image, copy);
}

}  // namespace
}  // namespace zebrant

#endif  // ZEBRANT_HAS_IMAGING
