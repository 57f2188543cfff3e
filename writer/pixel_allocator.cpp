#include "writer/pixel_allocator.hpp"

#include <algorithm>
#include <array>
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

// Large blocks given back, kept for the next ones: a run of label sheets or a
// batch of barcodes asks for blocks of one size again and again (one at a time
// on each thread), and a fresh block costs the system a pass to clear it.
// A few blocks at most, and a bounded amount of memory.
constexpr std::size_t kMaxSpareBlocks = 4;
constexpr std::size_t kMaxSpareBytes = std::size_t{96} << 20;

struct SpareBlocks {
  struct Block {
    void* memory = nullptr;
    std::size_t capacity = 0;
  };
  std::mutex mutex;
  std::array<Block, kMaxSpareBlocks> blocks{};
  ~SpareBlocks() {
    for (const Block& block : blocks) std::free(block.memory);
  }
};

SpareBlocks& spares() {
  static SpareBlocks blocks;
  return blocks;
}

}  // namespace

void* allocate(std::size_t bytes) {
  if (bytes < kHugeThreshold) return ::operator new(bytes);
  const std::size_t capacity = rounded_to_huge_pages(bytes);
  {
    SpareBlocks& kept = spares();
    const std::lock_guard lock(kept.mutex);
    for (SpareBlocks::Block& block : kept.blocks) {
      if (block.memory != nullptr && block.capacity == capacity) {
        block.capacity = 0;
        return std::exchange(block.memory, nullptr);
      }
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
  const std::size_t capacity = rounded_to_huge_pages(bytes);
  SpareBlocks& kept = spares();
  const std::lock_guard lock(kept.mutex);
  std::size_t kept_bytes = capacity;
  for (const SpareBlocks::Block& block : kept.blocks) kept_bytes += block.capacity;
  // Into an empty place, or else in place of the first block kept, whose
  // memory goes back to the system.
  auto place = std::find_if(kept.blocks.begin(), kept.blocks.end(),
                            [](const SpareBlocks::Block& block) { return block.memory == nullptr; });
  if (place == kept.blocks.end()) {
    place = kept.blocks.begin();
    kept_bytes -= place->capacity;
  }
  if (kept_bytes > kMaxSpareBytes) {
    std::free(memory);
    return;
  }
  std::free(place->memory);
  *place = {memory, capacity};
}

}  // namespace zebrant::pixel_memory
