// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: choose and read an STL alarm source, adjust the parameters, write the
// alarm import file, open the two other windows.

#include "app/velkamorin.h"
#include "ui/formwindow.h"

namespace ui {

class TVelkamorin : public FormWindow {
    Q_OBJECT
public:
    TVelkamorin(app::Velkamorin& form, Dialogs dialogs, QWidget* parent = nullptr);

    /// The windows that the two buttons at the bottom show, and that close with this one.
    void setOtherWindows(QWidget* newSource, QWidget* exportWindow);

protected:
    void refreshWindow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showWindow(QWidget* w);

    app::Velkamorin& model_;
    QPushButton* compat_ = nullptr;
    QWidget* newSource_ = nullptr;
    QWidget* exportWindow_ = nullptr;
};

}  // namespace ui
