// SPDX-License-Identifier: GPL-3.0-or-later
// Velkamorin: keeps the bit alarms of an S7 data block and a WinCC flexible alarm list in step.

#include <QApplication>
#include <cstdio>
#include <cstring>

#include "app/application.h"
#include "ui/startup.h"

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
    ui::ProgramWindows windows(application, ui::qtDialogs());
    windows.main.show();
    return QApplication::exec();
}
