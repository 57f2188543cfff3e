#include "writer/pixel_allocator.hpp"

#include <cstdlib>
#include <mutex>
#include <utility>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace zebrant::pixel_memory {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t rounded_to_huge_pages(std::size_t bytes) {
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

// The last large block given back, kept for the next one: a run of label
// sheets asks for blocks of one size again and again, and a fresh block costs
// the system a pass to clear it. One block at most is kept.
struct SpareBlock {
  std::mutex mutex;
  void* memory = nullptr;
  std::size_t capacity = 0;

  ~SpareBlock() { std::free(memory); }
};

SpareBlock& spare() {
  static SpareBlock block;
  return block;
}

}  // namespace

void* allocate(std::size_t bytes) {
  if (bytes < kHugeThreshold) return ::operator new(bytes);
  const std::size_t capacity = rounded_to_huge_pages(bytes);
  {
    SpareBlock& block = spare();
    const std::lock_guard lock(block.mutex);
    if (block.memory != nullptr && block.capacity == capacity) {
      return std::exchange(block.memory, nullptr);
    }
  }
  void* memory = std::aligned_alloc(kHugePage, capacity);
  if (memory == nullptr) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
  // Only advice: where huge pages are off or used up, small pages serve.
  ::madvise(memory, capacity, MADV_HUGEPAGE);
#endif
  return memory;
}

void deallocate(void* memory, std::size_t bytes) noexcept {
  if (bytes < kHugeThreshold) {
    ::operator delete(memory);
    return;
  }
  SpareBlock& block = spare();
  const std::lock_guard lock(block.mutex);
  std::free(block.memory);
  block.memory = memory;
  block.capacity = rounded_to_huge_pages(bytes);
}

}  // namespace zebrant::pixel_memory
