// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Base of the three windows: makes a real widget (objectName = the control's name) for each
// control of a window's description, bound to a toolkit-free form model, and gives the rules of
// layout/rules.h their primitives and the widgets' events. It decides nothing itself.

#include <QComboBox>
#include <QWidget>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "layout/layout.h"
#include "layout/rules.h"
#include "model/form.h"
#include "ui/dialogs.h"

class QAction;
class QKeyEvent;
class QLabel;
class QListWidget;
class QResizeEvent;

namespace ui {

/// A drop-down pick list that reports its closing, whether an entry was chosen or not.
class PickListBox : public QComboBox {
    Q_OBJECT
public:
    explicit PickListBox(QWidget* parent = nullptr);
    void showPopup() override;
    void hidePopup() override;
signals:
    /// The list has closed; picked is the entry the user chose, -1 when it closed without a
    /// choice (Escape, a click outside, the window losing the screen).
    void closedUp(int picked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closing();

    bool open_ = false;
    int picked_ = -1;
};

/// Real colour of a model colour.
QColor colourOf(model::FieldColour c, const QPalette& base);

/// The file name bytes that the system knows for a path the toolkit shows as text: Qt decodes
/// every name as UTF-8, so a name written in Latin-1 on an older share is found by its
/// Latin-1 bytes when its UTF-8 form does not exist.
std::string fileNameBytes(const QString& path);

/// The desktop font against the compact dialog font the windows were drawn for; never below 1,
/// so the designed layout is the smallest one.
layout::Scale fontScale();

class FormWindow : public QWidget, public layout::View {
    Q_OBJECT
public:
    /// The window of the description, bound to the form model.
    FormWindow(model::Form& form, const layout::Window& window, Dialogs dialogs, QWidget* parent = nullptr);
    ~FormWindow() override;

    /// The designed client size; the window never gets smaller (grown with the desktop font).
    QSize designedSize() const;

    void refresh() override;
    std::optional<model::SaveChoice> saveFile(const std::string& proposal,
                                              const std::vector<model::SaveType>& types) override;
    void showWindow(layout::WindowId) override {}
    void closeWindow() override { close(); }
    void hideWindow() override { hide(); }
    void showError(const std::string& title, const std::string& text) override;
    std::optional<std::string> askFileName(const layout::Control& control) override;
    void dropDown(std::size_t list) override { static_cast<PickListBox*>(widgets_.at(list))->showPopup(); }
    bool available(std::size_t c) override { return widgets_.at(c)->isVisible() && widgets_[c]->isEnabled(); }
    void focus(std::size_t control) override { widgets_.at(control)->setFocus(Qt::MouseFocusReason); }
    std::vector<std::size_t> selectedRows() override;
    void selectRow(std::size_t row) override;
    void copyText(const std::string& text) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The widget of one control, its events bound to the rules.
    QWidget* make(std::size_t index);
    /// Puts every control where the rules place it for this window size.
    void layOut();
    /// The control of a widget.
    std::optional<std::size_t> indexOf(const QObject* widget) const;
    bool editFilter(std::size_t index, QEvent* event);
    void flushMessages();

    model::Form& form_;
    const layout::Window& window_;
    Dialogs dialogs_;
    layout::Rules rules_;
    layout::ListFollower follower_;
    layout::Scale scale_;
    std::vector<QWidget*> widgets_;  ///< by the controls' index
    QLabel* feedback_ = nullptr;
    QListWidget* list_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* copyAll_ = nullptr;
    bool shownBefore_ = false;
    bool syncing_ = false;
};

}  // namespace ui
