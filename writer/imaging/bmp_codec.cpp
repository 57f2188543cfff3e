// BMP of our own: a 24-bit Windows bitmap (BITMAPINFOHEADER), bottom-up rows
// padded to four bytes, resolution in pixels per metre. Alpha is dropped.
#include <cstdint>
#include <limits>

#include "writer/imaging/codecs.hpp"
#include "writer/imaging/encoders.hpp"

namespace zebrant {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;

}  // namespace

std::string encoders::bmp(const Image& image, double dpi) {
  // The header's width and height are signed 32-bit fields, hence this limit.
  require_size(image, "BMP", std::numeric_limits<std::int32_t>::max());
  // Rounds a row up to a multiple of four bytes: 5 pixels take 15 bytes, and (15 + 3) / 4 * 4
  // gives 16. It is done in 64 bits, since three times a large width would overflow an int.
  const std::uint64_t row_size = (static_cast<std::uint64_t>(image.width()) * 3 + 3) / 4 * 4;
  const std::uint64_t pixel_bytes = row_size * static_cast<std::uint64_t>(image.height());
  const std::uint64_t file_size = kFileHeaderSize + kInfoHeaderSize + pixel_bytes;
  // The file size goes into a 32-bit field, so this must precede the narrowing casts below;
  // pixel_bytes is smaller and needs no check of its own.
  if (file_size > std::numeric_limits<std::uint32_t>::max()) {
    throw ImageEncodeError("An image of " + std::to_string(image.width()) + " x " +
                           std::to_string(image.height()) +
                           " pixels is too large for BMP (at most 4 GiB a file).");
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(file_size));
  out += "BM";
  put_u32(out, static_cast<std::uint32_t>(file_size));
  put_u32(out, 0);  // reserved
  // Offset of the first pixel byte, 14 + 40 = 54, as no palette follows the headers.
  put_u32(out, kFileHeaderSize + kInfoHeaderSize);
  put_u32(out, kInfoHeaderSize);
  put_u32(out, static_cast<std::uint32_t>(image.width()));
  put_u32(out, static_cast<std::uint32_t>(image.height()));  // positive: bottom-up
  put_u16(out, 1);                                           // planes
  put_u16(out, 24);                                          // bits per pixel
  put_u32(out, 0);                                           // no compression
  put_u32(out, static_cast<std::uint32_t>(pixel_bytes));
  put_u32(out, dots_per_metre(dpi));
  put_u32(out, dots_per_metre(dpi));
  put_u32(out, 0);  // colours used
  put_u32(out, 0);  // important colours
  const int channels = image.channels();
  const std::size_t padding =
      static_cast<std::size_t>(row_size - static_cast<std::uint64_t>(image.width()) * 3);
  // The last image row goes first, to match the positive height. Pixels are stored blue, green,
  // red, and stepping by the channel count passes over a fourth byte.
  for (int y = image.height() - 1; y >= 0; --y) {
    const std::uint8_t* p = image.row(y);
    for (int x = 0; x < image.width(); ++x, p += channels) {
      out += static_cast<char>(p[2]);
      out += static_cast<char>(p[1]);
      out += static_cast<char>(p[0]);
    }
    out.append(padding, '\0');
  }
  return out;
}

}  // namespace zebrant
