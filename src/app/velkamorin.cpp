// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/velkamorin.h"

#include <algorithm>
#include <memory>

#include "importfile/importfile.h"
#include "model/messages.h"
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
constexpr auto NameAqua = model::NameAqua::OnDialogAnswer;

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
    showFileName(AWL_Quelle_Name_Edit, shared_.AWL_FINAME_DEFINED, NameAqua);
}

void Velkamorin::WinFlex_AlarmsName_EditChange() {
    showFileName(WinFlex_AlarmsName_Edit, shared_.WCC_FINAME_DEFINED, NameAqua);
}

void Velkamorin::checkDbNumber(model::EditField& field, const char* fallback) {
    if (fillingFromSource) return;
    if (!text::toInteger(field.text())) {
        Feedback_1.text = model::messages::IntegerRequired;
        field.setText(fallback);
    }
}

void Velkamorin::TriggerDB_Nr_EditChange() { checkDbNumber(TriggerDB_Nr_Edit, "92"); }

void Velkamorin::QuittierDB_Nr_EditChange() { checkDbNumber(QuittierDB_Nr_Edit, "93"); }

void Velkamorin::Hole_AWL_DateiName_ButtonClick(const std::optional<std::string>& chosen) {
    takeFileName(AWL_Quelle_Name_Edit, chosen, NameAqua);
}

void Velkamorin::WinFlex_AlarmsName_OnDblClick(const std::optional<std::string>& chosen) {
    takeFileName(WinFlex_AlarmsName_Edit, chosen, NameAqua);
}

bool Velkamorin::LeseAWLQuelle_ButtonClick() {
    const std::string name = AWL_Quelle_Name_Edit.text();
    const bool opens = shared_.AWL_FINAME_DEFINED;
    const bool read = stlsource::LeseAWLQuelle_ButtonClick(*this, shared_, fs_);
    // A read that failed with a file error left the list as it was; any other may have
    // added to it.
    if (opens && std::find(sourcesRead_.begin(), sourcesRead_.end(), name) == sourcesRead_.end())
        sourcesRead_.push_back(name);
    return read;
}

bool Velkamorin::Schreibe_WinCCF_ButtonClick() {
    if (!CHECK_ACK_PLC_BOUNDS_OK()) return false;
    return guardedSave("Import-Datei",
                       [this](text::FileSystem& fs) { return importfile::writeImportFile(*this, shared_, fs); });
}

bool Velkamorin::guardedSave(const std::string& what, const std::function<bool(text::FileSystem&)>& save) {
    SourceGuard guard(fs_, sourcesRead_);
    try {
        return save(guard);
    } catch (const OverSourceRead&) {
        ERROR_MSG(what + " ist eine gelesene AWL-Quelle: Abbruch");
    } catch (const OverSource&) {
        ERROR_MSG(what + " ist eine AWL-Quelle: Abbruch");
    }
    return false;
}

std::string sheetNameFor(const std::string& importName) {
    // The extension of the last path element only: a dot in a folder name is no extension.
    const auto slash = importName.find_last_of("/\\");
    const auto dot = importName.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? importName.substr(0, dot) : importName) + ".xlsx";
}

bool Velkamorin::TIA_Tabelle_ButtonClick(const SaveAsker& ask) {
    if (!CHECK_ACK_PLC_BOUNDS_OK()) return false;
    ListBox1.add("---------- TIA-Tabelle Schreiben ------- ");
    if (stlsource::refuseCountOverMax(*this, MeldeAnzahl_Edit.text())) return false;
    if (!shared_.RAM_VALID) {
        ERROR_MSG("keine gültigen Daten in Velkamorin : Abbruch");
        return false;
    }
    const std::optional<std::string> path = ask(sheetNameFor(WinFlex_AlarmsName_Edit.text()));
    if (!path) return false;
    return guardedSave("TIA-Tabelle", [&](text::FileSystem& fs) {
        shared_.MELDEANZAHL = text::integerValue(MeldeAnzahl_Edit.text());
        workbook::saveSheet(fs, *path, shared_.RAM, shared_.MELDEANZAHL, importfile::rowParamsOf(*this));
        const std::string N = std::to_string(shared_.MELDEANZAHL);
        const std::string msg = "TIA-Tabelle: " + N + " Meldungen geschrieben";
        Feedback_1.text = msg;
        MeldeAnzahl_Edit.setText(N);
        ListBox1.add(msg);
        return true;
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

void Velkamorin::Edit_MeldenummerChange() { markFirstNumberEdited(); }

void Velkamorin::TriggerBitNr_EditChange() { Feedback_1.colour = FieldColour::Aqua; }

// The overlap with the acknowledge-write bits matters only when the PLC acknowledges.
void Velkamorin::MeldeAnzahl_EditChange() { checkCount(shared_.MELDEANZAHL, Ack_plc_Checkbox); }

void Velkamorin::QuittierbitSchreiben_EditEditingDone() { CHECK_ACK_PLC_BOUNDS_OK(); }

bool Velkamorin::CHECK_ACK_PLC_BOUNDS_OK() {
    if (!Ack_plc_Checkbox) return true;
    return checkAckWriteStart({.endsAtRefusal = true, .judgedCount = nullptr});
}

}  // namespace app
