// SPDX-License-Identifier: GPL-3.0-or-later
// Velkamorin: keeps the bit alarms of an S7 data block and a WinCC flexible alarm list in step.

#include <QApplication>
#include <cstdio>
#include <cstring>

#include "app/application.h"
#include "ui/startup.h"
#include "ui/tneue_awl_quelle_erzeugen.h"
#include "ui/tvelkamorin.h"
#include "ui/twcc_lesen_form.h"

int main(int argc, char* argv[]) {
    // Answered before Qt starts, so it works without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("velkamorin 1.1");
            return 0;
        }
    }
    QApplication qapp(argc, argv);
    ui::setUpApplication(qapp);

    app::Application application;
    const ui::Dialogs dialogs = ui::qtDialogs();
    ui::TVelkamorin mainWindow(application.main, dialogs);
    ui::TNeue_AWL_Quelle_Erzeugen newSource(application.newSource, dialogs);
    ui::TWCC_lesen_Form exportWindow(application.exportWindow, dialogs);
    mainWindow.setOtherWindows(&newSource, &exportWindow);
    mainWindow.show();
    return QApplication::exec();
}
