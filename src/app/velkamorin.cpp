// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/velkamorin.h"

#include <algorithm>
#include <memory>

#include "importfile/importfile.h"
#include "stlsource/construction.h"
#include "stlsource/reader.h"
#include "stlsource/writer.h"
#include "text/stringc.h"
#include "workbook/workbook.h"

namespace app {

using model::FieldColour;

namespace {
// The narrow layout of the compatibility display.
constexpr std::int32_t NarrowName = 56;
constexpr std::int32_t NarrowDb = 23;
constexpr std::int32_t NarrowList = 50;
// A bit number may be at most twice the alarm capacity.
constexpr std::int32_t BitMax = 2 * model::DSET_MAX;

struct OverSourceRead {};
struct OverSource {};

// The import-file writer saves through this: a name that leads to a source read (however
// spelt, through links too) or to any STL source is refused before anything is created,
// after the writer's own checks.
class SourceGuard final : public text::FileSystem {
public:
    SourceGuard(text::FileSystem& fs, const std::vector<std::string>& sources) : fs_(fs), sources_(sources) {}
    std::unique_ptr<text::InputFile> openRead(const std::string& path) override { return fs_.openRead(path); }
    std::unique_ptr<text::OutputFile> create(const std::string& path) override {
        for (const std::string& s : sources_)
            if (fs_.sameFile(path, s)) throw OverSourceRead{};
        // An STL source not read in this run (the import name mistyped as a source's) is
        // refused just as well: the hand-edited texts in it would be lost.
        if (stlsource::holdsSource(fs_, path)) throw OverSource{};
        return fs_.create(path);
    }
    bool sameFile(const std::string& a, const std::string& b) override { return fs_.sameFile(a, b); }

private:
    text::FileSystem& fs_;
    const std::vector<std::string>& sources_;
};
}  // namespace

Velkamorin::Velkamorin(model::SharedData& shared, text::FileSystem& fs) : shared_(shared), fs_(fs) {
    AWL_Quelle_Name_Edit.onChange = [this] { AWL_Quelle_Name_EditChange(); };
    WinFlex_AlarmsName_Edit.onChange = [this] { WinFlex_AlarmsName_EditChange(); };
    TriggerDB_Nr_Edit.onChange = [this] { TriggerDB_Nr_EditChange(); };
    QuittierDB_Nr_Edit.onChange = [this] { QuittierDB_Nr_EditChange(); };
    saveWidths();
}

void Velkamorin::saveWidths() {
    shared_.UNFUG_EIN = false;
    shared_.AWLFI_NAME_LEN = AWL_Quelle_Name_Edit.width;
    shared_.WCC_NAME_LEN = WinFlex_AlarmsName_Edit.width;
    shared_.VAR_NAME_LEN = Edit_Triggervariable.width;
    shared_.DB_NAME_LEN = TriggerDB_Nr_Edit.width;
    shared_.LISTBOX_LEN = ListBox1.width;
    shared_.FEEDBACK_LEN = Feedback_1.width;
}

void Velkamorin::AWL_Quelle_Name_EditChange() {
    Feedback_1.text = AWL_Quelle_Name_Edit.text();
    shared_.AWL_FINAME_DEFINED = true;
}

void Velkamorin::WinFlex_AlarmsName_EditChange() {
    Feedback_1.text = WinFlex_AlarmsName_Edit.text();
    shared_.WCC_FINAME_DEFINED = true;
}

void Velkamorin::checkDbNumber(model::EditField& field, const char* fallback) {
    if (fillingFromSource) return;
    if (!text::toInteger(field.text())) {
        Feedback_1.text = "Integer-Zahl erforderlich";
        field.setText(fallback);
    }
}

void Velkamorin::TriggerDB_Nr_EditChange() { checkDbNumber(TriggerDB_Nr_Edit, "92"); }

void Velkamorin::QuittierDB_Nr_EditChange() { checkDbNumber(QuittierDB_Nr_Edit, "93"); }

void Velkamorin::Hole_AWL_DateiName_ButtonClick(const std::optional<std::string>& chosen) {
    if (!chosen) return;
    AWL_Quelle_Name_Edit.setText(*chosen);
    Feedback_1.colour = FieldColour::Aqua;
}

void Velkamorin::WinFlex_AlarmsName_OnDblClick(const std::optional<std::string>& chosen) {
    if (!chosen) return;
    WinFlex_AlarmsName_Edit.setText(*chosen);
    Feedback_1.colour = FieldColour::Aqua;
}

void Velkamorin::LeseAWLQuelle_ButtonClick() {
    const std::string name = AWL_Quelle_Name_Edit.text();
    const bool opens = shared_.AWL_FINAME_DEFINED;
    stlsource::LeseAWLQuelle_ButtonClick(*this, shared_, fs_);
    // A read that failed with a file error left the list as it was; any other may have
    // added to it.
    if (opens && std::find(sourcesRead_.begin(), sourcesRead_.end(), name) == sourcesRead_.end())
        sourcesRead_.push_back(name);
}

void Velkamorin::Schreibe_WinCCF_ButtonClick() {
    if (!CHECK_ACK_PLC_BOUNDS_OK()) return;
    guardedSave("Import-Datei", [this](text::FileSystem& fs) { importfile::writeImportFile(*this, shared_, fs); });
}

void Velkamorin::guardedSave(const std::string& what, const std::function<void(text::FileSystem&)>& save) {
    SourceGuard guard(fs_, sourcesRead_);
    try {
        save(guard);
    } catch (const OverSourceRead&) {
        ERROR_MSG(what + " ist eine gelesene AWL-Quelle: Abbruch");
    } catch (const OverSource&) {
        ERROR_MSG(what + " ist eine AWL-Quelle: Abbruch");
    }
}

std::string sheetNameFor(const std::string& importName) {
    // The extension of the last path element only: a dot in a folder name is no extension.
    const auto slash = importName.find_last_of("/\\");
    const auto dot = importName.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? importName.substr(0, dot) : importName) + ".xlsx";
}

