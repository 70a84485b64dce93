// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of a read TIA Portal alarm sheet, stored into the export table as the text
// export's lines are.

#include "exportfile/wccin.h"
#include "workbook/workbook.h"

namespace exportfile {

/// Stores the alarms of s into W as the text export's reader stores its lines: row B[id], a
/// later row with the same ID replacing the earlier one; the block numbers are left to the
/// analysis. W must have been reset before. With `tally`, IDs out of range, rows with a
/// negative bit (not stored) and repeated IDs are counted, their first places as alarm numbers.
void storeRows(const workbook::Sheet& s, WINCCIN& W, ReadTally* tally = nullptr);

}  // namespace exportfile
