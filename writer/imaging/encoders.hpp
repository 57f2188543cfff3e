// The encoder of each image format, and what they share. Internal to the
// imaging layer: callers use codecs.hpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "writer/encoding_hints.hpp"
#include "writer/image.hpp"

namespace zebrant::encoders {

// Each returns the whole file's bytes; `dpi` goes into the format's resolution
// field where it has one.
std::string png(const Image& image, double dpi);
// The same, taking what `hints` tells of the pixels as true.
std::string png_with_hints(const Image& image, double dpi, const EncodingHints& hints);
// Any image as an 8-bit RGBA PNG, its rows expanded as they are written.
std::string png_rgba(const Image& image, double dpi);
std::string jpeg(const Image& image, double dpi);
std::string tiff(const Image& image, double dpi);
std::string gif(const Image& image, double dpi);
std::string bmp(const Image& image, double dpi);
std::string pcx(const Image& image, double dpi);
std::string msp(const Image& image, double dpi);
std::string xbm(const Image& image, double dpi);

// Throws ImageEncodeError unless the image has pixels and both sides fit in
// `max_side` pixels.
void require_size(const Image& image, std::string_view format, std::int64_t max_side);

// `dpi` as whole dots per metre (0 when it is not a positive finite number).
std::uint32_t dots_per_metre(double dpi);

// Whether a pixel counts as black in the one-bit formats: its luminance lies
// below the middle grey.
inline bool is_dark(const std::uint8_t* rgb) {
  return 299u * rgb[0] + 587u * rgb[1] + 114u * rgb[2] < 128u * 1000u;
}

// Appends little-endian 16- and 32-bit values.
inline void put_u16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>((value >> 8) & 0xff);
}
inline void put_u32(std::string& out, std::uint32_t value) {
  put_u16(out, value & 0xffff);
  put_u16(out, value >> 16);
}

// Appends a big-endian 32-bit value, as PNG and zlib store them.
inline void put_u32_big_endian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

}  // namespace zebrant::encoders
