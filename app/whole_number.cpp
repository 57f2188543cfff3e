#include "app/whole_number.hpp"

#include <unicode/uchar.h>

#include <stdexcept>
#include <string>

#include "core/utf8.hpp"

namespace labrivo {

long long read_whole_number(std::string_view text, std::string_view what, long long ceiling) {
  const auto refuse = [&] {
    return std::invalid_argument(std::string(what) + " \"" + std::string(text) + "\" is not a whole number.");
  };
  // Code points, so that digits outside the Basic Multilingual Plane count too;
  // bytes that are no valid UTF-8 become U+FFFD and are refused.
  std::u32string characters = zebrant::utf8::decode(text);
  const auto is_space = [](char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); };
  while (!characters.empty() && is_space(characters.back())) characters.pop_back();
  std::size_t first = 0;
  while (first < characters.size() && is_space(characters[first])) ++first;
  if (first == characters.size()) throw refuse();
  long long value = 0;
  for (const char32_t character : std::u32string_view(characters).substr(first)) {
    // Only decimal digits: a numeric value alone would also accept "²" or "½".
    if (u_charType(static_cast<UChar32>(character)) != U_DECIMAL_DIGIT_NUMBER) throw refuse();
    const int digit = u_charDigitValue(static_cast<UChar32>(character));
    if (digit < 0) throw refuse();
    value = value > (ceiling - digit) / 10 ? ceiling : value * 10 + digit;
  }
  return value;
}

}  // namespace labrivo
