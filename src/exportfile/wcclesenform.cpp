// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportfile/wcclesenform.h"

#include "exportfile/analyse.h"
#include "model/messages.h"
#include "stlsource/writer.h"
#include "text/rawwidestr.h"
#include "text/stringc.h"
#include "text/wrap.h"
#include "workbook/workbook.h"

namespace exportfile {

using model::FieldColour;

namespace {
constexpr auto NameAqua = model::NameAqua::OnChange;

// The first bytes of a file, read to tell a workbook from a text export, handed back first.
class SniffedFile final : public text::InputFile {
public:
    explicit SniffedFile(std::unique_ptr<text::InputFile> file) : file_(std::move(file)) {}
    /// The first four bytes (fewer in a shorter file); read at the first call, where a text
    /// export's reading would read them.
    const std::string& head() {
        char buf[4];
        std::size_t n;
        while (!sniffed_ && head_.size() < sizeof buf) {
            n = file_->read(buf, sizeof buf - head_.size());
            if (n == 0) break;
            head_.append(buf, n);
        }
        sniffed_ = true;
        return head_;
    }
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
};
}  // namespace

WccLesenForm::WccLesenForm(model::SharedData& shared, text::FileSystem& fs) : shared_(shared), fs_(fs) {
    WinFlex_AlarmsName_Edit.onChange = [this] { WinFlex_AlarmsName_EditChange(); };
    AWL_Name_Edit.onChange = [this] { AWL_Name_EditChange(); };
    ComboBox1.text = "ComboBox1";
    Land_ComboBox.add("-");
    Land_ComboBox.itemIndex = 0;
    // The lists show only while the user picks.
    ComboBox1.visible = false;
    Land_ComboBox.visible = false;
}

ErrorReport WccLesenForm::errorReport() {
    return [this](const std::string& S) { ERROR_MSG(S); };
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
    text::BufferedReader F(std::move(file));

    enum class State { BeforeColumnLine, Rows, Overflow };
    State state = State::BeforeColumnLine;
    std::int32_t ZEILE = 0;
    std::int32_t alarmCount = 0;
    bool failed = false;
    const ErrorReport err = errorReport();
    std::string& INBUF = shared_.INBUF;

    while (!F.eof()) {
        ZEILE = text::wrap32(std::int64_t{ZEILE} + 1);
        text::MS16READLN(F, text::INRWIDESTR);
        text::assignWin16AsUtf8(INBUF, text::INRWIDESTR);
        const bool alarmLine = INBUF.find("\"D\"") != std::string::npos;
        switch (state) {
            case State::BeforeColumnLine:
                if (INBUF.find("//Meldetyp") != std::string::npos) {
                    state = State::Rows;
                } else if (alarmLine) {
                    ++alarmCount;
                    WCC_MELDEZEILE_EINSORTIEREN(winccin_, INBUF, ZEILE, err);
                    state = State::Rows;
                }
                break;
            case State::Rows:
                if (!alarmLine) break;
                if (alarmCount < ExportLinesMax) {
                    ++alarmCount;
                    WCC_MELDEZEILE_EINSORTIEREN(winccin_, INBUF, ZEILE, err);
                } else {
                    ERROR_MSG("Maximale Anzahl der Meldungen erreicht, bereits gelesen = " +
                              std::to_string(ExportLinesMax));
                    failed = true;
                    state = State::Overflow;
                }
                break;
            case State::Overflow:
                break;
        }
    }

    if (failed) {
        ERROR_MSG("WinCC flexible Exportdatei lesen mit Fehler beendet");
        return false;
    }
    analyseRead("WinCC flexible Exportdatei gelesen : " + std::to_string(alarmCount) + " Meldungen");
    return winccin_.VORSCHLAG_MOEGLICH;
}

void WccLesenForm::analyseRead(const std::string& done) {
    Feedback_1.text = done;
    Feedback_1.colour = FieldColour::Aqua;
    ListBox1.add(done);
    ANALYSE_WINCCIN(
        winccin_, SELECTED_TRIGGER,
        AnalysisReport{[this] { ListBox1.clear(); }, [this](const std::string& S) { reportLine(S); }, errorReport()});
    VORSCHLAG_ERSTELLEN();
}

void WccLesenForm::readSheet(text::InputFile& file) {
    const workbook::Sheet sheet = workbook::readSheet(file);
    for (const std::string& m : sheet.messages) ERROR_MSG(m);
    if (!sheet.complete) {
        ERROR_MSG("TIA-Tabelle lesen mit Fehler beendet");
        return;
    }
    workbook::storeRows(sheet, winccin_);
    analyseRead("TIA-Tabelle gelesen : " + std::to_string(sheet.alarms.size()) + " Meldungen");
}

bool WccLesenForm::AWL_Gen_Strt_ButtonClick() {
    if (!stlsource::beginGeneration(*this, AWL_DEFINED)) return false;
    if (SELECTED_TRIGGER < 1) {
        ERROR_MSG("Triggervariable noch nicht ausgewählt: zuerst Triggervariable wählen");
        Trigger_OpenCombo.colour = FieldColour::Red;
        return false;
    }
    if (SELECTED_LANG < 1) {
        ERROR_MSG("Sprache noch nicht ausgewählt: zuerst Sprache wählen");
        Sprache_OpenCombo.colour = FieldColour::Red;
        return false;
    }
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

    const auto comment = [this, L](std::int32_t E) -> std::string {
        if (E >= 1 && E <= model::DSET_MAX && L <= static_cast<std::size_t>(model::LANG_MAX)) {
            const std::string& t = winccin_.B[static_cast<std::size_t>(E)].TXT[L].TXT;
            if (!t.empty()) return t;
        }
        return "stoertext " + text::STRLNULLINT(E, 4);
    };
    return stlsource::writeSourceFile(*this, fs_, AWL_Name_Edit.text(), v, comment, MELDEANZAHL);
}

}  // namespace exportfile
