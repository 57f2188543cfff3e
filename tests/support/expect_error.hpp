// Asserting that a call fails with one error type and one exact message.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>

namespace zebrant::testing {

// Fails the test unless `call` throws `Error` whose what() is exactly `message`.
template <class Error>
void expect_error(const std::function<void()>& call, const std::string& message) {
  try {
    call();
    ADD_FAILURE() << "no error; expected: " << message;
  } catch (const Error& error) {
    EXPECT_EQ(error.what(), message);
  } catch (const std::exception& error) {
    ADD_FAILURE() << "wrong error type, saying: " << error.what() << "; expected: " << message;
  }
}

}  // namespace zebrant::testing
