// The allocator of image pixels. A large image (a label sheet is 22 MiB) is
// asked for in huge pages where the system offers them: filling a fresh buffer
// of small pages costs a page fault every 4 KiB, which on a virtual machine
// takes longer than painting and encoding the sheet together.
#pragma once

#include <cstddef>
#include <new>

namespace zebrant {

namespace pixel_memory {
// Below this size an image gets ordinary memory.
inline constexpr std::size_t kHugeThreshold = std::size_t{4} << 20;
void* allocate(std::size_t bytes);
void deallocate(void* memory, std::size_t bytes) noexcept;
}  // namespace pixel_memory

template <typename T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() = default;
  template <typename U>
  PixelAllocator(const PixelAllocator<U>&) noexcept {}
  T* allocate(std::size_t count) { return static_cast<T*>(pixel_memory::allocate(count * sizeof(T))); }
  void deallocate(T* memory, std::size_t count) noexcept {
    pixel_memory::deallocate(memory, count * sizeof(T));
  }
  template <typename U>
  friend bool operator==(const PixelAllocator&, const PixelAllocator<U>&) noexcept {
    return true;
  }
};

}  // namespace zebrant