void Velkamorin::TIA_Tabelle_ButtonClick(const SaveAsker& ask) {
    if (!CHECK_ACK_PLC_BOUNDS_OK()) return;
    ListBox1.add("---------- TIA-Tabelle Schreiben ------- ");
    if (stlsource::refuseCountOverMax(*this, MeldeAnzahl_Edit.text())) return;
    if (!shared_.RAM_VALID) {
        ERROR_MSG("keine gültigen Daten in Velkamorin : Abbruch");
        return;
    }
    const std::optional<std::string> path = ask(sheetNameFor(WinFlex_AlarmsName_Edit.text()));
    if (!path) return;
    guardedSave("TIA-Tabelle", [&](text::FileSystem& fs) {
        shared_.MELDEANZAHL = text::integerValue(MeldeAnzahl_Edit.text());
        workbook::saveSheet(fs, *path, shared_.RAM, shared_.MELDEANZAHL, importfile::rowParamsOf(*this));
        const std::string N = std::to_string(shared_.MELDEANZAHL);
        const std::string msg = "TIA-Tabelle: " + N + " Meldungen geschrieben";
        Feedback_1.text = msg;
        MeldeAnzahl_Edit.setText(N);
        ListBox1.add(msg);
    });
}

void Velkamorin::WinccCompatModeClick() {
    if (!shared_.UNFUG_EIN) {
        shared_.UNFUG_EIN = true;
        AWL_Quelle_Name_Edit.width = NarrowName;
        WinFlex_AlarmsName_Edit.width = NarrowName;
        Edit_Triggervariable.width = NarrowName;
        QuittiervariableLesen_Edit.width = NarrowName;
        TriggerDB_Nr_Edit.width = NarrowDb;
        QuittierDB_Nr_Edit.width = NarrowDb;
        ListBox1.width = NarrowList;
        Feedback_1.width = NarrowList;
    } else {
        shared_.UNFUG_EIN = false;
        AWL_Quelle_Name_Edit.width = shared_.AWLFI_NAME_LEN;
        WinFlex_AlarmsName_Edit.width = shared_.WCC_NAME_LEN;
        Edit_Triggervariable.width = shared_.VAR_NAME_LEN;
        QuittiervariableLesen_Edit.width = shared_.VAR_NAME_LEN;
        TriggerDB_Nr_Edit.width = shared_.DB_NAME_LEN;
        QuittierDB_Nr_Edit.width = shared_.DB_NAME_LEN;
        ListBox1.width = shared_.LISTBOX_LEN;
        Feedback_1.width = shared_.FEEDBACK_LEN;
    }
}

void Velkamorin::Edit_MeldenummerChange() {
    Edit_Meldenummer.colour = FieldColour::Aqua;
    DELETE_FEEDBACK();
}

void Velkamorin::TriggerBitNr_EditChange() { Feedback_1.colour = FieldColour::Aqua; }

