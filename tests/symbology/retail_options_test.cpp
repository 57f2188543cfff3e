// Guard bars, add-ons and bearer bars as constructor options: the EAN-2 and
// EAN-5 patterns worked by hand from the published add-on tables, the add-on's
// place in the module pattern, what is refused, and which symbologies take what.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/expect_error.hpp"
#include "symbology/registry.hpp"
#include "symbology/retail.hpp"
#include "writer/svg_writer.hpp"

namespace zebrant {
namespace {

using testing::expect_error;

// Number sets A and B of the digits used below, from the EAN tables.
constexpr const char* A0 = "0001101";
constexpr const char* A1 = "0011001";
constexpr const char* A2 = "0010011";
constexpr const char* A5 = "0110001";
constexpr const char* A9 = "0001011";
// Each B pattern is its A pattern with dark and light swapped and then read backwards: 0001101
// becomes 1110010 and then 0100111. A patterns have three dark modules and B patterns four, which
// is how the two sets are told apart.
constexpr const char* B0 = "0100111";
constexpr const char* B2 = "0011011";
constexpr const char* B4 = "0011101";
constexpr const char* B5 = "0111001";
constexpr const char* B9 = "0010111";
constexpr const char* START = "1011";
// Stands between digits and not after the last one, as an add-on has no end guard.
constexpr const char* SEP = "01";

std::string join(const std::vector<std::string>& pieces) {
  std::string out;
  for (const auto& piece : pieces) out += piece;
  return out;
}

TEST(AddonPattern, WorkedByHand) {
  struct Case {
    std::string digits;
    std::string pattern;
    const char* why;
  };
  // The digits alone do not fix the bars, because the sets carry a check. Two digits choose their
  // sets by their value mod 4. Five digits use 3 times the sum of the first, third and fifth plus
  // 9 times the sum of the other two, mod 10. The rows for two digits cover all four remainders.
  const std::vector<Case> cases = {
      {"12", join({START, A1, SEP, A2}), "12 mod 4 = 0: sets AA"},
      {"05", join({START, A0, SEP, B5}), "5 mod 4 = 1: sets AB"},
      {"02", join({START, B0, SEP, A2}), "2 mod 4 = 2: sets BA"},
      {"99", join({START, B9, SEP, B9}), "99 mod 4 = 3: sets BB"},
      {"90000", join({START, A9, SEP, B0, SEP, A0, SEP, B0, SEP, A0}), "3*9 = 27, check 7: ABABA"},
      {"52495", join({START, B5, SEP, A2, SEP, B4, SEP, A9, SEP, A5}),
       "3*(5+4+5) + 9*(2+9) = 141, check 1: BABAA"},
      {"00000", join({START, B0, SEP, B0, SEP, A0, SEP, A0, SEP, A0}), "check 0: BBAAA"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ean::addon_pattern(c.digits), c.pattern) << c.digits << ": " << c.why;
  }
  // The length is 4 for the start, 7 for each digit and 2 for each separator: 4 + 14 + 2 = 20
  // here, and 4 + 35 + 8 = 47 for five digits.
  EXPECT_EQ(ean::addon_pattern("12").size(), 20u);
  EXPECT_EQ(ean::addon_pattern("90000").size(), 47u);
}

TEST(AddonPattern, AnythingButTwoOrFiveDigitsIsRefused) {
  // Lengths on both sides of the two allowed ones. The empty string holds no wrong character, so
  // it gets as far as the length test and is reported as 0 digits.
  for (const char* digits : {"", "1", "123", "1234", "123456"}) {
    expect_error<NumberOfDigitsError>(
        [&] { ean::checked_addon(digits); },
        "Add-on must have 2 or 5 digits, not " + std::to_string(std::string(digits).size()) + ".");
  }
  // Characters are tested before length: the 12 with a space after it has three characters, yet
  // the complaint is about the character. The full-width digits are several bytes each in UTF-8
  // and do not count as numbers.
  for (const char* digits : {"1a", "12 ", "-1", "１２", "9000x"}) {
    expect_error<IllegalCharacterError>([&] { ean::checked_addon(digits); },
                                        "Add-on can only contain numbers.");
  }
}

TEST(AddonInPattern, FollowsTheSymbolAfterNineBlankModules) {
  struct Case {
    const char* name;
    const char* code;
    std::string addon;
  };
  const std::vector<Case> cases = {
      {"ean13", "590123412345", "12"},   {"jan", "490123456789", "90000"}, {"upca", "03600029145", "05"},
      {"isbn", "978316148410", "90000"}, {"isbn10", "3161484100", "12"},   {"issn", "0317847", "05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The symbol without its add-on is the reference, so the test shows that the add-on is
    // appended and leaves the main bars unchanged.
    const std::string plain = get(c.name, c.code)->build().at(0);
    const auto symbol = get(c.name, c.code, nullptr, {{"addon", c.addon}});
    const ModulePattern pattern = symbol->build();
    ASSERT_EQ(pattern.size(), 1u);
    // For an EAN-13 with a two-digit add-on this makes 95 + 9 + 20 = 124 modules. The nine zeros
    // belong to the pattern itself, so a writer needs no separate gap.
    EXPECT_EQ(pattern[0], plain + std::string(9, '0') + ean::addon_pattern(c.addon));
    // the printed code stays the symbol's own
    EXPECT_EQ(symbol->get_fullcode(), get(c.name, c.code)->get_fullcode());
  }
}

TEST(AddonInPattern, TheCodeIsTestedBeforeTheAddon) {
  // Both values are wrong here, and the message about the code shows which test runs first.
  expect_error<NumberOfDigitsError>(
      [] {
        get("ean13", "123", nullptr, {{"addon", "1"}});
      },
      "EAN must have 12 digits, not 3.");
  // With a valid code the add-on's own error comes through.
  expect_error<NumberOfDigitsError>(
      [] {
        get("upca", "03600029145", nullptr, {{"addon", "123"}});
      },
      "Add-on must have 2 or 5 digits, not 3.");
  // The second character is the letter O, so the length of five is right and the character test
  // alone refuses it.
  expect_error<IllegalCharacterError>(
      [] {
        get("isbn", "978316148410", nullptr, {{"addon", "9O000"}});
      },
      "Add-on can only contain numbers.");
  expect_error<NumberOfDigitsError>(
      [] {
        // An add-on that is given but empty is an error, not the same as having none. The options
        // are passed as a struct here, without the registry's map.
        ISSN("0317847", nullptr, RetailOptions{false, ""});
      },
      "Add-on must have 2 or 5 digits, not 0.");
}

TEST(RetailOptions, WhichSymbologyTakesWhat) {
  struct Case {
    const char* name;
    // The first three are constructor options. The marks flag is a property of the class and says
    // whether its quiet zone marks can be drawn, which is asked for later as a writer option.
    bool guard_bars, addon, bearer_bars, marks;
  };
  const std::vector<Case> cases = {
      {"ean13", true, true, false, true},
      {"ean", true, true, false, true},
      {"jan", true, true, false, true},
      {"ean8", true, false, false, true},
      {"upca", true, true, false, false},
      {"upc", true, true, false, false},
      {"isbn", true, true, false, true},
      {"isbn10", true, true, false, true},
      {"issn", true, true, false, true},
      {"gs1", true, true, false, true},
      {"ean14", false, false, false, false},
      {"itf", false, false, true, false},
      {"code39", false, false, false, false},
      {"code128", false, false, false, false},
      {"pzn", false, false, false, false},
      {"gs1_128", false, false, false, false},
      {"qr", false, false, false, false},
      {"datamatrix", false, false, false, false},
      {"gs1_datamatrix", false, false, false, false},
  };
  // A newly registered name fails here until it gets a row: 19 rows and the two second names make
  // 21.
  EXPECT_EQ(cases.size() + 2, PROVIDED_BARCODES.size());  // gtin and isbn13 are second names
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BarcodeClass& symbology = get_class(c.name);
    // This asks what the class declares, not what its constructor tolerates: ean14 answers false
    // for options that it accepts and ignores in the next test.
    EXPECT_EQ(symbology.takes("guard_bars"), c.guard_bars);
    EXPECT_EQ(symbology.takes("addon"), c.addon);
    EXPECT_EQ(symbology.takes("bearer_bars"), c.bearer_bars);
    EXPECT_EQ(symbology.quiet_zone_marks, c.marks);
  }
}

TEST(RetailOptions, ClassesThatDoNotTakeThemRefuseThem) {
  EXPECT_THROW(get("ean8", "5512345", nullptr, {{"addon", "12"}}), std::invalid_argument);
  EXPECT_THROW(get("code39", "A", nullptr, {{"guard_bars", true}}), std::invalid_argument);
  EXPECT_THROW(get("upca", "03600029145", nullptr, {{"bearer_bars", "frame"}}), std::invalid_argument);
  EXPECT_THROW(get("itf", "12", nullptr, {{"guard_bars", true}}), std::invalid_argument);
  // values of the wrong kind
  EXPECT_THROW(get("jan", "490123456789", nullptr, {{"guard_bars", "yes"}}), std::invalid_argument);
  // The add-on has to be text, because a number cannot hold a leading zero: 05 and 5 would be the
  // same value.
  EXPECT_THROW(get("isbn", "978316148410", nullptr, {{"addon", 12}}), std::invalid_argument);
  expect_error<std::invalid_argument>(
      [] {
        get("itf", "12", nullptr, {{"bearer_bars", "box"}});
      },
      "Bearer bars are none, frame or bars, not 'box'.");
  // EAN-14 takes an open map and ignores what it does not read, as before
  EXPECT_EQ(get("ean14", "1234567890123", nullptr, {{"guard_bars", true}, {"addon", "12"}})->build(),
            get("ean14", "1234567890123")->build());
}

// Without the options, or with them switched off, every byte stays as it was.
TEST(RetailOptions, OffMeansTheSameOutput) {
  struct Case {
    const char* name;
    const char* code;
    // The options written out at their off value. The code39 row is empty because that class takes
    // none of them.
    ConstructorOptions off;
  };
  const std::vector<Case> cases = {
      {"ean13", "590123412345", {{"guard_bars", false}}},
      {"ean8", "5512345", {{"guard_bars", false}}},
      {"upca", "03600029145", {{"guard_bars", false}}},
      {"itf", "12345678", {{"bearer_bars", "none"}}},
      {"code39", "HERB1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string plain = std::get<std::string>(get(c.name, c.code)->render());
    // Compares the whole documents, so even a changed attribute or an extra empty element would
    // fail.
    EXPECT_EQ(std::get<std::string>(get(c.name, c.code, nullptr, c.off)->render()), plain);
    // marks are drawn only where a symbology shows them and only when asked
    const std::string marks_off =
        std::get<std::string>(get(c.name, c.code)->render(WriterOptions{{"quiet_zone_marks", false}}));
    EXPECT_EQ(marks_off, plain);
  }
  const std::string code39 = std::get<std::string>(get("code39", "HERB1")->render());
  // Asking for marks where the class has none is ignored, unlike an unknown constructor option,
  // which throws.
  EXPECT_EQ(std::get<std::string>(get("code39", "HERB1")->render(WriterOptions{{"quiet_zone_marks", true}})),
            code39);
}

// A writer serves symbols one after another: a plain symbol after a dressed
// one is drawn plain again.
TEST(RetailOptions, AWriterForgetsThePreviousSymbolsLook) {
  // One writer is shared by the two symbols below, so anything it keeps from the first could leak
  // into the second.
  auto writer = std::make_shared<SVGWriter>();
  // The reference comes from a separate default writer that has not drawn a dressed symbol.
  const std::string plain = std::get<std::string>(get("ean13", "590123412345")->render());
  get("ean13", "590123412345", writer, {{"guard_bars", true}, {"addon", "12"}})->render();
  // The dressed output above is thrown away, as that call is there to leave its guard bars and
  // add-on behind in the writer. Each render must set the look afresh, or they would appear here.
  EXPECT_EQ(std::get<std::string>(get("ean13", "590123412345", writer)->render()), plain);
}

}  // namespace
}  // namespace zebrant
