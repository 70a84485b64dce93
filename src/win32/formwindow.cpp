// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>
#include <utility>

#include "platform/files.h"
#include "win32/win32.h"

namespace win32 {

namespace {

const wchar_t WINDOW_CLASS[] = L"VelkamorinWindow";
/// Posted when a pick list has closed: the clicked row is known once every notification of
/// the click is through, whichever order they came in.
constexpr UINT CLOSED_UP = WM_APP + 1;
constexpr int DESIGN_DPI = 96;
/// Room for the rows of a dropped pick list, in designed pixels.
constexpr int DROPPED_ROWS_HEIGHT = 240;

COLORREF colourOf(model::FieldColour c) {
    if (const auto rgb = model::rgbOf(c)) return RGB(rgb->r, rgb->g, rgb->b);
    return ::GetSysColor(c == model::FieldColour::TooltipBackground ? COLOR_INFOBK : COLOR_WINDOW);
}

std::wstring textOf(HWND hwnd) {
    std::wstring s(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
    s.resize(static_cast<std::size_t>(::GetWindowTextW(hwnd, s.data(), static_cast<int>(s.size()))));
    return s;
}

/// Windows breaks a line only at CR LF: in a static control's caption and on the clipboard.
std::wstring withCrLf(const std::string& text) {
    std::wstring w;
    for (wchar_t c : wide(text)) {
        if (c == L'\n') w += L'\r';
        w += c;
    }
    return w;
}

bool keyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

/// The row text of a list box or a pick list's rows.
std::wstring rowText(HWND box, UINT lengthMessage, UINT textMessage, std::size_t row) {
    std::wstring s(static_cast<std::size_t>(::SendMessageW(box, lengthMessage, row, 0)) + 1, L'\0');
    s.resize(static_cast<std::size_t>(::SendMessageW(box, textMessage, row, reinterpret_cast<LPARAM>(s.data()))));
    return s;
}

/// A key message in the key map's terms.
layout::Chord chordOf(const MSG& msg) {
    layout::Chord k{.ctrl = keyDown(VK_CONTROL),
                    .alt = keyDown(VK_MENU),
                    .shift = keyDown(VK_SHIFT),
                    .repeat = (msg.lParam & (1L << 30)) != 0};
    const auto vk = static_cast<int>(msg.wParam);
    if (vk == VK_RETURN) k.key = layout::Key::Return;
    if (vk == VK_ESCAPE) k.key = layout::Key::Escape;
    if (vk == VK_F4) k.key = layout::Key::F4;
    if (vk == VK_DOWN) k.key = layout::Key::Down;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        k.key = layout::Key::Letter;
        k.letter = static_cast<char>(vk);
    }
    return k;
}

}  // namespace

FormWindow::FormWindow(model::Form& form, const layout::Window& window, Dialogs& dialogs, Program& program)
    : form_(form),
      window_(window),
      dialogs_(dialogs),
      program_(program),
      rules_(window, form, *this),
      follower_(form.ListBox1) {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = windowProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hIcon = ::LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
        wc.hIconSm =
            static_cast<HICON>(::LoadImageW(wc.hInstance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                            ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
        wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = WINDOW_CLASS;
        return ::RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    hwnd_ = ::CreateWindowExW(0, WINDOW_CLASS, wide(window_.title).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                              ::GetModuleHandleW(nullptr), this);
    dpi_ = ::GetDpiForWindow(hwnd_);
    if (dpi_ == 0) dpi_ = DESIGN_DPI;
    makeControls();
    const layout::Scale scale{static_cast<int>(dpi_), DESIGN_DPI};
    RECT r{0, 0, scale(window_.width), scale(window_.height)};
    ::AdjustWindowRectExForDpi(&r, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi_);
    ::SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
    refresh();
}

FormWindow::~FormWindow() {
    if (hwnd_ != nullptr) {
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd_);
    }
    for (Item& item : items_)
        if (item.font != nullptr) ::DeleteObject(item.font);
    if (dialogFont_ != nullptr) ::DeleteObject(dialogFont_);
    for (auto& [colour, b] : brushes_) ::DeleteObject(b);
}

void FormWindow::makeFonts() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi_);
    LOGFONTW base = metrics.lfMessageFont;
    if (dialogFont_ != nullptr) ::DeleteObject(dialogFont_);
    dialogFont_ = ::CreateFontIndirectW(&base);
    const layout::Scale scale{static_cast<int>(dpi_), DESIGN_DPI};
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const layout::Font& own = window_.controls[i].font;
        Item& item = items_[i];
        if (own.pixels > 0) {
            if (item.font != nullptr) ::DeleteObject(item.font);
            LOGFONTW f = base;
            f.lfHeight = scale(own.pixels);  // positive: the whole character cell
            f.lfWidth = 0;
            f.lfWeight = own.bold ? FW_BOLD : FW_NORMAL;
            item.font = ::CreateFontIndirectW(&f);
        }
        if (item.hwnd != nullptr)
            ::SendMessageW(item.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(item.font ? item.font : dialogFont_), TRUE);
    }
}

