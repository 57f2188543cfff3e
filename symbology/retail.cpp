/*
 * Checks add-on digits, turns them into modules and places the printed digits. addon_modules
 * supplies the bars and describe_addon the matching positions, so both must count the same gap and
 * pattern.
 */
#include "symbology/retail.hpp"

#include "core/digits.hpp"
#include "symbology/charsets/ean.hpp"
#include "symbology/errors.hpp"
#include "symbology/numeric.hpp"

namespace zebrant {

namespace {

constexpr std::string_view kLabel = "Add-on";
// Modules of one add-on digit and the separator after it.
constexpr std::size_t kAddonStep = 7 + ean::ADDON_SEPARATOR.size();

}  // namespace

std::string ean::checked_addon(std::string_view digits) {
  // Checked before the length, so "1a3" is reported for its character, not its size.
  if (!all_digits(digits)) {
    throw IllegalCharacterError("Add-on can only contain numbers.");
  }
  if (digits.size() != 2 && digits.size() != 5) {
    throw NumberOfDigitsError("Add-on must have 2 or 5 digits, not " + std::to_string(digits.size()) + ".");
  }
  return std::string(digits);
}

int ean::addon5_check_value(std::string_view digits) {
  int sum = 0;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // For "52495": 15 + 18 + 12 + 81 + 15 = 141, giving 1.
    sum += static_cast<int>(numeric::digit_at(digits, i, kLabel)) * (i % 2 == 0 ? 3 : 9);
  }
  return sum % 10;
}

std::string ean::addon_pattern(std::string_view digits) {
  const std::string checked = checked_addon(digits);
  // The digits choose their own code sets: two digits by value modulo 4 ("34" uses row 2), five by
  // check value. No check digit is drawn.
  const std::string_view sets = checked.size() == 2
                                    ? ADDON2_PATTERN[static_cast<std::size_t>(std::stoi(checked) % 4)]
                                    : ADDON5_PATTERN[static_cast<std::size_t>(addon5_check_value(checked))];
  std::string line(ADDON_START);
  for (std::size_t i = 0; i < checked.size(); ++i) {
    if (i > 0) line += ADDON_SEPARATOR;
    line += CODES[sets[i]][numeric::digit_at(checked, i, kLabel)];
  }
  return line;
}

std::string ean::addon_modules(std::string_view addon) {
  if (addon.empty()) return {};
  return std::string(ADDON_GAP, '0') + addon_pattern(addon);
}

void ean::describe_addon(Presentation& presentation, std::size_t main_modules, std::string_view addon) {
  if (addon.empty()) return;
  // The add-on's first bar: after 95 main modules and the gap of 9 it is module 104, counted from
  // 0.
  const std::size_t first = main_modules + ADDON_GAP;
  presentation.lowered.push_back({first, addon_pattern(addon).size()});
  // Each digit over its own 7 modules, after the start pattern.
  for (std::size_t i = 0; i < addon.size(); ++i) {
    // Adding 3.5, half of a digit's 7 modules, moves from its left edge to its centre.
    const double centre = static_cast<double>(first + ADDON_START.size() + i * kAddonStep) + 3.5;
    presentation.texts.push_back({std::string(1, addon[i]), centre, TextRow::above, 1.0});
  }
}

std::vector<PlacedText> ean::digits_under(std::string_view digits, double first_centre, double scale) {
  std::vector<PlacedText> texts;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    texts.push_back(
        {std::string(1, digits[i]), first_centre + 7.0 * static_cast<double>(i), TextRow::below, scale});
  }
  return texts;
}

}  // namespace zebrant
