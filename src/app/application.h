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

private:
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