void FormWindow::makeControls() {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    items_.resize(window_.controls.size());
    makeFonts();
    toolTip_ = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, instance, nullptr);
    // Tab follows the description, not the order of the controls, so that a pick list can lie
    // on top of the field it covers and still come after it.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const layout::Control& c = window_.controls[i];
        Item& item = items_[i];
        const wchar_t* cls = L"BUTTON";
        std::wstring text = withCrLf(c.caption);
        DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
        DWORD exStyle = 0;
        switch (c.kind) {
            case layout::Kind::Label:
            case layout::Kind::Feedback:
                cls = L"STATIC";
                // SS_NOTIFY: clicks for a caption, the pointer for the feedback line's tool tip.
                style |= SS_LEFT | SS_NOTIFY | SS_NOPREFIX | (c.kind == layout::Kind::Feedback ? SS_CENTERIMAGE : 0);
                if (c.kind == layout::Kind::Feedback) feedback_ = i;
                break;
            case layout::Kind::Edit:
                cls = L"EDIT";
                style |= ES_AUTOHSCROLL | WS_TABSTOP;
                exStyle |= WS_EX_CLIENTEDGE;
                text = wide(c.field(form_)->text());
                if (c.file != layout::FileUse::None) exStyle |= WS_EX_ACCEPTFILES;
                break;
            case layout::Kind::Button:
                text = wide(layout::captionWithMnemonic(c));
                // A button whose colour the program sets draws itself: themed buttons take no colour.
                style |= WS_TABSTOP | (c.colour ? BS_OWNERDRAW : BS_PUSHBUTTON);
                break;
            case layout::Kind::Toggle:
                text = wide(layout::captionWithMnemonic(c));
                style |= WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE;
                break;
            case layout::Kind::CheckBox:
                style |= WS_TABSTOP | BS_AUTOCHECKBOX;
                break;
            case layout::Kind::PickList:
                cls = L"COMBOBOX";
                style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
                // A list the model hides is hidden from the start, before the window shows.
                if (!c.list(form_)->visible) style &= ~static_cast<DWORD>(WS_VISIBLE);
                break;
            case layout::Kind::MessageList:
                cls = L"LISTBOX";
                style |= WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY;
                exStyle |= WS_EX_CLIENTEDGE;
                list_ = i;
                break;
        }
        item.hwnd =
            ::CreateWindowExW(exStyle, cls, text.c_str(), style, 0, 0, 0, 0, hwnd_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(FIRST_CONTROL_ID + i)), instance, nullptr);
        ::SendMessageW(item.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(item.font ? item.font : dialogFont_), FALSE);
        if (c.kind == layout::Kind::Edit)
            ::SetWindowSubclass(item.hwnd, editProc, 1, reinterpret_cast<DWORD_PTR>(this));
        if (c.toolTip != nullptr || c.kind == layout::Kind::Feedback) {
            std::wstring tip = c.toolTip != nullptr ? wide(c.toolTip) : std::wstring();
            TTTOOLINFOW info{};
            info.cbSize = sizeof info;
            info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            info.hwnd = hwnd_;
            info.uId = reinterpret_cast<UINT_PTR>(item.hwnd);
            info.lpszText = tip.data();
            ::SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        }
    }
    // Pick lists on top: they cover fields while the user picks.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (window_.controls[i].kind == layout::Kind::PickList)
            ::SetWindowPos(items_[i].hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Wide enough for a long line of the feedback line.
    ::SendMessageW(toolTip_, TTM_SETMAXTIPWIDTH, 0, ::GetSystemMetrics(SM_CXSCREEN));
}

