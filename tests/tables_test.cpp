// SPDX-License-Identifier: GPL-3.0-or-later
// The row tables: rows made as reached, the few kept inside the table moving out once.

#include <gtest/gtest.h>

#include <string>

#include "model/tables.h"

namespace {

using model::TextSlot;
using model::TXT_TYPE;

// Long enough to live on the heap, so a move that copied or lost it shows.
const std::string LONG_TEXT(100, 'x');

TEST(RowTable, RowsKeptInsideMoveOutOnceWithTheirContents) {
    TXT_TYPE slots;
    const TXT_TYPE& view = slots;
    EXPECT_TRUE(view[1].TXT.empty());
    EXPECT_EQ(slots.end() - slots.begin(), 0);

    slots[1].TXT = LONG_TEXT;
    slots[1].SPRACHE = "de-DE";
    EXPECT_EQ(slots.end() - slots.begin(), 2);
    EXPECT_TRUE(view[2].TXT.empty());  // not reached: a fresh slot

    // Reaching a slot past the inside ones moves both out, contents intact.
    slots[7].TXT = "sieben";
    EXPECT_EQ(slots.end() - slots.begin(), 8);
    EXPECT_EQ(view[1].TXT, LONG_TEXT);
    EXPECT_EQ(view[1].SPRACHE, std::string_view("de-DE"));
    EXPECT_EQ(view[7].TXT, "sieben");
    EXPECT_TRUE(view[4].TXT.empty());

    // From then on the slots stay where they are.
    const TextSlot* first = &slots[1];
    slots[model::LANG_MAX].TXT = "zehn";
    slots[3].TXT = "drei";
    EXPECT_EQ(first, &slots[1]);
    EXPECT_EQ(view[1].TXT, LONG_TEXT);
    EXPECT_EQ(view[model::LANG_MAX].TXT, "zehn");

    std::string seen;
    for (const TextSlot& s : view) seen += s.TXT.empty() ? "." : s.TXT.substr(0, 1);
    EXPECT_EQ(seen, ".x.d...s..z");
}

TEST(RowTable, ARowCopiedOrMovedKeepsItsSlots) {
    model::DSET_TYPE row;
    row.SPRACHE[1].TXT = LONG_TEXT;
    model::DSET_TYPE copy = row;
    EXPECT_EQ(copy.SPRACHE[1].TXT, LONG_TEXT);

    row.SPRACHE[2].TXT = "zwei";  // out of the row now
    model::DSET_TYPE moved = std::move(row);
    const model::DSET_TYPE& m = moved;
    EXPECT_EQ(m.SPRACHE[1].TXT, LONG_TEXT);
    EXPECT_EQ(m.SPRACHE[2].TXT, "zwei");
    copy.SPRACHE[1].TXT = "eins";
    EXPECT_EQ(m.SPRACHE[1].TXT, LONG_TEXT);
}

TEST(RowTable, BigTableRowsStayPutAndReadFreshBeyondTheReached) {
    using Table = model::RowTable<model::AWL_SET_TYPE, model::DSET_MAX>;
    Table table;
    const auto& view = table;
    table[3].TEXT = LONG_TEXT;
    const model::AWL_SET_TYPE* third = &table[3];
    table[model::DSET_MAX].MNR = 7;
    EXPECT_EQ(third, &table[3]);
    EXPECT_EQ(view[3].TEXT, LONG_TEXT);
    EXPECT_EQ(view[model::DSET_MAX].MNR, 7);
    EXPECT_EQ(view[2].MNR, 0);
    EXPECT_EQ(static_cast<std::size_t>(table.end() - table.begin()), Table::size());
}

}  // namespace