void Velkamorin::MeldeAnzahl_EditChange() {
    MeldeAnzahl_Edit.colour = FieldColour::Aqua;
    DELETE_FEEDBACK();
    bool accepted = true;
    const auto value = text::toInteger(MeldeAnzahl_Edit.text());
    shared_.MELDEANZAHL = value.value_or(0);
    if (!value) {
        ERROR_MSG("Integer-Zahl erforderlich");
        MeldeAnzahl_Edit.setText("16");
        accepted = false;
    } else if (shared_.MELDEANZAHL > 0 && shared_.MELDEANZAHL % 16 != 0) {
        ERROR_MSG("Anzahl der Meldungen muss durch 16 teilbar sein : korrigiert");
        shared_.MELDEANZAHL -= shared_.MELDEANZAHL % 16;
        MeldeAnzahl_Edit.setText(std::to_string(shared_.MELDEANZAHL));
        MeldeAnzahl_Edit.colour = FieldColour::Red;
        accepted = false;
    }
    if (text::integerValue(MeldeAnzahl_Edit.text()) > model::DSET_MAX) {
        shared_.MELDEANZAHL = model::DSET_MAX;
        MeldeAnzahl_Edit.setText(std::to_string(model::DSET_MAX));
        MeldeAnzahl_Edit.colour = FieldColour::Red;
        ERROR_MSG("Die Anzahl der Meldungen ist auf " + std::to_string(model::DSET_MAX) + " beschränkt: korrigiert");
        accepted = false;
    }
    if (accepted && Ack_plc_Checkbox) {
        const std::int32_t trigger = text::integerValue(TriggerBitNr_Edit.text());
        const std::int32_t end = stlsource::wrapAdd(shared_.MELDEANZAHL, trigger);
        if (end > text::integerValue(QuittierbitSchreiben_Edit.text())) {
            ERROR_MSG("Quittierbit Schreiben überlappt Trigger-Variablen: korrigiert");
            QuittierbitSchreiben_Edit.setText(std::to_string(end));
            QuittierbitSchreiben_Edit.colour = FieldColour::Red;
        }
    }
}

void Velkamorin::QuittierbitSchreiben_EditEditingDone() { CHECK_ACK_PLC_BOUNDS_OK(); }

bool Velkamorin::CHECK_ACK_PLC_BOUNDS_OK() {
    if (!Ack_plc_Checkbox) return true;
    QuittierbitSchreiben_Edit.colour = FieldColour::Aqua;
    DELETE_FEEDBACK();
    const auto value = text::toInteger(QuittierbitSchreiben_Edit.text());
    if (!value) {
        ERROR_MSG("Integer-Zahl erforderlich");
        QuittierbitSchreiben_Edit.setText(MeldeAnzahl_Edit.text());
        return false;
    }
    const std::int32_t V = *value;
    if (V > 0 && V % 16 != 0) {
        ERROR_MSG("Bit-Nummer muss durch 16 teilbar sein : korrigiert");
        // The divisor is 15, not 16: 20 becomes 32, 30 becomes 48.
        const auto corrected = static_cast<std::int32_t>(
            static_cast<std::uint32_t>((static_cast<std::int64_t>(V) / 15 + 1) * 16));
        QuittierbitSchreiben_Edit.setText(std::to_string(corrected));
        QuittierbitSchreiben_Edit.colour = FieldColour::Red;
    }
    if (text::integerValue(QuittierbitSchreiben_Edit.text()) > BitMax) {
        QuittierbitSchreiben_Edit.setText(std::to_string(BitMax));
        QuittierbitSchreiben_Edit.colour = FieldColour::Red;
        ERROR_MSG("Die Anzahl der Meldungen ist auf " + std::to_string(BitMax) + " beschränkt: korrigiert");
        return false;
    }
    const std::int32_t count = text::integerValue(MeldeAnzahl_Edit.text());
    const std::int32_t trigger = text::integerValue(TriggerBitNr_Edit.text());
    const std::int32_t end = stlsource::wrapAdd(count, trigger);
    if (end > text::integerValue(QuittierbitSchreiben_Edit.text())) {
        ERROR_MSG("Quittierbit Schreiben überlappt Trigger-Variablen: korrigiert");
        QuittierbitSchreiben_Edit.setText(std::to_string(end));
        QuittierbitSchreiben_Edit.colour = FieldColour::Red;
        return false;
    }
    QuittierbitSchreiben_Edit.colour = FieldColour::Yellow;
    return true;
}

}  // namespace app