std::optional<std::size_t> FormWindow::indexOf(HWND control) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].hwnd == control && control != nullptr) return i;
    return std::nullopt;
}

HBRUSH FormWindow::brush(COLORREF colour) {
    for (auto& [c, b] : brushes_)
        if (c == colour) return b;
    brushes_.emplace_back(colour, ::CreateSolidBrush(colour));
    return brushes_.back().second;
}

int FormWindow::textWidth(HWND control, const std::wstring& text) const {
    HDC dc = ::GetDC(control);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    return static_cast<int>(extent.cx);
}

void FormWindow::layOut() {
    RECT client;
    ::GetClientRect(hwnd_, &client);
    const layout::Scale scale{static_cast<int>(dpi_), DESIGN_DPI};
    HDWP batch = ::BeginDeferWindowPos(static_cast<int>(items_.size()));
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const layout::Control& c = window_.controls[i];
        HWND h = items_[i].hwnd;
        layout::Rect r = layout::placeOf(window_, c, form_, scale, client.right, client.bottom);
        // A combo box's height takes in its dropped rows.
        if (c.kind == layout::Kind::PickList) r.h += scale(DROPPED_ROWS_HEIGHT);
        if (c.kind == layout::Kind::Label) {
            // Labels take the size of their caption, so that no caption is ever cut off.
            HDC dc = ::GetDC(h);
            HGDIOBJ old = ::SelectObject(dc, items_[i].font ? items_[i].font : dialogFont_);
            RECT t{0, 0, 0, 0};
            const std::wstring text = textOf(h);
            ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_CALCRECT | DT_NOPREFIX);
            ::SelectObject(dc, old);
            ::ReleaseDC(h, dc);
            r.w = t.right + 1;
            r.h = t.bottom;
        }
        batch = ::DeferWindowPos(batch, h, nullptr, r.x, r.y, r.w, r.h, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::EndDeferWindowPos(batch);
}

void FormWindow::show() {
    ::ShowWindow(hwnd_, SW_SHOW);
    ::SetForegroundWindow(hwnd_);
    if (!shownBefore_ && window_.firstFocus != nullptr) focus(layout::indexOf(window_, window_.firstFocus));
    shownBefore_ = true;
}

void FormWindow::showWindow(layout::WindowId id) { program_.window(id).show(); }

void FormWindow::closeWindow() { ::PostMessageW(hwnd_, WM_CLOSE, 0, 0); }

void FormWindow::hideWindow() { ::ShowWindow(hwnd_, SW_HIDE); }

std::optional<model::SaveChoice> FormWindow::saveFile(const std::string& proposal,
                                                      const std::vector<model::SaveType>& types) {
    return dialogs_.saveFile(hwnd_, proposal, types);
}

void FormWindow::showError(const std::string& title, const std::string& text) {
    dialogs_.showError(hwnd_, title, text);
}

std::optional<std::string> FormWindow::askFileName(const layout::Control& control) {
    return dialogs_.chooseFile(hwnd_, control.file == layout::FileUse::Write, control.filters);
}

