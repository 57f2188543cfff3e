// The shop-floor look of the EAN/UPC symbols: guard bars that reach below the
// others with the digits set in groups between them, an EAN-2 or EAN-5 add-on
// right of the symbol, and the quiet-zone marks. Symbols describe it as a
// Presentation; the writers draw it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "writer/presentation.hpp"

namespace zebrant {

// Constructor options of the EAN/UPC symbols that take them.
struct RetailOptions {
  // Start, centre and end guard bars reach 5 modules below the others.
  bool guard_bars = false;
  // Two or five digits drawn as an EAN-2 or EAN-5 add-on; none when absent.
  std::optional<std::string> addon;
};

namespace ean {

// Modules between a symbol and its add-on.
inline constexpr std::size_t ADDON_GAP = 9;
// How far guard bars reach below the other bars, in modules.
inline constexpr double GUARD_EXTENSION = 5;

// The add-on digits, refused unless they are two or five digits:
// IllegalCharacterError "Add-on can only contain numbers." for anything but
// digits, NumberOfDigitsError "Add-on must have 2 or 5 digits, not {n}." otherwise.
std::string checked_addon(std::string_view digits);

// The EAN-2 or EAN-5 module pattern of checked add-on digits.
std::string addon_pattern(std::string_view digits);

// The EAN-5 check value: digits weighted 3, 9, 3, 9, 3 from the left, modulo 10.
int addon5_check_value(std::string_view digits);

// The gap and the add-on's modules, to follow a symbol's modules; "" for no add-on.
std::string addon_modules(std::string_view addon);

// The add-on's part of a presentation when it follows `main_modules` modules:
// its bars lowered under its digits, and those digits above them.
void describe_addon(Presentation& presentation, std::size_t main_modules, std::string_view addon);

// One text per digit, centred under consecutive 7-module symbol characters,
// the first centred at `first_centre` modules.
std::vector<PlacedText> digits_under(std::string_view digits, double first_centre, double scale = 1.0);

// Where a lead digit printed before the start guard is centred, in modules;
// a trail digit stands as far after the end guard.
inline constexpr double OUTSIDE_DIGIT = -4.5;
// How far a quiet-zone mark is centred from the bars (or the add-on), in modules.
inline constexpr double MARK_DISTANCE = 3.5;

}  // namespace ean

}  // namespace zebrant
