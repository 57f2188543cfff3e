// PZN: the pharmacy number drawn as Code 39 with its own check digit.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "symbology/codex.hpp"
#include "symbology/errors.hpp"

namespace zebrant {
namespace {

struct PznWorked {
  std::string kind;
  std::string input;
  std::string code;
  std::size_t modules;
};

std::unique_ptr<PZN7> make(const std::string& kind, const std::string& input) {
  if (kind == "PZN8") return std::make_unique<PZN8>(input);
  return std::make_unique<PZN7>(input);
}

// Check digit: digit i weighted by i + 2, summed, modulo 11.
TEST(Pzn, WorkedValues) {
  const PznWorked cases[] = {
      {"PZN7", "123456", "PZN-1234562", 207},    // 2+6+12+20+30+42 = 112, mod 11 = 2
      {"PZN7", "12345678", "PZN-1234562", 207},  // cut to six digits first
      {"PZN7", "1234567a", "PZN-1234562", 207},  // what lies beyond the cut is not tested
      {"PZN8", "1234567", "PZN-12345673", 223},  // 112 + 7*8 = 168, mod 11 = 3
      {"PZN8", "12345678", "PZN-12345673", 223},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind + " " + c.input);
    const auto symbol = make(c.kind, c.input);
    EXPECT_EQ(symbol->code, c.code);
    EXPECT_EQ(symbol->get_fullcode(), c.code);
    EXPECT_EQ(symbol->pzn, c.code.substr(4));
    EXPECT_EQ(symbol->build().front().size(), c.modules);
  }
}

TEST(Pzn, ClassConstantsAndSecondName) {
  EXPECT_EQ(PZN7::name, "Pharmazentralnummer");
  EXPECT_EQ(PZN8::name, "Pharmazentralnummer");
  EXPECT_EQ(PZN7::digits, 6);
  EXPECT_EQ(PZN8::digits, 7);
  EXPECT_EQ(std::type_index(typeid(PZN)), std::type_index(typeid(PZN7)));
  EXPECT_EQ(PZN("123456").calculate_checksum(), 2);
  EXPECT_EQ(PZN8("1234567").calculate_checksum(), 3);
}

struct PznRefused {
  std::string kind;
  std::string input;
  std::type_index error;
  std::string message;
};

TEST(Pzn, RefusedInputs) {
  const PznRefused cases[] = {
      {"PZN7", "000003", typeid(BarcodeError), "Checksum can not be 10 for PZN."},  // 3*7 = 21, mod 11 = 10
      {"PZN7", "123", typeid(NumberOfDigitsError), "PZN must have 6 digits, not 3."},
      {"PZN8", "12345", typeid(NumberOfDigitsError), "PZN must have 7 digits, not 5."},
      {"PZN7", "12a456", typeid(IllegalCharacterError), "PZN can only contain numbers."},
      {"PZN7", "", typeid(IllegalCharacterError), "PZN can only contain numbers."},
      {"PZN7", "12 45", typeid(IllegalCharacterError), "PZN can only contain numbers."},
      {"PZN8", "\xD9\xA1\xD9\xA2", typeid(IllegalCharacterError),
       "PZN can only contain numbers."},  // Arabic digits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind + " " + c.input);
    try {
      make(c.kind, c.input);
      ADD_FAILURE() << "accepted";
    } catch (const BarcodeError& error) {
      EXPECT_EQ(std::type_index(typeid(error)), c.error);
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace zebrant
