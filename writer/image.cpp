/*
 * Holds pixels as tightly packed rows of bytes and fills, copies, crops, pastes and converts them.
 * Rectangle fills first turn fractional corners into clipped whole pixels, paint one row and copy
 * it to the rest. The functions that take whole pixel rectangles or row numbers check no bounds,
 * so their callers must pass places inside the image. A grey image keeps only opaque greys:
 * colours pass a check on their way into its bytes, and a paste from another format checks each
 * row. Conversion is a paste into a new image of the wanted format.
 */
#include "writer/image.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "writer/image_limits.hpp"

namespace zebrant {

namespace {

bool is_opaque_grey(Rgba colour) { return colour.r == colour.g && colour.g == colour.b && colour.a == 255; }

// Grey images hold opaque greys only; anything else would be changed silently.
void require_grey(Rgba colour) {
  if (is_opaque_grey(colour)) return;
  throw std::invalid_argument("A grey image cannot hold the colour (" + std::to_string(colour.r) + ", " +
                              std::to_string(colour.g) + ", " + std::to_string(colour.b) + ", " +
                              std::to_string(colour.a) + ").");
}

// Any bit set: one of the `pixels` pixels from `p` on is not an opaque grey.
// No early exit, so that the loop runs many pixels a step.
template <int Channels>
unsigned not_opaque_grey(const std::uint8_t* p, std::size_t pixels) {
  unsigned bits = 0;
  for (std::size_t i = 0; i < pixels; ++i, p += Channels) {
    // XOR gives 0 only for equal bytes, so (10, 10, 12) leaves 10 ^ 12 = 6 in the result, and
    // later pixels cannot clear it.
    bits |= (p[0] ^ p[1]) | (p[0] ^ p[2]);
    if constexpr (Channels == 4) bits |= p[3] ^ 255u;
  }
  return bits;
}

// One channel needs no look at the bytes: a grey image has no way to store anything but opaque
// greys.
unsigned not_opaque_grey(const std::uint8_t* p, std::size_t pixels, int channels) {
  if (channels == 4) return not_opaque_grey<4>(p, pixels);
  if (channels == 3) return not_opaque_grey<3>(p, pixels);
  return 0;
}

}  // namespace

// The delegated constructor checks the size and allocates first. A grey image then refuses an
// unfit fill even when it has no pixels.
Image::Image(int width, int height, PixelFormat format, Rgba fill) : Image(width, height, format, Unset{}) {
  if (format == PixelFormat::Grey) require_grey(fill);
  const std::size_t bytes = data_.size();
  // A grey fill (white, black) has one byte value throughout: one pass.
  const bool uniform =
      fill.r == fill.g && fill.g == fill.b && (format != PixelFormat::RGBA || fill.a == fill.r);
  // Opaque white in RGBA is 255 four times and takes this way; opaque black is 0, 0, 0, 255 and is
  // painted by fill_pixels.
  if (uniform) {
    std::fill_n(data_.data(), bytes, fill.r);
    return;
  }
  // With a height of 0 and a width of 5, fill_pixels would still paint five pixels of row 0, which
  // has no bytes.
  if (bytes == 0) return;
  fill_pixels(PixelRect{0, 0, width - 1, height - 1}, fill);
}

Image::Image(int width, int height, PixelFormat format, Unset)
    : width_(width), height_(height), format_(format) {
  if (width < 0 || height < 0) {
    throw std::length_error("Image size " + std::to_string(width) + " x " + std::to_string(height) +
                            " is negative.");
  }
  // Computed in 64 bits, where even the largest sizes fit: (2^31 - 1)^2 * 4 is just below 2^64.
  // Negative sizes must be refused before this, as the casts would turn them into huge ones.
  const std::uint64_t bytes = std::uint64_t(width) * std::uint64_t(height) * channels();
  if (bytes > kMaxImageBytes) {
    throw std::length_error("Image of " + std::to_string(width) + " x " + std::to_string(height) +
                            " pixels is too large to render.");
  }
  data_.resize(bytes);
}

Rgba Image::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    throw std::out_of_range("Pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                            ") lies outside the image.");
  }
  const std::uint8_t* p = row(y) + static_cast<std::size_t>(x) * channels();
  if (format_ == PixelFormat::Grey) return Rgba{p[0], p[0], p[0], 255};
  return Rgba{p[0], p[1], p[2], channels() == 4 ? p[3] : std::uint8_t{255}};
}