void FormWindow::dropDown(std::size_t list) {
    ::SetFocus(items_.at(list).hwnd);
    ::SendMessageW(items_[list].hwnd, CB_SHOWDROPDOWN, TRUE, 0);
}

bool FormWindow::available(std::size_t control) {
    HWND h = items_.at(control).hwnd;
    return ::IsWindowVisible(h) && ::IsWindowEnabled(h);
}

void FormWindow::focus(std::size_t control) {
    HWND h = items_.at(control).hwnd;
    ::SetFocus(h);
    // A field reached by the keyboard has its text selected, to be typed over.
    if (window_.controls[control].kind == layout::Kind::Edit) ::SendMessageW(h, EM_SETSEL, 0, -1);
}

std::vector<std::size_t> FormWindow::selectedRows() {
    HWND box = items_.at(list_.value()).hwnd;
    const auto n = static_cast<int>(::SendMessageW(box, LB_GETSELCOUNT, 0, 0));
    std::vector<int> rows(static_cast<std::size_t>(std::max(0, n)));
    if (n > 0) ::SendMessageW(box, LB_GETSELITEMS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(rows.data()));
    return {rows.begin(), rows.end()};
}

void FormWindow::selectRow(std::size_t row) {
    HWND box = items_.at(list_.value()).hwnd;
    ::SendMessageW(box, LB_SETSEL, FALSE, -1);
    ::SendMessageW(box, LB_SETSEL, TRUE, static_cast<LPARAM>(row));
    ::SendMessageW(box, LB_SETCARETINDEX, row, FALSE);
}

void FormWindow::copyText(const std::string& text) {
    const std::wstring w = withCrLf(text);
    if (!::OpenClipboard(hwnd_)) return;
    ::EmptyClipboard();
    if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (w.size() + 1) * sizeof(wchar_t))) {
        std::copy_n(w.c_str(), w.size() + 1, static_cast<wchar_t*>(::GlobalLock(memory)));
        ::GlobalUnlock(memory);
        if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) ::GlobalFree(memory);
    }
    ::CloseClipboard();
}

