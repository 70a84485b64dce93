// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/velkamorin.h"

#include <algorithm>
#include <memory>

#include "alarmline/alarmline.h"
#include "app/outputs.h"
#include "importfile/importfile.h"
#include "model/messages.h"
#include "stlsource/construction.h"
#include "stlsource/reader.h"
#include "stlsource/writer.h"
#include "text/stringc.h"
#include "text/wrap.h"
#include "workbook/workbook.h"

namespace app {

using model::FieldColour;

namespace {
// The narrow layout of the compatibility display.
constexpr std::int32_t NarrowName = 56;
constexpr std::int32_t NarrowDb = 23;
constexpr std::int32_t NarrowList = 50;
constexpr auto NameAqua = model::NameAqua::OnDialogAnswer;

}  // namespace

Velkamorin::Velkamorin(model::SharedData& shared, text::FileSystem& fs) : shared_(shared), fs_(fs) {
    // The handlers capture this, so the form must stay at its address for as long as its fields
    // can fire. The class can be neither copied nor moved for that reason.
    AWL_Quelle_Name_Edit.onChange = [this] { AWL_Quelle_Name_EditChange(); };
    WinFlex_AlarmsName_Edit.onChange = [this] { WinFlex_AlarmsName_EditChange(); };
    TriggerDB_Nr_Edit.onChange = [this] { TriggerDB_Nr_EditChange(); };
    QuittierDB_Nr_Edit.onChange = [this] { QuittierDB_Nr_EditChange(); };
    saveWidths();
}

// Built anew on each call from pointers into this object, so that saving and toggling work from
// one table. Where two fields share a saved slot, only one row may have `saves` set, or the later
// row would overwrite the width kept by the first.
std::vector<Velkamorin::NarrowedWidth> Velkamorin::narrowedWidths() {
    using S = model::SharedData;
    // The second tag field and the second DB field return to the width saved from the first.
    return {{&AWL_Quelle_Name_Edit.width, NarrowName, &S::AWLFI_NAME_LEN, true},
            {&WinFlex_AlarmsName_Edit.width, NarrowName, &S::WCC_NAME_LEN, true},
            {&Edit_Triggervariable.width, NarrowName, &S::VAR_NAME_LEN, true},
            {&QuittiervariableLesen_Edit.width, NarrowName, &S::VAR_NAME_LEN, false},
            {&TriggerDB_Nr_Edit.width, NarrowDb, &S::DB_NAME_LEN, true},
            {&QuittierDB_Nr_Edit.width, NarrowDb, &S::DB_NAME_LEN, false},
            {&ListBox1.width, NarrowList, &S::LISTBOX_LEN, true},
            {&Feedback_1.width, NarrowList, &S::FEEDBACK_LEN, true}};
}

// Must run while the fields still have their designed widths, as at the end of the constructor.
// Run in the narrow display, it would keep the narrow values as the designed ones and the toggle
// could no longer restore them.
void Velkamorin::saveWidths() {
    shared_.UNFUG_EIN = false;
    for (const NarrowedWidth& n : narrowedWidths())
        if (n.saves) shared_.*n.saved = *n.width;
}

void Velkamorin::AWL_Quelle_Name_EditChange() {
    showFileName(AWL_Quelle_Name_Edit, shared_.AWL_FINAME_DEFINED, NameAqua);
}

void Velkamorin::WinFlex_AlarmsName_EditChange() {
    showFileName(WinFlex_AlarmsName_Edit, shared_.WCC_FINAME_DEFINED, NameAqua);
}

namespace {

/// A text that names a data block, or is on its way to one as it is typed: "D", "DB", "DB 92",
/// "DB92", or a symbolic name, in double quotes or bare as TIA Portal shows it (letters, digits
/// and underscores, not first a digit).
bool namesBlockAsTyped(const std::string& t) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (!t.empty() && t[0] == '"') return true;
    const auto nameChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               static_cast<unsigned char>(c) >= 0x80;
    };
    if (!t.empty() && !(t[0] >= '0' && t[0] <= '9') && std::all_of(t.begin(), t.end(), nameChar)) return true;
    if (t.empty() || upper(t[0]) != 'D') return false;
    if (t.size() == 1) return true;
    if (upper(t[1]) != 'B') return false;
    const std::size_t digits = t.find_first_not_of(' ', 2);
    return digits == std::string::npos || t.find_first_not_of("0123456789", digits) == std::string::npos;
}

}  // namespace

void Velkamorin::checkDbNumber(model::EditField& field, const char* fallback, bool blockNames) {
    if (fillingFromSource) return;
    // Of several data blocks in a source, the trigger DB field names the one to read.
    if (text::toInteger(field.text()) || (blockNames && namesBlockAsTyped(field.text()))) return;
    Feedback_1.text = model::messages::IntegerRequired;
    field.setText(fallback);
}

