// SPDX-License-Identifier: GPL-3.0-or-later
// Drives velkamorin.exe as a user does: real mouse clicks at the controls' places and real
// key strokes (SendInput, through the system's input queue), then reads texts and colours
// back from the controls and the screen. Each step is one argument group; the first failing
// step ends the run with exit 1 and says what it saw. Rows of a message list count from the
// end when negative.
//
//   drive.exe window TITLE | click NAME | dclick NAME | type TEXT | key [ctrl+|shift+|alt+]KEY
//             | pick NAME ROW | row NAME ROW | rclick NAME ROW | menu ENTRY | copied NAME ROW...
//             | text NAME EXPECTED | colour NAME RRGGBB | size NAME W H | client W H | hidden
//             | invisible NAME | hover NAME | tip TEXT | wider NAME | dialog TITLE
//             | message TITLE TEXT | filters TYPE|TYPE... | answer NAME | file PATH | sleep MS

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "layout/layout.h"
#include "win32/win32.h"

namespace {

using win32::utf8;
using win32::wide;

// The window the steps act on. Only a "window" step changes it, together with `shown`, and it
// stays in force until the next one.
HWND top = nullptr;
// The layout that belongs to `top`; control() looks names up in it, so the two must always
// describe the same window.
const layout::Window* shown = nullptr;

// Being noreturn, it lets callers carry on as if the check had passed, without a return of their
// own; control() and the `arg` lambda rely on that.
[[noreturn]] void fail(const std::string& what) {
    std::printf("drive: %s\n", what.c_str());
    std::fflush(stdout);
    std::exit(1);
}

/// Polls `done` for up to ten seconds: the program works at its own pace.
bool within(const std::function<bool()>& done) {
    // 100 tries with 100 ms between them make the ten seconds. The time `done` itself takes comes
    // on top, and textOf() alone may wait up to five seconds.
    for (int i = 0; i < 100; ++i) {
        if (done()) return true;
        ::Sleep(100);
    }
    // One last look after the final pause, so a change during that pause still counts.
    return done();
}

/// Lets the program take in what was sent, then paint.
void settle() {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(top, &pid);
    // Without a handle to the process this wait is skipped, and the message and the pause below do
    // the work alone.
    if (HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid)) {
        ::WaitForInputIdle(process, 5000);
        ::CloseHandle(process);
    }
    // WM_NULL asks nothing of the window, but the call returns only when its thread has answered
    // or five seconds are over. The fixed pause after it leaves time for painting.
    DWORD_PTR ignored;
    ::SendMessageTimeoutW(top, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
    ::Sleep(300);
}

// Turns a layout name into the live control. Each way it can go wrong ends the run with its own
// message, so callers never see a null handle.
HWND control(const std::string& name) {
    if (shown == nullptr) fail("no window chosen before " + name);
    const std::size_t i = layout::indexOf(*shown, name);
    // indexOf() answers with the number of controls when the name is unknown, so that value must
    // be caught before it is used as a position.
    if (i == shown->controls.size()) fail(std::string(shown->name) + " has no control " + name);
    // A control's id is the first id plus its position in the layout. The program has to number
    // its controls in that same order, or the steps would hit the wrong ones.
    HWND h = ::GetDlgItem(top, win32::FIRST_CONTROL_ID + static_cast<int>(i));
    if (h == nullptr) fail(name + " not found in the window");
    return h;
}

// In screen coordinates, the kind clickAt() expects.
POINT centre(HWND h) {
    RECT r;
    ::GetWindowRect(h, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The events go in with a single call, so no other input can get in between them. A count below
// the number sent means some were not taken, and that ends the run.
void send(std::vector<INPUT> inputs) {
    if (::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size())
        fail("SendInput refused the input");
}

void moveTo(POINT p) {
    const int w = ::GetSystemMetrics(SM_CXVIRTUALSCREEN), h = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const int x0 = ::GetSystemMetrics(SM_XVIRTUALSCREEN), y0 = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = static_cast<LONG>((p.x - x0) * 65535LL / (w - 1));
    move.mi.dy = static_cast<LONG>((p.y - y0) * 65535LL / (h - 1));
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    send({move});
    ::Sleep(50);
}

void clickAt(POINT p, int clicks, bool right = false) {
    moveTo(p);
    for (int i = 0; i < clicks; ++i) {
        INPUT down{}, up{};
        down.type = up.type = INPUT_MOUSE;
        down.mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
        up.mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
        send({down, up});
        ::Sleep(30);
    }
}

// Named keys come with their virtual key and scan 0. Typed characters come with virtual key 0 and
// the character in `scan`, which KEYEVENTF_UNICODE makes valid.
INPUT keyInput(WORD vk, WORD scan, DWORD flags) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = scan;
    in.ki.dwFlags = flags;
    return in;
}

void typeText(const std::string& text) {
    // Characters are sent as such and not as keys, so the keyboard layout does not matter. A
    // character outside the basic plane goes out as its two UTF-16 halves, one after the other.
    for (wchar_t c : wide(text)) {
        send({keyInput(0, c, KEYEVENTF_UNICODE), keyInput(0, c, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP)});
        ::Sleep(10);
    }
}

void pressKey(std::string chord) {
    static const std::map<std::string, WORD> keys = {{"Return", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Tab", VK_TAB},
                                                     {"F4", VK_F4},         {"Home", VK_HOME},     {"End", VK_END},
                                                     {"Down", VK_DOWN},     {"Up", VK_UP},         {"Space", VK_SPACE}};
    std::vector<WORD> mods;
    for (const auto& [prefix, vk] :
         {std::pair<const char*, WORD>{"ctrl+", VK_CONTROL}, {"shift+", VK_SHIFT}, {"alt+", VK_MENU}}) {
        const std::string p = prefix;
        if (chord.rfind(p, 0) == 0) {
            mods.push_back(vk);
            chord.erase(0, p.size());
        }
    }
    const auto k = keys.find(chord);
    // A single capital letter is its own key.
    const bool letter = chord.size() == 1 && chord[0] >= 'A' && chord[0] <= 'Z';
    if (k == keys.end() && !letter) fail("unknown key " + chord);
    const WORD vk = letter ? static_cast<WORD>(chord[0]) : k->second;
    std::vector<INPUT> in;
    for (WORD m : mods) in.push_back(keyInput(m, 0, 0));
    in.push_back(keyInput(vk, 0, 0));
    in.push_back(keyInput(vk, 0, KEYEVENTF_KEYUP));
    for (auto m = mods.rbegin(); m != mods.rend(); ++m) in.push_back(keyInput(*m, 0, KEYEVENTF_KEYUP));
    send(in);
}

// Sends WM_GETTEXT itself, because GetWindowText does not fetch the text of a control in another
// process. At most 4095 characters come back, as the buffer also holds the closing zero.
std::string textOf(HWND h) {
    wchar_t buffer[4096] = {};
    DWORD_PTR n = 0;
    ::SendMessageTimeoutW(h, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_NORMAL, 5000, &n);
    return utf8(std::wstring(buffer, n));
}

/// The colour inside the control near its right edge, where no text is drawn.
COLORREF colourOf(HWND h) {
    RECT r;
    ::GetWindowRect(h, &r);
    HDC screen = ::GetDC(nullptr);
    // Taken from the screen, not from the window, so it is the colour a user sees; the spot must
    // not be covered by another window.
    const COLORREF c = ::GetPixel(screen, r.right - 6, (r.top + r.bottom) / 2);
    ::ReleaseDC(nullptr, screen);
    return c;
}

/// The visible top-level window of a class: the dropped rows of a pick list (ComboLBox), a popup
/// menu (#32768), a tool tip (tooltips_class32).
HWND shownOfClass(const wchar_t* wanted) {
    struct Search {
        const wchar_t* cls;
        HWND found;
    } search{wanted, nullptr};
    ::EnumWindows(
        [](HWND h, LPARAM out) -> BOOL {
            auto* s = reinterpret_cast<Search*>(out);
            wchar_t cls[32] = {};
            ::GetClassNameW(h, cls, 32);
            if (std::wstring(cls) != s->cls || !::IsWindowVisible(h)) return TRUE;
            s->found = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND droppedList() { return shownOfClass(L"ComboLBox"); }

/// A row of a list box; counted from the end when negative (-1: the last row).
int rowIndex(HWND rows, int row) {
    // In a list of 16 rows, -1 becomes 15. Rows from 0 up pass through unchanged, without a check
    // against the count.
    return row >= 0 ? row : row + static_cast<int>(::SendMessageW(rows, LB_GETCOUNT, 0, 0));
}

/// The centre of a row of a list box, on the screen.
POINT rowCentre(HWND rows, int row) {
    row = rowIndex(rows, row);
    const auto height = static_cast<int>(::SendMessageW(rows, LB_GETITEMHEIGHT, 0, 0));
    const auto first = static_cast<int>(::SendMessageW(rows, LB_GETTOPINDEX, 0, 0));
    // Counted from the first visible row: with a height of 16 and row 3 on top, row 5 is centred
    // at (5 - 3) * 16 + 8 = 40. The height of row 0 stands for all rows, and the wanted row must
    // already be scrolled into view.
    POINT p{8, (row - first) * height + height / 2};
    ::ClientToScreen(rows, &p);
    return p;
}

std::string rowText(HWND rows, int row) {
    row = rowIndex(rows, row);
    wchar_t buffer[4096] = {};
    // LB_GETTEXT is not told how large the buffer is, so the length is checked first; below 4096
    // leaves room for the closing zero.
    if (::SendMessageW(rows, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0) >= 4096) fail("a row too long to read");
    const auto n = ::SendMessageW(rows, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(buffer));
    // For a row that does not exist, the list box answers with the negative LB_ERR, which becomes
    // an empty text here.
    return utf8(std::wstring(buffer, static_cast<std::size_t>(std::max<LRESULT>(0, n))));
}

std::string clipboard() {
    std::string text;
    // Another program may hold the clipboard open at this moment. That reads as empty text, and
    // the "copied" step simply polls again.
    if (!::OpenClipboard(nullptr)) return text;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        text = utf8(static_cast<const wchar_t*>(::GlobalLock(data)));
        ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    return text;
}

/// A file dialog: a visible dialog window with a name field (a message box has none).
HWND fileDialog() {
    HWND found = nullptr;
    ::EnumWindows(
        [](HWND h, LPARAM out) -> BOOL {
            wchar_t cls[32] = {};
            ::GetClassNameW(h, cls, 32);
            if (std::wstring(cls) != L"#32770" || !::IsWindowVisible(h)) return TRUE;
            // One of the three signs of a name field is enough; a dialog window with none of them
            // is passed over.
            if (::FindWindowExW(h, nullptr, L"ComboBoxEx32", nullptr) == nullptr &&
                ::FindWindowExW(h, nullptr, L"Edit", nullptr) == nullptr && ::GetDlgItem(h, 0x47C) == nullptr)
                return TRUE;
            *reinterpret_cast<HWND*>(out) = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND topLevel(const std::wstring& title, const wchar_t* cls) {
    HWND h = nullptr;
    within([&] {
        // Looked up anew on each try, since the window may not exist yet when the step begins.
        h = ::FindWindowW(cls, title.c_str());
        return h != nullptr && ::IsWindowVisible(h);
    });
    // A window that exists but stays hidden leaves its handle in h, so visibility is tested once
    // more before it is handed out.
    return h != nullptr && ::IsWindowVisible(h) ? h : nullptr;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** wargv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(utf8(wargv[i]));
    const auto arg = [&args](std::size_t i) -> const std::string& {
        if (i >= args.size()) fail("a step lacks its argument");
        return args[i];
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& step = args[i];
        if (step == "window") {
            const std::string& title = arg(++i);
            shown = nullptr;
            for (auto id : {layout::WindowId::Main, layout::WindowId::NewSource, layout::WindowId::Export})
                if (title == layout::window(id).title) shown = &layout::window(id);
            if (shown == nullptr) fail("no window is called " + title);
            top = topLevel(wide(title), L"VelkamorinWindow");
            if (top == nullptr) fail("window " + title + " did not show");
            settle();
        } else if (step == "click" || step == "dclick") {
            clickAt(centre(control(arg(++i))), step == "click" ? 1 : 2);
            settle();
        } else if (step == "type") {
            typeText(arg(++i));
            settle();
        } else if (step == "key") {
            pressKey(arg(++i));
            settle();
        } else if (step == "pick") {
            HWND box = control(arg(++i));
            const int row = std::atoi(arg(++i).c_str());
            HWND rows = nullptr;
            if (!within([&] { return (rows = droppedList()) != nullptr; })) fail(args[i - 1] + " is not dropped down");
            clickAt(rowCentre(rows, row), 1);
            settle();
            (void)box;
        } else if (step == "row" || step == "rclick") {
            HWND rows = control(arg(++i));
            clickAt(rowCentre(rows, std::atoi(arg(++i).c_str())), 1, step == "rclick");
            settle();
        } else if (step == "menu") {
            // The popup menu's entry, counted from 1, taken with the keyboard.
            const int entry = std::atoi(arg(++i).c_str());
            if (!within([] { return shownOfClass(L"#32768") != nullptr; })) fail("no menu shows");
            for (int k = 0; k < entry; ++k) pressKey("Down");
            pressKey("Return");
            if (!within([] { return shownOfClass(L"#32768") == nullptr; })) fail("the menu stayed open");
            settle();
        } else if (step == "invisible") {
            HWND h = control(arg(++i));
            if (::IsWindowVisible(top) == FALSE) fail("the window is not shown");
            if (::IsWindowVisible(h) != FALSE) fail(args[i] + " is shown");
        } else if (step == "hover") {
            moveTo(centre(control(arg(++i))));
        } else if (step == "tip") {
            const std::string& want = arg(++i);
            std::string seen;
            if (!within([&] {
                    HWND tip = shownOfClass(L"tooltips_class32");
                    seen = tip != nullptr ? textOf(tip) : std::string();
                    return seen == want;
                }))
                fail("the tool tip shows »" + seen + "«, expected »" + want + "«");
        } else if (step == "wider") {
            // The dropped rows of a pick list are wider than the field, for their long entries.
            HWND box = control(arg(++i));
            HWND rows = nullptr;
            if (!within([&] { return (rows = droppedList()) != nullptr; })) fail(args[i] + " is not dropped down");
            RECT field, dropped;
            ::GetWindowRect(box, &field);
            ::GetWindowRect(rows, &dropped);
            if (dropped.right - dropped.left <= field.right - field.left)
                fail(args[i] + "'s rows are " + std::to_string(dropped.right - dropped.left) + " wide, the field " +
                     std::to_string(field.right - field.left));
        } else if (step == "filters") {
            // The file dialog's types, separated by "|", in order, the first selected.
            const std::string& want = arg(++i);
            HWND dialog = nullptr;
            if (!within([&] { return (dialog = fileDialog()) != nullptr; })) fail("no file dialog");
            HWND types = ::GetDlgItem(dialog, 0x470);  // cmb1, the list of file types
            if (types == nullptr) fail("the file dialog has no list of file types");
            std::string seen;
            for (LRESULT k = 0; k < ::SendMessageW(types, CB_GETCOUNT, 0, 0); ++k) {
                wchar_t entry[512] = {};
                if (::SendMessageW(types, CB_GETLBTEXTLEN, static_cast<WPARAM>(k), 0) >= 512) fail("a type too long");
                ::SendMessageW(types, CB_GETLBTEXT, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(entry));
                seen += (k > 0 ? "|" : "") + utf8(entry);
            }
            if (seen != want) fail("the file dialog offers »" + seen + "«, expected »" + want + "«");
            if (::SendMessageW(types, CB_GETCURSEL, 0, 0) != 0) fail("the file dialog's first type is not selected");
        } else if (step == "copied") {
            // The clipboard holds these lines of the list, one per line.
            HWND rows = control(arg(++i));
            std::string want;
            while (i + 1 < args.size() && !args[i + 1].empty() &&
                   args[i + 1].find_first_not_of("-0123456789") == std::string::npos)
                want += (want.empty() ? "" : "\r\n") + rowText(rows, std::atoi(args[++i].c_str()));
            if (want.empty()) fail("copied names no rows");
            if (!within([&] { return clipboard() == want; }))
                fail("the clipboard holds »" + clipboard() + "«, expected »" + want + "«");
        } else if (step == "text") {
            HWND h = control(arg(++i));
            const std::string& want = arg(++i);
            if (!within([&] { return textOf(h) == want; }))
                fail(args[i - 1] + " shows »" + textOf(h) + "«, expected »" + want + "«");
        } else if (step == "colour") {
            HWND h = control(arg(++i));
            const unsigned long rgb = std::strtoul(arg(++i).c_str(), nullptr, 16);
            const COLORREF want = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
            if (!within([&] { return colourOf(h) == want; })) {
                char seen[16];
                const COLORREF c = colourOf(h);
                std::snprintf(seen, sizeof seen, "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
                fail(args[i - 1] + " is " + seen + ", expected " + args[i]);
            }
        } else if (step == "size" || step == "client") {
            // A control's size, or the size of the window's client area, in pixels.
            RECT r{};
            if (step == "size")
                ::GetWindowRect(control(arg(++i)), &r);
            else
                ::GetClientRect(top, &r);
            const int w = std::atoi(arg(++i).c_str()), h = std::atoi(arg(++i).c_str());
            if (r.right - r.left != w || r.bottom - r.top != h)
                fail(std::string(step == "size" ? args[i - 2] : "the window") + " is " +
                     std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + ", expected " +
                     std::to_string(w) + "x" + std::to_string(h));
        } else if (step == "hidden") {
            if (!within([] { return !::IsWindowVisible(top); })) fail(std::string(shown->title) + " is still shown");
        } else if (step == "dialog") {
            // A message box of the program: its title, then Return closes it.
            const std::string& title = arg(++i);
            HWND box = topLevel(wide(title), L"#32770");
            if (box == nullptr) fail("no message box " + title);
            ::SetForegroundWindow(box);
            pressKey("Return");
            if (!within([box] { return !::IsWindow(box); })) fail("message box " + title + " stayed open");
            settle();
        } else if (step == "message") {
            // A message box of the program with this text (its static control 0xFFFF, as the
            // system's message box names it), then Return closes it.
            const std::string& title = arg(++i);
            const std::string& expected = arg(++i);
            HWND box = topLevel(wide(title), L"#32770");
            if (box == nullptr) fail("no message box " + title);
            const std::string said = textOf(::GetDlgItem(box, 0xFFFF));
            if (said != expected)
                fail("message box " + title + " says \"" + said + "\", expected \"" + expected + "\"");
            ::SetForegroundWindow(box);
            pressKey("Return");
            if (!within([box] { return !::IsWindow(box); })) fail("message box " + title + " stayed open");
            settle();
        } else if (step == "answer") {
            // The system's file dialog: the name typed into its focused name field, then Return.
            HWND dialog = nullptr;
            if (!within([&] { return (dialog = fileDialog()) != nullptr; })) fail("no file dialog");
            ::SetForegroundWindow(dialog);
            settle();
            typeText(arg(++i));
            pressKey("Return");
            if (!within([dialog] { return !::IsWindow(dialog); })) fail("the file dialog stayed open");
            settle();
        } else if (step == "file") {
            const std::wstring path = wide(arg(++i));
            if (!within([&] { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }))
                fail(args[i] + " was not written");
            settle();
        } else if (step == "sleep") {
            ::Sleep(static_cast<DWORD>(std::atoi(arg(++i).c_str())));
        } else {
            fail("unknown step " + step);
        }
    }
    ::LocalFree(wargv);
    std::printf("drive: %zu arguments done\n", args.size());
    return 0;
}
