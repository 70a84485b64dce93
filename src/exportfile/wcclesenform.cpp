// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportfile/wcclesenform.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "alarmline/alarmline.h"
#include "exportfile/analyse.h"
#include "exportfile/sheetrows.h"
#include "exportlist/reader.h"
#include "model/messages.h"
#include "stlsource/writer.h"
#include "text/encoding.h"
#include "text/stringc.h"
#include "workbook/workbook.h"

namespace exportfile {

using model::FieldColour;

namespace {

constexpr auto NameAqua = model::NameAqua::OnChange;

/// The first bytes of a file, read to tell a workbook from a text list and one encoding from
/// another.
constexpr std::size_t HeadSize = 4096;

std::string num(std::int32_t v) { return std::to_string(v); }

}  // namespace

WccLesenForm::WccLesenForm(model::SharedData& shared, text::FileSystem& fs) : shared_(shared), fs_(fs) {
    WinFlex_AlarmsName_Edit.onChange = [this] { WinFlex_AlarmsName_EditChange(); };
    AWL_Name_Edit.onChange = [this] { AWL_Name_EditChange(); };
    Kodierung_ComboBox = stlsource::encodingChoice();
    ComboBox1.text = "ComboBox1";
    Land_ComboBox.add("-");
    Land_ComboBox.itemIndex = 0;
    // The lists show only while the user picks.
    ComboBox1.visible = false;
    Land_ComboBox.visible = false;
}

void WccLesenForm::lossMessage(const std::string& S) {
    if (readLosses_++ == 0) firstLoss_ = S;
    ERROR_MSG(S);
}

void WccLesenForm::WinFlex_AlarmsName_EditChange() { showFileName(WinFlex_AlarmsName_Edit, WCC_DEFINED, NameAqua); }

void WccLesenForm::AWL_Name_EditChange() { showFileName(AWL_Name_Edit, AWL_DEFINED, NameAqua); }

void WccLesenForm::WinFlex_AlarmsName_OnDblClick(std::optional<std::string> chosen) {
    takeFileName(WinFlex_AlarmsName_Edit, chosen, NameAqua);
}

void WccLesenForm::Hole_AWL_DateiName_OnDblClick(std::optional<std::string> chosen) {
    takeFileName(AWL_Name_Edit, chosen, NameAqua);
}

bool WccLesenForm::WinFlex_lesen_ButtonClick() {
    Sprache_OpenCombo.colour = FieldColour::WindowBackground;
    Trigger_OpenCombo.colour = FieldColour::WindowBackground;
    ListBox1.add("---------- WinCC-Exportdatei lesen ------- ");
    if (!WCC_DEFINED) {
        Feedback_1.text = "WinCC-Flex Export-Datei: zuerst Datei-Auswahl";
        Feedback_1.colour = FieldColour::Red;
        ListBox1.add("Fehler: noch keine Datei ausgewählt : Abbruch");
        return false;
    }
    WINCC_IN_INIT(winccin_, SELECTED_TRIGGER, SELECTED_LANG);
    listRead_ = false;
    readLosses_ = 0;
    firstLoss_.clear();

    std::unique_ptr<text::InputFile> file = fs_.openRead(WinFlex_AlarmsName_Edit.text());
    exportRead_ = WinFlex_AlarmsName_Edit.text();

    Feedback_1.text.clear();
    Feedback_1.colour = FieldColour::WindowBackground;
    resetFilledColours();

    ListBox1.add("Start ..");
    std::string head = text::readHead(*file, HeadSize);
    const bool whole = head.size() < HeadSize;
    const bool sheet = workbook::isWorkbook(head);
    exportlist::List& L = winccin_;
    if (sheet) {
        text::HeadFirst all(std::move(head), std::move(file));
        exportlist::SaidReport toWindow(reading_, L);
        const workbook::Sheet s = workbook::readSheet(all, toWindow);
        if (!s.complete) {
            ERROR_MSG("TIA-Tabelle lesen mit Fehler beendet");
            return false;
        }
        listOfSheet(s, L);
    } else {
        // Lists come as WinCC flexible exports them (UTF-16LE), as spreadsheets and editors
        // save them (UTF-8, UTF-16 either way round, Windows-1252, TAB or CSV) and as this
        // program writes its import file.
        exportlist::readTextList(L, std::move(head), whole, std::move(file), reading_, shared_.INBUF);
    }
    L.path = exportRead_;

    const std::string what = sheet ? "TIA-Tabelle" : "WinCC flexible Exportdatei";
    switch (L.outcome) {
        case exportlist::List::Outcome::OverCapacity:
            for (const std::string& m : L.summary) lossMessage(m);
            ERROR_MSG(what + " lesen mit Fehler beendet");
            return false;
        case exportlist::List::Outcome::NoList:
            // Nothing to analyse is never a success: say why nothing was found.
            for (const std::string& m : L.summary) lossMessage(m);
            lossMessage("Keine Alarmliste: " + L.noList);
            ERROR_MSG(what + " lesen mit Fehler beendet: keine Alarmliste");
            return false;
        case exportlist::List::Outcome::Read:
            break;
    }
    listRead_ = true;
    const std::string done = what + " gelesen : " + num(L.alarmLines) + " Meldungen";
    Feedback_1.text = done;
    Feedback_1.colour = FieldColour::Aqua;
    ListBox1.add(done);
    ANALYSE_WINCCIN(winccin_, SELECTED_TRIGGER, reading_);
    VORSCHLAG_ERSTELLEN();
    // After the analysis, which empties the list: the counts stay in view.
    for (const std::string& m : L.summary) lossMessage(m);
    return winccin_.VORSCHLAG_MOEGLICH;
}

void WccLesenForm::Kodierung_ComboBox_OnCloseUp() { stlsource::encodingChosen(*this, Kodierung_ComboBox); }

void WccLesenForm::noteWhatStaysInTheList(const std::vector<const TWCCIN_ROW*>& placed, const std::string& blockClass) {
    std::vector<exportlist::ColumnKind> kinds;
    for (const exportlist::Column& c : winccin_.kept) kinds.push_back(c.kind);
    struct Kind {
        std::string what;
        std::int32_t n = 0;
    };
    Kind fieldInfo{"Feldinfo"}, help{"Hilfe- oder Infotext"}, group{"Meldegruppe"}, logging{"Protokollierung"},
        ownClass{"eigene Meldeklasse (die Quelle trägt »" + blockClass + "«)"}, name{"Name (TIA)"},
        further{"weitere Spalten"};
    std::int32_t first = 0;
    for (const TWCCIN_ROW* r : placed) {
        if (!r) continue;
        bool any = false;
        const auto count = [&any](Kind& k, bool has) {
            if (!has) return;
            ++k.n;
            any = true;
        };
        bool hasFieldInfo = false, hasHelp = false, hasName = false, hasFurther = false;
        for (const exportlist::KeptValue& v : r->kept) {
            switch (kinds[static_cast<std::size_t>(v.column)]) {
                case exportlist::ColumnKind::FieldInfo:
                    hasFieldInfo = true;
                    break;
                case exportlist::ColumnKind::HelpText:
                case exportlist::ColumnKind::InfoText:
                    hasHelp = true;
                    break;
                case exportlist::ColumnKind::Name:
                    hasName = v.value != alarmline::defaultName(r->ALARM_NR);
                    break;
                case exportlist::ColumnKind::Text:
                case exportlist::ColumnKind::Other:
                    hasFurther = true;
                    break;
            }
        }
        count(fieldInfo, hasFieldInfo);
        count(help, hasHelp);
        count(group, !r->ALARM_GROUP_STR.empty());
        // Every alarm is logged or not; only where it is on is there something to keep.
        const std::string& l = r->REPORTED_STR;
        count(logging, !l.empty() && l != "0" && l != "False" && l != "false");
        count(ownClass, r->ALARM_CLASS_STR != blockClass);
        count(name, hasName);
        count(further, hasFurther);
        if (any && (first == 0 || r->ALARM_NR < first)) first = r->ALARM_NR;
    }
    std::string said;
    for (const Kind* k : {&fieldInfo, &help, &group, &logging, &ownClass, &name, &further})
        if (k->n > 0) said += (said.empty() ? "" : ", ") + k->what + " bei " + num(k->n);
    if (said.empty()) return;
    // Not lost: the panel's list keeps them, and "Liste aktualisieren" writes them back.
    reportLine("Ohne Platz in der AWL-Quelle, bleibt in der Alarmliste (»Liste aktualisieren« behält es): " + said +
               " Meldungen, zuerst Meldung " + num(first));
}

bool WccLesenForm::AWL_Gen_Strt_ButtonClick() {
    if (!stlsource::beginGeneration(*this, AWL_DEFINED)) return false;
    if (SELECTED_TRIGGER < 1) {
        std::string which;
        // With several trigger tags no block is taken for granted: name the choice.
        if (winccin_.TRIGGER.CNT > 1) {
            which = " (" + num(winccin_.TRIGGER.CNT) + " in der Liste: »" + winccin_.TRIGGER.V[1].NAME + "«, »" +
                    winccin_.TRIGGER.V[2].NAME + "«" + (winccin_.TRIGGER.CNT > 2 ? " …)" : ")");
        }
        ERROR_MSG("Triggervariable noch nicht ausgewählt: zuerst Triggervariable wählen" + which);
        Trigger_OpenCombo.colour = FieldColour::Red;
        return false;
    }
    if (SELECTED_LANG < 1) {
        ERROR_MSG("Sprache noch nicht ausgewählt: zuerst Sprache wählen");
        Sprache_OpenCombo.colour = FieldColour::Red;
        return false;
    }
    const std::int32_t N = text::integerValue(MeldeAnzahl_Edit.text());
    // Written over the export it comes from, the source would destroy what it was made of.
    if (fs_.sameFile(AWL_Name_Edit.text(), exportRead_)) {
        ERROR_MSG("AWL-Quelle ist die gelesene Export-Datei: Abbruch");
        return false;
    }

    // The pick lists keep the selection within the blocks and text columns; a selection set
    // from outside beyond them counts as one without acknowledgement and without texts.
    const auto K = static_cast<std::size_t>(SELECTED_TRIGGER);
    const auto L = static_cast<std::size_t>(SELECTED_LANG);
    const bool blockKnown = SELECTED_TRIGGER <= model::VAR_MAX;
    const bool hmiAvailable = blockKnown && winccin_.ACK_HMI.V[K].ASSUMED_BIT_CNT > 0;
    const bool plcAvailable = blockKnown && winccin_.ACK_PLC.V[K].ASSUMED_BIT_CNT > 0;

    stlsource::SourceValues v = stlsource::sourceValuesOf(*this);
    v.hmiAck = hmiAvailable && Ack_hmi_Checkbox;
    v.plcAckLine = plcAvailable && Ack_plc_Checkbox;
    // The acknowledge bits exist in the PLC whenever the export has them, ticked or not.
    v.ackElements = plcAvailable;
    v.encoding = stlsource::encodingOf(Kodierung_ComboBox);
    // The count and start values are checked before any text is placed by them.
    if (stlsource::refuseUnwritable(*this, v)) return false;

    // Every text goes to the element of its trigger bit, whatever the list numbers it.
    const std::int32_t S = text::integerValue(Edit_Meldenummer.text());
    const std::int32_t start = text::integerValue(TriggerBitNr_Edit.text());
    std::vector<const TWCCIN_ROW*> atPosition(static_cast<std::size_t>(N), nullptr);
    struct Count {
        std::int32_t n = 0;
        std::int32_t first = 0;
        void add(std::int32_t nr) {
            if (n++ == 0) first = nr;
        }
    };
    Count otherTag, outside, sameBit, renumbered, broken;
    std::int32_t renumberedTo = 0;
    const std::string* blockClass = nullptr;
    const bool textsKnown = L <= static_cast<std::size_t>(model::LANG_MAX);
    for (const TWCCIN_ROW& r : winccin_.B) {
        if (r.ALARM_NR < 0) continue;
        if (!blockKnown || r.TRIGGER_IDX != SELECTED_TRIGGER) {
            otherTag.add(r.ALARM_NR);
            continue;
        }
        const std::int32_t k = stlsource::elementOfBit(start, r.TRIGGER_NR);
        if (k < 0 || k >= N) {
            outside.add(r.ALARM_NR);
            continue;
        }
        const TWCCIN_ROW*& at = atPosition[static_cast<std::size_t>(k)];
        if (at) sameBit.add(r.ALARM_NR);
        at = &r;
        const std::int32_t E = stlsource::elementNumber(S, k);
        if (E != r.ALARM_NR && renumbered.n == 0) renumberedTo = E;
        if (E != r.ALARM_NR) renumbered.add(r.ALARM_NR);
        // The source carries one class: the block's first (the one the suggestion shows).
        if (!blockClass) blockClass = &r.ALARM_CLASS_STR.str();
    }
    // The texts by element number, where they stand in the list: no copy of ten thousand texts.
    // Only a text that must be mended is copied.
    std::vector<std::pair<std::int32_t, const std::string*>> byElement;
    byElement.reserve(static_cast<std::size_t>(N));
    std::deque<std::string> mended;
    for (std::int32_t k = 0; k < N; ++k) {
        const TWCCIN_ROW* r = atPosition[static_cast<std::size_t>(k)];
        if (!r || !textsKnown || r->TXT[L].TXT.empty()) continue;
        const std::string* t = &r->TXT[L].TXT;
        // One element per line, and the import file made from the source is TAB-separated.
        if (t->find_first_of("\t\r\n") != std::string::npos) {
            std::string& m = mended.emplace_back(*t);
            std::replace_if(
                m.begin(), m.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
            broken.add(r->ALARM_NR);
            t = &m;
        }
        byElement.emplace_back(stlsource::elementNumber(S, k), t);
    }
    std::sort(byElement.begin(), byElement.end());
    const auto comment = [&byElement](std::int32_t E) -> std::string {
        const auto it = std::lower_bound(byElement.begin(), byElement.end(), E,
                                         [](const auto& e, std::int32_t nr) { return e.first < nr; });
        return it != byElement.end() && it->first == E ? *it->second : "stoertext " + text::STRLNULLINT(E, 4);
    };
    if (!stlsource::writeSourceFile(*this, fs_, AWL_Name_Edit.text(), v, comment, MELDEANZAHL)) return false;
    Feedback_1.colour = FieldColour::Aqua;

    // What the source could not take, once each with its count and first alarm.
    bool whole = true;
    const auto lost = [&](const Count& c, const std::string& what) {
        if (c.n == 0) return;
        ERROR_MSG(num(c.n) + what + num(c.first));
        whole = false;
    };
    if (renumbered.n > 0)
        reportLine("Meldenummern der Quelle weichen von der Liste ab: " + num(renumbered.n) +
                   " Meldungen, zuerst Meldung " + num(renumbered.first) + " (in der Quelle " + num(renumberedTo) +
                   ")");
    if (broken.n > 0)
        reportLine(num(broken.n) +
                   " Texte mit Tabulator oder Zeilenumbruch: durch Leerzeichen ersetzt, zuerst Meldung " +
                   num(broken.first));
    // The other tags' alarms belong to sources of their own: with one tag picked, the source is
    // whole without them, and the trigger list stays marked for the next one.
    const std::string otherTags = " Meldungen anderer Triggervariablen nicht in der Quelle, zuerst Meldung ";
    if (blockKnown && otherTag.n > 0) {
        reportLine(num(otherTag.n) + otherTags + num(otherTag.first));
        Trigger_OpenCombo.colour = FieldColour::Yellow;
    } else {
        lost(otherTag, otherTags);
    }
    lost(outside, " Meldungen mit Bit außerhalb der Quelle nicht übernommen, zuerst Meldung ");
    lost(sameBit, " Meldungen auf schon belegtem Bit: der frühere Text ersetzt, zuerst Meldung ");
    noteWhatStaysInTheList(atPosition, blockClass ? *blockClass : v.alarmClass);
    if (readLosses_ > 0) {
        ERROR_MSG("Export-Datei nicht vollständig gelesen: " + firstLoss_);
        whole = false;
    }
    return whole;
}

}  // namespace exportfile
