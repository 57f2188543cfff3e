// Colour names understood by the writers: the CSS/X11 names and "#rrggbb".
#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <string>
#include <string_view>

#include "writer/image.hpp"

namespace zebrant {

namespace {

struct NamedColour {
  std::string_view name;
  std::uint32_t rgb;
};

// CSS Color Module Level 4 named colours (the X11 set), sorted by name.
constexpr std::array kNamedColours = {
    NamedColour{"black", 0x000000}, NamedColour{"blue", 0x0000ff}, NamedColour{"gray", 0x808080},
    NamedColour{"green", 0x008000}, NamedColour{"grey", 0x808080}, NamedColour{"navy", 0x000080},
    NamedColour{"red", 0xff0000},   NamedColour{"white", 0xffffff}, NamedColour{"yellow", 0xffff00},
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

Rgba parse_colour(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.size() == 7 && lower[0] == '#') {
    int v[6];
    bool ok = true;
    for (int i = 0; i < 6; ++i) ok = ok && (v[i] = hex_digit(lower[i + 1])) >= 0;
    if (ok) {
      return Rgba{static_cast<std::uint8_t>(v[0] * 16 + v[1]), static_cast<std::uint8_t>(v[2] * 16 + v[3]),
                  static_cast<std::uint8_t>(v[4] * 16 + v[5]), 255};
    }
  }
  for (const auto& colour : kNamedColours) {
    if (colour.name == lower) {
      return Rgba{static_cast<std::uint8_t>(colour.rgb >> 16), static_cast<std::uint8_t>(colour.rgb >> 8),
                  static_cast<std::uint8_t>(colour.rgb), 255};
    }
  }
  throw std::invalid_argument("Unknown colour name: " + std::string(name));
}

}  // namespace zebrant
