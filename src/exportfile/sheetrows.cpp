// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportfile/sheetrows.h"

namespace exportfile {

void storeRows(const workbook::Sheet& s, exportlist::List& L, exportlist::ReadTally* tally) {
    L.languages = s.languages;
    L.textHeaders = s.textHeaders;
    L.kept.clear();
    for (const workbook::FurtherColumn& c : s.further) L.kept.push_back(exportlist::columnOfHeader(c.header, c.column));
    const auto langs = static_cast<std::int32_t>(s.languages.size());
    // Each language's code once, for every row; the rows' names in the list's pool.
    std::vector<model::SharedName> codes;
    for (std::size_t j = 0; j < s.languages.size(); ++j)
        codes.push_back(L.code(static_cast<std::int32_t>(j + 1), s.languages[j]));
    using exportlist::NameAt;
    for (const workbook::Alarm& a : s.alarms) {
        if (tally && (a.triggerBit < 0 || a.ackReadBit < 0 || a.ackWriteBit < 0)) {
            tally->negativeBit.add(a.row);
            continue;
        }
        bool made = false;
        exportlist::TWCCIN_ROW& r = L.B.take(a.id, made);
        if (tally) {
            if (made)
                ++tally->stored;
            else
                tally->duplicates.add(a.id);
        }
        r.LAND_CNT = langs;
        r.ALARM_CLASS_STR = L.name(NameAt::Class, a.alarmClass);
        r.ALARM_NR = a.id;
        r.TRIGGER_NR = a.triggerBit;
        r.ACK_HMI_BIT = a.ackReadBit;
        r.ACK_PLC_BIT = a.ackWriteBit;
        r.TRIGGER_STR = L.name(NameAt::Trigger, a.triggerTag);
        r.ACK_HMI_STR = L.name(NameAt::AckHmi, a.ackReadTag);
        r.ACK_PLC_STR = L.name(NameAt::AckPlc, a.ackWriteTag);
        r.ALARM_GROUP_STR = L.name(NameAt::Group, a.group);
        r.REPORTED_STR = L.name(NameAt::Reported, a.report);
        for (std::int32_t j = 1; j <= model::LANG_MAX; ++j) {
            exportlist::TWCCIN_TEXT& t = r.TXT[j];
            const bool used = j <= langs && static_cast<std::size_t>(j) <= a.texts.size();
            t.LAND = used ? codes[static_cast<std::size_t>(j - 1)] : model::SharedName();
            t.TXT = used ? a.texts[static_cast<std::size_t>(j - 1)] : std::string();
        }
        r.kept.clear();
        for (const auto& [k, value] : a.further) r.kept.push_back({k, value});
    }
    L.B.order();
}

exportlist::List listOfSheet(const workbook::Sheet& s) {
    exportlist::List L;
    listOfSheet(s, L);
    return L;
}

void listOfSheet(const workbook::Sheet& s, exportlist::List& L) {
    std::vector<std::string> said = std::move(L.said);
    L.clear();
    L.said = std::move(said);
    exportlist::ReadTally tally;
    storeRows(s, L, &tally);
    L.alarmLines = s.alarmRows;
    L.summary = s.summary;
    exportlist::summarise(tally, L.summary);
    if (s.alarmRows > exportlist::ALARMS_MAX) {
        L.outcome = exportlist::List::Outcome::OverCapacity;
        L.summary.push_back(exportlist::overCapacity(s.alarmRows, s.firstRowOver,
                                                     s.firstIdOver != 0 ? std::optional(s.firstIdOver) : std::nullopt));
    } else {
        L.outcome = tally.stored > 0 ? exportlist::List::Outcome::Read : exportlist::List::Outcome::NoList;
    }
    if (L.outcome == exportlist::List::Outcome::NoList)
        L.noList = "keine Meldung in der Tabelle " + std::string(workbook::SHEET_NAME);
}

}  // namespace exportfile
