/*
 * Fixes two thresholds of glibc's malloc for the whole process, unless the environment already
 * tunes malloc.
 */
#include "allocator_settings.hpp"

#include <cstdlib>
#include <string_view>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zebrant::python {

void keep_freed_images_for_reuse() {
#if defined(__GLIBC__)
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  const bool user_chose =
      std::getenv("MALLOC_MMAP_THRESHOLD_") != nullptr || std::getenv("MALLOC_TRIM_THRESHOLD_") != nullptr ||
      (tunables != nullptr && std::string_view(tunables).find("glibc.malloc.") != std::string_view::npos);
  if (user_chose) return;
  // Setting either value turns off glibc's dynamic adjustment of both, so both are given.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace zebrant::python
