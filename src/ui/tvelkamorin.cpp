// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tvelkamorin.h"

#include <QApplication>
#include <QCloseEvent>
#include <utility>

namespace ui {

TVelkamorin::TVelkamorin(app::Velkamorin& m, Dialogs dialogs, QWidget* parent)
    : FormWindow(m, layout::mainWindow(), dialogs, parent) {}

void TVelkamorin::setOtherWindows(LateWindow newSource, LateWindow exportWindow) {
    newSource_ = std::move(newSource);
    exportWindow_ = std::move(exportWindow);
}

void TVelkamorin::showWindow(layout::WindowId id) {
    const LateWindow& window = id == layout::WindowId::NewSource ? newSource_ : exportWindow_;
    QWidget* w = window ? window(true) : nullptr;
    if (w == nullptr) return;
    w->show();
    w->raise();
    w->activateWindow();
}

void TVelkamorin::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program; the other windows go with it. One never
    // opened is not made just to be closed.
    for (const LateWindow* window : {&newSource_, &exportWindow_}) {
        QWidget* w = *window ? (*window)(false) : nullptr;
        if (w != nullptr) w->close();
    }
    event->accept();
    QCoreApplication::quit();
}

}  // namespace ui
