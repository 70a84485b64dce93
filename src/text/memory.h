// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Memory hints for the large tables.

#include <cstddef>

namespace text {

/// Asks the system to back [p, p + bytes) with large pages where it can: a table of
/// thousands of rows is then made with a few page faults instead of thousands. A hint only;
/// nothing happens where the system has no such pages.
void preferLargePages(void* p, std::size_t bytes);

/// The same for the heap the alarm texts are allocated from; called once at the start of a
/// program, before its tables are filled.
void preferLargeHeap();

}  // namespace text
