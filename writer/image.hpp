// Our own raster image: a grey, RGB or RGBA pixel buffer with the few operations
// the writers and the label sheets need (fill, rectangles, crop, paste, pixel access).
// Encoding, decoding and text live in writer/imaging/.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "writer/pixel_allocator.hpp"

namespace zebrant {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// A colour by CSS/X11 name ("white", "navy", ...), "#rrggbb" or "#rgb"; case-insensitive.
// Throws std::invalid_argument for an unknown name.
Rgba parse_colour(std::string_view name);

// Grey holds opaque greys only, one byte a pixel: a page of black, white and
// grey (a label sheet) in a quarter of its RGBA bytes.
enum class PixelFormat { RGB, RGBA, Grey };

// Whole pixels from column `left` to `right` and row `top` to `bottom`, all inclusive.
struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

class Image {
 public:
  Image() = default;
  // Throws std::length_error when the size is negative or too large to hold.
  // Writing a colour that a grey image cannot hold (not an opaque grey) into
  // one, here or by any operation below, throws std::invalid_argument.
  Image(int width, int height, PixelFormat format, Rgba fill);
  Image(int width, int height, PixelFormat format, std::string_view colour_name)
      : Image(width, height, format, parse_colour(colour_name)) {}
  // Pixels left unset, for a caller that sets each before anything reads it
  // (the raster writer fills rows as it reaches them).
  struct Unset {};
  Image(int width, int height, PixelFormat format, Unset);

  int width() const { return width_; }
  int height() const { return height_; }
  PixelFormat format() const { return format_; }
  int channels() const { return format_ == PixelFormat::RGBA ? 4 : format_ == PixelFormat::RGB ? 3 : 1; }
  bool empty() const { return width_ == 0 || height_ == 0; }

  // Pixel access; an RGB or grey pixel reads back with alpha 255. Out-of-range
  // coordinates throw std::out_of_range.
  Rgba pixel(int x, int y) const;
  void set_pixel(int x, int y, Rgba colour);

  // Fills the rectangle whose corners are (x0, y0) and (x1, y1) in fractional
  // pixels: each coordinate is truncated toward zero, and both corner columns and
  // both corner rows are filled. Parts outside the image are clipped.
  void fill_rectangle(double x0, double y0, double x1, double y1, Rgba colour);
  // The pixels that fill_rectangle fills for those corners; nothing when the
  // rectangle lies outside the image.
  std::optional<PixelRect> covered_pixels(double x0, double y0, double x1, double y1) const;
  // The first and last pixel that covered_pixels covers along one axis:
  // columns from x0 to x1, rows from y0 to y1.
  struct Span {
    int first = 0, last = 0;
  };
  std::optional<Span> covered_columns(double x0, double x1) const { return covered_span(x0, x1, width_); }
  std::optional<Span> covered_rows(double y0, double y1) const { return covered_span(y0, y1, height_); }
  // Fills pixels that lie inside the image.
  void fill_pixels(const PixelRect& pixels, Rgba colour);
  // Copies columns `left` to `right` of row `source_row` into rows `first_row`
  // to `last_row`; all inside the image.
  void copy_row_span(int source_row, int left, int right, int first_row, int last_row);
  // Copies row `source_row` whole into the rows below it down to `last_row`
  // (inside the image).
  void copy_row_down(int source_row, int last_row);

  // The rectangle from (first_column, first_row) to (last_column, last_row), both
  // inclusive, as a new image of the same format. Parts outside this image come
  // out as zero bytes (transparent black; black in grey), as an empty canvas would.
  Image crop(int first_column, int first_row, int last_column, int last_row) const;

  // Replaces the pixels under `source` placed with its top-left corner at
  // (x, y); no blending. RGB pasted into RGBA becomes opaque; RGBA pasted into
  // RGB drops its alpha; grey pasted into either becomes its grey. Parts
  // falling outside this image are clipped.
  void paste(const Image& source, int x, int y);

  // Whether every pixel is an opaque grey, that is whether a grey image holds
  // this image's pixels exactly.
  bool opaque_grey() const;
  // The same pixels in `format` (see paste for the conversions).
  Image converted(PixelFormat format) const;

  // Row-major pixel bytes, `channels()` bytes per pixel, no row padding.
  using Pixels = std::vector<std::uint8_t, PixelAllocator<std::uint8_t>>;
  const Pixels& data() const { return data_; }
  Pixels& data() { return data_; }
  std::uint8_t* row(int y) { return data_.data() + static_cast<std::size_t>(y) * width_ * channels(); }
  const std::uint8_t* row(int y) const {
    return data_.data() + static_cast<std::size_t>(y) * width_ * channels();
  }

  friend bool operator==(const Image& a, const Image& b) {
    return a.width_ == b.width_ && a.height_ == b.height_ && a.format_ == b.format_ && a.data_ == b.data_;
  }

 private:
  // Inline: the raster writer asks for the columns of every run it paints.
  static std::optional<Span> covered_span(double from, double to, int size) {
    int first = truncate_to_pixel(from), last = truncate_to_pixel(to);
    if (first > last) std::swap(first, last);
    first = std::max(first, 0);
    last = std::min(last, size - 1);
    if (first > last) return std::nullopt;
    return Span{first, last};
  }
  static int truncate_to_pixel(double value) {
    if (!std::isfinite(value)) refuse_coordinate();
    return static_cast<int>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
  }
  [[noreturn]] static void refuse_coordinate();
  // Sets `pixels` pixels from `first` on to `colour`, in this image's format.
  void fill_row_span(std::uint8_t* first, int pixels, Rgba colour) const;

  int width_ = 0;
  int height_ = 0;
  PixelFormat format_ = PixelFormat::RGB;
  Pixels data_;
};

}  // namespace zebrant
