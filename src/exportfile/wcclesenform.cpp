// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportfile/wcclesenform.h"

#include <algorithm>
#include <unordered_map>

#include "exportfile/analyse.h"
#include "exportfile/sheetrows.h"
#include "model/messages.h"
#include "stlsource/writer.h"
#include "text/encoding.h"
#include "text/rawwidestr.h"
#include "text/stringc.h"
#include "text/wrap.h"
#include "workbook/workbook.h"

namespace exportfile {

using model::FieldColour;

namespace {
constexpr auto NameAqua = model::NameAqua::OnChange;

// The first bytes of a file, read to tell a workbook from a text export and one encoding
// from another, handed back first.
class SniffedFile final : public text::InputFile {
public:
    static constexpr std::size_t HeadSize = 4096;
    explicit SniffedFile(std::unique_ptr<text::InputFile> file) : file_(std::move(file)) {}
    /// The first HeadSize bytes (fewer in a shorter file); read at the first call, where a
    /// reading would read them anyway.
    const std::string& head() {
        char buf[HeadSize];
        while (!sniffed_ && head_.size() < HeadSize) {
            const std::size_t n = file_->read(buf, HeadSize - head_.size());
            if (n == 0) {
                whole_ = true;
                break;
            }
            head_.append(buf, n);
        }
        sniffed_ = true;
        return head_;
    }
    /// True when head() is the whole file.
    bool whole() const { return whole_; }
    /// Passes over the first n bytes of the head (a byte-order mark).
    void skip(std::size_t n) { pos_ = std::min(n, head_.size()); }
    std::size_t read(char* buf, std::size_t n) override {
        if (pos_ < head_.size()) {
            const std::size_t k = std::min(n, head_.size() - pos_);
            head_.copy(buf, k, pos_);
            pos_ += k;
            return k;
        }
        return file_->read(buf, n);
    }

private:
    std::unique_ptr<text::InputFile> file_;
    std::string head_;
    std::size_t pos_ = 0;
    bool sniffed_ = false;
    bool whole_ = false;
};

const char* encodingName(text::Encoding e) {
    switch (e) {
        case text::Encoding::Utf8:
            return "UTF-8";
        case text::Encoding::Utf16Le:
            return "UTF-16LE";
        case text::Encoding::Utf16Be:
            return "UTF-16BE";
        case text::Encoding::EightBit:
            break;
    }
    return "Windows-1252";
}

/// True when the head holds characters that no text file has: control codes other than TAB,
/// line ends, form feed and the 8-bit end-of-file mark.
bool looksBinary(std::string_view head, const text::Sniffed& enc) {
    const auto control = [](std::uint32_t c) {
        return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != 0x0C && c != 0x1A;
    };
    head.remove_prefix(std::min(enc.bom, head.size()));
    if (enc.encoding == text::Encoding::Utf16Le || enc.encoding == text::Encoding::Utf16Be) {
        const bool be = enc.encoding == text::Encoding::Utf16Be;
        for (std::size_t i = 0; i + 1 < head.size(); i += 2) {
            const auto a = static_cast<unsigned char>(head[i]);
            const auto b = static_cast<unsigned char>(head[i + 1]);
            const std::uint32_t u = be ? (a << 8 | b) : (b << 8 | a);
            if (control(u) || u == 0xFFFE || u == 0xFFFF) return true;
        }
        return false;
    }
    return std::any_of(head.begin(), head.end(), [&](char c) { return control(static_cast<unsigned char>(c)); });
}

/// An alarm line: the type marker "D" in quotes anywhere, or a bare D as its first field.
bool isAlarmLine(std::string_view line) {
    return line.find("\"D\"") != std::string_view::npos || (line.size() >= 2 && line[0] == 'D' && line[1] == '\t');
}

std::string num(std::int32_t v) { return std::to_string(v); }

/// One 8-bit or UTF-8 text line (ended by CR LF, LF or a lone CR; 0x1A ends the file) of at
/// most `cap` bytes, cut at a character's start; `cut` tells that more was passed over. False
/// when no line was left. Memory stays bounded whatever the file holds.
bool readLineCapped(text::BufferedReader& F, std::string& line, std::size_t cap, bool& cut) {
    line.clear();
    cut = false;
    std::string_view b = F.buffered();
    if (b.empty()) return false;
    for (;;) {
        if (b.empty()) return true;  // the file ends inside the line
        const std::size_t end = b.find_first_of("\r\n\x1a");
        const std::size_t take = std::min(end, b.size());
        if (!cut && take <= cap - line.size()) {
            line.append(b.data(), take);
        } else if (!cut) {
            cut = true;
            // Not inside a UTF-8 sequence: back to the start of the character that did not fit.
            std::size_t k = cap - line.size();
            while (k > 0 && (static_cast<unsigned char>(b[k]) & 0xC0) == 0x80) --k;
            line.append(b.data(), k);
        }
        if (end == std::string_view::npos) {
            F.skip(b.size());
            b = F.buffered();
            continue;
        }
        const char c = b[end];
        F.skip(end + 1);
        if (c == '\x1a') {
            for (std::string_view r = F.buffered(); !r.empty(); r = F.buffered()) F.skip(r.size());
        } else if (c == '\r' && F.buffered().substr(0, 1) == "\n") {
            F.skip(1);
        }
        return true;
    }
}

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

void WccLesenForm::reportTally(const ReadTally& t) {
    const std::string place = t.placesAreNumbers ? ", zuerst Meldung " : ", zuerst Zeile ";
    if (t.outOfRange > 0)
        lossMessage(num(t.outOfRange) + " Alarmzeilen mit Meldenummer außerhalb 1 .. " + num(model::DSET_MAX) +
                    " nicht gelesen" + place + num(t.outOfRangeLine));
    if (t.negativeBit > 0)
        lossMessage(num(t.negativeBit) + " Alarmzeilen mit negativer Bitnummer nicht gelesen" + place +
                    num(t.negativeBitLine));
    if (t.duplicates > 0)
        lossMessage(num(t.duplicates) +
                    " Alarmzeilen mit schon gelesener Meldenummer ersetzen die frühere, zuerst Meldung " +
                    num(t.duplicateNr));
    if (t.ignoredTexts > 0)
        lossMessage(num(t.ignoredTexts) + " Feldinfo-, Hilfe- oder andere Texte ohne Platz nicht übernommen" + place +
                    num(t.ignoredTextsLine));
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

    auto file = std::make_unique<SniffedFile>(fs_.openRead(WinFlex_AlarmsName_Edit.text()));
    exportRead_ = WinFlex_AlarmsName_Edit.text();

    Feedback_1.text.clear();
    Feedback_1.colour = FieldColour::WindowBackground;
    resetFilledColours();

    ListBox1.add("Start ..");
    if (workbook::isWorkbook(file->head())) {
        readSheet(*file);
        return winccin_.VORSCHLAG_MOEGLICH;
    }
    // Lists come as WinCC flexible exports them (UTF-16LE), as spreadsheets and editors save
    // them (UTF-8, UTF-16 either way round, with or without a byte-order mark) and in 8 bits.
    const text::Sniffed enc = text::sniffEncoding(file->head(), file->whole());
    const bool binary = looksBinary(file->head(), enc);
    file->skip(enc.bom);

    enum class State { BeforeColumnLine, Rows, Overflow };
    State state = State::BeforeColumnLine;
    std::int32_t ZEILE = 0;
    std::int32_t alarmCount = 0;
    bool failed = false;
    std::string& INBUF = shared_.INBUF;
    Columns columns;
    ReadTally tally;
    std::int32_t cutLines = 0;
    std::int32_t firstCutLine = 0;
    std::size_t noCharacter = 0;  // bytes or units that stand for no character
    std::int32_t firstNoCharacterLine = 0;
    std::size_t halfPairs = 0;  // UTF-16 units without a character, read as "?"
    const auto reportCut = [&] {
        if (noCharacter > 0)
            lossMessage(std::to_string(noCharacter) + " Zeichen ohne Entsprechung nicht gelesen, zuerst Zeile " +
                        num(firstNoCharacterLine));
        if (halfPairs > 0) lossMessage(std::to_string(halfPairs) + " UTF-16-Einheiten ohne Zeichen als ? gelesen");
        if (cutLines > 0)
            lossMessage(num(cutLines) + " Zeilen mit " + num(text::RAW_WIDESTR_MAX) +
                        " oder mehr Zeichen gekürzt, zuerst Zeile " + num(firstCutLine));
    };

    const auto take = [&](std::string_view line) {
        ZEILE = text::wrap32(std::int64_t{ZEILE} + 1);
        const bool alarmLine = isAlarmLine(line);
        switch (state) {
            case State::BeforeColumnLine:
                if (isColumnLine(line)) {
                    columns = columnsOf(line);
                    if (columns.textsOver > 0)
                        lossMessage(num(columns.textsOver) + " Textspalten über " + num(model::LANG_MAX) +
                                    " Sprachen nicht gelesen");
                    state = State::Rows;
                } else if (alarmLine) {
                    ++alarmCount;
                    WCC_MELDEZEILE_EINSORTIEREN(winccin_, line, ZEILE, reading_, &columns, &tally);
                    state = State::Rows;
                }
                break;
            case State::Rows:
                if (!alarmLine) break;
                if (alarmCount < ExportLinesMax) {
                    ++alarmCount;
                    WCC_MELDEZEILE_EINSORTIEREN(winccin_, line, ZEILE, reading_, &columns, &tally);
                } else {
                    lossMessage("Maximale Anzahl der Meldungen erreicht, bereits gelesen = " + num(ExportLinesMax));
                    failed = true;
                    state = State::Overflow;
                }
                break;
            case State::Overflow:
                break;
        }
    };

    if (enc.encoding == text::Encoding::Utf16Le) {
        text::BufferedReader F(std::move(file));
        while (!F.eof()) {
            // A line that filled the buffer lost whatever followed: counted, said once.
            if (text::MS16READLN(F, text::INRWIDESTR) == text::RAW_WIDESTR_MAX && cutLines++ == 0)
                firstCutLine = text::wrap32(std::int64_t{ZEILE} + 1);
            text::assignWin16AsUtf8(INBUF, text::INRWIDESTR);
            take(INBUF);
        }
    } else {
        std::unique_ptr<text::InputFile> bytes = std::move(file);
        const text::Utf16AsUtf8* units = nullptr;
        if (enc.encoding == text::Encoding::Utf16Be) {
            auto u = std::make_unique<text::Utf16AsUtf8>(std::move(bytes), true);
            units = u.get();
            bytes = std::move(u);
        }
        text::BufferedReader F(std::move(bytes));
        std::string raw;
        // Up to the units of a UTF-16 line, in bytes of the widest character.
        const std::size_t cap =
            static_cast<std::size_t>(text::RAW_WIDESTR_MAX) * (enc.encoding == text::Encoding::EightBit ? 1 : 4);
        bool cut = false;
        while (readLineCapped(F, raw, cap, cut)) {
            if (cut && cutLines++ == 0) firstCutLine = text::wrap32(std::int64_t{ZEILE} + 1);
            if (enc.encoding == text::Encoding::EightBit) {
                // The five codes Windows-1252 leaves empty have no character to be read as.
                if (const std::size_t n = text::assignCp1252AsUtf8(INBUF, raw); n > 0) {
                    if (noCharacter == 0) firstNoCharacterLine = text::wrap32(std::int64_t{ZEILE} + 1);
                    noCharacter += n;
                }
                take(INBUF);
            } else {
                take(raw);
            }
        }
        if (units) halfPairs = units->replaced();
    }

    if (failed) {
        reportCut();
        reportTally(tally);
        ERROR_MSG("WinCC flexible Exportdatei lesen mit Fehler beendet");
        return false;
    }
    if (tally.stored == 0) {
        // Nothing to analyse is never a success: say why nothing was found.
        std::string why;
        if (binary)
            why = "keine Textdatei";
        else if (alarmCount == 0)
            why = "keine Zeile mit Meldetyp \"D\" (gelesen als " + std::string(encodingName(enc.encoding)) + ")";
        else
            why = num(alarmCount) + " Zeilen mit Meldetyp \"D\", keine davon mit gültiger Meldung";
        // In a file that is no text, characters and lines mean nothing: the reason says it all.
        if (!binary) reportCut();
        reportTally(tally);
        lossMessage("Keine Alarmliste: " + why);
        ERROR_MSG("WinCC flexible Exportdatei lesen mit Fehler beendet: keine Alarmliste");
        return false;
    }
    analyseRead("WinCC flexible Exportdatei gelesen : " + num(alarmCount) + " Meldungen");
    // After the analysis, which empties the list: the counts stay in view.
    reportCut();
    reportTally(tally);
    return winccin_.VORSCHLAG_MOEGLICH;
}

void WccLesenForm::analyseRead(const std::string& done) {
    listRead_ = true;
    Feedback_1.text = done;
    Feedback_1.colour = FieldColour::Aqua;
    ListBox1.add(done);
    ANALYSE_WINCCIN(winccin_, SELECTED_TRIGGER, reading_);
    VORSCHLAG_ERSTELLEN();
}

void WccLesenForm::readSheet(text::InputFile& file) {
    const workbook::Sheet sheet = workbook::readSheet(file, reading_);
    if (!sheet.complete) {
        ERROR_MSG("TIA-Tabelle lesen mit Fehler beendet");
        return;
    }
    ReadTally tally;
    storeRows(sheet, winccin_, &tally);
    if (tally.stored == 0) {
        reportTally(tally);
        lossMessage("Keine Alarmliste: keine Meldung in der Tabelle " + std::string(workbook::SHEET_NAME));
        ERROR_MSG("TIA-Tabelle lesen mit Fehler beendet: keine Alarmliste");
        return;
    }
    analyseRead("TIA-Tabelle gelesen : " + num(static_cast<std::int32_t>(sheet.alarms.size())) + " Meldungen");
    reportTally(tally);
}

void WccLesenForm::Kodierung_ComboBox_OnCloseUp() { stlsource::encodingChosen(*this, Kodierung_ComboBox); }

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
    Count otherTag, outside, sameBit, renumbered, otherClass, broken;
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
        if (!blockClass) blockClass = &r.ALARM_CLASS_STR;
        if (r.ALARM_CLASS_STR != *blockClass) otherClass.add(r.ALARM_NR);
    }
    std::unordered_map<std::int32_t, std::string> byElement;
    byElement.reserve(static_cast<std::size_t>(N));
    for (std::int32_t k = 0; k < N; ++k) {
        const TWCCIN_ROW* r = atPosition[static_cast<std::size_t>(k)];
        if (!r || !textsKnown || r->TXT[L].TXT.empty()) continue;
        std::string t = r->TXT[L].TXT;
        // One element per line, and the import file made from the source is TAB-separated.
        if (t.find_first_of("\t\r\n") != std::string::npos) {
            std::replace_if(
                t.begin(), t.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
            broken.add(r->ALARM_NR);
        }
        byElement[stlsource::elementNumber(S, k)] = std::move(t);
    }
    const auto comment = [&byElement](std::int32_t E) -> std::string {
        const auto it = byElement.find(E);
        return it != byElement.end() ? it->second : "stoertext " + text::STRLNULLINT(E, 4);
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
    lost(otherClass, " Meldungen mit anderer Meldeklasse als »" + (blockClass ? *blockClass : v.alarmClass) +
                         "«: die Quelle trägt eine Meldeklasse, zuerst Meldung ");
    if (readLosses_ > 0) {
        ERROR_MSG("Export-Datei nicht vollständig gelesen: " + firstLoss_);
        whole = false;
    }
    return whole;
}

}  // namespace exportfile
