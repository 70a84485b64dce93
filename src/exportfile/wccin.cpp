// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportfile/wccin.h"

namespace exportfile {

namespace {

/// Resets one tag block: CNT 0 and every entry to its reset values.
void WINCC_IN_INIT_V(TWCCIN_VARBLOCK& S) {
    S.CNT = 0;
    for (auto& v : S.V) {
        v.NAME.clear();
        v.ALARM_NR_STRT = std::numeric_limits<std::int32_t>::max();
        v.ALARM_NR_END = 0;
        v.BIT_NR_STRT = std::numeric_limits<std::int32_t>::max();
        v.BIT_NR_END = 0;
        v.ASSUMED_BIT_CNT = 0;
        v.ASSUMED_BITS_ALL = 0;
    }
}

}  // namespace

void WINCC_IN_INIT(WINCCIN& W, std::int32_t& SELECTED_TRIGGER, std::int32_t& SELECTED_LANG) {
    SELECTED_TRIGGER = 0;
    SELECTED_LANG = 0;
    W.VORSCHLAG_MOEGLICH = false;
    W.LANG_CNT = 0;
    for (auto& l : W.LANG) {
        l.NAME.clear();
        l.TXT_CNT = 0;
    }
    WINCC_IN_INIT_V(W.TRIGGER);
    WINCC_IN_INIT_V(W.ACK_HMI);
    WINCC_IN_INIT_V(W.ACK_PLC);
    W.clear();
}

void MIN_MAX_BITS(TWCCIN_VARBLOCK& R, std::int32_t IDX, std::int32_t ALARM_NR, std::int32_t BIT_NR) {
    TWCCIN_VAR& v = R.V[IDX];
    if (v.ALARM_NR_STRT > ALARM_NR) v.ALARM_NR_STRT = ALARM_NR;
    if (v.ALARM_NR_END < ALARM_NR) v.ALARM_NR_END = ALARM_NR;
    if (v.BIT_NR_STRT > BIT_NR) v.BIT_NR_STRT = BIT_NR;
    if (v.BIT_NR_END < BIT_NR) v.BIT_NR_END = BIT_NR;
}

}  // namespace exportfile
