// The allocator of image pixels. Images from a barcode (300 KiB) to a label
// sheet (22 MiB) are asked for in huge pages where the system offers them:
// filling a fresh buffer of small pages costs a page fault every 4 KiB, which
// on a virtual machine takes longer than painting and encoding the image (a
// barcode's 77 faults cost a fresh process about 0.9 ms, one huge page 0.07 ms).
// Blocks given back go back to the C library, which decides whether to keep
// them for the next image.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace zebrant {

namespace pixel_memory {
// Below this size an image gets ordinary memory.
inline constexpr std::size_t kHugeThreshold = std::size_t{128} << 10;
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
  // New pixels are left unset: an image fills them itself, and clearing them
  // first would cost as much again.
  template <typename U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
  void deallocate(T* memory, std::size_t count) noexcept {
    pixel_memory::deallocate(memory, count * sizeof(T));
  }
  template <typename U>
  friend bool operator==(const PixelAllocator&, const PixelAllocator<U>&) noexcept {
    return true;
  }
};

}  // namespace zebrant
