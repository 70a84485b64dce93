// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The update of a panel's alarm list from the STL sources: the alarms are the sources' (the
// lines the import file would carry), and every alarm the list has on the same trigger tag
// and bit keeps what only the panel has: field info, help and info texts, group, logging,
// its class, its name, further sheet columns and the texts of languages no source carries.

#include <cstdint>
#include <string>
#include <vector>

#include "alarmline/alarmline.h"
#include "exportlist/list.h"
#include "model/tables.h"

namespace compare {

/// What the update is written as: each has places for some of the list's fields only.
enum class Target { ImportFile, Sheet };

/// How often something happened to the alarms, and to which first.
struct Tally {
    std::int32_t count = 0;
    std::int32_t first = 0;  ///< the alarm number
    std::string where;       ///< its trigger tag and bit, "PT_Stör Bit 3"
    void add(std::int32_t nr, std::string at = {}) {
        if (count++ == 0) {
            first = nr;
            where = std::move(at);
        }
    }
};

struct Update {
    /// Rows 1..count of the sources with what the list keeps, and the languages of both. What
    /// it takes from the list (help texts, groups, …) it names where the list keeps it: R is
    /// written while the list lives.
    model::WCC_RAM_TYPE R;
    Tally fresh;       ///< alarms of the sources the list does not have
    Tally changed;     ///< paired alarms with another text, number, class or acknowledgement
    Tally unchanged;   ///< paired alarms the sources leave as the list has them
    Tally onlyInList;  ///< alarms of the list the sources no longer have: not written
    std::int32_t textChanged = 0;
    std::int32_t numberChanged = 0;
    std::int32_t classChanged = 0;
    std::int32_t ackChanged = 0;
    std::vector<std::string> newLanguages;   ///< languages of the sources the list has no texts in
    std::vector<std::string> keptLanguages;  ///< languages of the list no source carries, kept with their texts
    /// What the target has no place for, once per kind with its count and first alarm.
    std::vector<std::string> losses;
    /// Alarms of the list on the trigger tag and bit of an earlier one: nothing was updated.
    std::int32_t duplicates = 0;
    std::int32_t firstDuplicate = 0;
};

/// Updates `list` from rows 1..count of R with the parameters p. With `keepClasses` every
/// paired alarm keeps the list's class; without, it takes the window's.
Update updateList(const model::WCC_RAM_TYPE& R, std::int32_t count, const alarmline::RowParams& p,
                  const exportlist::List& list, Target target, bool keepClasses);

/// The counts in a few words: "2 neu, 3 geändert, 11 unverändert, 1 nur in der Alarmliste".
std::string updateSummary(const Update& u);
/// The lines that name what happened, each kind once with its count and first alarm.
std::vector<std::string> updateLines(const Update& u);

}  // namespace compare