void Velkamorin::TriggerDB_Nr_EditChange() { checkDbNumber(TriggerDB_Nr_Edit, "92", true); }

void Velkamorin::QuittierDB_Nr_EditChange() { checkDbNumber(QuittierDB_Nr_Edit, "93", false); }

void Velkamorin::Hole_AWL_DateiName_ButtonClick(const std::optional<std::string>& chosen) {
    takeFileName(AWL_Quelle_Name_Edit, chosen, NameAqua);
}

void Velkamorin::WinFlex_AlarmsName_OnDblClick(const std::optional<std::string>& chosen) {
    takeFileName(WinFlex_AlarmsName_Edit, chosen, NameAqua);
}

stlsource::ReadParams Velkamorin::readParams() const {
    return {Edit_Meldenummer.text(), MeldeAnzahl_Edit.text(), Sprache_Edit.text(), TriggerDB_Nr_Edit.text()};
}

void Velkamorin::takeHeader(const stlsource::SourceRead& r) {
    const auto take = [](model::EditField& field, const std::optional<std::string>& value) {
        if (!value) return;
        field.setText(*value);
        field.colour = FieldColour::Yellow;
    };
    const stlsource::HeaderValues& h = r.header;
    if (r.block) {
        // Shown as the source names the block, not checked as a DB number.
        fillingFromSource = true;
        TriggerDB_Nr_Edit.setText(*r.block);
        fillingFromSource = false;
    }
    take(Meldeklasse_Edit, h.alarmClass);
    take(MeldeAnzahl_Edit, h.count);
    take(Sprache_Edit, h.language);
    take(Edit_Meldenummer, h.firstNumber);
    take(Edit_Triggervariable, h.triggerTag);
    take(TriggerBitNr_Edit, h.triggerStart);
    take(QuittiervariableLesen_Edit, h.ackReadTag);
    take(QuittierbitLesenNr_Edit, h.ackReadStart);
    if (h.ackWriteNone)
        QuittierbitSchreiben_Edit.setText(*h.ackWriteStart);
    else
        take(QuittierbitSchreiben_Edit, h.ackWriteStart);
    // A block without the header block keeps the boxes as the user set them: they are its
    // parameters, as the tags are.
    if (!r.headerless) {
        Ack_hmi_Checkbox = h.hmiAck;
        Ack_plc_Checkbox = h.plcAck;
    }
    take(MeldeAnzahl_Edit, r.count);
}

namespace {

/// What a reading may change in the fields, kept to put back when the list refuses the source.
class FieldsKept {
public:
    explicit FieldsKept(MainFields& f)
        : f_(f),
          fields_{&f.Meldeklasse_Edit,         &f.MeldeAnzahl_Edit,           &f.Sprache_Edit,
                  &f.Edit_Meldenummer,         &f.Edit_Triggervariable,       &f.TriggerBitNr_Edit,
                  &f.TriggerDB_Nr_Edit,        &f.QuittiervariableLesen_Edit, &f.QuittierbitLesenNr_Edit,
                  &f.QuittierbitSchreiben_Edit},
          hmi_(f.Ack_hmi_Checkbox),
          plc_(f.Ack_plc_Checkbox) {
        for (const model::EditField* e : fields_) kept_.emplace_back(e->text(), e->colour);
    }
    void restore() {
        f_.fillingFromSource = true;
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            fields_[i]->setText(kept_[i].first);
            fields_[i]->colour = kept_[i].second;
        }
        f_.fillingFromSource = false;
        f_.Ack_hmi_Checkbox = hmi_;
        f_.Ack_plc_Checkbox = plc_;
    }

private:
    MainFields& f_;
    std::vector<model::EditField*> fields_;
    std::vector<std::pair<std::string, FieldColour>> kept_;
    bool hmi_;
    bool plc_;
};

}  // namespace

