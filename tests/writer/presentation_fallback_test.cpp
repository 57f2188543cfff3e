// A writer that registers only the four layout operations still draws a
// presentation: rectangles of other heights come through "paint_module" at
// that height, texts through "paint_text" with the text in place, and the
// writer's own options are as before afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "writer/base_writer.hpp"

namespace zebrant {
namespace {

struct Call {
  double x, y, width, height;
  std::string what;  // the colour of a module, the text of a text
};

class FourOperationWriter : public BaseWriter {
 public:
  FourOperationWriter()
      : BaseWriter(
            nullptr,
            [this](double x, double y, double width, const std::string& colour) {
              modules.push_back({x, y, width, module_height, colour});
            },
            [this](double x, double y) {
              texts.push_back({x, y, 0, font_size, text});
            },
            [] { return RenderOutput{std::string()}; }) {}
  std::vector<Call> modules, texts;
};

TEST(PresentationFallback, FourOperationsDrawTallerBarsAndPlacedTexts) {
  FourOperationWriter writer;
  writer.set_options({{"module_width", 0.5}, {"module_height", 10.0}, {"quiet_zone", 2.0}, {"text", "ABC"}});
  Presentation presentation;
  presentation.extended = {{0, 1}};
  presentation.extension = 4;  // 2 mm
  presentation.texts = {{"7", 1.0, TextRow::below, 0.5}};
  writer.set_presentation(presentation);
  writer.render({"101"});

  // Bars at 2.0 and 3.0 mm; the first reaches 2 mm lower, painted as a module of that height.
  ASSERT_EQ(writer.modules.size(), 4u);
  EXPECT_EQ(writer.modules[0].x, 2.0);
  EXPECT_EQ(writer.modules[0].height, 10.0);
  EXPECT_EQ(writer.modules[1].y, 11.0);
  EXPECT_EQ(writer.modules[1].height, 2.0);
  EXPECT_EQ(writer.modules[1].what, "black");
  EXPECT_EQ(writer.modules[3].height, 10.0);
  // The placed text replaces the centred line: centred at 2.0 + 0.5 x 1.0, at half the size.
  ASSERT_EQ(writer.texts.size(), 1u);
  EXPECT_EQ(writer.texts[0].what, "7");
  EXPECT_EQ(writer.texts[0].x, 2.5);
  EXPECT_EQ(writer.texts[0].height, 5.0);
  // The writer's options are its own again.
  EXPECT_EQ(writer.module_height, 10.0);
  EXPECT_EQ(writer.text, "ABC");
  EXPECT_EQ(writer.font_size, 10.0);
}

TEST(PresentationFallback, MarksOnlyWhenAskedAndNothingChangesWithoutThem) {
  FourOperationWriter plain, marked;
  Presentation presentation;
  presentation.marks = {{">", 5.0, TextRow::below, 1.0}};
  for (FourOperationWriter* writer : {&plain, &marked}) writer->set_options({{"text", "ABC"}});
  marked.set_options({{"quiet_zone_marks", true}});
  marked.set_presentation(presentation);
  plain.set_presentation(presentation);
  EXPECT_FALSE(plain.presenting());
  EXPECT_TRUE(marked.presenting());
  FourOperationWriter bare;
  bare.set_options({{"text", "ABC"}});
  EXPECT_EQ(plain.calculate_size(3, 1), bare.calculate_size(3, 1));
  plain.render({"101"});
  marked.render({"101"});
  ASSERT_EQ(plain.texts.size(), 1u);
  EXPECT_EQ(plain.texts[0].what, "ABC");
  ASSERT_EQ(marked.texts.size(), 2u);
  EXPECT_EQ(marked.texts[0].what, ">");
  EXPECT_EQ(marked.texts[1].what, "ABC");
}

}  // namespace
}  // namespace zebrant
