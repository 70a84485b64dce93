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

}  // namespace platform
