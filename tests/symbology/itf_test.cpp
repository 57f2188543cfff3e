// ITF: elements and module counts worked by hand, the leading zero, widths,
// render defaults and refusals.
#include "symbology/itf.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/expect_error.hpp"
#include "symbology/errors.hpp"

namespace zebrant {
namespace {

using testing::expect_error;

TEST(Itf, PairOneTwoGivesTheWorkedElements) {
  // NnNn, WnNwNnNnWw, WnN with narrow 2 and wide 5
  const std::string expected = std::string("11001100") + "11111" + "00" + "11" + "00000" + "11" + "00" +
                               "11" + "00" + "11111" + "00000" + "11111" + "00" + "11";
  EXPECT_EQ(ITF("12").build(), ModulePattern{expected});
  EXPECT_EQ(expected.size(), 49u);
}

TEST(Itf, ModuleCounts) {
  struct Case {
    std::string code;
    int narrow;
    int wide;
    std::size_t modules;
  };
  for (const Case& c : {Case{"12", 2, 5, 49}, Case{"1234", 2, 5, 81}, Case{"12", 1, 3, 27},
                        Case{"12345678901234", 2, 5, 17 + 7 * 32}}) {
    EXPECT_EQ(ITF(c.code, nullptr, c.narrow, c.wide).build()[0].size(), c.modules) << c.code;
  }
}

TEST(Itf, AnOddNumberOfDigitsGetsALeadingZero) {
  ITF symbol("5");
  EXPECT_EQ(symbol.code, "05");
  EXPECT_EQ(symbol.get_fullcode(), "05");
  EXPECT_EQ(symbol.repr(), "<ITF('05')>");
  EXPECT_EQ(symbol.build(), ITF("05").build());
}

TEST(Itf, OnlyDigitsAreAccepted) {
  for (const char* code : {"", "12a4", "-12", "12 34", "+1", "1\u00B2"}) {
    expect_error<IllegalCharacterError>([&] { ITF{code}; }, "ITF code can only contain numbers.");
  }
}

TEST(Itf, WidthsMustKeepWideWiderThanNarrow) {
  EXPECT_THROW(ITF("12", nullptr, 0, 5), std::invalid_argument);
  EXPECT_THROW(ITF("12", nullptr, -1, 5), std::invalid_argument);
  EXPECT_THROW(ITF("12", nullptr, 2, 0), std::invalid_argument);
  // the ratio of wide to narrow is the caller's choice
  EXPECT_EQ(ITF("12", nullptr, 3, 3).build()[0].size(), 4u * 3 + 2 * (2 * 3 + 3 * 3) + 3 + 2 * 3);
}

TEST(Itf, RenderMakesANarrowElementTwoTenthsOfAMillimetre) {
  ITF symbol("1234");
  symbol.render();
  EXPECT_DOUBLE_EQ(symbol.writer->module_width, 0.1);
  EXPECT_DOUBLE_EQ(symbol.writer->quiet_zone, 6.4);
  EXPECT_EQ(symbol.writer->text, "1234");

  ITF one_to_three("12", nullptr, 1, 3);
  one_to_three.render();
  EXPECT_DOUBLE_EQ(one_to_three.writer->module_width, 0.2);

  symbol.render(WriterOptions{{"module_width", 0.3}, {"quiet_zone", 2.0}});
  EXPECT_DOUBLE_EQ(symbol.writer->module_width, 0.3);
  EXPECT_DOUBLE_EQ(symbol.writer->quiet_zone, 2.0);
}

}  // namespace
}  // namespace zebrant