void Image::set_pixel(int x, int y, Rgba colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    throw std::out_of_range("Pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                            ") lies outside the image.");
  }
  fill_row_span(row(y) + static_cast<std::size_t>(x) * channels(), 1, colour);
}

void Image::refuse_coordinate() { throw std::invalid_argument("Pixel coordinate is not a finite number."); }

std::optional<PixelRect> Image::covered_pixels(double x0, double y0, double x1, double y1) const {
  // Both axes are worked out before either is tested, so a coordinate that is not finite throws
  // even when the other axis misses the image. In an image 10 wide, -0.5 to 3.9 covers columns 0
  // to 3.
  const std::optional<Span> columns = covered_columns(x0, x1), rows = covered_rows(y0, y1);
  if (!columns || !rows) return std::nullopt;
  return PixelRect{columns->first, rows->first, columns->last, rows->last};
}

void Image::fill_rectangle(double x0, double y0, double x1, double y1, Rgba colour) {
  if (const std::optional<PixelRect> pixels = covered_pixels(x0, y0, x1, y1)) fill_pixels(*pixels, colour);
}

// A colour that a grey image refuses throws while the top row is painted, before any byte changes.
// For a single row the copy has nothing to do.
void Image::fill_pixels(const PixelRect& pixels, Rgba colour) {
  // One row is painted pixel by pixel and copied to the others.
  fill_row_span(row(pixels.top) + static_cast<std::size_t>(pixels.left) * channels(),
                pixels.right - pixels.left + 1, colour);
  copy_row_span(pixels.top, pixels.left, pixels.right, pixels.top + 1, pixels.bottom);
}

void Image::copy_row_span(int source_row, int left, int right, int first_row, int last_row) {
  const std::size_t offset = static_cast<std::size_t>(left) * channels();
  const std::size_t span_bytes = static_cast<std::size_t>(right - left + 1) * channels();
  for (int y = first_row; y <= last_row; ++y)
    std::copy_n(row(source_row) + offset, span_bytes, row(y) + offset);
}

void Image::copy_row_down(int source_row, int last_row) {
  const std::size_t row_bytes = static_cast<std::size_t>(width_) * channels();
  const std::uint8_t* source = data_.data() + static_cast<std::size_t>(source_row) * row_bytes;
  for (int y = source_row + 1; y <= last_row; ++y)
    std::copy_n(source, row_bytes, data_.data() + static_cast<std::size_t>(y) * row_bytes);
}

// Writes through the caller's pointer and checks no bounds: `pixels` pixels from `first` must lie
// within the buffer.
void Image::fill_row_span(std::uint8_t* first, int pixels, Rgba colour) const {
  if (format_ == PixelFormat::Grey) {
    require_grey(colour);
    std::fill_n(first, pixels, colour.r);
    return;
  }
  const int n = channels();
  // Black, white and the greys between are one byte value throughout.
  if (colour.r == colour.g && colour.g == colour.b && (n == 3 || colour.a == colour.r)) {
    // Without an alpha byte (n == 3) the alpha is ignored.
    std::fill_n(first, static_cast<std::size_t>(pixels) * n, colour.r);
    return;
  }
  for (int x = 0; x < pixels; ++x, first += n) {
    first[0] = colour.r;
    first[1] = colour.g;
    first[2] = colour.b;
    if (n == 4) first[3] = colour.a;
  }
}

