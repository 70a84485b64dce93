// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the windows behave between the user and their form models, written once for every view:
// where a control lies in a larger or narrowed window, the guard around a handler, what a key
// does, when editing is done, what a pick list does as it closes, what clicking a caption does,
// which lines a copy takes. A view gives the few primitives of `View` (its toolkit's calls) and
// feeds its toolkit's events into `Rules`; it decides nothing itself.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "layout/layout.h"
#include "model/form.h"

namespace layout {

/// The title of the program's message boxes (why an operation failed; on Windows also the help):
/// the program's name.
inline constexpr const char* ERROR_TITLE = "Velkamorin";

/// Device pixels per designed pixel, num / den: the Win32 view's dpi / 96, the Qt view's desktop
/// font pixels / 12. Rounded to the nearest pixel.
struct Scale {
    int num = 1;
    int den = 1;
    int operator()(int designed) const;
};

/// The width the form model keeps for a control, which the compatibility display narrows; 0
/// where it keeps none.
std::int32_t modelWidthOf(const Control& control, model::Form& form);

/// Where a control lies in a client area of the given size: its designed place scaled, at the
/// model's width where it keeps one, and following the room beyond the designed size as its
/// anchors say. A narrowed control keeps its narrow width however wide the window is.
Rect placeOf(const Window& window, const Control& control, model::Form& form, Scale scale, int clientWidth,
             int clientHeight);

/// Where the keyboard went when an edit field lost it.
enum class Leaving {
    WithinWindow,     ///< another control of the same window
    ToOwnWindow,      ///< another of the program's windows
    ToPopup,          ///< a dropped-down list or a menu: back in a moment
    ToForeignWindow,  ///< a dialog or message box over the field, or another program
};

/// A key as the key map knows it; a view translates its toolkit's codes into these.
enum class Key { Return, Escape, F4, Down, Letter, Other };
struct Chord {
    Key key = Key::Other;
    char letter = 0;  ///< Key::Letter: the letter, either case
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool repeat = false;  ///< the key held down
};

/// The primitives a view gives the rules: its toolkit's calls, nothing more.
class View : public Host {
public:
    /// Copies the form model into the controls.
    virtual void refresh() = 0;
    virtual void showError(const std::string& title, const std::string& text) = 0;
    /// The file dialog of a name field (control.file, control.filters); nothing when cancelled.
    virtual std::optional<std::string> askFileName(const Control& control) = 0;
    /// Drops the rows of a pick list down, the keyboard in them.
    virtual void dropDown(std::size_t list) = 0;
    /// True when the control is shown and takes input.
    virtual bool available(std::size_t control) = 0;
    virtual void focus(std::size_t control) = 0;
    /// The selected rows of the message list, in any order.
    virtual std::vector<std::size_t> selectedRows() = 0;
    /// Selects this row of the message list alone.
    virtual void selectRow(std::size_t row) = 0;
    /// Puts text on the clipboard; lines end with "\n".
    virtual void copyText(const std::string& text) = 0;
};

/// One window's behaviour; the controls are named by their index in window.controls.
class Rules {
public:
    Rules(const Window& window, model::Form& form, View& view) : window_(window), form_(form), view_(view) {}

    const Window& window() const { return window_; }

    /// Runs a handler of the form model. One at a time: an event that the running handler raises
    /// itself (a field losing the keyboard to the handler's message box) is dropped, not run
    /// afterwards, as it is no action of the user's. A failure shows its message box, titled
    /// ERROR_TITLE, with what had been set before it; then the view shows the model.
    void run(const std::function<void()>& handler);

    /// A button or toggle clicked: its handler, then the pick list it opens drops down if the
    /// handler made it visible.
    void clicked(std::size_t control);
    /// The user changed an edit field's text.
    void changed(std::size_t edit, const std::string& text);
    /// Return in an edit field, or leaving it: its editing-done handler, if it has one.
    void editingDone(std::size_t edit);
    /// The field lost the keyboard: editing is done when it went to a control or window of the
    /// program's own, not when a popup, a dialog or another program borrows it.
    void left(std::size_t edit, Leaving to);
    /// Double click, F4 or Alt+Down in a name field: its dialog, and the answer to its handler.
    void askFile(std::size_t edit);
    /// One file dropped onto a name field: taken as the dialog's answer.
    void dropped(std::size_t edit, const std::string& path);
    /// A pick list closed: on a row, that row is applied; without a choice (Escape, a click
    /// elsewhere), the close-up runs with no selection, which changes nothing, and the list
    /// keeps its selection.
    void closedUp(std::size_t list, std::optional<std::int32_t> picked);
    /// A caption clicked: the keyboard into the control it names, and a check box ticked or
    /// unticked. False when the caption names nothing that takes input now.
    bool captionClicked(std::size_t label);
    /// The key map; `focused` is the control with the keyboard, if any; `listDropped` when a
    /// dropped-down pick list has it, which keeps its keys (Return takes the row, Escape closes
    /// it). True when the key was taken.
    bool key(std::optional<std::size_t> focused, const Chord& chord, bool listDropped = false);
    /// A right click on the message list, on a row or beside the rows: a row not selected is
    /// selected alone, so that the menu's "Kopieren" copies the clicked line.
    void rightClicked(std::optional<std::size_t> row);
    /// "Kopieren" (the selected lines) or "Alles kopieren", in list order, one line each.
    void copy(bool selectedOnly);
    /// Whether the menu's two entries have anything to copy.
    bool canCopySelected() { return !view_.selectedRows().empty(); }
    bool canCopyAll() const { return !form_.ListBox1.lines().empty(); }
    /// The control Tab (or Shift+Tab) goes to from `from`, skipping what is not available;
    /// from outside the order forward starts at the first, backward at the last.
    std::optional<std::size_t> nextInTab(std::optional<std::size_t> from, bool backward);

private:
    const Window& window_;
    model::Form& form_;
    View& view_;
    bool busy_ = false;
};

/// Follows a message list for a view, which takes the lines in one batch per refresh: ten
/// thousand lines cost one repaint, not ten thousand. A view made after its form has reported
/// gets the lines already there first.
class ListFollower final : public model::MessageList::Observer {
public:
    explicit ListFollower(model::MessageList& list);
    ~ListFollower() override;
    ListFollower(const ListFollower&) = delete;
    ListFollower& operator=(const ListFollower&) = delete;

    struct Batch {
        bool clearFirst = false;  ///< the view's lines go before these come
        std::vector<std::string> lines;
    };
    /// What came since the last call.
    Batch take();

    void appended(const std::string& line) override { pending_.lines.push_back(line); }
    void cleared() override {
        pending_.lines.clear();
        pending_.clearFirst = true;
    }

private:
    model::MessageList& list_;
    Batch pending_;
};

}  // namespace layout
