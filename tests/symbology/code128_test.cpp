// Code 128 and GS1-128: code-set choice, value lists and check values worked by
// hand, the code-set state that a later build starts from, and refusals.
#include "symbology/charsets/code128.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expect_error.hpp"
#include "symbology/codex.hpp"
#include "symbology/errors.hpp"

namespace zebrant {
namespace {

using testing::expect_error;

// The function characters as UTF-8 text.
const std::string FNC1 = "\u00F1";
const std::string FNC4 = "\u00F4";

// Module pattern of a value list: the patterns of the values, then stop and final bar.
std::string modules_of(const std::vector<int>& values) {
  std::string line;
  for (int value : values) line += code128::CODES.at(static_cast<std::size_t>(value));
  return line + "11000111010" + "11";
}

struct Worked {
  std::string code;
  std::vector<int> values;  // start code, switches and data
  int check;
};

class Code128Worked : public ::testing::TestWithParam<Worked> {};

TEST_P(Code128Worked, FirstBuildGivesTheValuesAndCheckValue) {
  const Worked& worked = GetParam();
  Code128 symbol(worked.code);
  EXPECT_EQ(symbol.encoded(), worked.values);

  Code128 fresh(worked.code);
  std::vector<int> with_check = worked.values;
  with_check.push_back(worked.check);
  const ModulePattern pattern = fresh.build();
  ASSERT_EQ(pattern.size(), 1u);
  EXPECT_EQ(pattern[0], modules_of(with_check));
  EXPECT_EQ(pattern[0].size(), 11 * with_check.size() + 13);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, Code128Worked,
    ::testing::Values(Worked{"ABC", {104, 33, 34, 35}, 1},
                      // three digits stay in set B
                      Worked{"123", {104, 17, 18, 19}, 8},
                      // the switch to C before the first character folds into START C
                      Worked{"1234", {105, 12, 34}, 82},
                      // the odd fifth digit goes out in set B
                      Worked{"12345", {105, 12, 34, 100, 21}, 54},
                      Worked{"AB1234567", {104, 33, 34, 99, 12, 34, 56, 100, 23}, 86},
                      Worked{"1234A", {105, 12, 34, 100, 33}, 102},
                      // a control character needs set A, a lower-case letter set B
                      Worked{"a\tb", {104, 65, 101, 73, 100, 66}, 84},
                      Worked{"Hello", {104, 40, 69, 76, 76, 79}, 76},
                      // FNC4 is 100 in set B: a data value, not folded into the start code
                      Worked{FNC4 + "A", {104, 100, 33}, 64},
                      // a control character first: START A directly
                      Worked{"\x01"
                             "A",
                             {103, 65, 33},
                             (103 + 65 + 2 * 33) % 103},
                      // the digit pair 99 right after START C stays
                      Worked{"9912", {105, 99, 12}, (105 + 99 + 2 * 12) % 103}));

TEST(Gs1_128, StartsWithFnc1InSetB) {
  struct Case {
    std::string code;
    std::vector<int> values;
    int check;
  };
  // GS1-128 data is GS1 element strings, so the worked values of a leading
  // FNC1 on bare digits are Code 128's with FNC1 written first.
  for (const Case& c :
       {Case{FNC1 + "1234", {104, 102, 99, 12, 34}, 61}, Case{FNC1 + "12", {104, 102, 17, 18}, 88}}) {
    Code128 symbol(c.code);
    std::vector<int> with_check = c.values;
    with_check.push_back(c.check);
    EXPECT_EQ(symbol.build()[0], modules_of(with_check)) << c.code;
  }
  // (20)12: 104 + 102 + 2 x 99 + 3 x 20 + 4 x 12 = 512, and 512 mod 103 = 100
  Gs1_128 variant("2012");
  EXPECT_EQ(variant.build()[0], modules_of({104, 102, 99, 20, 12, 100}));
}

TEST(Gs1_128, FullCodeDropsTheFnc1ThatTheStringFormKeeps) {
  Gs1_128 symbol("2012");
  EXPECT_EQ(symbol.get_fullcode(), "2012");
  EXPECT_EQ(symbol.str(), FNC1 + "2012");
  EXPECT_EQ(symbol.code, FNC1 + "2012");
  EXPECT_EQ(symbol.repr(), "<Gs1_128('2012')>");
}

TEST(Code128State, ALaterBuildStartsInTheSetWhereThePreviousEnded) {
  Code128 symbol("12AB3456");
  std::vector<int> first = symbol.encoded();
  EXPECT_EQ(first, (std::vector<int>{104, 17, 18, 33, 34, 99, 34, 56}));
  // ended in set C: the next build opens with START C
  std::vector<int> second = symbol.encoded();
  EXPECT_EQ(second, (std::vector<int>{105, 12, 100, 33, 34, 99, 34, 56}));

  second.push_back(98);
  EXPECT_EQ(symbol.build()[0], modules_of(second));
}

TEST(Code128State, APendingDigitAtTheEndLeavesTheSymbolInSetB) {
  Code128 symbol("12345");
  EXPECT_EQ(symbol.encoded(), (std::vector<int>{105, 12, 34, 100, 21}));
  EXPECT_EQ(symbol.encoded(), (std::vector<int>{105, 12, 34, 100, 21}));
}

TEST(Code128State, AFirstCharacterOutsideTheStartSetFoldsIntoTheStartCode) {
  // the first build ends in C; the second starts there and must leave C at once
  Code128 symbol("A1234");
  EXPECT_EQ(symbol.encoded(), (std::vector<int>{104, 33, 99, 12, 34}));
  EXPECT_EQ(symbol.encoded(), (std::vector<int>{104, 33, 99, 12, 34}));
}

TEST(Code128State, APendingDigitIsEmittedAfterTheSwitchOutOfSetC) {
  Code128 symbol("1A2345");
  EXPECT_EQ(symbol.encoded(), (std::vector<int>{104, 17, 33, 99, 23, 45}));
  // from set C: the lone 1 waits, then goes out in set B after the switch
  EXPECT_EQ(symbol.encoded(), (std::vector<int>{105, 100, 17, 33, 99, 23, 45}));
}

TEST(Code128, FunctionAndControlCharactersAreAcceptedAndCountAsOneCharacter) {
  Code128 symbol(FNC1 + "\x7f" + std::string(1, '\0') + "\u00F2\u00F3" + FNC4);
  // FNC1 102, DEL 95 (B); NUL needs set A: 101 then 64; FNC2 97, FNC3 96, FNC4 101 in set A
  EXPECT_EQ(symbol.encoded(), (std::vector<int>{104, 102, 95, 101, 64, 97, 96, 101}));
  EXPECT_EQ(symbol.get_fullcode(), symbol.code);
}

TEST(Code128, LookAheadNeedsFourDigitsInARowWithinTenCharacters) {
  EXPECT_EQ(Code128("A123B").encoded(), (std::vector<int>{104, 33, 17, 18, 19, 34}));
  EXPECT_EQ(Code128("A1234B").encoded(), (std::vector<int>{104, 33, 99, 12, 34, 100, 34}));
}

TEST(Code128Errors, CharactersOutsideTheSetsAreListedInOrderWithRepeats) {
  expect_error<IllegalCharacterError>([] { Code128("A\u00E9B\u00E9"); },
                                      "The following characters are not valid for Code 128: \u00E9, \u00E9");
  expect_error<IllegalCharacterError>([] { Code128("\u00F5x\u20AC"); },
                                      "The following characters are not valid for Code 128: \u00F5, \u20AC");
  expect_error<IllegalCharacterError>([] { Gs1_128("01\u00FF"); },
                                      "The following characters are not valid for GS1-128: \u00FF");
}

TEST(Code128Errors, AnEmptyCodeIsRefused) {
  expect_error<BarcodeError>([] { Code128(""); }, "Code 128 can not encode an empty code.");
}

TEST(Code128Errors, AnEmptyGs1128CodeIsRefusedThoughItHoldsItsFnc1) {
  expect_error<BarcodeError>([] { Gs1_128(""); }, "GS1-128 can not encode an empty code.");
}

TEST(Code128Render, DefaultsAreTheCodexOnesAndTheCallerWins) {
  Code128 symbol("ABC");
  symbol.render();
  EXPECT_DOUBLE_EQ(symbol.writer->module_width, 0.2);
  EXPECT_DOUBLE_EQ(symbol.writer->quiet_zone, 2.54);
  symbol.render(WriterOptions{{"module_width", 0.3}});
  EXPECT_DOUBLE_EQ(symbol.writer->module_width, 0.3);
  EXPECT_DOUBLE_EQ(symbol.writer->quiet_zone, 2.54);
}

}  // namespace
}  // namespace zebrant
