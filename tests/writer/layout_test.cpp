// The layout engine: unit conversions, canvas size, and the walk over the
// module pattern as the plug-in operations see it.
#include <gtest/gtest.h>

#include <stdexcept>

#include "recording_writer.hpp"
#include "writer/base_writer.hpp"

namespace zebrant {
namespace {

using testing::ModuleCall;
using testing::RecordingWriter;

// The resolution defaults to 300 dpi, and 25.4 mm are one inch, so they give the dpi itself.
TEST(Units, Conversions) {
  EXPECT_DOUBLE_EQ(mm2px(25.4), 300.0);
  EXPECT_DOUBLE_EQ(mm2px(1.0), 300.0 / 25.4);
  EXPECT_DOUBLE_EQ(mm2px(25.4, 96), 96.0);
  // The factor is the rounded 0.352777778 mm per point. An exact 25.4 / 72 would differ by about
  // 2e-9, far more than EXPECT_DOUBLE_EQ allows.
  EXPECT_DOUBLE_EQ(pt2mm(10), 3.52777778);
  // Multiplication first: at 25.4 dpi 3 mm falls just below 3.
  EXPECT_LT(mm2px(3.0, 25.4), 3.0);
}

struct SizeCase {
  const char* label;
  double font_size;
  std::string text;
  int modules, lines;
  double dpi;
  // Width and height in whole pixels.
  std::pair<int, int> size;
};

// Writer defaults: module 10 mm wide and high, quiet zone 6.5 mm, text 5 mm below.
TEST(CalculateSize, TruncatesAndAddsHalfTheFontForText) {
  // The width is the modules and two quiet zones: 3 x 10 + 2 x 6.5 = 43 mm, 507.87 pixels,
  // truncated to 507. The height is 2 mm plus 10 mm a line, and text adds half the font size and
  // the text distance.
  const SizeCase cases[] = {
      {"no text", 10, "", 3, 1, 300, {507, 141}},      // 43 mm, 12 mm
      {"with text", 10, "A", 3, 1, 300, {507, 221}},   // 12 + 3.5277/2 + 5 = 18.76 mm
      {"font size 0", 0, "A", 3, 1, 300, {507, 141}},  // no text band
      {"two lines", 10, "", 3, 2, 300, {507, 259}},    // 22 mm
      {"millimetres", 10, "A", 3, 1, 25.4, {43, 18}},  // 18.76 mm truncated
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RecordingWriter writer;
    writer.font_size = c.font_size;
    writer.text = c.text;
    EXPECT_EQ(writer.calculate_size(c.modules, c.lines, c.dpi), c.size);
  }
}

// ASSERT_EQ returns only from this helper, which must therefore be void. It also stops before the
// loop could index past the shorter list.
void expect_calls(const std::vector<ModuleCall>& actual, const std::vector<ModuleCall>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(actual[i].x, expected[i].x);
    EXPECT_DOUBLE_EQ(actual[i].y, expected[i].y);
    EXPECT_DOUBLE_EQ(actual[i].width, expected[i].width);
    EXPECT_EQ(actual[i].colour, expected[i].colour);
  }
}

// Set up as a Code 39 symbol would, with a text.
struct SymbolLikeWriter : RecordingWriter {
  SymbolLikeWriter() {
    set_options({{"module_width", 0.2}, {"quiet_zone", 2.54}, {"module_height", 15.0}, {"text", "T"}});
  }
};

// "1101" has three runs, 11, 0 and 1, which are 0.4, 0.2 and 0.2 mm wide. Each starts where the
// one before ended, the first after the quiet zone and 1 mm from the top.
TEST(Layout, OneRectanglePerRunAndTextCentredUnderTheBars) {
  SymbolLikeWriter writer;
  EXPECT_EQ(std::get<std::string>(writer.render({"1101"})), "finished");
  EXPECT_EQ(writer.initialized_with, ModulePattern{"1101"});
  expect_calls(writer.modules,
               {{2.54, 1.0, 0.4, "black"}, {2.94, 1.0, 0.2, "white"}, {3.14, 1.0, 0.2, "black"}});
  // text_at is optional, so it must be known to hold a value before it is dereferenced.
  ASSERT_TRUE(writer.text_at);
  EXPECT_DOUBLE_EQ(writer.text_at->first, 2.94);  // (2.54 + 3.34) / 2
  // 1 mm at the top, 15 mm of bars and 5 mm of text distance.
  EXPECT_DOUBLE_EQ(writer.text_at->second, 21.0);
}

// Runs are made of equal characters and not of equal colours: 0, x and 2 are all spaces, yet they
// stay three rectangles instead of one of 0.6 mm.
TEST(Layout, AnythingButOneIsASpaceAndEqualCharactersMakeARun) {
  SymbolLikeWriter writer;
  writer.render({"0x21"});
  expect_calls(writer.modules, {{2.54, 1.0, 0.2, "white"},
                                {2.74, 1.0, 0.2, "white"},
                                {2.94, 1.0, 0.2, "white"},
                                {3.14, 1.0, 0.2, "black"}});
}

// The white rectangle of 2.54 mm closes the first line only. The second starts again at x = 2.54,
// one module height lower at y = 16.
TEST(Layout, TwoLinesGetAQuietZoneAfterTheFirstOnly) {
  SymbolLikeWriter writer;
  writer.render({"110", "011"});
  expect_calls(writer.modules, {{2.54, 1.0, 0.4, "black"},
                                {2.94, 1.0, 0.2, "white"},
                                {3.14, 1.0, 2.54, "white"},
                                {2.54, 16.0, 0.2, "white"},
                                {2.74, 16.0, 0.4, "black"}});
  EXPECT_DOUBLE_EQ(writer.text_at->second, 36.0);  // 1 + 2 x 15 + 5
}

TEST(Layout, TextPlacement) {
  SymbolLikeWriter left;
  left.center_text = false;
  left.render({"1101"});
  // Uncentred text starts at the left edge of the bars, right after the quiet zone.
  EXPECT_DOUBLE_EQ(left.text_at->first, 2.54);

  SymbolLikeWriter none;
  // An empty text means no text call at all, and the layout does not fall back to "human".
  none.set_options({{"text", ""}, {"human", "shown only by the SVG writer"}});
  none.render({"1101"});
  EXPECT_FALSE(none.text_at);
}

// An empty function may be registered for any of these operations. What differs is what render()
// does when it reaches one: it skips initialize and paint_text but throws for paint_module.
TEST(Layout, OptionalOperationsMaySkipRequiredOnesMayNot) {
  SymbolLikeWriter writer;
  writer.register_callback("initialize", BaseWriter::InitializeFn{});
  writer.register_callback("paint_text", BaseWriter::PaintTextFn{});
  EXPECT_NO_THROW(writer.render({"1"}));
  EXPECT_FALSE(writer.initialized_with);

  writer.register_callback("paint_module", BaseWriter::PaintModuleFn{});
  EXPECT_THROW(writer.render({"1"}), std::logic_error);
  // Uses a new writer, since the one above would already fail for its missing paint_module.
  EXPECT_THROW(SymbolLikeWriter().render({}), std::invalid_argument);
  // The type of the function must fit the operation named, so a text painter is refused as
  // "finish" at registration and not at the next render.
  EXPECT_THROW(writer.register_callback("finish", BaseWriter::PaintTextFn{}), std::invalid_argument);
  EXPECT_THROW(BaseWriter(nullptr, nullptr, nullptr, nullptr).save("x", std::string()), std::logic_error);
}

TEST(Layout, RegisterCallbackReplacesTheOperation) {
  SymbolLikeWriter writer;
  int painted = 0;
  writer.register_callback("paint_module", BaseWriter::PaintModuleFn([&](double, double, double,
                                                                         const std::string&) { ++painted; }));
  writer.render({"1101"});
  // One call for each of the three runs, and none reaches the recording function that was
  // replaced.
  EXPECT_EQ(painted, 3);
  EXPECT_TRUE(writer.modules.empty());
}

}  // namespace
}  // namespace zebrant