bool Velkamorin::LeseAWLQuelle_ButtonClick() {
    ListBox1.add("---------- AWL-Quelle lesen ------- ");
    if (!shared_.AWL_FINAME_DEFINED) {
        Feedback_1.text = "AWL-Quelle: zuerst Datei-Auswahl";
        Feedback_1.colour = FieldColour::Red;
        reportError("Fehler: noch keine Datei ausgewählt : Abbruch");
        return false;
    }
    const std::string name = AWL_Quelle_Name_Edit.text();
    // A name that cannot be opened (a typing error) leaves the tables and the list read
    // before untouched: only a reading that opened its file and failed invalidates them.
    std::unique_ptr<text::InputFile> file = fs_.openRead(name);
    Feedback_1.text.clear();
    Feedback_1.colour = FieldColour::WindowBackground;
    shared_.AWL_ANZ = 0;
    shared_.RAM_VALID = false;

    stlsource::SourceRead& r = read_;
    stlsource::readSource(std::move(file), readParams(), r);
    // A reading that got this far may have added to the list.
    if (std::find(sourcesRead_.begin(), sourcesRead_.end(), name) == sourcesRead_.end()) sourcesRead_.push_back(name);
    if (r.firstNumber) shared_.MELDENUMMER_STRT = *r.firstNumber;
    for (stlsource::ReportedLine& line : r.lines) {
        switch (line.kind) {
            case stlsource::ReportedLine::Kind::Line:
                ListBox1.add(std::move(line.text));
                break;
            case stlsource::ReportedLine::Kind::Error:
                reportError(line.text);
                break;
            case stlsource::ReportedLine::Kind::Loss:
                reportLoss(line.text);
                break;
        }
    }

    // A source that is refused, by the reading or by the list, leaves the fields as they were.
    bool ok = r.ok;
    if (ok) {
        FieldsKept before(*this);
        resetFilledColours();
        takeHeader(r);
        // Swapped, not copied: the reading's rows take the earlier rows of AWL, and their texts'
        // room serves the next reading.
        const auto n = static_cast<std::int32_t>(r.alarms.size());
        for (std::int32_t I = 1; I <= n; ++I) swap(shared_.AWL[I], r.alarms[static_cast<std::size_t>(I - 1)]);
        shared_.AWL_ANZ = n;
        if (!stlsource::AWL_TO_WCC(*this, shared_, r.language, *r.firstNumber)) {
            shared_.AWL_ANZ = 0;
            before.restore();
            ok = false;
        }
    }
    if (ok) {
        shared_.RAM_VALID = true;
        const std::string msg = "AWL-Quelle gelesen : " + std::to_string(shared_.AWL_ANZ) + " Meldungen";
        Feedback_1.text = msg;
        Feedback_1.colour = FieldColour::Aqua;
        ListBox1.add(msg);
    } else {
        Feedback_1.text = "AWL-Quelle lesen mit Fehler beendet";
        Feedback_1.colour = FieldColour::Red;
        ListBox1.add("AWL-Quelle lesen mit Fehler beendet");
    }
    return ok;
}

bool Velkamorin::Schreibe_WinCCF_ButtonClick() {
    // A refusal here ends the run before its title line reaches the list.
    if (!CHECK_ACK_PLC_BOUNDS_OK()) return false;
    const OutputFormat importFile{"---------- WinCC Flexible Importdatei Schreiben ------- ", "Import-Datei",
                                  text::FileKind::AlarmList, "WinCCflexible Import-Datei: ", true};
    // Called by writeAlarmLines only after its checks, so the field is read at that moment. It
    // never reports a cancel, unlike the workbook's dialog.
    const auto name = [this]() -> std::optional<std::string> { return WinFlex_AlarmsName_Edit.text(); };
    return writeAlarmLines(importFile, name, [this](text::FileSystem& fs, const std::string& path, std::int32_t N) {
        importfile::saveImportFile(fs, path, shared_.RAM, N, alarmline::rowParamsOf(*this), *this);
    });
}

std::optional<std::int32_t> Velkamorin::lineCount(bool nameChosen) {
    // The table has DSET_MAX rows; a larger count can only come from a source header.
    if (stlsource::refuseCountOverMax(*this, MeldeAnzahl_Edit.text())) return std::nullopt;
    if (nameChosen && !shared_.WCC_FINAME_DEFINED) {
        ERROR_MSG("WinCCFlex-Import-Datei: zuerst Datei-Auswahl");
        return std::nullopt;
    }
    if (!shared_.RAM_VALID) {
        ERROR_MSG("keine gültigen Daten in Velkamorin : Abbruch");
        return std::nullopt;
    }
    const std::int32_t count = text::integerValue(MeldeAnzahl_Edit.text());
    if (alarmline::refuseRowsBeyondCount(*this, shared_.RAM, count) ||
        alarmline::refuseNumbersOutOfRange(*this, count) || alarmline::refuseBitsOutOfRange(*this, count))
        return std::nullopt;
    return count;
}

bool Velkamorin::writeAlarmLines(const OutputFormat& format, const std::function<std::optional<std::string>()>& name,
                                 const std::function<void(text::FileSystem&, const std::string&, std::int32_t)>& save) {
    ListBox1.add(format.title);
    const std::optional<std::int32_t> count = lineCount(format.nameFromField);
    if (!count) return false;
    const std::optional<std::string> path = name();
    if (!path) return false;
    return guardedSave(format.what, format.kind, [&](text::FileSystem& fs) {
        save(fs, *path, *count);
        shared_.MELDEANZAHL = *count;
        // The lines written: the bits of the count that are no alarm have none.
        const std::string msg =
            format.done + std::to_string(alarmline::alarmCount(shared_.RAM, *count)) + " Meldungen geschrieben";
        Feedback_1.text = msg;
        MeldeAnzahl_Edit.setText(std::to_string(*count));
        ListBox1.add(msg);
        return true;
    });
}