void FormWindow::command(std::size_t index, int code) {
    const layout::Control& c = window_.controls[index];
    Item& item = items_[index];
    switch (c.kind) {
        case layout::Kind::Edit:
            if (code == EN_CHANGE && !syncing_) {
                rules_.changed(index, utf8(textOf(item.hwnd)));
            } else if (code == EN_KILLFOCUS) {
                HWND next = focusGoesTo_;
                focusGoesTo_ = nullptr;
                HWND root = next != nullptr ? ::GetAncestor(next, GA_ROOT) : nullptr;
                layout::Leaving to = layout::Leaving::ToForeignWindow;
                if (root == hwnd_)
                    to = layout::Leaving::WithinWindow;
                else if (root != nullptr && program_.windowOf(root) != nullptr)
                    to = layout::Leaving::ToOwnWindow;
                rules_.left(index, to);
            }
            break;
        case layout::Kind::Button:
        case layout::Kind::Toggle:
            if (code == BN_CLICKED) rules_.clicked(index);
            break;
        case layout::Kind::CheckBox:
            if (code == BN_CLICKED && !syncing_)
                *c.state(form_) = ::SendMessageW(item.hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
            break;
        case layout::Kind::PickList:
            if (code == CBN_DROPDOWN) item.picked = -1;
            if (code == CBN_SELENDOK) item.picked = static_cast<int>(::SendMessageW(item.hwnd, CB_GETCURSEL, 0, 0));
            if (code == CBN_CLOSEUP) ::PostMessageW(hwnd_, CLOSED_UP, reinterpret_cast<WPARAM>(item.hwnd), 0);
            break;
        case layout::Kind::Label:
            if (code == STN_CLICKED) rules_.captionClicked(index);
            break;
        case layout::Kind::Feedback:
        case layout::Kind::MessageList:
            break;
    }
}

void FormWindow::contextMenu(LPARAM at) {
    HWND box = items_[*list_].hwnd;
    POINT p{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (p.x == -1 && p.y == -1) {  // from the keyboard: at the list's corner
        p = {0, 0};
        ::ClientToScreen(box, &p);
    } else {
        POINT inside = p;
        ::ScreenToClient(box, &inside);
        // The row under the pointer; below the last row the list names the nearest one.
        const auto hit = ::SendMessageW(box, LB_ITEMFROMPOINT, 0, MAKELPARAM(inside.x, inside.y));
        RECT row{};
        const bool onRow = HIWORD(hit) == 0 &&
                           ::SendMessageW(box, LB_GETITEMRECT, LOWORD(hit), reinterpret_cast<LPARAM>(&row)) != LB_ERR &&
                           ::PtInRect(&row, inside);
        rules_.rightClicked(onRow ? std::optional<std::size_t>(LOWORD(hit)) : std::nullopt);
    }
    HMENU menu = ::CreatePopupMenu();
    ::AppendMenuW(menu, MF_STRING | (rules_.canCopySelected() ? 0 : MF_GRAYED), 1, L"Kopieren\tStrg+C");
    ::AppendMenuW(menu, MF_STRING | (rules_.canCopyAll() ? 0 : MF_GRAYED), 2, L"Alles kopieren");
    const int chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, p.x, p.y, 0, hwnd_, nullptr);
    ::DestroyMenu(menu);
    if (chosen != 0) rules_.copy(chosen == 1);
}

void FormWindow::drawButton(const DRAWITEMSTRUCT& d) {
    const std::optional<std::size_t> i = indexOf(d.hwndItem);
    if (!i) return;
    const layout::Control& c = window_.controls[*i];
    RECT r = d.rcItem;
    const bool pressed = (d.itemState & ODS_SELECTED) != 0;
    const model::FieldColour colour = c.colour ? c.colour(form_)->colour : model::FieldColour::WindowBackground;
    const COLORREF back =
        colour == model::FieldColour::WindowBackground ? ::GetSysColor(COLOR_BTNFACE) : colourOf(colour);
    ::FillRect(d.hDC, &r, brush(back));
    ::DrawEdge(d.hDC, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    ::SetBkMode(d.hDC, TRANSPARENT);
    const std::wstring text = textOf(d.hwndItem);
    ::DrawTextW(d.hDC, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if ((d.itemState & ODS_FOCUS) != 0) {
        ::InflateRect(&r, -3, -3);
        ::DrawFocusRect(d.hDC, &r);
    }
}

void FormWindow::refresh() {
    syncing_ = true;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const layout::Control& c = window_.controls[i];
        HWND h = items_[i].hwnd;
        switch (c.kind) {
            case layout::Kind::Edit: {
                const std::wstring t = wide(c.field(form_)->text());
                if (textOf(h) != t) ::SetWindowTextW(h, t.c_str());
                ::InvalidateRect(h, nullptr, TRUE);
                break;
            }
            case layout::Kind::CheckBox:
                ::SendMessageW(h, BM_SETCHECK, *c.state(form_) ? BST_CHECKED : BST_UNCHECKED, 0);
                break;
            case layout::Kind::Toggle:
                ::SendMessageW(h, BM_SETCHECK, c.pressed(form_) ? BST_CHECKED : BST_UNCHECKED, 0);
                break;
            case layout::Kind::Button:
                if (c.colour != nullptr) ::InvalidateRect(h, nullptr, TRUE);
                break;
            case layout::Kind::PickList: {
                const model::PickList& list = *c.list(form_);
                bool same = static_cast<std::size_t>(::SendMessageW(h, CB_GETCOUNT, 0, 0)) == list.items.size();
                for (std::size_t k = 0; same && k < list.items.size(); ++k)
                    same = rowText(h, CB_GETLBTEXTLEN, CB_GETLBTEXT, k) == wide(list.items[k]);
                if (!same) {
                    ::SendMessageW(h, CB_RESETCONTENT, 0, 0);
                    int widest = 0;
                    for (const std::string& s : list.items) {
                        const std::wstring w = wide(s);
                        ::SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(w.c_str()));
                        widest = std::max(widest, textWidth(h, w));
                    }
                    // The dropped rows are as wide as their longest entry, never cut to the field.
                    const int room = 2 * ::GetSystemMetrics(SM_CXEDGE) + ::GetSystemMetrics(SM_CXVSCROLL) + 8;
                    ::SendMessageW(h, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest + room), 0);
                }
                if (::SendMessageW(h, CB_GETCURSEL, 0, 0) != list.itemIndex)
                    ::SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(list.itemIndex), 0);
                // Its own style, not IsWindowVisible: before the window shows, no child is visible.
                const bool shown = (::GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE) != 0;
                if (list.visible != shown) ::ShowWindow(h, list.visible ? SW_SHOWNA : SW_HIDE);
                break;
            }
            default:
                break;
        }
    }
    if (feedback_) {
        HWND h = items_[*feedback_].hwnd;
        std::wstring t = wide(form_.Feedback_1.text);
        if (textOf(h) != t) ::SetWindowTextW(h, t.c_str());
        ::InvalidateRect(h, nullptr, TRUE);
        // The whole text on hover, also where the line is too narrow for it.
        TTTOOLINFOW info{};
        info.cbSize = sizeof info;
        info.hwnd = hwnd_;
        info.uId = reinterpret_cast<UINT_PTR>(h);
        info.lpszText = t.data();
        ::SendMessageW(toolTip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    }
    refreshList();
    // The model's widths (the compatibility display) take effect through the layout.
    layOut();
    syncing_ = false;
}

