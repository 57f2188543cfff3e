// GS1 element strings that cannot be right: days that no calendar has, hours
// and minutes beyond the clock, AIs outside their family. GS1 Data Matrix and
// GS1-128 share the one element table, so every case is tried on both, and
// GS1-128 also in the form it carries (FNC1 after data of variable length).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expect_error.hpp"
#include "symbology/codex.hpp"
#include "symbology/errors.hpp"
#include "symbology/gs1_elements.hpp"
#include "symbology/matrix.hpp"

namespace zebrant {
namespace {

using testing::expect_error;

const std::string FNC1(Gs1_128::FNC1_CHAR);

// The bracketed form as carried: AI and data run together, FNC1 between an
// element of variable length and the next.
std::string carried(const std::string& bracketed) {
  return gs1_element_string(parse_gs1_elements(bracketed), Gs1_128::FNC1_CHAR);
}

struct Refused {
  std::string bracketed, message;
};

// 2026 is no leap year, 2028 and 2000 are. Day 00 means a whole month in the
// product dates 11 to 17 only.
const std::vector<Refused> kRefused = {
    {"(17)260231", "GS1 AI (17) holds no date of the form YYMMDD: 260231."},
    {"(17)260229", "GS1 AI (17) holds no date of the form YYMMDD: 260229."},
    {"(11)261301", "GS1 AI (11) holds no date of the form YYMMDD: 261301."},
    {"(15)260431", "GS1 AI (15) holds no date of the form YYMMDD: 260431."},
    {"(12)260032", "GS1 AI (12) holds no date of the form YYMMDD: 260032."},
    {"(7006)260100", "GS1 AI (7006) holds no date of the form YYMMDD: 260100."},
    {"(7003)2612312500", "GS1 AI (7003) holds no date and time of the form YYMMDDHHMM: 2612312500."},
    {"(7003)2612320800", "GS1 AI (7003) holds no date and time of the form YYMMDDHHMM: 2612320800."},
    {"(7003)2612311260", "GS1 AI (7003) holds no date and time of the form YYMMDDHHMM: 2612311260."},
    {"(7003)2612001200", "GS1 AI (7003) holds no date and time of the form YYMMDDHHMM: 2612001200."},
    {"(8008)26010124",
     "GS1 AI (8008) holds no date and time of the form YYMMDDHH, YYMMDDHHMM or YYMMDDHHMMSS: "
     "26010124."},
    {"(8008)260101125960",
     "GS1 AI (8008) holds no date and time of the form YYMMDDHH, YYMMDDHHMM or "
     "YYMMDDHHMMSS: 260101125960."},
    {"(8008)260101121", "GS1 AI (8008) takes 8, 10 or 12 digits, not 9."},
    {"(7007)26010126", "GS1 AI (7007) takes 6 or 12 digits, not 8."},
    {"(7007)260101260230", "GS1 AI (7007) holds no date of the form YYMMDD or YYMMDDYYMMDD: 260101260230."},
    // the decimal point's place n of 31nn to 36nn is 0 to 5; 317n to 319n,
    // 338n, 339n, 358n and 359n are no measures
    {"(3109)000500", "GS1 AI (3109) is not known."},
    {"(3176)000500", "GS1 AI (3176) is not known."},
    {"(3380)000500", "GS1 AI (3380) is not known."},
    {"(3590)000500", "GS1 AI (3590) is not known."},
    {"(3944)0500", "GS1 AI (3944) is not known."},
    {"(3956)000500", "GS1 AI (3956) is not known."},
    {"(418)0950600013435", "GS1 AI (418) is not known."},
    {"(719)12345", "GS1 AI (719) is not known."},
};

TEST(Gs1Faults, ImpossibleValuesAreRefusedNamingTheAi) {
  for (const Refused& c : kRefused) {
    SCOPED_TRACE(c.bracketed);
    expect_error<BarcodeError>([&] { Gs1DataMatrix symbol(c.bracketed); }, c.message);
    expect_error<BarcodeError>([&] { Gs1_128 symbol(c.bracketed); }, c.message);
    // the same data as GS1-128 carries it, without brackets
    const std::string ai = c.bracketed.substr(1, c.bracketed.find(')') - 1);
    expect_error<BarcodeError>([&] { Gs1_128 symbol(ai + c.bracketed.substr(ai.size() + 2)); }, c.message);
  }
}

// Values at the edges of what is allowed, each after a GTIN, so that a fixed
// length must end where the next AI begins.
TEST(Gs1Faults, ValuesThatCanBeRightAreTaken) {
  for (const char* element : {
           "(17)260200",  // the whole of February
           "(17)280229",  // 2028 is a leap year
           "(11)000229",  // and so was 2000
           "(15)261231",         "(7003)2612312359",   "(7006)260131",         "(8008)26010100",
           "(8008)2601012359",   "(8008)260101235959", "(7007)260101",         "(7007)260101260131",
           "(3105)000500",       "(3375)000500",       "(3574)000500",         "(3695)000500",
           "(3929)12",           "(3943)0500",         "(3955)000500",         "(417)0950600013439",
           "(716)12345",
           "(253)1234567890128",  // the serial component may be left out
           "(255)1234567890128", "(423)276",           "(8003)01234567890128",
       }) {
    const std::string bracketed = std::string("(01)09506000134352") + element;
    SCOPED_TRACE(bracketed);
    EXPECT_NO_THROW(Gs1DataMatrix symbol(bracketed));
    EXPECT_NO_THROW(Gs1_128 symbol(bracketed));
    EXPECT_NO_THROW(Gs1_128 symbol(carried(bracketed)));
  }
}

TEST(Gs1_128Elements, BracketedDataIsCarriedWithFnc1AfterVariableLengthsAndShownAsGiven) {
  const Gs1_128 symbol("(01)09506000134352(10)AB-123(17)261231(21)X1");
  EXPECT_EQ(symbol.code, FNC1 + "0109506000134352" + "10AB-123" + FNC1 + "17261231" + "21X1");
  EXPECT_EQ(symbol.get_fullcode(), "(01)09506000134352(10)AB-123(17)261231(21)X1");
  // given as carried, the code stays as given
  const Gs1_128 plain("0109506000134352" + FNC1 + "10AB");
  EXPECT_EQ(plain.code, FNC1 + "0109506000134352" + FNC1 + "10AB");
  EXPECT_EQ(plain.get_fullcode(), "0109506000134352" + FNC1 + "10AB");
}

TEST(Gs1_128Elements, CarriedDataThatIsNoElementStringIsRefused) {
  for (const Refused& c : {
           Refused{"ABC", "No GS1 AI begins at 'ABC'."},
           Refused{"0109506000134352" + FNC1 + FNC1 + "10AB", "No GS1 AI begins at '" + FNC1 + "10AB'."},
           Refused{"2312", "GS1 AI (231) is not known."},
           Refused{"0412", "GS1 AI (04) is not known."},
           Refused{"7", "No GS1 AI begins at '7'."},
           Refused{"310", "No GS1 AI begins at '310'."},
           Refused{"0112345", "GS1 AI (01) takes 14 characters, not 5."},
           Refused{"10ABC" + FNC1,
                   "A GS1 element string does not end in FNC1, which only separates elements."},
           Refused{"10ABCDEFGHIJKLMNOPQRSTU", "GS1 AI (10) takes 1 to 20 characters, not 21."},
           // FNC2 to FNC4 are Code 128's, not data of GS1
           Refused{"10A\u00F2B", "GS1 AI (10) can not hold the character '\u00F2'."},
       }) {
    SCOPED_TRACE(c.bracketed);
    expect_error<BarcodeError>([&] { Gs1_128 symbol(c.bracketed); }, c.message);
  }
}

}  // namespace
}  // namespace zebrant
