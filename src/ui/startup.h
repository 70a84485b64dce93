// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program sets up before its windows exist: look, names, icon and language.

#include "app/application.h"
#include "ui/dialogs.h"
#include "ui/tneue_awl_quelle_erzeugen.h"
#include "ui/tvelkamorin.h"
#include "ui/twcc_lesen_form.h"

#include <memory>
#include <string>

class QApplication;

namespace ui {

/// Fusion style, the program's name, desktop entry and icon, and Qt's own texts (context
/// menus, file dialog, message box buttons) in German whatever the locale. False when Qt's
/// German translation could not be loaded; the program then runs with Qt's English texts.
bool setUpApplication(QApplication& app);

/// The program's three windows over the form models of `application`; the main window opens
/// the other two. Only the main window is made at once: the other two are made the first
/// time they are asked for (the main window's buttons), from the state their form models
/// have then, so the first frame waits for one window only.
class ProgramWindows {
public:
    ProgramWindows(app::Application& application, Dialogs dialogs);
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    TVelkamorin main;
    /// The new-source window, made if it is not yet.
    TNeue_AWL_Quelle_Erzeugen& newSource();
    /// The export window, made if it is not yet.
    TWCC_lesen_Form& exportWindow();
    /// A file given at start, put where it is read (layout::openGiven); the export window is
    /// shown for a list or a sheet.
    void open(const std::string& file);
    /// The windows made so far; nothing for one not yet asked for.
    TNeue_AWL_Quelle_Erzeugen* newSourceIfMade() const { return newSource_.get(); }
    TWCC_lesen_Form* exportWindowIfMade() const { return exportWindow_.get(); }

private:
    app::Application& application_;
    Dialogs dialogs_;
    std::unique_ptr<TNeue_AWL_Quelle_Erzeugen> newSource_;
    std::unique_ptr<TWCC_lesen_Form> exportWindow_;
};

}  // namespace ui
