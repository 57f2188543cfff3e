// How far two byte ranges agree, or one repeats a byte: the scans that the
// encoders run over rows that mostly repeat the row above. Sixteen bytes at a
// time where the processor compares them at once, else eight.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zebrant {

namespace detail {
// The first of eight bytes loaded into a word that differs, given the XOR of
// two such words (not zero).
inline std::size_t first_differing_byte(std::uint64_t difference) {
  const int bits = std::endian::native == std::endian::little ? std::countr_zero(difference)
                                                              : std::countl_zero(difference);
  return static_cast<std::size_t>(bits / 8);
}
// How many of eight bytes loaded into a word agree at its end (the bytes of
// higher addresses), given the XOR of two such words (not zero).
inline std::size_t equal_bytes_at_end(std::uint64_t difference) {
  const int bits = std::endian::native == std::endian::little ? std::countl_zero(difference)
                                                              : std::countr_zero(difference);
  return static_cast<std::size_t>(bits / 8);
}
}  // namespace detail

// How many bytes from the start `a` and `b` share, up to `limit`.
inline std::size_t common_length(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
  std::size_t n = 0;
#if defined(__SSE2__)
  while (n + 16 <= limit) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + n));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + n));
    const unsigned equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
    if (equal != 0xffff) return n + static_cast<std::size_t>(std::countr_one(equal));
    n += 16;
  }
#endif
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

// How many bytes at the end of `a[0, limit)` and `b[0, limit)` the two share.
inline std::size_t common_length_from_end(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
  std::size_t n = 0;
#if defined(__SSE2__)
  while (n + 16 <= limit) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + limit - n - 16));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + limit - n - 16));
    const unsigned equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
    if (equal != 0xffff) return n + static_cast<std::size_t>(std::countl_one(equal << 16));
    n += 16;
  }
#endif
  while (n + 8 <= limit) {
    std::uint64_t x, y;
    std::memcpy(&x, a + limit - n - 8, 8);
    std::memcpy(&y, b + limit - n - 8, 8);
    if (x != y) return n + detail::equal_bytes_at_end(x ^ y);
    n += 8;
  }
  while (n < limit && a[limit - n - 1] == b[limit - n - 1]) ++n;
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
