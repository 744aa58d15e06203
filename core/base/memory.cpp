#include "core/base/memory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

void adviseLargeWrite(void* p, size_t n) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr uintptr_t kBlock = uintptr_t{2} << 20;
  if (n < 2 * kBlock) return;
  uintptr_t from = (reinterpret_cast<uintptr_t>(p) + kBlock - 1) & ~(kBlock - 1);
  uintptr_t to = (reinterpret_cast<uintptr_t>(p) + n) & ~(kBlock - 1);
  // A refusal (kernel without transparent huge pages) leaves ordinary pages, which is fine.
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  // Windows gives large pages only to processes holding the lock-memory privilege.
  (void)p;
  (void)n;
#endif
}
