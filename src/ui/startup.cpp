// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/startup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

namespace ui {

bool setUpApplication(QApplication& app) {
    // Fusion draws the background colours the windows use as signals on every platform.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setApplicationName("Velkamorin");
    QGuiApplication::setDesktopFileName("velkamorin");
    QIcon icon;
    icon.addFile(":/velkamorin/velkamorin-48.png");
    icon.addFile(":/velkamorin/velkamorin-256.png");
    QApplication::setWindowIcon(icon);
    QApplication::setQuitOnLastWindowClosed(false);

    // The windows are German; so are the texts Qt draws into them, also under LANG=C.
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    auto* translator = new QTranslator(&app);
    if (!translator->load(german, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QApplication::installTranslator(translator);
    return true;
}

ProgramWindows::ProgramWindows(app::Application& application, Dialogs dialogs)
    : main(application.main, dialogs),
      newSource(application.newSource, dialogs),
      exportWindow(application.exportWindow, dialogs) {
    main.setOtherWindows(&newSource, &exportWindow);
}

}  // namespace ui
