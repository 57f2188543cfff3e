// How large an image may be: beyond this a render is refused with a clear
// error rather than exhausting memory. Callers that plan images (a label
// layout's page) check their sizes against it before anything is drawn.
#pragma once

#include <cstdint>

namespace zebrant {

inline constexpr std::uint64_t kMaxImageBytes = std::uint64_t{1} << 30;

// Whether an image of `width` x `height` pixels of `channels` bytes each can be held.
constexpr bool image_size_allowed(std::int64_t width, std::int64_t height, int channels) {
  return width >= 0 && height >= 0 && width <= std::int64_t{1} << 31 && height <= std::int64_t{1} << 31 &&
         static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
                 static_cast<std::uint64_t>(channels) <=
             kMaxImageBytes;
}

}  // namespace zebrant
