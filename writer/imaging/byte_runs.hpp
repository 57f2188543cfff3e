// How far two byte ranges agree, or one repeats a byte: the scans that the
// encoders run over rows that mostly repeat the row above. Eight bytes at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zebrant {

namespace detail {
// The first of eight bytes loaded into a word that differs, given the XOR of
// two such words (not zero).
inline std::size_t first_differing_byte(std::uint64_t difference) {
  const int bits = std::endian::native == std::endian::little ? std::countr_zero(difference)
                                                              : std::countl_zero(difference);
  return static_cast<std::size_t>(bits / 8);
}
}  // namespace detail

// How many bytes from the start `a` and `b` share, up to `limit`.
inline std::size_t common_length(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
  std::size_t n = 0;
  while (n + 8 <= limit) {
    std::uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + detail::first_differing_byte(x ^ y);
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// How many bytes from `p` on equal `value`, up to `limit`.
inline std::size_t run_length(const std::uint8_t* p, std::uint8_t value, std::size_t limit) {
  const std::uint64_t repeated = 0x0101010101010101ull * value;
  std::size_t n = 0;
  while (n + 8 <= limit) {
    std::uint64_t x;
    std::memcpy(&x, p + n, 8);
    if (x != repeated) return n + detail::first_differing_byte(x ^ repeated);
    n += 8;
  }
  while (n < limit && p[n] == value) ++n;
  return n;
}

}  // namespace zebrant
