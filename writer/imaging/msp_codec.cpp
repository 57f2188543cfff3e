// MSP of our own: Microsoft Paint version 1, one bit a pixel (1 = white),
// uncompressed, from the image thresholded to black and white.
#include <array>
#include <cstdint>

#include "writer/imaging/codecs.hpp"
#include "writer/imaging/encoders.hpp"

namespace zebrant {

std::string encoders::msp(const Image& image, double) {
  require_size(image, "MSP", 65535);
  const auto width = static_cast<std::uint16_t>(image.width()),
             height = static_cast<std::uint16_t>(image.height());
  // Sixteen little-endian words: keys "DanM", size, aspect ratios, printer size,
  // aspect correction, the checksum (the XOR of the words before it) and padding.
  std::array<std::uint16_t, 16> header = {0x6144, 0x4D6E, width, height, 1, 1, 1, 1, width, height};
  std::uint16_t checksum = 0;
  for (int i = 0; i < 12; ++i) checksum ^= header[i];
  header[12] = checksum;
  std::string out;
  for (const std::uint16_t word : header) put_u16(out, word);
  const std::size_t row_bytes = (static_cast<std::size_t>(image.width()) + 7) / 8;
  const int channels = image.channels();
  for (int y = 0; y < image.height(); ++y) {
    const std::uint8_t* p = image.row(y);
    std::string row(row_bytes, '\0');
    for (int x = 0; x < image.width(); ++x, p += channels) {
      if (!is_dark(p)) row[static_cast<std::size_t>(x) / 8] |= static_cast<char>(0x80 >> (x % 8));
    }
    out += row;
  }
  return out;
}

}  // namespace zebrant
