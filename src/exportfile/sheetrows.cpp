// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportfile/sheetrows.h"

namespace exportfile {

void storeRows(const workbook::Sheet& s, WINCCIN& W, ReadTally* tally) {
    if (tally) tally->placesAreNumbers = true;
    const auto langs = static_cast<std::int32_t>(s.languages.size());
    for (const workbook::Alarm& a : s.alarms) {
        if (a.id < 1 || a.id > model::DSET_MAX) {
            if (tally && tally->outOfRange++ == 0) tally->outOfRangeLine = a.id;
            continue;
        }
        if (tally && (a.triggerBit < 0 || a.ackReadBit < 0 || a.ackWriteBit < 0)) {
            if (tally->negativeBit++ == 0) tally->negativeBitLine = a.id;
            continue;
        }
        TWCCIN_ROW& r = W.B[a.id];
        if (tally) {
            if (r.ALARM_NR >= 0) {
                if (tally->duplicates++ == 0) tally->duplicateNr = a.id;
            } else {
                ++tally->stored;
            }
        }
        r.LAND_CNT = langs;
        r.ALARM_CLASS_STR = a.alarmClass;
        r.ALARM_NR = a.id;
        r.TRIGGER_NR = a.triggerBit;
        r.ACK_HMI_BIT = a.ackReadBit;
        r.ACK_PLC_BIT = a.ackWriteBit;
        r.TRIGGER_STR = a.triggerTag;
        r.ACK_HMI_STR = a.ackReadTag;
        r.ACK_PLC_STR = a.ackWriteTag;
        r.ALARM_GROUP_STR = a.group;
        r.REPORTED_STR = a.report;
        for (std::int32_t j = 1; j <= model::LANG_MAX; ++j) {
            TWCCIN_TEXT& t = r.TXT[j];
            const bool used = j <= langs && static_cast<std::size_t>(j) <= a.texts.size();
            t.LAND = used ? s.languages[static_cast<std::size_t>(j - 1)] : std::string();
            t.TXT = used ? a.texts[static_cast<std::size_t>(j - 1)] : std::string();
        }
    }
}

}  // namespace exportfile
