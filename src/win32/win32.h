// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windows as native Win32 controls: each window built from its description in layout,
// bound to the same form models as the Qt windows. Text crosses into the controls as UTF-16
// here and nowhere else; the form models and file names stay UTF-8.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "layout/layout.h"
#include "layout/rules.h"
#include "model/form.h"
#include "platform/wide.h"
#include "platform/winapi.h"

namespace win32 {

/// The id of a window's first control (clear of IDOK and IDCANCEL); the others follow in the order
/// of its description.
inline constexpr int FIRST_CONTROL_ID = 100;

using platform::utf8;
using platform::wide;

/// The modal dialogs a window opens, behind an interface as in the Qt view.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    /// The system's Open dialog; with allowNew its Save dialog, which takes a new name and
    /// replaces a file without asking, as every writer of the program does. It offers the
    /// types of file `filters`, the first selected.
    virtual std::optional<std::string> chooseFile(HWND owner, bool allowNew,
                                                  const std::vector<layout::FileFilter>& filters) = 0;
    /// The Save dialog of an output, proposing `proposal` and offering the file types.
    virtual std::optional<model::SaveChoice> saveFile(HWND owner, const std::string& proposal,
                                                      const std::vector<model::SaveType>& types) = 0;
    virtual void showError(HWND owner, const std::string& title, const std::string& text) = 0;
};

/// The system's dialogs.
Dialogs& systemDialogs();

class Program;

/// One top-level window with the controls of its description; the rules of layout/rules.h
/// decide what its events do.
class FormWindow final : public layout::View {
public:
    FormWindow(model::Form& form, const layout::Window& window, Dialogs& dialogs, Program& program);
    ~FormWindow() override;
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    HWND handle() const { return hwnd_; }
    /// Shows the window and brings it to the front; the first time with the focus on its first control.
    void show();
    /// The window's share of a key message before it is dispatched; true when it took it.
    bool preTranslate(const MSG& msg);

    void refresh() override;
    std::optional<model::SaveChoice> saveFile(const std::string& proposal,
                                              const std::vector<model::SaveType>& types) override;
    void showWindow(layout::WindowId window) override;
    void closeWindow() override;
    void hideWindow() override;
    void showError(const std::string& title, const std::string& text) override;
    std::optional<std::string> askFileName(const layout::Control& control) override;
    void dropDown(std::size_t list) override;
    bool available(std::size_t control) override;
    void focus(std::size_t control) override;
    std::vector<std::size_t> selectedRows() override;
    void selectRow(std::size_t row) override;
    void copyText(const std::string& text) override;

private:
    /// A control and its own font (the dialog font when null).
    struct Item {
        HWND hwnd = nullptr;
        HFONT font = nullptr;
        int picked = -1;  ///< a pick list: the row clicked while it was dropped down
    };

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK editProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self);
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
    void makeControls();
    void makeFonts();
    void layOut();
    void command(std::size_t index, int code);
    void contextMenu(LPARAM at);
    void drawButton(const DRAWITEMSTRUCT& d);
    void refreshList();
    /// The control of a window handle.
    std::optional<std::size_t> indexOf(HWND control) const;
    HBRUSH brush(COLORREF colour);
    int textWidth(HWND control, const std::wstring& text) const;

    model::Form& form_;
    const layout::Window& window_;
    Dialogs& dialogs_;
    Program& program_;
    layout::Rules rules_;
    layout::ListFollower follower_;
    HWND hwnd_ = nullptr;
    HWND toolTip_ = nullptr;
    UINT dpi_ = 96;
    HFONT dialogFont_ = nullptr;
    std::vector<Item> items_;  ///< by the controls' index
    std::vector<std::pair<COLORREF, HBRUSH>> brushes_;
    std::optional<std::size_t> feedback_;
    std::optional<std::size_t> list_;
    HWND focusGoesTo_ = nullptr;  ///< the window a field's focus goes to as it loses it
    HWND lastFocus_ = nullptr;    ///< the control with the focus when the window was last active
    int listExtent_ = 0;          ///< the width of the message list's longest line
    bool shownBefore_ = false;
    bool syncing_ = false;
};

/// The program: the form models and the three windows; the main window made at once, the
/// other two the first time they are asked for.
class Program {
public:
    explicit Program(Dialogs& dialogs);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    FormWindow& window(layout::WindowId id);
    /// Shows the main window, a file given at start where it is read, and runs the message loop;
    /// returns when the main window is gone.
    int run(const std::optional<std::string>& file);
    /// True when the window is one of the program's.
    FormWindow* windowOf(HWND hwnd);

private:
    app::Application application_;
    Dialogs& dialogs_;
    std::unique_ptr<FormWindow> main_;
    std::unique_ptr<FormWindow> newSource_;
    std::unique_ptr<FormWindow> export_;
};

/// Sets up the common controls and runs the program until its main window closes; a file given
/// at start opens where it is read.
int runProgram(const std::optional<std::string>& file);

}  // namespace win32
