// XBM of our own: the X11 bitmap as C source, one bit a pixel (1 = black,
// least significant bit first), from the image thresholded to black and white.
#include <cstdint>

#include "writer/imaging/codecs.hpp"
#include "writer/imaging/encoders.hpp"

namespace zebrant {

namespace {

constexpr int kBytesPerSourceLine = 12;

}  // namespace

std::string encoders::xbm(const Image& image, double) {
  require_size(image, "XBM", 0x7fffffff);
  std::string out = "#define image_width " + std::to_string(image.width()) + "\n#define image_height " +
                    std::to_string(image.height()) + "\nstatic char image_bits[] = {\n";
  const std::size_t row_bytes = (static_cast<std::size_t>(image.width()) + 7) / 8;
  const std::size_t total = row_bytes * static_cast<std::size_t>(image.height());
  const int channels = image.channels();
  constexpr char kHex[] = "0123456789abcdef";
  std::size_t written = 0;
  for (int y = 0; y < image.height(); ++y) {
    const std::uint8_t* p = image.row(y);
    for (std::size_t byte = 0; byte < row_bytes; ++byte) {
      unsigned bits = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const std::size_t x = byte * 8 + static_cast<std::size_t>(bit);
        if (x >= static_cast<std::size_t>(image.width())) break;
        if (is_dark(p + x * static_cast<std::size_t>(channels))) bits |= 1u << bit;
      }
      out += written % kBytesPerSourceLine == 0 ? "  " : " ";
      out += "0x";
      out += kHex[bits >> 4];
      out += kHex[bits & 15];
      ++written;
      if (written < total) out += ',';
      if (written % kBytesPerSourceLine == 0 || written == total) out += '\n';
    }
  }
  out += "};\n";
  return out;
}

}  // namespace zebrant
