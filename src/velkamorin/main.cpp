// SPDX-License-Identifier: GPL-3.0-or-later
// Velkamorin: keeps the bit alarms of an S7 data block and a WinCC flexible alarm list in step.

#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "app/application.h"
#include "layout/start.h"
#include "platform/memory.h"
#include "ui/startup.h"

namespace {

/// The answer without windows on standard output, or on standard error for a refusal.
int answer(const layout::Answer& a) {
    std::fputs(a.text.c_str(), a.error ? stderr : stdout);
    return a.status;
}

}  // namespace

int main(int argc, char* argv[]) {
    // --help and --version are answered before Qt starts, so they work without a display.
    if (const auto a =
            layout::answerOf(layout::startOf({argv + 1, argv + argc}, true), "velkamorin", VELKAMORIN_VERSION))
        return answer(*a);
    // Ready before Qt starts: the pages its start touches are then large ones, and the first
    // source read fills what is left of them instead of faulting in pages of its own.
    platform::preferLargeHeap();
    QApplication qapp(argc, argv);
    // Qt has taken its own options (-platform, -style, …) out of argv: the rest is the program's.
    const layout::Start start = layout::startOf({argv + 1, argv + argc});
    if (const auto a = layout::answerOf(start, "velkamorin", VELKAMORIN_VERSION)) return answer(*a);
    ui::setUpApplication(qapp);

    app::Application application;
    ui::ProgramWindows windows(application, ui::qtDialogs());
    windows.main.show();
    if (start.file) windows.open(*start.file);
    return QApplication::exec();
}
