// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three windows as data, without a toolkit: every control's kind, name, caption, designed
// place, font, tool tip, how it follows a larger window, the label that names it and what of
// the form model it shows and calls. The Qt view and the Win32 view both walk these tables,
// so each control is placed and bound once.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/form.h"

namespace layout {

enum class Kind { Label, Edit, Button, Toggle, CheckBox, PickList, Feedback, MessageList };

/// How a control follows the window when it is larger than its designed size.
enum Anchor : unsigned {
    Fixed = 0,
    GrowRight = 1,  ///< takes the extra width
    MoveRight = 2,  ///< keeps its distance to the right edge
    GrowDown = 4,   ///< takes the extra height
    MoveDown = 8,   ///< keeps its distance to the bottom edge
};

/// A designed rectangle, in pixels of the compact dialog font (12 pixels).
struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

/// A label's own font; pixels = 0 is the dialog font. The height counts the whole character cell.
struct Font {
    int pixels = 0;
    bool bold = false;
    const char* family = nullptr;
};

enum class WindowId { Main, NewSource, Export };

/// What a window's handlers ask of the view that shows it.
class Host {
public:
    virtual ~Host() = default;
    /// The save dialog of an output: the proposal and the file types offered, the first selected.
    virtual std::optional<model::SaveChoice> saveFile(const std::string& proposal,
                                                      const std::vector<model::SaveType>& types) = 0;
    /// Shows (and makes, the first time) another window of the program.
    virtual void showWindow(WindowId window) = 0;
    /// Closes the main window, and the program with it.
    virtual void closeWindow() = 0;
    /// Hides a secondary window; it keeps its state for the next showing.
    virtual void hideWindow() = 0;
};

/// A handler of the form model, run by the view inside its error guard.
using Action = void (*)(model::Form& form, Host& host);
/// Takes a file dialog's answer (nothing when cancelled) or a dropped file for a name field.
using FileTaker = void (*)(model::Form& form, const std::optional<std::string>& chosen);
/// What a file-name field names: a file to read, or one to write (the dialog takes a new name).
enum class FileUse { None, Read, Write };

/// A type of file a file dialog offers: the name it shows and the patterns of the names it lists,
/// separated by blanks.
struct FileFilter {
    const char* name;
    const char* patterns;
};
/// As a dialog shows it: "AWL-Quellen (*.AWL *.awl *.db)".
std::string filterText(const FileFilter& filter);

struct Control {
    Kind kind = Kind::Label;
    const char* name = "";
    const char* caption = "";  ///< labels and buttons; lines separated by '\n'
    Rect at{};
    unsigned anchors = Fixed;
    Font font{};
    const char* toolTip = nullptr;
    const char* names = nullptr;  ///< a label: the control it names (clicking it focuses or ticks that)

    model::EditField* (*field)(model::Form&) = nullptr;  ///< Edit
    bool* (*state)(model::Form&) = nullptr;              ///< CheckBox
    model::PickList* (*list)(model::Form&) = nullptr;    ///< PickList
    model::Button* (*colour)(model::Form&) = nullptr;    ///< a Button whose colour the model sets
    bool (*pressed)(model::Form&) = nullptr;             ///< Toggle: its state as the model has it
    /// Button, Toggle: the click; Edit: editing done; PickList: the close-up.
    Action action = nullptr;
    FileUse file = FileUse::None;  ///< Edit: double click (F4, Alt+Down) asks the file dialog
    FileTaker take = nullptr;      ///< Edit with a file: the dialog's answer or a dropped file
    /// Edit with a file: the types its dialog offers, the field's own kind first.
    std::vector<FileFilter> filters{};
    const char* dropsDown = nullptr;  ///< Button: the pick list that drops down after the click, if visible
    /// Button, Toggle: the letter that Alt presses it with, underlined where it first stands in
    /// the caption (either case); 0 for none.
    char mnemonic = 0;
};

struct Window {
    WindowId id = WindowId::Main;
    const char* name = "";
    const char* title = "";
    int width = 0;  ///< designed client size
    int height = 0;
    std::vector<Control> controls{};
    /// Indices into controls of the ones Tab reaches, in reading order: rows top to bottom,
    /// each row left to right.
    std::vector<std::size_t> tabOrder{};
    const char* firstFocus = nullptr;  ///< the control with the focus when the window first opens
    const char* escape = nullptr;      ///< the button Escape clicks
};

const Window& mainWindow();
const Window& newSourceWindow();
const Window& exportWindow();
const Window& window(WindowId id);

/// The control of that name; nullptr when there is none.
const Control* find(const Window& window, std::string_view name);
/// Its index in window.controls; controls.size() when there is none.
std::size_t indexOf(const Window& window, std::string_view name);
/// True for the kinds Tab reaches.
bool takesFocus(Kind kind);
/// The caption as both toolkits take it: "&" before the mnemonic letter, a "&" of the text doubled.
std::string captionWithMnemonic(const Control& control);
/// The index of the control that Alt and the letter press (either case); controls.size() when none.
std::size_t byMnemonic(const Window& window, char letter);
/// Fills window.tabOrder with the controls Tab reaches, in reading order.
void orderTabs(Window& window);
/// The order Tab takes through controls at these places: rows top to bottom, each row left
/// to right; indices into `places`.
std::vector<std::size_t> readingOrder(const std::vector<Rect>& places);

}  // namespace layout