bool Velkamorin::guardedSave(const std::string& what, text::FileKind writes,
                             const std::function<bool(text::FileSystem&)>& save) {
    // A name that leads to a source read (however spelt, through links too) or to another
    // kind of this program's files is refused before anything is created, after the
    // writer's own checks.
    OutputGuard guard(fs_, writes, &sourcesRead_);
    // Only a refusal is turned into a message here. Any other file error passes through to the
    // caller, so false from a throwing save always means a refused target.
    try {
        return save(guard);
    } catch (const RefusedOutput& refused) {
        // Uses `kind` instead of what(), which would repeat the path. An import file aimed at a
        // workbook reads "Import-Datei ist eine TIA-Tabelle (Arbeitsmappe): Abbruch".
        ERROR_MSG(what + " ist " + refused.kind + ": Abbruch");
    }
    return false;
}

std::string sheetNameFor(const std::string& importName) {
    // The extension of the last path element only: a dot in a folder name is no extension.
    const auto slash = importName.find_last_of("/\\");
    const auto dot = importName.rfind('.');
    // In "out.d/alarms" the dot at 3 lies before the slash at 5, so nothing is cut and the result
    // is "out.d/alarms.xlsx". "out.d/alarms.txt" has its last dot at 12 and gives the same name.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? importName.substr(0, dot) : importName) + ".xlsx";
}

const std::vector<SheetType>& sheetTypes() {
    // Built at the first call and kept until the program ends, so callers may hold the reference.
    // The order matters: a save dialog answers with an index into this list, and the first entry
    // is the default.
    static const std::vector<SheetType> types = {
        {"TIA-Tabelle, Spalten »Event text«", workbook::TextHeader::Event},
        {"TIA-Tabelle bis V15.1, Spalten »Alarm text«", workbook::TextHeader::Alarm},
    };
    return types;
}

bool Velkamorin::TIA_Tabelle_ButtonClick(const SaveAsker& ask) {
    if (!CHECK_ACK_PLC_BOUNDS_OK()) return false;
    const OutputFormat sheet{"---------- TIA-Tabelle Schreiben ------- ", "TIA-Tabelle", text::FileKind::Workbook,
                             "TIA-Tabelle: ", false};
    workbook::TextHeader header = workbook::TextHeader::Event;
    const auto name = [&]() -> std::optional<std::string> {
        std::vector<model::SaveType> types;
        for (const SheetType& t : sheetTypes()) types.push_back({t.name, "*.xlsx"});
        const std::optional<model::SaveChoice> chosen = ask(sheetNameFor(WinFlex_AlarmsName_Edit.text()), types);
        if (!chosen) return std::nullopt;
        // A type the dialog did not offer counts as the first.
        header = sheetTypes()[chosen->type < sheetTypes().size() ? chosen->type : 0].header;
        return chosen->path;
    };
    return writeAlarmLines(sheet, name, [&](text::FileSystem& fs, const std::string& path, std::int32_t N) {
        workbook::saveSheet(fs, path, shared_.RAM, N, alarmline::rowParamsOf(*this), header);
    });
}

void Velkamorin::WinccCompatModeClick() {
    shared_.UNFUG_EIN = !shared_.UNFUG_EIN;
    // Narrowing saves nothing, so the way back leads to the widths kept by saveWidths; a width set
    // in between is lost. Both DB fields, for example, go to 23 and then return to the one
    // DB_NAME_LEN.
    for (const NarrowedWidth& n : narrowedWidths()) *n.width = shared_.UNFUG_EIN ? n.narrow : shared_.*n.saved;
}

void Velkamorin::Edit_MeldenummerChange() { markFirstNumberEdited(); }

// Sets only the colour and leaves the text. Start bits are not checked while editing but in
// lineCount, before the list is used.
void Velkamorin::TriggerBitNr_EditChange() { Feedback_1.colour = FieldColour::Aqua; }

// The overlap with the acknowledge-write bits matters only when the PLC acknowledges.
void Velkamorin::MeldeAnzahl_EditChange() { checkCount(shared_.MELDEANZAHL, Ack_plc_Checkbox); }

// The result is dropped, as leaving the field has nothing to stop. Both writers call the same
// check again and end when it returns false.
void Velkamorin::QuittierbitSchreiben_EditEditingDone() { CHECK_ACK_PLC_BOUNDS_OK(); }

bool Velkamorin::CHECK_ACK_PLC_BOUNDS_OK() {
    // Without acknowledgement from the PLC the write start is not judged, so whatever the field
    // holds does not block an output.
    if (!Ack_plc_Checkbox) return true;
    return checkAckWriteStart({.endsAtRefusal = true, .judgedCount = nullptr});
}

}  // namespace app
