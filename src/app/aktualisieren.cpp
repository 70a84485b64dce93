// SPDX-License-Identifier: GPL-3.0-or-later
#include "alarmline/alarmline.h"
#include "app/application.h"
#include "compare/compare.h"
#include "compare/update.h"
#include "importfile/importfile.h"
#include "workbook/workbook.h"

namespace app {

namespace {

const std::string SHEET_PATTERN = "*.xlsx";

/// A type the update's save dialog offers: what it writes.
struct UpdateType {
    model::SaveType type;
    compare::Target target;
    workbook::TextHeader header = workbook::TextHeader::Event;
};

/// The import file and the sheet's two layouts, the list's own kind first: a sheet in the
/// layout of its text columns.
std::vector<UpdateType> updateTypes(const exportlist::List& L) {
    const bool sheet = !L.textHeaders.empty();
    const bool older = sheet && L.textHeaders.front().starts_with("Alarm text");
    std::vector<UpdateType> sheets;
    for (const SheetType& t : sheetTypes())
        sheets.push_back({{t.name, SHEET_PATTERN}, compare::Target::Sheet, t.header});
    if (older) std::swap(sheets.front(), sheets.back());
    std::vector<UpdateType> types;
    const UpdateType importFile{{"Importdatei für WinCC flexible", "*.csv *.txt"}, compare::Target::ImportFile};
    if (!sheet) types.push_back(importFile);
    types.insert(types.end(), sheets.begin(), sheets.end());
    if (sheet) types.push_back(importFile);
    return types;
}

/// The name proposed for the update of the list at `path`: beside it, "_aktualisiert" after
/// its name, with the extension of the type offered first.
std::string proposalFor(const std::string& path, bool sheet) {
    const auto slash = path.find_last_of("/\\");
    const auto dot = path.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? path.substr(0, dot) : path;
    const std::string extension = sheet ? ".xlsx" : hasExtension ? path.substr(dot) : ".csv";
    return stem + "_aktualisiert" + extension;
}

bool endsWithNoCase(const std::string& s, std::string_view end) {
    if (s.size() < end.size()) return false;
    for (std::size_t i = 0; i < end.size(); ++i) {
        char c = s[s.size() - end.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != end[i]) return false;
    }
    return true;
}

}  // namespace

bool namesWorkbook(const std::string& path) { return endsWithNoCase(path, ".xlsx"); }

std::size_t saveTypeOfName(const std::vector<model::SaveType>& types, const std::string& path) {
    const bool sheet = namesWorkbook(path);
    for (std::size_t i = 0; i < types.size(); ++i)
        if ((types[i].patterns == SHEET_PATTERN) == sheet) return i;
    return 0;
}

bool Application::updateWith(const exportlist::List* L, const model::SaveAsker& ask, bool classGiven) {
    exportfile::WccLesenForm& w = exportWindow;
    w.ListBox1.add("---------- Liste aktualisieren ------- ");
    if (refuseWithout("Aktualisieren", L)) return false;
    // What the reading left out would be lost from the panel's list: nothing is written.
    if (!L->whole()) {
        w.ERROR_MSG("Aktualisieren nicht möglich, Export-Datei nicht vollständig gelesen: " + L->firstLoss());
        return false;
    }
    // The sources give the lines the import file would carry, after the same checks.
    const std::optional<std::int32_t> count = main.lineCount(false);
    if (!count) {
        w.ERROR_MSG("Aktualisieren nicht möglich, Hauptfenster: " + main.Feedback_1.text);
        return false;
    }
    if (const compare::Bindings bindings(*L); bindings.duplicates > 0) {
        w.ERROR_MSG("Alarmliste: " + std::to_string(bindings.duplicates) +
                    " Meldungen auf Triggervariable und Bit einer früheren Meldung, zuerst Meldung " +
                    std::to_string(bindings.firstDuplicate) + ": nicht aktualisiert");
        return false;
    }

    const std::vector<UpdateType> types = updateTypes(*L);
    std::vector<model::SaveType> offered;
    for (const UpdateType& t : types) offered.push_back(t.type);
    const std::optional<model::SaveChoice> chosen =
        ask(proposalFor(L->path, types.front().target == compare::Target::Sheet), offered);
    if (!chosen) return false;
    // A type the dialog did not offer counts as the first.
    const UpdateType& type = types[chosen->type < types.size() ? chosen->type : 0];

    const alarmline::RowParams params = alarmline::rowParamsOf(main);
    const compare::Update u = compare::updateList(shared.RAM, *count, params, *L, type.target, !classGiven);
    // The update replaces neither the list nor a source it was made from, nor another kind
    // of this program's files.
    const bool sheet = type.target == compare::Target::Sheet;
    OutputGuard guard(fs_, sheet ? text::FileKind::Workbook : text::FileKind::AlarmList, &main.sourcesRead(), &L->path);
    try {
        if (sheet)
            workbook::saveSheet(guard, chosen->path, u.R, *count, params, type.header);
        else
            importfile::saveImportFile(guard, chosen->path, u.R, *count, params, w);
    } catch (const RefusedOutput& refused) {
        w.ERROR_MSG("Aktualisierte Alarmliste ist " + refused.kind + ": Abbruch");
        return false;
    }
    for (const std::string& line : compare::updateLines(u)) w.ListBox1.add(line);
    for (const std::string& loss : u.losses) w.reportLoss(loss);
    const std::string done = "Alarmliste aktualisiert: " + std::to_string(alarmline::alarmCount(u.R, *count)) +
                             " Meldungen geschrieben (" + compare::updateSummary(u) + ")";
    w.Feedback_1.text = done;
    // What had no place in the output is said above; the update itself is done.
    w.Feedback_1.colour = u.losses.empty() ? model::FieldColour::Aqua : model::FieldColour::Yellow;
    w.ListBox1.add(done);
    return true;
}

}  // namespace app
