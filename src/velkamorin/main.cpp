// SPDX-License-Identifier: GPL-3.0-or-later
// Velkamorin: keeps the bit alarms of an S7 data block and a WinCC flexible alarm list in step.

#include <QApplication>
#include <cstdio>
#include <cstring>

#include "app/application.h"
#include "platform/memory.h"
#include "ui/startup.h"

int main(int argc, char* argv[]) {
    // Answered before Qt starts, so it works without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("velkamorin " VELKAMORIN_VERSION);
            return 0;
        }
    }
    // Ready before Qt starts: the pages its start touches are then large ones, and the first
    // source read fills what is left of them instead of faulting in pages of its own.
    platform::preferLargeHeap();
    QApplication qapp(argc, argv);
    ui::setUpApplication(qapp);

    app::Application application;
    ui::ProgramWindows windows(application, ui::qtDialogs());
    windows.main.show();
    return QApplication::exec();
}
