// Refusals that keep a run from issuing a number twice or writing outside the working folder.
#include "app/run_checks.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "app/sheet_run.hpp"

namespace labrivo {
namespace {

std::string refusal(const std::string& number_text, long long offset, long long labels) {
  try {
    refuse_numbers_past_last(number_text, offset, labels, 52);
  } catch (const RunRefused& refused) {
    return refused.what();
  }
  return "";
}

TEST(RunChecks, NumbersUpTo999999AreAllowed) {
  EXPECT_EQ(refusal("999948", 0, 52), "");  // last label 999999
  EXPECT_EQ(refusal("000001", 0, 999999), "");
  EXPECT_EQ(refusal("999999", 0, 0), "");    // a run of no pages uses no numbers
  EXPECT_EQ(refusal("999896", 52, 52), "");  // second page from 999948
}

TEST(RunChecks, NumbersPast999999AreRefusedSayingHowManyAreLeft) {
  struct Case {
    const char* number_text;
    long long offset;
    long long labels;
    const char* message;
  };
  const Case cases[] = {
      {"999950", 0, 52,
       "Only 50 label numbers are left (999950 to 999999), too few for 1 page of 52 labels."},
      {"999880", 0, 156,
       "Only 120 label numbers are left (999880 to 999999), too few for 3 pages of 52 labels; at most 2 "
       "pages "
       "can be made."},
      {"999999", 0, 52, "Only 1 label number is left (999999 to 999999), too few for 1 page of 52 labels."},
      // The offset counts: the second page of a run from 999900.
      {"999900", 52, 52,
       "Only 48 label numbers are left (999952 to 999999), too few for 1 page of 52 labels."},
      // A hand-edited start number with seven digits leaves none.
      {"1000000", 0, 52,
       "No label numbers are left: the last one is 999999, too few for 1 page of 52 labels."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal(c.number_text, c.offset, c.labels),
              std::string(c.message) + " Numbers are never printed twice, so nothing was made.");
  }
  EXPECT_THROW(refusal("12a", 0, 52), std::invalid_argument);
}

TEST(RunChecks, LetterCodesWithPathSeparatorsAreRefused) {
  for (const std::string& letter_code :
       std::vector<std::string>{"../A", "/tmp/A", "A/B", "A\\B", std::string("A\0B", 3)}) {
    SCOPED_TRACE(letter_code);
    EXPECT_THROW(refuse_path_in_letter_code(letter_code), RunRefused);
  }
  for (const char* letter_code : {"", "HBG", "..", "A.B", "abc1"}) {
    EXPECT_NO_THROW(refuse_path_in_letter_code(letter_code));
  }
}

}  // namespace
}  // namespace labrivo