void FormWindow::refreshList() {
    if (!list_) return;
    HWND box = items_[*list_].hwnd;
    const layout::ListFollower::Batch batch = follower_.take();
    if (batch.clearFirst) {
        ::SendMessageW(box, LB_RESETCONTENT, 0, 0);
        listExtent_ = 0;
    }
    if (batch.lines.empty()) return;
    ::SendMessageW(box, WM_SETREDRAW, FALSE, 0);
    // The list scrolls sideways as far as its longest line reaches.
    const layout::Scale scale{static_cast<int>(dpi_), DESIGN_DPI};
    for (const std::string& line : batch.lines) {
        const std::wstring w = wide(line);
        ::SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(w.c_str()));
        listExtent_ = std::max(listExtent_, textWidth(box, w) + scale(8));
    }
    ::SendMessageW(box, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(listExtent_), 0);
    ::SendMessageW(box, WM_SETREDRAW, TRUE, 0);
    const auto count = ::SendMessageW(box, LB_GETCOUNT, 0, 0);
    ::SendMessageW(box, LB_SETTOPINDEX, static_cast<WPARAM>(count > 0 ? count - 1 : 0), 0);
    ::InvalidateRect(box, nullptr, TRUE);
}

bool FormWindow::preTranslate(const MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    const std::optional<std::size_t> focused = indexOf(msg.hwnd);
    const bool dropped = focused && window_.controls[*focused].kind == layout::Kind::PickList &&
                         ::SendMessageW(msg.hwnd, CB_GETDROPPEDSTATE, 0, 0) != 0;
    if (msg.wParam == VK_TAB && !dropped && !keyDown(VK_CONTROL) && !keyDown(VK_MENU)) {
        // In the description's order, skipping what is hidden or disabled.
        if (const auto next = rules_.nextInTab(focused, keyDown(VK_SHIFT))) focus(*next);
        return true;
    }
    return rules_.key(focused, chordOf(msg), dropped);
}

