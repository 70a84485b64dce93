#pragma once
// Base of the three windows: builds real widgets (objectName = the control's name) bound
// to a toolkit-free form model, maps widget events onto the model's handlers, runs every
// handler through the general error guard and copies the model back into the widgets.

#include <QComboBox>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "model/form.h"
#include "ui/dialogs.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ui {

/// A drop-down pick list that reports its closing, whether an entry was chosen or not.
class PickListBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
    void hidePopup() override;
    bool popupOpen() const { return open_; }
signals:
    void closedUp();

private:
    bool open_ = false;
};

/// Real colour of a model colour.
QColor colourOf(model::FieldColour c, const QPalette& base);

class FormWindow : public QWidget {
    Q_OBJECT
public:
    FormWindow(model::Form& form, Dialogs dialogs, QWidget* parent = nullptr);
    ~FormWindow() override;

    /// Copies the model's state into the widgets.
    void refresh();

protected:
    /// Window-specific state to copy after the common part (toggle states and the like).
    virtual void refreshWindow() {}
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

    /// Editing done: Return/Enter in the field, or the field losing the focus.
    void onEditingDone(QLineEdit* edit, std::function<void()> handler);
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
    EditBinding* bindingOf(QObject* o);
    void flushMessages();
    bool dropFilter(EditBinding& b, QEvent* event);
    /// Copies lines of the message list to the clipboard, one per line.
    void copyMessages(bool selectedOnly);

    class ListFollower;
    std::vector<EditBinding> edits_;
    std::vector<ButtonBinding> buttons_;
    std::vector<CheckBinding> checks_;
    std::vector<PickBinding> picks_;
    QLabel* feedback_ = nullptr;
    QListWidget* list_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* copyAll_ = nullptr;
    ListFollower* follower_ = nullptr;
    bool syncing_ = false;
    bool inHandler_ = false;
};

}  // namespace ui
