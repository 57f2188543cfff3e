#include "app/page_memory.hpp"

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace labrivo {

void use_small_memory_pages() {
#if defined(PR_SET_THP_DISABLE)
  // Only a preference: where it is refused, huge pages merely stay possible.
  ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
#endif
}

}  // namespace labrivo
