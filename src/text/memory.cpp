// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/memory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace text {

void preferLargePages(void* p, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
    // Only whole large pages inside the range; the pages around it are left as they are.
    constexpr std::uintptr_t Large = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t first = (begin + Large - 1) & ~(Large - 1);
    const std::uintptr_t last = (begin + bytes) & ~(Large - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

}  // namespace text
