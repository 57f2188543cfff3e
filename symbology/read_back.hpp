// What a symbol's data reads back as from a decoder, and the check that a
// rendered image of the symbol does read back so.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "symbology/base.hpp"
#include "writer/image.hpp"

namespace zebrant {

// A symbol reads back as this: the decoder's name of its symbology, its data as
// the decoder reports it, and whether the data is marked GS1 (a leading FNC1).
struct ExpectedReading {
  std::string format;
  std::string text;
  bool gs1 = false;
  friend bool operator==(const ExpectedReading&, const ExpectedReading&) = default;
};

// Reading back was asked for a symbol that the decoder cannot read.
class NotReadableError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// A drawn barcode does not read back as its data. The message begins with
// "The barcode does not read back: ".
class ReadBackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Why the decoder cannot read symbols of the class with this exported name
// (EAN-14 drawn as 102 modules matches no reader), or nothing when it can.
std::optional<std::string> why_not_readable(std::string_view class_name);

// What `symbol` reads back as. Throws NotReadableError for a class the decoder
// cannot read.
ExpectedReading expected_reading(const Barcode& symbol);

// Reads `image`, or the part `region` covers, and compares: nothing when it
// holds exactly the expected symbol, otherwise what went wrong ("nothing was
// read", or what was read instead). `one_symbol_only` says the region holds
// one symbol and nothing else, so the first reading settles it (a second
// symbol there goes unnoticed). Throws DecoderUnavailableError in a build
// without the decoder.
std::optional<std::string> read_back_fault(const Image& image, const ExpectedReading& expected,
                                           const std::optional<PixelRect>& region = std::nullopt,
                                           bool one_symbol_only = false);

// Checks that `image`, drawn from `symbol`, reads back as its data. Throws
// ReadBackError ("The barcode does not read back: ..."), NotReadableError or
// DecoderUnavailableError.
void verify_read_back(const Barcode& symbol, const Image& image);

// Text with control characters shown as <GS>-style names, for messages.
std::string printable(std::string_view text);

}  // namespace zebrant
