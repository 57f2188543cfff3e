/*
 * Throws each barcode error type, catches it through the shared base and checks that the text
 * arrives unchanged by every route, while a compile-time check covers the conversion to
 * std::exception.
 */
#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <type_traits>

#include "symbology/errors.hpp"

namespace zebrant {
namespace {

// An Error type that did not derive from BarcodeError would escape the handler and fail the
// calling test.
template <typename Error>
void expect_message_alone(const std::string& message) {
  try {
    throw Error(message);
  } catch (const BarcodeError& error) {  // the whole family is caught through the base
    EXPECT_EQ(std::string(error.what()), message);
    EXPECT_EQ(std::string(static_cast<const std::exception&>(error).what()), message);
    EXPECT_EQ(error.msg, message);
    // Catching by reference keeps the thrown object whole, so its specific type can still be
    // recovered from the base.
    EXPECT_NE(dynamic_cast<const Error*>(&error), nullptr);
  }
}

TEST(Errors, StringFormIsTheMessageAloneForEveryType) {
  const std::string filled = "PZN must have 6 digits, not 3.";
  expect_message_alone<BarcodeError>("Checksum can not be 10 for PZN.");
  expect_message_alone<IllegalCharacterError>("The following characters are not valid for Code 39: _");
  expect_message_alone<BarcodeNotFoundError>("no such symbology");
  expect_message_alone<NumberOfDigitsError>(filled);
  expect_message_alone<WrongCountryCodeError>("wrong prefix");
}

// Every error can be caught as a std::exception.
template <typename... Errors>
constexpr bool caught_as_std_exception = (std::is_convertible_v<const Errors*, const std::exception*> && ...);
// The pointer conversion needs a public, unambiguous base, so a private or duplicated
// std::exception base stops the build here.
static_assert(caught_as_std_exception<BarcodeError, IllegalCharacterError, BarcodeNotFoundError,
                                      NumberOfDigitsError, WrongCountryCodeError>);

}  // namespace
}  // namespace zebrant