Image Image::crop(int first_column, int first_row, int last_column, int last_row) const {
  const int w = std::max(0, last_column - first_column + 1);
  const int h = std::max(0, last_row - first_row + 1);
  // Zero bytes: transparent black, or black in a grey image.
  Image result(w, h, format_,
               Rgba{0, 0, 0, format_ == PixelFormat::Grey ? std::uint8_t{255} : std::uint8_t{0}});
  const int n = channels();
  for (int y = 0; y < h; ++y) {
    const int sy = first_row + y;
    if (sy < 0 || sy >= height_) continue;
    const int sx0 = std::max(first_column, 0);
    const int sx1 = std::min(last_column, width_ - 1);
    // A crop wholly left or right of the image shares no column with it; going on would turn a
    // negative count into a huge one.
    if (sx0 > sx1) continue;
    // Cropping columns -2 to 3 makes a result 6 wide: source columns 0 to 3 land at columns 2 to
    // 5, and the first two stay zero.
    std::copy_n(row(sy) + static_cast<std::size_t>(sx0) * n, static_cast<std::size_t>(sx1 - sx0 + 1) * n,
                result.row(y) + static_cast<std::size_t>(sx0 - first_column) * n);
  }
  return result;
}

void Image::paste(const Image& source, int x, int y) {
  const int sn = source.channels(), dn = channels();
  // x1 and y1 are exclusive here. A source 5 wide placed at x = -3 gives x0 = 0 and x1 = 2, filled
  // from source columns 3 and 4.
  const int x0 = std::max(x, 0), x1 = std::min(x + source.width(), width_);
  const int y0 = std::max(y, 0), y1 = std::min(y + source.height(), height_);
  if (x0 >= x1 || y0 >= y1) return;
  for (int dy = y0; dy < y1; ++dy) {
    const std::uint8_t* s = source.row(dy - y) + static_cast<std::size_t>(x0 - x) * sn;
    std::uint8_t* d = row(dy) + static_cast<std::size_t>(x0) * dn;
    if (sn == dn) {
      std::copy_n(s, static_cast<std::size_t>(x1 - x0) * dn, d);
      continue;
    }
    if (dn == 1) {
      // The whole row is checked before any of it is written.
      const auto count = static_cast<std::size_t>(x1 - x0);
      // The fast test only says that some pixel is unfit; the loop finds the first one, and
      // require_grey throws naming its colour. So `s` has not moved when the copy below runs. Rows
      // pasted before the refusal stay.
      if (not_opaque_grey(s, count, sn) != 0) {
        for (std::size_t i = 0; i < count; ++i, s += sn)
          require_grey(Rgba{s[0], s[1], s[2], sn == 4 ? s[3] : std::uint8_t{255}});
      }
      for (std::size_t i = 0; i < count; ++i) d[i] = s[i * sn];
      continue;
    }
    for (int dx = x0; dx < x1; ++dx, s += sn, d += dn) {
      const bool grey = sn == 1;
      d[0] = s[0];
      d[1] = s[grey ? 0 : 1];
      d[2] = s[grey ? 0 : 2];
      if (dn == 4) d[3] = 255;  // RGB or grey into RGBA: opaque
    }
  }
}

bool Image::opaque_grey() const {
  if (format_ == PixelFormat::Grey) return true;
  for (int y = 0; y < height_; ++y) {
    if (not_opaque_grey(row(y), static_cast<std::size_t>(width_), channels()) != 0) return false;
  }
  return true;
}

// Opaque white is a fill that every format accepts, and the paste then covers all of it.
// Converting to grey throws unless opaque_grey() holds.
Image Image::converted(PixelFormat format) const {
  if (format == format_) return *this;
  Image result(width_, height_, format, Rgba{255, 255, 255, 255});
  result.paste(*this, 0, 0);
  return result;
}

}  // namespace zebrant
