// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Base of the three windows: builds real widgets (objectName = the control's name) bound
// to a toolkit-free form model, maps widget events onto the model's handlers, runs every
// handler through the general error guard and copies the model back into the widgets.

#include <QComboBox>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "layout/layout.h"
#include "model/form.h"
#include "ui/dialogs.h"

class QAction;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QResizeEvent;

namespace ui {

/// A drop-down pick list that reports its closing, whether an entry was chosen or not.
class PickListBox : public QComboBox {
    Q_OBJECT
public:
    explicit PickListBox(QWidget* parent = nullptr);
    void showPopup() override;
    void hidePopup() override;
    bool popupOpen() const { return open_; }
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

/// Ratio of the desktop font to the compact dialog font the windows were drawn for; never
/// below 1, so the designed layout is the smallest one.
double fontScale();

class FormWindow : public QWidget, public layout::Host {
    Q_OBJECT
public:
    FormWindow(model::Form& form, Dialogs dialogs, QWidget* parent = nullptr);
    ~FormWindow() override;

    /// Copies the model's state into the widgets.
    void refresh();
    /// The designed client size; the window never gets smaller (grown with the desktop font).
    QSize designedSize() const;

    std::optional<model::SaveChoice> saveWorkbook(const std::string& proposal,
                                                  const std::vector<std::string>& types) override;
    void showWindow(layout::WindowId) override {}
    void closeWindow() override { close(); }
    void hideWindow() override { hide(); }

protected:
    /// Makes the controls of the window's description and binds them to the form model.
    void build(const layout::Window& window);
    /// Window-specific state to copy after the common part.
    virtual void refreshWindow() {}
    /// Sets the designed client size and opens the window at it.
    void designSize(int w, int h);
    /// How the control follows a resized window; every control is Fixed unless told.
    void anchor(QWidget* w, unsigned anchors);
    /// The label names the control: clicking it ticks a check box or puts the focus into a
    /// field, and assistive tools read it as the control's name.
    void buddy(QLabel* label, QWidget* control);
    /// The control that has the focus when the window first opens.
    void focusFirst(QWidget* control) { firstFocus_ = control; }
    void showEvent(QShowEvent* event) override;
    /// Escape does what the given button does.
    void escapeClicks(QPushButton* button);
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    /// Runs a model handler inside the general error guard, then refreshes the window.
    void run(const std::function<void()>& handler);
    /// Asks the injected file dialog; nothing when cancelled.
    std::optional<std::string> chooseFile(bool allowNew);

    QLabel* addLabel(const char* name, const QString& text, int x, int y, int w, int h);
    /// A label with a font of its own (font height = character cell height in pixels).
    QLabel* addLabel(const char* name, const QString& text, int x, int y, int w, int h, int pixelSize, bool bold,
                     const char* family = nullptr);
    QLineEdit* addEdit(const char* name, model::EditField& field, int x, int y, int w, int h);
    QPushButton* addButton(const char* name, const QString& caption, int x, int y, int w, int h,
                           std::function<void()> onClick, model::Button* colour = nullptr);
    QCheckBox* addCheckBox(const char* name, bool& state, int x, int y, int w, int h);
    PickListBox* addPickList(const char* name, model::PickList& list, int x, int y, int w, int h,
                             std::function<void()> onCloseUp);
    /// The click of a "..." button (inside its guard): the handler, then the list drops down
    /// if the handler made it visible.
    void openPickList(PickListBox* box, const std::function<void()>& handler);
    QLabel* addFeedback(int x, int y, int w, int h);
    QListWidget* addMessageList(int x, int y, int w, int h);

    /// Editing done: Return/Enter in the field, or the field losing the focus (also to another
    /// window of the program, but not to a dialog or message box popping up over it).
    QLineEdit* onEditingDone(QLineEdit* edit, std::function<void()> handler);
    /// The field's file dialog: a double click, F4 or Alt+Down in the field.
    void onDoubleClick(QLineEdit* edit, std::function<void()> handler);
    /// A single local file dropped onto the field: the handler gets its full path, as if the
    /// field's file dialog had answered with it. Other drops are refused.
    void onFileDrop(QLineEdit* edit, std::function<void(const std::string&)> handler);
    /// Tab order in reading order: rows top to bottom, each row left to right. Widgets that
    /// are hidden now take their place in the chain and are skipped while hidden.
    void orderTabsByLayout();

    bool eventFilter(QObject* watched, QEvent* event) override;

    model::Form& form_;
    Dialogs dialogs_;

private:
    QWidget* firstFocus_ = nullptr;
    bool shownBefore_ = false;
    struct EditBinding {
        QLineEdit* widget;
        model::EditField* field;
        std::function<void()> editingDone;
        std::function<void()> doubleClick;
        std::function<void(const std::string&)> fileDrop;
    };
    struct ButtonBinding {
        QPushButton* widget;
        model::Button* colour;
    };
    struct CheckBinding {
        QCheckBox* widget;
        bool* state;
    };
    struct PickBinding {
        PickListBox* widget;
        model::PickList* list;
    };
    struct ToggleBinding {
        QPushButton* widget;
        bool (*pressed)(model::Form&);
    };
    /// Where a control lies in the designed layout, and how it follows a resize.
    struct Placement {
        QWidget* widget;
        QRect design;
        unsigned anchors = layout::Fixed;
        bool fitsCaption = false;             ///< a label sized to its caption
        int fontPixels = 0;                   ///< a font of its own, in designed pixels; 0 for the default
        const std::int32_t* width = nullptr;  ///< the model's width of the control, when it has one
    };
    Placement& place(QWidget* w, int x, int y, int wd, int h);
    Placement* placementOf(QWidget* w);
    /// Puts every control where the designed layout, the font scale and the window size say.
    void layOut();
    EditBinding* bindingOf(QObject* o);
    bool buttonFilter(QPushButton* button, QEvent* event);
    bool labelFilter(QLabel* label, QEvent* event);
    void flushMessages();
    bool dropFilter(EditBinding& b, QEvent* event);
    /// Copies lines of the message list to the clipboard, one per line.
    void copyMessages(bool selectedOnly);

    class ListFollower;
    std::vector<EditBinding> edits_;
    std::vector<ButtonBinding> buttons_;
    std::vector<CheckBinding> checks_;
    std::vector<PickBinding> picks_;
    std::vector<ToggleBinding> toggles_;
    std::vector<Placement> placements_;
    std::vector<std::pair<QLabel*, QWidget*>> buddies_;
    QSize design_;
    double scale_ = 1.0;
    QPushButton* escape_ = nullptr;
    QLabel* feedback_ = nullptr;
    QListWidget* list_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* copyAll_ = nullptr;
    std::unique_ptr<ListFollower> follower_;
    bool syncing_ = false;
    bool inHandler_ = false;
};

}  // namespace ui
