// The exact palette of an image with few colours, shared by the encoders that
// store colour indices (PNG, GIF).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "writer/encoding_hints.hpp"
#include "writer/image.hpp"

namespace zebrant {

// An allocator whose resize leaves new bytes unset: every index is written
// exactly once, and zeroing them first would cost as much again.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <typename U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;  // default-initialised: no value for a byte
  }
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

struct IndexedImage {
  std::vector<Rgba> palette;  // in order of first appearance; alpha ignored
  // The indices are grey levels themselves (0 black, 255 white), without a palette.
  bool grey_levels = false;
  std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> indices;  // one a pixel, row by row
  // For each row: whether it equals the row above. Such rows (most rows of a
  // barcode) hold no indices until fill_repeated_rows copies them down, which
  // an encoder that uses `repeats` itself can spare.
  std::vector<bool> repeats;
};

inline constexpr std::size_t kMaxPaletteColours = 256;

// The image's own colours and each pixel's index, or nothing when it has more
// than 256 colours. Alpha is not looked at. Rows that `hints` says repeat the
// row above are taken as such without a comparison.
std::optional<IndexedImage> exact_palette(const Image& image, const EncodingHints& hints = {});

// A grey image, or an RGB image whose pixels are all grey (red, green and blue equal), such as
// black bars and anti-aliased black text on white: in more than 16 levels,
// the grey level of every pixel; in fewer, a palette of those greys; else
// (colours) nothing. Finding each pixel's level costs far less than finding
// its index in a palette of colours.
std::optional<IndexedImage> exact_greys(const Image& image, const EncodingHints& hints = {});

// An RGB image that `hints` says holds two colours: the palette that
// exact_greys or exact_palette would find, in their order, and each pixel's
// index read from one byte in which the colours differ. Nothing for other
// images.
std::optional<IndexedImage> declared_two_colours(const Image& image, const EncodingHints& hints);

// Gives every repeated row of `indexed` (of `width` pixels a row) its indices.
void fill_repeated_rows(IndexedImage& indexed, std::size_t width);

}  // namespace zebrant
