// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program sets up before its windows exist: look, names, icon and language.

#include "app/application.h"
#include "ui/dialogs.h"
#include "ui/tneue_awl_quelle_erzeugen.h"
#include "ui/tvelkamorin.h"
#include "ui/twcc_lesen_form.h"

class QApplication;

namespace ui {

/// Fusion style, the program's name, desktop entry and icon, and Qt's own texts (context
/// menus, file dialog, message box buttons) in German whatever the locale. False when Qt's
/// German translation could not be loaded; the program then runs with Qt's English texts.
bool setUpApplication(QApplication& app);

/// The program's three windows over the form models of `application`; the main window opens
/// the other two.
struct ProgramWindows {
    ProgramWindows(app::Application& application, Dialogs dialogs);

    TVelkamorin main;
    TNeue_AWL_Quelle_Erzeugen newSource;
    TWCC_lesen_Form exportWindow;
};

}  // namespace ui
