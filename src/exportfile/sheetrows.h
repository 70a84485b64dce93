// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of a read TIA Portal alarm sheet as a list read whole, as the text list's lines
// are: the sheet's reader and the list's model are formats side by side, so they meet here.

#include "exportlist/line.h"
#include "exportlist/list.h"
#include "workbook/workbook.h"

namespace exportfile {

/// Stores the alarms of s into L as the text list's reader stores its lines: row B[id], a
/// later row with the same ID replacing the earlier one; every further column kept under its
/// header; the block numbers are left to the analysis. L must have been cleared before. With
/// `tally`, rows with a negative bit (not stored) and repeated IDs are counted.
void storeRows(const workbook::Sheet& s, exportlist::List& L, exportlist::ReadTally* tally = nullptr);

/// The whole list of a read sheet: its rows, and what the sheet's reading and storing could
/// not take in the list's summary.
exportlist::List listOfSheet(const workbook::Sheet& s);
/// The same into L, cleared first (its rows' room used again); what L said is kept.
void listOfSheet(const workbook::Sheet& s, exportlist::List& L);

}  // namespace exportfile
