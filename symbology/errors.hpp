// The library's error family. Every error carries exactly one message, kept in
// `msg`; its string form (`what()`) is that message and nothing else.
#pragma once

#include <exception>
#include <string>

namespace zebrant {

class BarcodeError : public std::exception {
 public:
  explicit BarcodeError(std::string message) : msg(std::move(message)) {}
  const char* what() const noexcept override { return msg.c_str(); }

  std::string msg;
};

// A code holds characters that the symbology cannot encode.
class IllegalCharacterError : public BarcodeError {
 public:
  using BarcodeError::BarcodeError;
};

// A symbology was requested by a name that the registry does not hold.
class BarcodeNotFoundError : public BarcodeError {
 public:
  using BarcodeError::BarcodeError;
};

// A code has the wrong number of digits.
class NumberOfDigitsError : public BarcodeError {
 public:
  using BarcodeError::BarcodeError;
};

// A code does not begin with a prefix that its symbology allows.
class WrongCountryCodeError : public BarcodeError {
 public:
  using BarcodeError::BarcodeError;
};

}  // namespace zebrant