LRESULT CALLBACK FormWindow::editProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    auto* w = reinterpret_cast<FormWindow*>(self);
    const std::optional<std::size_t> i = w->indexOf(hwnd);
    // Where the focus goes, for the field's EN_KILLFOCUS that follows: null when it goes to
    // another program.
    if (msg == WM_KILLFOCUS) w->focusGoesTo_ = reinterpret_cast<HWND>(wp);
    if (i && w->window_.controls[*i].file != layout::FileUse::None) {
        if (msg == WM_LBUTTONDBLCLK) {
            w->rules_.askFile(*i);
            return 0;
        }
        if (msg == WM_DROPFILES) {
            // One file, not a folder, answers as the file dialog would; anything else is refused.
            auto drop = reinterpret_cast<HDROP>(wp);
            std::optional<std::string> path;
            if (::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
                std::wstring name(static_cast<std::size_t>(::DragQueryFileW(drop, 0, nullptr, 0)) + 1, L'\0');
                name.resize(::DragQueryFileW(drop, 0, name.data(), static_cast<UINT>(name.size())));
                if (!name.empty() && !platform::isFolder(utf8(name))) path = utf8(name);
            }
            ::DragFinish(drop);
            if (path) w->rules_.dropped(*i, *path);
            return 0;
        }
    }
    return ::DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT CALLBACK FormWindow::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<FormWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        self->hwnd_ = hwnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<FormWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) return ::DefWindowProcW(hwnd, msg, wp, lp);
    return self->handle(msg, wp, lp);
}

LRESULT FormWindow::handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_COMMAND:
            if (const auto i = indexOf(reinterpret_cast<HWND>(lp))) command(*i, HIWORD(wp));
            return 0;
        case CLOSED_UP:
            if (const auto i = indexOf(reinterpret_cast<HWND>(wp))) {
                const int picked = std::exchange(items_[*i].picked, -1);
                rules_.closedUp(*i, picked >= 0 ? std::optional<std::int32_t>(picked) : std::nullopt);
            }
            return 0;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC: {
            const auto i = indexOf(reinterpret_cast<HWND>(lp));
            COLORREF back;
            if (i && window_.controls[*i].kind == layout::Kind::Edit)
                back = colourOf(window_.controls[*i].field(form_)->colour);
            else if (i && i == feedback_)
                back = colourOf(form_.Feedback_1.colour);
            else
                break;
            auto dc = reinterpret_cast<HDC>(wp);
            ::SetBkColor(dc, back);
            ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(brush(back));
        }
        case WM_DRAWITEM:
            drawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
            return TRUE;
        case WM_CONTEXTMENU:
            if (list_ && reinterpret_cast<HWND>(wp) == items_[*list_].hwnd) {
                contextMenu(lp);
                return 0;
            }
            break;
        case WM_ACTIVATE:
            // The control that had the focus gets it back when the window is active again.
            if (LOWORD(wp) == WA_INACTIVE) {
                HWND focus = ::GetFocus();
                if (focus != nullptr && ::IsChild(hwnd_, focus)) lastFocus_ = focus;
            } else if (lastFocus_ != nullptr && ::IsWindowVisible(lastFocus_)) {
                ::SetFocus(lastFocus_);
                return 0;
            }
            break;
        case WM_SIZE:
            layOut();
            return 0;
        case WM_GETMINMAXINFO: {
            // Never smaller than designed.
            const layout::Scale scale{static_cast<int>(dpi_), DESIGN_DPI};
            RECT r{0, 0, scale(window_.width), scale(window_.height)};
            ::AdjustWindowRectExForDpi(&r, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi_);
            auto* info = reinterpret_cast<MINMAXINFO*>(lp);
            info->ptMinTrackSize = {r.right - r.left, r.bottom - r.top};
            return 0;
        }
        case WM_DPICHANGED: {
            dpi_ = HIWORD(wp);
            makeFonts();
            const auto* r = reinterpret_cast<const RECT*>(lp);
            ::SetWindowPos(hwnd_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            layOut();
            return 0;
        }
        case WM_CLOSE:
            // The main window ends the program; the others are hidden and keep their state.
            if (window_.id == layout::WindowId::Main)
                ::PostQuitMessage(0);
            else
                hideWindow();
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace win32
