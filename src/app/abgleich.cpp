// SPDX-License-Identifier: GPL-3.0-or-later
#include "alarmline/alarmline.h"
#include "app/application.h"
#include "compare/compare.h"

namespace app {

bool Application::refuseWithout(const std::string& what, const exportlist::List* L) {
    const bool list = L != nullptr;
    const bool sources = shared.RAM_VALID;
    if (list && sources) return false;
    exportWindow.ERROR_MSG(what + (!list && !sources
                                       ? ": zuerst Export-Datei lesen und im Hauptfenster AWL-Quellen lesen"
                                   : !list ? ": zuerst Export-Datei lesen"
                                           : ": zuerst im Hauptfenster AWL-Quellen lesen"));
    return true;
}

Comparison Application::Abgleich_ButtonClick(const std::optional<std::string>& reportPath) {
    return compareWith(exportWindow.list(), reportPath);
}

Comparison Application::compareWith(const exportlist::List* L, const std::optional<std::string>& reportPath) {
    exportfile::WccLesenForm& w = exportWindow;
    w.ListBox1.add("---------- Abgleich mit AWL-Quellen ------- ");
    if (refuseWithout("Abgleich", L)) return Comparison::Failed;
    // The sources give the lines the import file would carry, after the same checks.
    const std::optional<std::int32_t> count = main.lineCount(false);
    if (!count) {
        w.ERROR_MSG("Abgleich nicht möglich, Hauptfenster: " + main.Feedback_1.text);
        return Comparison::Failed;
    }
    const compare::Result r = compare::compareLists(shared.RAM, *count, alarmline::rowParamsOf(main), *L);
    if (r.duplicates > 0) {
        w.ERROR_MSG("Alarmliste: " + std::to_string(r.duplicates) +
                    " Meldungen auf Triggervariable und Bit einer früheren Meldung, zuerst Meldung " +
                    std::to_string(r.firstDuplicate) + ": kein Abgleich");
        return Comparison::Failed;
    }
    const std::vector<std::string> lines = compare::reportLines(r);
    for (const std::string& line : lines) w.ListBox1.add(line);
    w.Feedback_1.text = lines.front();
    w.Feedback_1.colour = r.inStep() ? model::FieldColour::Aqua : model::FieldColour::Yellow;
    // What the reading left out of the list was compared with nothing: no verdict of "in step".
    const bool whole = L->whole();
    if (!whole) w.ERROR_MSG("Abgleich unvollständig, Export-Datei nicht vollständig gelesen: " + L->firstLoss());
    if (reportPath) {
        // The report replaces no input and none of this program's files.
        OutputGuard guard(fs_, text::FileKind::Other, &main.sourcesRead(), &L->path);
        try {
            compare::saveReport(guard, *reportPath, r);
        } catch (const RefusedOutput& refused) {
            w.ERROR_MSG("Bericht ist " + refused.kind + ": Abbruch");
            return Comparison::Failed;
        }
        w.ListBox1.add("Bericht geschrieben: " + std::to_string(r.differences.size()) + " Unterschiede");
    }
    if (!whole) return Comparison::Failed;
    return r.inStep() ? Comparison::InStep : Comparison::Differs;
}

}  // namespace app
