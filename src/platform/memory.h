// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Memory hints for the large tables.

#include <cstddef>

namespace platform {

/// Asks the system to back [p, p + bytes) with large pages where it can: a table of
/// thousands of rows is then made with a few page faults instead of thousands. A hint only;
/// nothing happens where the system has no such pages.
void preferLargePages(void* p, std::size_t bytes);

/// The same for the heap, from which the tables and their texts are allocated. Once per
/// process, later calls do nothing; the first large table to be filled calls it, so a run
/// that fills none keeps the small pages that suit it.
void preferLargeHeap();

/// Asks the processor to bring [p, p + bytes) into its caches ahead of use: a walk over the
/// tables meets their rows, slots and texts spread through the heap, and would otherwise wait
/// for each in turn. A hint only; it never faults, whatever p is.
inline void prefetch(const void* p, std::size_t bytes) {
#if defined(__GNUC__)
    constexpr std::size_t Line = 64;
    const auto* b = static_cast<const char*>(p);
    for (std::size_t k = 0; k < bytes; k += Line) __builtin_prefetch(b + k);
    if (bytes > 0) __builtin_prefetch(b + bytes - 1);
#else
    (void)p;
    (void)bytes;
#endif
}

}  // namespace platform
