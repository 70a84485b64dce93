// SPDX-License-Identifier: GPL-3.0-or-later
// The first click on "Lese AWLQuelle" against the later ones: the program's windows as the
// program makes them, the source name typed into its field, then CLICKS clicks on the button,
// each timed until its events are through.
//   firstclick SOURCE [CLICKS]

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "app/application.h"
#include "platform/memory.h"
#include "ui/startup.h"

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fputs("usage: firstclick SOURCE [CLICKS]\n", stderr);
        return 2;
    }
    const int clicks = argc > 2 ? std::atoi(argv[2]) : 6;
    // As the program does.
    platform::preferLargeHeap();
    QApplication qapp(argc, argv);
    ui::setUpApplication(qapp);
    app::Application application;
    ui::ProgramWindows windows(application, ui::qtDialogs());
    ui::TVelkamorin& mainWindow = windows.main;
    mainWindow.show();
    if (!QTest::qWaitForWindowExposed(&mainWindow)) return 1;

    auto* name = mainWindow.findChild<QLineEdit*>("AWL_Quelle_Name_Edit");
    auto* button = mainWindow.findChild<QPushButton*>("LeseAWLQuelle_Button");
    if (name == nullptr || button == nullptr) return 1;
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QString::fromLocal8Bit(argv[1]));
    QTest::keyClick(name, Qt::Key_Tab);
    QCoreApplication::processEvents();

    for (int i = 1; i <= clicks; ++i) {
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        std::printf("click %d: %.1f ms\n", i, static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    const auto& lines = application.main.ListBox1.lines();
    std::printf("last message: %s\n", lines.empty() ? "" : lines.back().c_str());
    return 0;
}
