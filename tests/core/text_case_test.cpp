// ASCII letter case: only A-Z and a-z change; neighbouring characters and the
// bytes of UTF-8 text stay as they are.
#include "core/text_case.hpp"

#include <gtest/gtest.h>

namespace zebrant {
namespace {

TEST(TextCase, OnlyAsciiLettersChange) {
  EXPECT_EQ(ascii_upper("`az{ Code-39_0"), "`AZ{ CODE-39_0");
  EXPECT_EQ(ascii_lower("@AZ[ Code-39_0"), "@az[ code-39_0");
  EXPECT_EQ(ascii_upper(""), "");
}

TEST(TextCase, Utf8BytesStayUntouched) {
  // é and É: no byte of either is an ASCII letter.
  EXPECT_EQ(ascii_upper("\xC3\xA9t\xC3\xA9"), "\xC3\xA9T\xC3\xA9");
  EXPECT_EQ(ascii_lower("\xC3\x89T\xC3\x89"), "\xC3\x89t\xC3\x89");
}

}  // namespace
}  // namespace zebrant
