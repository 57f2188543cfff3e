#include "writer/pixel_allocator.hpp"

#include <algorithm>
#include <cstdlib>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace zebrant::pixel_memory {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void* allocate(std::size_t bytes) {
  if (bytes < kHugeThreshold) return ::operator new(bytes);
  // A block smaller than a huge page is given a whole one, so that it can be
  // one; a larger block ends in small pages rather than a huge page mostly unused.
  const std::size_t advised = std::max(bytes, kHugePage);
  void* memory = std::aligned_alloc(kHugePage, (advised + kHugePage - 1) / kHugePage * kHugePage);
  if (memory == nullptr) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
  // Only advice: where huge pages are off or used up, small pages serve.
  ::madvise(memory, advised, MADV_HUGEPAGE);
#endif
  return memory;
}

void deallocate(void* memory, std::size_t bytes) noexcept {
  if (bytes < kHugeThreshold) {
    ::operator delete(memory);
    return;
  }
  std::free(memory);
}

}  // namespace zebrant::pixel_memory
