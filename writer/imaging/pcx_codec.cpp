// PCX of our own: ZSoft version 5, 24 bits as three 8-bit planes a scan line,
// run-length encoded, with the resolution in the header. Alpha is dropped.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "writer/imaging/codecs.hpp"
#include "writer/imaging/encoders.hpp"

namespace zebrant {

namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr int kMaxRun = 63;  // a run count lives in the low six bits of 0xC0 | count

// Appends one plane of one scan line: a byte in 0xC0..0xFF or a run longer than
// one is written as the count byte followed by the value.
void append_runs(std::string& out, const std::vector<std::uint8_t>& line) {
  for (std::size_t i = 0; i < line.size();) {
    const std::uint8_t value = line[i];
    std::size_t run = 1;
    while (i + run < line.size() && run < kMaxRun && line[i + run] == value) ++run;
    if (run > 1 || (value & 0xC0) == 0xC0) out += static_cast<char>(0xC0 | run);
    out += static_cast<char>(value);
    i += run;
  }
}

}  // namespace

std::string encoders::pcx(const Image& image, double dpi) {
  require_size(image, "PCX", 65535);
  // Bytes per plane line must be even.
  const std::size_t bytes_per_line = (static_cast<std::size_t>(image.width()) + 1) / 2 * 2;
  const auto resolution =
      static_cast<std::uint32_t>(std::isfinite(dpi) && dpi > 0 ? std::min(std::round(dpi), 65535.0) : 0);
  std::string out;
  out += static_cast<char>(0x0A);  // ZSoft
  out += static_cast<char>(5);     // version 3.0 and later
  out += static_cast<char>(1);     // run-length encoding
  out += static_cast<char>(8);     // bits per pixel and plane
  put_u16(out, 0);                 // x min
  put_u16(out, 0);                 // y min
  put_u16(out, static_cast<std::uint32_t>(image.width() - 1));
  put_u16(out, static_cast<std::uint32_t>(image.height() - 1));
  put_u16(out, resolution);
  put_u16(out, resolution);
  out.append(48, '\0');         // 16-colour palette: unused
  out += '\0';                  // reserved
  out += static_cast<char>(3);  // planes: red, green, blue
  put_u16(out, static_cast<std::uint32_t>(bytes_per_line));
  put_u16(out, 1);                // colour palette
  out.resize(kHeaderSize, '\0');  // screen size and filler
  std::vector<std::uint8_t> line(bytes_per_line, 0);
  const int channels = image.channels();
  for (int y = 0; y < image.height(); ++y) {
    for (int plane = 0; plane < 3; ++plane) {
      const std::uint8_t* p = image.row(y) + plane;
      for (int x = 0; x < image.width(); ++x, p += channels) line[static_cast<std::size_t>(x)] = *p;
      append_runs(out, line);
    }
  }
  return out;
}

}  // namespace zebrant
