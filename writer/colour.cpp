// Colour names understood by the writers: the CSS/X11 names, "#rrggbb" and "#rgb".
#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/text_case.hpp"
#include "writer/image.hpp"

namespace zebrant {

namespace {

// One table entry. It is a plain aggregate of constant-expression types, which lets the whole
// table be built and its order checked at compile time.
struct NamedColour {
  // Must be written in lower case: parse_colour lowers its input before the search, so an entry
  // with a capital letter could never be matched. The view points at a string literal, which lives
  // as long as the program.
  std::string_view name;
  // Packed as 0xRRGGBB: red in bits 16 to 23, green in bits 8 to 15, blue in bits 0 to 7. There is
  // no alpha, since parse_colour makes every colour opaque.
  std::uint32_t rgb;
};

// The CSS named colours (the X11 names with CSS values: gray is #808080), sorted
// by name for binary search.
constexpr std::array kNamedColours = {
    NamedColour{"aliceblue", 0xf0f8ff},
    NamedColour{"antiquewhite", 0xfaebd7},
    NamedColour{"aqua", 0x00ffff},
    NamedColour{"aquamarine", 0x7fffd4},
    NamedColour{"azure", 0xf0ffff},
    NamedColour{"beige", 0xf5f5dc},
    NamedColour{"bisque", 0xffe4c4},
    NamedColour{"black", 0x000000},
    NamedColour{"blanchedalmond", 0xffebcd},
    NamedColour{"blue", 0x0000ff},
    NamedColour{"blueviolet", 0x8a2be2},
    NamedColour{"brown", 0xa52a2a},
    NamedColour{"burlywood", 0xdeb887},
    NamedColour{"cadetblue", 0x5f9ea0},
    NamedColour{"chartreuse", 0x7fff00},
    NamedColour{"chocolate", 0xd2691e},
    NamedColour{"coral", 0xff7f50},
    NamedColour{"cornflowerblue", 0x6495ed},
    NamedColour{"cornsilk", 0xfff8dc},
    NamedColour{"crimson", 0xdc143c},
    NamedColour{"cyan", 0x00ffff},
    NamedColour{"darkblue", 0x00008b},
    NamedColour{"darkcyan", 0x008b8b},
    NamedColour{"darkgoldenrod", 0xb8860b},
    NamedColour{"darkgray", 0xa9a9a9},
    NamedColour{"darkgreen", 0x006400},
    NamedColour{"darkgrey", 0xa9a9a9},
    NamedColour{"darkkhaki", 0xbdb76b},
    NamedColour{"darkmagenta", 0x8b008b},
    NamedColour{"darkolivegreen", 0x556b2f},
    NamedColour{"darkorange", 0xff8c00},
    NamedColour{"darkorchid", 0x9932cc},
    NamedColour{"darkred", 0x8b0000},
    NamedColour{"darksalmon", 0xe9967a},
    NamedColour{"darkseagreen", 0x8fbc8f},
    NamedColour{"darkslateblue", 0x483d8b},
    NamedColour{"darkslategray", 0x2f4f4f},
    NamedColour{"darkslategrey", 0x2f4f4f},
    NamedColour{"darkturquoise", 0x00ced1},
    NamedColour{"darkviolet", 0x9400d3},
    NamedColour{"deeppink", 0xff1493},
    NamedColour{"deepskyblue", 0x00bfff},
    NamedColour{"dimgray", 0x696969},
    NamedColour{"dimgrey", 0x696969},
    NamedColour{"dodgerblue", 0x1e90ff},
    NamedColour{"firebrick", 0xb22222},
    NamedColour{"floralwhite", 0xfffaf0},
    NamedColour{"forestgreen", 0x228b22},
    NamedColour{"fuchsia", 0xff00ff},
    NamedColour{"gainsboro", 0xdcdcdc},
    NamedColour{"ghostwhite", 0xf8f8ff},
    NamedColour{"gold", 0xffd700},
    NamedColour{"goldenrod", 0xdaa520},
    NamedColour{"gray", 0x808080},
    NamedColour{"green", 0x008000},
    NamedColour{"greenyellow", 0xadff2f},
    NamedColour{"grey", 0x808080},
    NamedColour{"honeydew", 0xf0fff0},
    NamedColour{"hotpink", 0xff69b4},
    NamedColour{"indianred", 0xcd5c5c},
    NamedColour{"indigo", 0x4b0082},
    NamedColour{"ivory", 0xfffff0},
    NamedColour{"khaki", 0xf0e68c},
    NamedColour{"lavender", 0xe6e6fa},
    NamedColour{"lavenderblush", 0xfff0f5},
    NamedColour{"lawngreen", 0x7cfc00},
    NamedColour{"lemonchiffon", 0xfffacd},
    NamedColour{"lightblue", 0xadd8e6},
    NamedColour{"lightcoral", 0xf08080},
    NamedColour{"lightcyan", 0xe0ffff},
    NamedColour{"lightgoldenrodyellow", 0xfafad2},
    NamedColour{"lightgray", 0xd3d3d3},
    NamedColour{"lightgreen", 0x90ee90},
    NamedColour{"lightgrey", 0xd3d3d3},
    NamedColour{"lightpink", 0xffb6c1},
    NamedColour{"lightsalmon", 0xffa07a},
    NamedColour{"lightseagreen", 0x20b2aa},
    NamedColour{"lightskyblue", 0x87cefa},
    NamedColour{"lightslategray", 0x778899},
    NamedColour{"lightslategrey", 0x778899},
    NamedColour{"lightsteelblue", 0xb0c4de},
    NamedColour{"lightyellow", 0xffffe0},
    NamedColour{"lime", 0x00ff00},
    NamedColour{"limegreen", 0x32cd32},
    NamedColour{"linen", 0xfaf0e6},
    NamedColour{"magenta", 0xff00ff},
    NamedColour{"maroon", 0x800000},
    NamedColour{"mediumaquamarine", 0x66cdaa},
    NamedColour{"mediumblue", 0x0000cd},
    NamedColour{"mediumorchid", 0xba55d3},
    NamedColour{"mediumpurple", 0x9370db},
    NamedColour{"mediumseagreen", 0x3cb371},
    NamedColour{"mediumslateblue", 0x7b68ee},
    NamedColour{"mediumspringgreen", 0x00fa9a},
    NamedColour{"mediumturquoise", 0x48d1cc},
    NamedColour{"mediumvioletred", 0xc71585},
    NamedColour{"midnightblue", 0x191970},
    NamedColour{"mintcream", 0xf5fffa},
    NamedColour{"mistyrose", 0xffe4e1},
    NamedColour{"moccasin", 0xffe4b5},
    NamedColour{"navajowhite", 0xffdead},
    NamedColour{"navy", 0x000080},
    NamedColour{"oldlace", 0xfdf5e6},
    NamedColour{"olive", 0x808000},
    NamedColour{"olivedrab", 0x6b8e23},
    NamedColour{"orange", 0xffa500},
    NamedColour{"orangered", 0xff4500},
    NamedColour{"orchid", 0xda70d6},
    NamedColour{"palegoldenrod", 0xeee8aa},
    NamedColour{"palegreen", 0x98fb98},
    NamedColour{"paleturquoise", 0xafeeee},
    NamedColour{"palevioletred", 0xdb7093},
    NamedColour{"papayawhip", 0xffefd5},
    NamedColour{"peachpuff", 0xffdab9},
    NamedColour{"peru", 0xcd853f},
    NamedColour{"pink", 0xffc0cb},
    NamedColour{"plum", 0xdda0dd},
    NamedColour{"powderblue", 0xb0e0e6},
    NamedColour{"purple", 0x800080},
    NamedColour{"rebeccapurple", 0x663399},
    NamedColour{"red", 0xff0000},
    NamedColour{"rosybrown", 0xbc8f8f},
    NamedColour{"royalblue", 0x4169e1},
    NamedColour{"saddlebrown", 0x8b4513},
    NamedColour{"salmon", 0xfa8072},
    NamedColour{"sandybrown", 0xf4a460},
    NamedColour{"seagreen", 0x2e8b57},
    NamedColour{"seashell", 0xfff5ee},
    NamedColour{"sienna", 0xa0522d},
    NamedColour{"silver", 0xc0c0c0},
    NamedColour{"skyblue", 0x87ceeb},
    NamedColour{"slateblue", 0x6a5acd},
    NamedColour{"slategray", 0x708090},
    NamedColour{"slategrey", 0x708090},
    NamedColour{"snow", 0xfffafa},
    NamedColour{"springgreen", 0x00ff7f},
    NamedColour{"steelblue", 0x4682b4},
    NamedColour{"tan", 0xd2b48c},
    NamedColour{"teal", 0x008080},
    NamedColour{"thistle", 0xd8bfd8},
    NamedColour{"tomato", 0xff6347},
    NamedColour{"turquoise", 0x40e0d0},
    NamedColour{"violet", 0xee82ee},
    NamedColour{"wheat", 0xf5deb3},
    NamedColour{"white", 0xffffff},
    NamedColour{"whitesmoke", 0xf5f5f5},
    NamedColour{"yellow", 0xffff00},
    NamedColour{"yellowgreen", 0x9acd32},
};
// The binary search in parse_colour gives wrong answers on an unsorted table, so a name added in
// the wrong place stops the build here. Two equal names side by side would pass this check, and
// the search would then find only the first of them.
static_assert(std::is_sorted(kNamedColours.begin(), kNamedColours.end(),
                             [](const NamedColour& a, const NamedColour& b) { return a.name < b.name; }));

// The value of one hexadecimal digit, 0 to 15, or -1 for any other character. Capital letters
// count as invalid too, so the caller has to pass lowered text.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // 'a' stands for 10, so 'c' gives 2 + 10 = 12.
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Turns a colour name or a hexadecimal form, in either case of letters, into an opaque colour. The
// hexadecimal forms are tried first; whatever does not parse as one goes on to the table of names,
// and what is not found there either throws std::invalid_argument. An empty name also ends in the
// exception.
Rgba parse_colour(std::string_view name) {
  // ASCII lower case: the names are ASCII, whatever the program's locale.
  const std::string lower = ascii_lower(name);
  // "#rrggbb", or the short form "#rgb" in which each digit stands for two.
  if ((lower.size() == 7 || lower.size() == 4) && lower[0] == '#') {
    // Either 3 or 6, the length without the '#', so the six places of v are enough for both forms.
    const std::size_t digits = lower.size() - 1;
    // Left uninitialised: the short form fills only the first three places, and a bad digit stops
    // the filling. The values may therefore be read only when ok is still true, and beyond v[2]
    // only for six digits.
    int v[6];
    bool ok = true;
    // Reads the digits after the '#', hence i + 1. Once a digit is invalid, ok stays false and the
    // && skips the remaining assignments. For "#12g" v becomes 1, 2, -1 and ok ends false.
    for (std::size_t i = 0; i < digits; ++i) ok = ok && (v[i] = hex_digit(lower[i + 1])) >= 0;
    // Doubling a digit d means d * 16 + d, which is d * 17. "#f80" gives 15 * 17 = 255, 8 * 17 =
    // 136 and 0, the same colour as "#ff8800". The largest digit gives exactly 255, so the cast to
    // eight bits loses nothing.
    if (ok && digits == 3)
      return Rgba{static_cast<std::uint8_t>(v[0] * 17), static_cast<std::uint8_t>(v[1] * 17),
                  static_cast<std::uint8_t>(v[2] * 17), 255};
    // Only the six-digit form gets here, as the short one has returned. Each pair is high digit
    // first: "#1e90ff" gives 1 * 16 + 14 = 30, 9 * 16 + 0 = 144 and 15 * 16 + 15 = 255. When a
    // digit was invalid, control falls through to the name search, which cannot succeed because no
    // name begins with '#'.
    if (ok) {
      return Rgba{static_cast<std::uint8_t>(v[0] * 16 + v[1]), static_cast<std::uint8_t>(v[2] * 16 + v[3]),
                  static_cast<std::uint8_t>(v[4] * 16 + v[5]), 255};
    }
  }
  // Finds the first entry whose name is not less than the key, by the same byte order that the
  // static_assert checks. The comparison takes an entry and a string, so no NamedColour has to be
  // built for the key.
  const auto found =
      std::lower_bound(kNamedColours.begin(), kNamedColours.end(), lower,
                       [](const NamedColour& colour, const std::string& key) { return colour.name < key; });
  // The search also returns a position when the name is missing: "purpl" lands on "purple", and a
  // key after "yellowgreen" lands on the end. So the end is ruled out before the entry is read,
  // and the name must then match in full.
  if (found != kNamedColours.end() && found->name == lower) {
    // Each cast keeps the lowest eight bits of the shifted value, which cuts off the channels
    // above. For "tomato", 0xff6347, the shift by 16 leaves 0xff, the shift by 8 leaves 0xff63 and
    // so 0x63, and the unshifted value gives 0x47.
    return Rgba{static_cast<std::uint8_t>(found->rgb >> 16), static_cast<std::uint8_t>(found->rgb >> 8),
                static_cast<std::uint8_t>(found->rgb), 255};
  }
  // Malformed hexadecimal forms end here too, such as "#12345" with its wrong length. The message
  // quotes the name as the caller wrote it, not the lowered copy.
  throw std::invalid_argument("Unknown colour name: " + std::string(name));
}

}  // namespace zebrant
