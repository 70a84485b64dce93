// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The model of one read alarm list as the export window analyses it: the list read whole,
// with the tags and languages the analysis finds in it. Block and language numbers are
// indexed from 1; element 0 is unused.

#include <cstdint>
#include <limits>
#include <string>

#include "exportlist/list.h"
#include "model/tables.h"

namespace exportfile {

using exportlist::TWCCIN_ROW;
using exportlist::TWCCIN_TEXT;

/// One distinct tag name with the alarm-number and bit ranges of the rows that use it.
struct TWCCIN_VAR {
    std::string NAME;
    std::int32_t ALARM_NR_STRT = std::numeric_limits<std::int32_t>::max();
    std::int32_t ALARM_NR_END = 0;
    std::int32_t BIT_NR_STRT = std::numeric_limits<std::int32_t>::max();
    std::int32_t BIT_NR_END = 0;
    std::int32_t ASSUMED_BIT_CNT = 0;
    std::int32_t ASSUMED_BITS_ALL = 0;
};

/// The distinct tags of one kind, V[1..CNT] in order of first appearance.
struct TWCCIN_VARBLOCK {
    std::int32_t CNT = 0;
    model::Slots<TWCCIN_VAR, model::VAR_MAX> V{};
};

/// One registered language; TXT_CNT is kept for the layout only and stays 0.
struct TWCCIN_LANG {
    std::string NAME;
    std::int32_t TXT_CNT = 0;
};

/// Everything read from one list (its rows B, by alarm number) and what the analysis made of it.
struct WINCCIN : exportlist::List {
    bool VORSCHLAG_MOEGLICH = false;
    TWCCIN_VARBLOCK TRIGGER;
    TWCCIN_VARBLOCK ACK_HMI;
    TWCCIN_VARBLOCK ACK_PLC;
    std::int32_t LANG_CNT = 0;
    model::Slots<TWCCIN_LANG, model::LANG_MAX> LANG{};
};

/// Resets the model (the list and the analysis) and the selection state.
void WINCC_IN_INIT(WINCCIN& W, std::int32_t& SELECTED_TRIGGER, std::int32_t& SELECTED_LANG);
/// Widens the ranges of R.V[IDX] to cover ALARM_NR and BIT_NR; 1 <= IDX <= VAR_MAX.
void MIN_MAX_BITS(TWCCIN_VARBLOCK& R, std::int32_t IDX, std::int32_t ALARM_NR, std::int32_t BIT_NR);

}  // namespace exportfile
