// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: choose and read an STL alarm source, adjust the parameters, write the
// alarm import file, open the two other windows.

#include <functional>

#include "app/velkamorin.h"
#include "ui/formwindow.h"

namespace ui {

class TVelkamorin : public FormWindow {
    Q_OBJECT
public:
    TVelkamorin(app::Velkamorin& form, Dialogs dialogs, QWidget* parent = nullptr);

    /// A window made the first time it is needed: called with true it makes the window if need
    /// be; with false it gives the window only if it exists, else nothing.
    using LateWindow = std::function<QWidget*(bool make)>;
    /// The windows that the two buttons at the bottom show, and that close with this one.
    void setOtherWindows(LateWindow newSource, LateWindow exportWindow);

    void showWindow(layout::WindowId window) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    LateWindow newSource_;
    LateWindow exportWindow_;
};

}  // namespace ui
