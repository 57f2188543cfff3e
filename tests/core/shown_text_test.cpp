// User input as messages quote it: readable UTF-8 stays, control characters
// and bytes that are not UTF-8 are written out byte by byte.
#include "core/shown_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zebrant {
namespace {

TEST(ShownText, WritesOutControlsAndBytesThatAreNotUtf8) {
  using namespace std::string_literals;
  const struct {
    std::string input;
    std::string shown;
  } cases[] = {
      {"KRT", "KRT"},
      {"Gen\xC3\xA8ve \xE2\x82\xAC", "Gen\xC3\xA8ve \xE2\x82\xAC"},  // è and € kept
      {"K\0RT"s, "K\\x00RT"},                                        // a NUL no longer ends the text
      {"a\tb\nc\rd\x1B\x7F", "a\\x09b\\x0Ac\\x0Dd\\x1B\\x7F"},
      {"\xC2\x85", "\\xC2\\x85"},           // U+0085, a C1 control
      {"\xFF\xC3(", "\\xFF\\xC3("},         // stray and cut-short bytes
      {"\xC0\xAF", "\\xC0\\xAF"},           // an overlong "/"
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // a surrogate
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(shown_text(c.input), c.shown);
}

}  // namespace
}  // namespace zebrant
