#include "writer/page_limits.hpp"

#include <charconv>
#include <stdexcept>

namespace zebrant {

namespace {

// Six significant digits at most ("4.2e+302", "12.5"): always fits.
std::string short_number(double value) {
  char digits[32];
  const auto [end, error] =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6);
  return error == std::errc() ? std::string(digits, end) : "?";
}

bool within(const PageLimits& limits, double side) {
  // A hair of rounding at the ends (5080 mm is 14,400 points) is no reason to refuse.
  constexpr double kSlack = 1e-9;
  return side >= limits.least_mm * (1 - kSlack) && side <= limits.most_mm * (1 + kSlack);
}

}  // namespace

void refuse_page_beyond(const PageLimits& limits, double width_mm, double height_mm) {
  if (within(limits, width_mm) && within(limits, height_mm)) return;
  throw std::length_error("A page of " + short_number(width_mm) + " x " + short_number(height_mm) +
                          " mm cannot be written as " + limits.format + ": each side must be " +
                          limits.range_words + ".");
}

}  // namespace zebrant
