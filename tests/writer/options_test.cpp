// Writer options: the ordered map, its values, and how a writer takes them over.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "recording_writer.hpp"
#include "support/expect_error.hpp"
#include "support/tools.hpp"
#include "writer/options.hpp"
#include "writer/svg_writer.hpp"

namespace zebrant {
namespace {

// Lists the names in the order the map iterates, which is what the tests of replacing and
// appending compare.
std::vector<std::string> names(const Options& options) {
  std::vector<std::string> out;
  for (const auto& [name, value] : options) out.push_back(name);
  return out;
}

TEST(Options, LaterValuesReplaceInPlaceNewNamesGoBehind) {
  Options merged = {{"module_width", 0.2}, {"quiet_zone", 2.54}};
  merged.update({{"font_size", 12}, {"module_width", 0.5}, {"_text", "x"}});
  // module_width keeps its first place with its new value. "_text" keeps its underscore here, as
  // it is set_options that strips it and not the map.
  EXPECT_EQ(names(merged), (std::vector<std::string>{"module_width", "quiet_zone", "font_size", "_text"}));
  EXPECT_EQ(merged.find("module_width")->as_number(), 0.5);
  // A missing name gives a null pointer, so callers must test the result before they use it.
  EXPECT_EQ(merged.find("missing"), nullptr);
  // A repeated name in a braced list keeps its first place and its last value.
  const Options repeated = {{"a", 1}, {"b", 2}, {"a", 3}};
  EXPECT_EQ(names(repeated), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(repeated.find("a")->as_integer(), 3);
}

TEST(Options, ValuesKeepTheirKind) {
  const std::size_t count = 7;
  // A std::size_t must be taken without a cast and stored as an integer like any other.
  EXPECT_TRUE(OptionValue(count).is_integer());
  EXPECT_TRUE(OptionValue(10).is_integer());
  EXPECT_TRUE(OptionValue(0.2).is_number());
  EXPECT_FALSE(OptionValue(0.2).is_integer());
  EXPECT_TRUE(OptionValue(true).is_bool());
  // A string literal converts to bool by a built-in conversion, which C++ prefers to one that
  // makes a std::string. Without a constructor for character pointers this would be stored as
  // true.
  EXPECT_TRUE(OptionValue("white").is_text());
  // An integer may be read as a number, but the reverse is not offered: 0.2 above is not an
  // integer.
  EXPECT_EQ(OptionValue(10).as_number(), 10.0);
  EXPECT_EQ(OptionValue(0.1).to_string(), "0.1");
  EXPECT_EQ(OptionValue(10).to_string(), "10");
  EXPECT_EQ(OptionValue(false).to_string(), "false");

  // The name passed to as_number serves only the message, so that the user learns which option is
  // wrong.
  testing::expect_error<std::invalid_argument>([] { OptionValue("wide").as_number("module_width"); },
                                               "The option module_width expects a number.");
  EXPECT_THROW(OptionValue(1).as_bool(), std::invalid_argument);
  // 2^63 is one more than the largest signed 64-bit integer, so it is refused instead of wrapping
  // to a negative value.
  EXPECT_THROW(OptionValue(std::uint64_t{1} << 63), std::out_of_range);
  const char* null_text = nullptr;
  // The braces matter: with parentheses the statement would declare a new variable called
  // null_text and never pass the pointer.
  EXPECT_THROW(OptionValue{null_text}, std::invalid_argument);
}

// All leading underscores go before the name is looked up, so "__module_width" sets module_width.
// Names that match nothing are passed over without an error, including the empty one, so one set
// of options can serve the symbol and different writers.
TEST(SetOptions, StripsLeadingUnderscoresAndSkipsUnknownNames) {
  SVGWriter writer;
  writer.set_options({{"__module_width", 0.3},
                      {"_compress", true},
                      {"write_text", false},  // read by the symbol, not by a writer
                      {"format", "PNG"},      // a raster writer option
                      {"_group", "x"},        // private state is not an option
                      {"callbacks", 1},
                      {"", 1},
                      {"dpi", 300}});
  EXPECT_DOUBLE_EQ(writer.module_width, 0.3);
  EXPECT_TRUE(writer.compress);
  EXPECT_DOUBLE_EQ(writer.dpi, 300);
  // The private state is intact: the writer still renders a whole document.
  EXPECT_TRUE(testing::xml_well_formed(std::get<std::string>(writer.render({"1"}))));
}

TEST(SetOptions, TakesEveryOptionAttribute) {
  testing::RecordingWriter writer;
  // Each option has a value of its own, so two attributes swapped by mistake would show. The
  // integers also have to be accepted where the attribute is a number.
  writer.set_options({{"module_width", 1},
                      {"module_height", 2},
                      {"font_size", 3},
                      {"quiet_zone", 4},
                      {"background", "b"},
                      {"foreground", "f"},
                      {"text", "t"},
                      {"human", "h"},
                      {"text_distance", 5},
                      {"center_text", false}});
  EXPECT_EQ(writer.module_width, 1);
  EXPECT_EQ(writer.module_height, 2);
  EXPECT_EQ(writer.font_size, 3);
  EXPECT_EQ(writer.quiet_zone, 4);
  EXPECT_EQ(writer.background, "b");
  EXPECT_EQ(writer.foreground, "f");
  EXPECT_EQ(writer.text, "t");
  EXPECT_EQ(writer.human, "h");
  EXPECT_EQ(writer.text_distance, 5);
  EXPECT_FALSE(writer.center_text);
  // A known name with a value of the wrong kind is an error, unlike an unknown name, and text is
  // not read as a yes or no.
  EXPECT_THROW(writer.set_options({{"center_text", "no"}}), std::invalid_argument);
}

TEST(SetOptions, AttributesKeepTheirValueUntilSetAgain) {
  testing::RecordingWriter writer;
  EXPECT_EQ(writer.module_width, 10);  // the writer's own defaults
  EXPECT_EQ(writer.module_height, 10);
  EXPECT_EQ(writer.quiet_zone, 6.5);
  EXPECT_TRUE(writer.center_text);
  writer.set_options({{"human", "H"}, {"center_text", false}, {"module_width", 0.5}});
  writer.render({"1"});
  // Names only one option. The others must keep what the first call gave them, as neither a render
  // nor a later set_options goes back to the defaults.
  writer.set_options({{"module_width", 0.2}});
  writer.render({"1"});
  EXPECT_EQ(writer.human, "H");
  EXPECT_FALSE(writer.center_text);
  EXPECT_EQ(writer.module_width, 0.2);
}

}  // namespace
}  // namespace zebrant
