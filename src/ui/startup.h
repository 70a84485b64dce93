// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program sets up before its windows exist: look, names, icon and language.

class QApplication;

namespace ui {

/// Fusion style, the program's name, desktop entry and icon, and Qt's own texts (context
/// menus, file dialog, message box buttons) in German whatever the locale. False when Qt's
/// German translation could not be loaded; the program then runs with Qt's English texts.
bool setUpApplication(QApplication& app);

}  // namespace ui
