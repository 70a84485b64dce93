// SPDX-License-Identifier: GPL-3.0-or-later
// The export window fed a whole file: reading, analysis and suggestion; then the first
// trigger tag and language picked and an STL source generated, which the main window's
// reader must read back with the export's texts.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/velkamorin.h"
#include "exportfile/wcclesenform.h"
#include "fuzzutil.h"
#include "model/tables.h"
#include "stlsource/writer.h"
#include "text/encoding.h"
#include "text/stringc.h"

namespace {

using exportfile::TWCCIN_ROW;
using exportfile::TWCCIN_VARBLOCK;
using exportfile::WINCCIN;
using fuzzutil::check;

model::SharedData& shared() {
    static model::SharedData d;
    return d;
}

fuzzutil::MemoryFileSystem& files() {
    static fuzzutil::MemoryFileSystem fs;
    return fs;
}

struct Window : exportfile::WccLesenForm {
    Window() : WccLesenForm(shared(), files()) {
        WinFlex_AlarmsName_Edit.setText("export.txt");
        AWL_Name_Edit.setText("quelle.awl");
    }
};

// Each input meets a window as it is after a start, so that a finding reproduces from its
// file. Making a window per input would cost more than most inputs (its model holds 10000
// rows), so one window is brought back to a new one's fields, boxes, lists and flags; the
// model is reset by every read.
Window& freshWindow() {
    static Window w;
    static const Window start;
    using exportfile::WccLesenForm;
    using Field = model::EditField WccLesenForm::*;
    for (Field f : std::initializer_list<Field>{
             &WccLesenForm::WinFlex_AlarmsName_Edit, &WccLesenForm::Edit_Meldenummer, &WccLesenForm::MeldeAnzahl_Edit,
             &WccLesenForm::Meldeklasse_Edit, &WccLesenForm::Sprache_Edit, &WccLesenForm::Edit_Triggervariable,
             &WccLesenForm::TriggerBitNr_Edit, &WccLesenForm::TriggerDB_Nr_Edit,
             &WccLesenForm::QuittiervariableLesen_Edit, &WccLesenForm::QuittierbitLesenNr_Edit,
             &WccLesenForm::QuittierDB_Nr_Edit, &WccLesenForm::QuittierbitSchreiben_Edit,
             &WccLesenForm::AWL_Name_Edit}) {
        (w.*f).setText((start.*f).text());
        (w.*f).colour = (start.*f).colour;
        (w.*f).width = (start.*f).width;
    }
    w.Ack_hmi_Checkbox = start.Ack_hmi_Checkbox;
    w.Ack_plc_Checkbox = start.Ack_plc_Checkbox;
    w.Sprache_OpenCombo = start.Sprache_OpenCombo;
    w.Trigger_OpenCombo = start.Trigger_OpenCombo;
    w.ComboBox1 = start.ComboBox1;
    w.Land_ComboBox = start.Land_ComboBox;
    w.WCC_DEFINED = start.WCC_DEFINED;
    w.AWL_DEFINED = start.AWL_DEFINED;
    w.MELDEANZAHL = start.MELDEANZAHL;
    w.SELECTED_TRIGGER = start.SELECTED_TRIGGER;
    w.SELECTED_LANG = start.SELECTED_LANG;
    w.Feedback_1 = start.Feedback_1;
    w.ListBox1.clear();
    return w;
}

/// The rows hold alarm numbers from 1 up, each once, in ascending order and found by it, at
/// most the capacity; each has a trigger tag and a class; texts fill slots from 1; kept
/// values stand under a kept column, in its order, and hold something.
void checkRows(const WINCCIN& W) {
    check(W.B.size() <= static_cast<std::size_t>(exportlist::ALARMS_MAX), "at most the capacity of alarms");
    std::int32_t previous = 0;
    for (const TWCCIN_ROW& r : W.B) {
        check(r.ALARM_NR > previous, "alarm numbers from 1 up, each once, in ascending order");
        previous = r.ALARM_NR;
        check(&W.B[r.ALARM_NR] == &r, "a row is found by its number");
        check(!r.TRIGGER_STR.empty() && !r.ALARM_CLASS_STR.empty(), "a stored row has its mandatory texts");
        check(r.ALARM_CLASS_STR != "<No value>" && r.TRIGGER_STR != "<No value>", "the empty cell is no text");
        std::int32_t column = -1;
        for (const exportlist::KeptValue& k : r.kept) {
            check(k.column > column && static_cast<std::size_t>(k.column) < W.kept.size(),
                  "a kept value stands under a kept column, in the column's order");
            check(!k.value.empty() && k.value != "<No value>", "a kept value holds something");
            column = k.column;
        }
        check(r.LAND_CNT >= 0 && r.LAND_CNT <= model::LANG_MAX, "LAND_CNT in 0..LANG_MAX");
        for (std::int32_t j = 1; j <= model::LANG_MAX; ++j) {
            const auto& t = r.TXT[static_cast<std::size_t>(j)];
            if (j <= r.LAND_CNT)
                check(t.LAND.str().size() == 5, "a language code has five characters");
            else
                check(t.LAND.empty() && t.TXT.empty(), "no text beyond LAND_CNT");
        }
    }
}

/// After a finished analysis: the invariants the suggestions and the generator rely on.
void checkAnalysis(const WINCCIN& W) {
    for (std::int32_t i = 1; i <= W.LANG_CNT; ++i)
        for (std::int32_t j = i + 1; j <= W.LANG_CNT; ++j)
            check(W.LANG[static_cast<std::size_t>(i)].NAME != W.LANG[static_cast<std::size_t>(j)].NAME,
                  "each language is registered once");

    struct Kind {
        const TWCCIN_VARBLOCK& blk;
        model::SharedName TWCCIN_ROW::*name;
        std::int32_t TWCCIN_ROW::*bit;
        std::int32_t TWCCIN_ROW::*idx;
    };
    const Kind kinds[] = {
        {W.TRIGGER, &TWCCIN_ROW::TRIGGER_STR, &TWCCIN_ROW::TRIGGER_NR, &TWCCIN_ROW::TRIGGER_IDX},
        {W.ACK_HMI, &TWCCIN_ROW::ACK_HMI_STR, &TWCCIN_ROW::ACK_HMI_BIT, &TWCCIN_ROW::ACK_HMI_IDX},
        {W.ACK_PLC, &TWCCIN_ROW::ACK_PLC_STR, &TWCCIN_ROW::ACK_PLC_BIT, &TWCCIN_ROW::ACK_PLC_IDX},
    };
    for (const Kind& kind : kinds) {
        check(kind.blk.CNT >= 0 && kind.blk.CNT <= model::VAR_MAX, "block CNT in 0..VAR_MAX");
        for (std::int32_t k = 1; k <= kind.blk.CNT; ++k) {
            const auto& v = kind.blk.V[static_cast<std::size_t>(k)];
            check(!v.NAME.empty(), "a block has a name");
            check(v.ALARM_NR_STRT <= v.ALARM_NR_END && v.BIT_NR_STRT <= v.BIT_NR_END, "a block's ranges are ordered");
        }
    }
    for (std::int32_t k = 1; k <= W.TRIGGER.CNT; ++k) {
        const std::int32_t B = W.TRIGGER.V[static_cast<std::size_t>(k)].ASSUMED_BIT_CNT;
        check(B < 0 || B % 16 == 0, "a block length is a multiple of 16");
    }

    for (const TWCCIN_ROW& r : W.B) {
        const std::int32_t n = r.ALARM_NR;
        check(r.LAND_CNT == W.LANG_CNT, "every row has every language");
        for (std::int32_t j = 1; j <= W.LANG_CNT; ++j)
            check(r.TXT[static_cast<std::size_t>(j)].LAND == W.LANG[static_cast<std::size_t>(j)].NAME,
                  "a language keeps its column");
        for (const Kind& kind : kinds) {
            const std::int32_t k = r.*kind.idx;
            check(k >= 0 && k <= kind.blk.CNT, "a row's block number is within its kind");
            check(k > 0 || (r.*kind.name).empty() || kind.blk.CNT == model::VAR_MAX,
                  "only a tag beyond the capacity has no block");
            if (k == 0) continue;
            const auto& v = kind.blk.V[static_cast<std::size_t>(k)];
            check(v.NAME == r.*kind.name, "a row points to the block of its tag");
            check(v.ALARM_NR_STRT <= n && n <= v.ALARM_NR_END, "a block's alarm range covers its rows");
            check(v.BIT_NR_STRT <= r.*kind.bit && r.*kind.bit <= v.BIT_NR_END, "a block's bit range covers its rows");
        }
    }
}

bool holdsLineBreak(std::string_view s) { return s.find_first_of("\r\n\x1a") != std::string_view::npos; }

/// The generated source read back in the main window gives one bit per trigger element,
/// with the alarm number of the element and, as its alarm text, the text of the list's alarm
/// on that element's bit of the chosen trigger tag (as far as Windows-1252 holds it, TABs
/// and line breaks as blanks). Only a source whose texts hold no 0x1A and no END_STRUCT can
/// be read back whole.
void checkReadBack(Window& w) {
    const WINCCIN& W = w.winccin();
    const std::int32_t N = text::integerValue(w.MeldeAnzahl_Edit.text());
    const std::int32_t S = text::integerValue(w.Edit_Meldenummer.text());
    const std::int32_t start = text::integerValue(w.TriggerBitNr_Edit.text());
    if (N < 1 || N > model::DSET_MAX) return;
    for (const model::EditField* f :
         {&w.TriggerDB_Nr_Edit, &w.Meldeklasse_Edit, &w.MeldeAnzahl_Edit, &w.Sprache_Edit, &w.Edit_Meldenummer,
          &w.Edit_Triggervariable, &w.TriggerBitNr_Edit, &w.QuittiervariableLesen_Edit, &w.QuittierbitLesenNr_Edit,
          &w.QuittierbitSchreiben_Edit})
        if (holdsLineBreak(f->text())) return;

    // The rows of the chosen tag by their trigger bit; of two on one bit the later one.
    std::map<std::int32_t, const TWCCIN_ROW*> byBit;
    for (const TWCCIN_ROW& r : W.B)
        if (r.TRIGGER_IDX == w.SELECTED_TRIGGER) byBit[r.TRIGGER_NR] = &r;
    const auto L = static_cast<std::size_t>(w.SELECTED_LANG);
    // Element k stands for bit start + (k xor 8), and carries the number S + (k xor 8).
    const auto comment = [&](std::int32_t k) -> std::string {
        const std::int64_t bit = std::int64_t{start} + (k ^ 8);
        const auto it = bit <= INT32_MAX ? byBit.find(static_cast<std::int32_t>(bit)) : byBit.end();
        if (it != byBit.end() && L <= static_cast<std::size_t>(model::LANG_MAX)) {
            std::string t = it->second->TXT[L].TXT;
            for (char& c : t)
                if (c == '\t' || c == '\r' || c == '\n') c = ' ';
            if (!t.empty()) return t;
        }
        return "stoertext " + text::STRLNULLINT(fuzzutil::wrap(std::int64_t{S} + (k ^ 8)), 4);
    };
    for (std::int32_t k = 0; k < N; ++k) {
        const std::string c = comment(k);
        if (holdsLineBreak(c) || c.find("END_STRUCT") != std::string::npos) return;
    }

    // Windows-1252 bytes that happen to be valid UTF-8 ("Ã¶" written as C3 B6) make a source the
    // reader takes for UTF-8, as it must take TIA Portal's: such a source reads back otherwise.
    {
        const std::string& src = files().saved;
        if (text::hasNonAscii(src) && text::validUtf8Prefix(src, false) == src.size()) return;
    }

    // The main window as after a start: no language registered yet.
    model::SharedData& d = shared();
    fuzzutil::resetShared(d);
    fuzzutil::MemoryFileSystem& fs = files();
    fs.serve(fs.saved);
    app::Velkamorin reader(d, fs);
    reader.AWL_Quelle_Name_Edit.setText("quelle.awl");
    reader.LeseAWLQuelle_ButtonClick();
    check(d.RAM_VALID && d.AWL_ANZ == N, "the generated source reads back with all its elements");
    for (std::int32_t k = 0; k < N; ++k) {
        const model::AWL_SET_TYPE& a = d.AWL[static_cast<std::size_t>(k + 1)];
        const std::int32_t E = fuzzutil::wrap(std::int64_t{S} + (k ^ 8));
        check(a.MNR == E, "a read-back element has the number it was written with");
        // The source holds the text in Windows-1252: a character outside the table came back as "?";
        // a NUL, which no output holds, is left out by the reader (and said).
        std::string inSource = text::CP1252TOUTF8STRING(text::UTF8TOCP1252STRING(comment(k)));
        std::erase(inSource, '\0');
        check(a.TEXT == fuzzutil::trimmed(inSource), "a read-back element has the export's text");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzutil::resetShared(shared());
    fuzzutil::MemoryFileSystem& fs = files();
    fs.serve(fuzzutil::bytesOf(data, size));
    fs.clearSaved();
    Window& w = freshWindow();

    const bool suggested = w.WinFlex_lesen_ButtonClick();
    const WINCCIN& W = w.winccin();
    check(suggested == W.VORSCHLAG_MOEGLICH, "the reading says whether a suggestion can be made");
    // A list read whole says nothing of a loss; one not read whole says what it left out.
    if (const exportlist::List* list = w.list()) {
        check(list->whole() == (list->lossCount() == 0), "a list is whole when nothing of it was left out");
        check(list->whole() || !list->firstLoss().empty(), "what was left out is said");
    }
    check(W.LANG_CNT >= 0 && W.LANG_CNT <= model::LANG_MAX, "LANG_CNT in 0..LANG_MAX");
    checkRows(W);
    if (W.VORSCHLAG_MOEGLICH) {
        checkAnalysis(W);
        check(w.SELECTED_TRIGGER == (W.TRIGGER.CNT == 1 ? 1 : 0), "only a single trigger block is chosen at once");
        check(w.ComboBox1.items.size() == static_cast<std::size_t>(W.TRIGGER.CNT) + 1,
              "the trigger list offers every tag");
        const bool automatic = W.TRIGGER.CNT == 1 && W.LANG_CNT == 1;
        check(w.SELECTED_LANG == (automatic ? 1 : 0), "a single tag and language are chosen at once");

        w.Trigger_openCombo_OnClick();
        w.ComboBox1.itemIndex = 1;
        w.ComboBox1_OnCloseUp();
        w.Land_openCombo_OnClick();
        w.Land_ComboBox.itemIndex = 1;
        w.Land_ComboBox_OnCloseUp();
    } else {
        // Empty when the read failed before the analysis, "-" alone after a refused analysis.
        check(w.ComboBox1.items.empty() || w.ComboBox1.items == std::vector<std::string>{"-"},
              "without an analysis the trigger list offers nothing");
    }

    fs.clearSaved();
    try {
        w.AWL_Gen_Strt_ButtonClick();
    } catch (const text::FileError&) {
        // More than the memory file system holds: a write error for the caller.
        check(!fs.committed, "a failed generation saves nothing");
        return 0;
    }
    const bool chosen = w.SELECTED_TRIGGER >= 1 && w.SELECTED_LANG >= 1;
    const std::int32_t count = text::integerValue(w.MeldeAnzahl_Edit.text());
    const bool withinCapacity = count >= 16 && count <= model::DSET_MAX && count % 16 == 0;
    check(!fs.committed || (chosen && withinCapacity),
          "a source is generated only when trigger and language are chosen and the count fits");
    check(fs.committed || w.Feedback_1.colour == model::FieldColour::Red, "a source not generated is said in red");
    if (!fs.committed) return 0;
    const auto& said = w.ListBox1.lines();
    check(std::find(said.begin(), said.end(), "AWL-Quelle erzeugt") != said.end(), "the generator reports its file");
    const std::string& src = fs.saved;
    static const std::string tail = "  END_STRUCT ;\r\n\r\n\r\nBEGIN\r\nEND_DATA_BLOCK\r\n\r\n\r\n";
    check(src.rfind("DATA_BLOCK DB ", 0) == 0, "a source starts with its block");
    check(src.size() >= tail.size() && src.compare(src.size() - tail.size(), tail.size(), tail) == 0,
          "a source ends with its block tail");
    checkReadBack(w);
    return 0;
}
