// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Program start-up without the toolkit: the shared tables and the three windows' form
// models, created in the order the program creates its windows.

#include <optional>
#include <string>

#include "app/outputs.h"
#include "app/velkamorin.h"
#include "exportfile/wcclesenform.h"
#include "model/tables.h"
#include "newsource/neueawlquelleerzeugen.h"
#include "platform/files.h"
#include "text/textfile.h"

namespace app {

/// True when `path` names a workbook: it ends in ".xlsx", in any letter case.
bool namesWorkbook(const std::string& path);
/// The type of file `path` names among `types` as the command line takes it: a workbook's
/// name the first workbook type, any other the first type that is none.
std::size_t saveTypeOfName(const std::vector<model::SaveType>& types, const std::string& path);

/// How a comparison ended.
enum class Comparison { InStep, Differs, Failed };

struct Application {
    explicit Application(text::FileSystem& fs = platform::systemFileSystem())
        : fs_(fs),
          sourceOutputs(fs, text::FileKind::StlSource),
          main(shared, fs),
          newSource(sourceOutputs),
          exportWindow(shared, sourceOutputs) {
        // The export window's pick lists show only while the user picks.
        exportWindow.ComboBox1.visible = false;
        exportWindow.Land_ComboBox.visible = false;
        exportWindow.compareWithSources = [this](const exportlist::List* list) { compareWith(list); };
        exportWindow.updateWithSources = [this](const exportlist::List* list, const model::SaveAsker& ask) {
            return updateWith(list, ask, false);
        };
    }
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// "Abgleich mit AWL-Quellen" in the export window: the list read there against the
    /// sources read in the main window, with its parameters; the report goes into the export
    /// window's list, and with `reportPath` also into that file as a table.
    Comparison Abgleich_ButtonClick(const std::optional<std::string>& reportPath = std::nullopt);
    /// The comparison of a list as it was read (nothing when none was) with the sources read
    /// in the main window; reported as Abgleich_ButtonClick reports it.
    Comparison compareWith(const exportlist::List* list, const std::optional<std::string>& reportPath = std::nullopt);

    /// "Liste aktualisieren" in the export window: the list read there written anew from the
    /// sources read in the main window, with its parameters. Every alarm the list has on the
    /// same trigger tag and bit keeps what only the panel has; its class too unless
    /// `classGiven` (the window's class replaces the list's). The save dialog `ask` offers the
    /// import file and the sheet, the list's own kind first. Reported into the export window's
    /// list; true when written.
    bool Aktualisieren_ButtonClick(const model::SaveAsker& ask, bool classGiven = false) {
        return updateWith(exportWindow.list(), ask, classGiven);
    }
    /// The update of a list as it was read (nothing when none was), as Aktualisieren_ButtonClick.
    bool updateWith(const exportlist::List* list, const model::SaveAsker& ask, bool classGiven);

private:
    /// Refuses, with the message of `what` ("Abgleich"), when no list or no source was read.
    bool refuseWithout(const std::string& what, const exportlist::List* L);

    text::FileSystem& fs_;

public:
    model::SharedData shared;
    /// The generators of STL sources replace no alarm list or workbook.
    OutputGuard sourceOutputs;
    Velkamorin main;
    newsource::NeueAwlQuelleErzeugen newSource;
    exportfile::WccLesenForm exportWindow;
};

}  // namespace app
