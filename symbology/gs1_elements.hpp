// GS1 element strings: Application Identifiers (AIs) with their data, written
// in the bracketed form "(01)09506000134352(17)261231(10)AB-123". Parsing
// checks each AI against its format: length, characters, check digit, the
// AI's own digits (310n takes n 0 to 5), dates and times.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zebrant {

struct Gs1Element {
  std::string ai;
  std::string data;
  friend bool operator==(const Gs1Element&, const Gs1Element&) = default;
};

// The elements of the bracketed form. A "(" always begins the next AI.
// Throws BarcodeError (IllegalCharacterError for characters an AI does not
// take) naming the AI and what is wrong.
std::vector<Gs1Element> parse_gs1_elements(std::string_view bracketed);

// The elements of the form a GS1 symbol carries: AI and data one after another,
// `separator` (FNC1) after data of variable length, except the last. Checked as
// parse_gs1_elements checks them; an empty string is refused by the caller.
std::vector<Gs1Element> parse_gs1_element_string(std::string_view carried, std::string_view separator);

// The elements as a GS1 symbol carries them: AI and data one after another,
// with `separator` (the group separator 0x1D, as readers transmit FNC1) after
// each element of an AI whose length is not predefined, except the last.
std::string gs1_element_string(const std::vector<Gs1Element>& elements, std::string_view separator = "\x1d");

// The bracketed form of the elements.
std::string gs1_bracketed(const std::vector<Gs1Element>& elements);

}  // namespace zebrant
