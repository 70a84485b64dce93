// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>
#include <cmath>
#include <exception>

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

/// Windows draws a line break in a static control only as CR LF.
std::wstring withCrLf(const std::string& caption) {
    std::wstring w;
    for (wchar_t c : wide(caption)) {
        if (c == L'\n') w += L'\r';
        w += c;
    }
    return w;
}

bool keyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

}  // namespace

/// A control, its description and what of the model it shows.
struct FormWindow::Item {
    const layout::Control* c;
    HWND hwnd = nullptr;
    HFONT font = nullptr;  ///< a font of its own; the dialog font when null
    model::EditField* field = nullptr;
    bool* state = nullptr;
    model::PickList* list = nullptr;
    model::Button* colour = nullptr;
    Item* names = nullptr;  ///< a label: the control it names
    int picked = -1;        ///< a pick list: the row clicked while it was dropped down
    bool shown = true;
};

/// Follows the model's message list; the lines reach the control in one batch per refresh.
class FormWindow::ListFollower final : public model::MessageList::Observer {
public:
    void appended(const std::string& line) override { pending.push_back(line); }
    void cleared() override {
        pending.clear();
        clearFirst = true;
    }
    std::vector<std::string> pending;
    bool clearFirst = false;
};

FormWindow::FormWindow(model::Form& form, const layout::Window& window, Dialogs& dialogs, Program& program)
    : form_(form), window_(window), dialogs_(dialogs), program_(program), follower_(std::make_unique<ListFollower>()) {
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
    for (const std::string& line : form_.ListBox1.lines()) follower_->pending.push_back(line);
    form_.ListBox1.addObserver(follower_.get());

    hwnd_ = ::CreateWindowExW(0, WINDOW_CLASS, wide(window_.title).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                              ::GetModuleHandleW(nullptr), this);
    dpi_ = ::GetDpiForWindow(hwnd_);
    if (dpi_ == 0) dpi_ = DESIGN_DPI;
    makeControls();
    RECT r{0, 0, scaled(window_.width), scaled(window_.height)};
    ::AdjustWindowRectExForDpi(&r, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi_);
    ::SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
    refresh();
}

FormWindow::~FormWindow() {
    form_.ListBox1.removeObserver(follower_.get());
    if (hwnd_ != nullptr) {
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd_);
    }
    for (auto& item : items_)
        if (item->font != nullptr) ::DeleteObject(item->font);
    if (dialogFont_ != nullptr) ::DeleteObject(dialogFont_);
    for (auto& [colour, b] : brushes_) ::DeleteObject(b);
}

int FormWindow::scaled(int v) const { return ::MulDiv(v, static_cast<int>(dpi_), DESIGN_DPI); }

void FormWindow::makeFonts() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi_);
    LOGFONTW base = metrics.lfMessageFont;
    if (dialogFont_ != nullptr) ::DeleteObject(dialogFont_);
    dialogFont_ = ::CreateFontIndirectW(&base);
    for (auto& item : items_) {
        if (item->c->font.pixels == 0) continue;
        if (item->font != nullptr) ::DeleteObject(item->font);
        LOGFONTW f = base;
        f.lfHeight = scaled(item->c->font.pixels);  // positive: the whole character cell
        f.lfWidth = 0;
        f.lfWeight = item->c->font.bold ? FW_BOLD : FW_NORMAL;
        item->font = ::CreateFontIndirectW(&f);
    }
    for (auto& item : items_)
        if (item->hwnd != nullptr)
            ::SendMessageW(item->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(item->font ? item->font : dialogFont_),
                           TRUE);
}

void FormWindow::makeControls() {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    for (const layout::Control& c : window_.controls) items_.push_back(std::make_unique<Item>(Item{&c}));
    makeFonts();
    toolTip_ = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, instance, nullptr);
    // Tab follows the description, not the order of the controls, so that a pick list can lie
    // on top of the field it covers and still come after it.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Item& item = *items_[i];
        const layout::Control& c = *item.c;
        const wchar_t* cls = L"BUTTON";
        std::wstring text = withCrLf(c.caption);
        DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
        DWORD exStyle = 0;
        int height = c.at.h;
        switch (c.kind) {
            case layout::Kind::Label:
                cls = L"STATIC";
                style |= SS_LEFT | SS_NOTIFY | SS_NOPREFIX;
                break;
            case layout::Kind::Feedback:
                cls = L"STATIC";
                style |= SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX;
                feedback_ = &item;
                break;
            case layout::Kind::Edit:
                cls = L"EDIT";
                style |= ES_AUTOHSCROLL | WS_TABSTOP;
                exStyle |= WS_EX_CLIENTEDGE;
                item.field = c.field(form_);
                text = wide(item.field->text());
                if (c.file != layout::FileUse::None) exStyle |= WS_EX_ACCEPTFILES;
                break;
            case layout::Kind::Button:
                item.colour = c.colour ? c.colour(form_) : nullptr;
                // A button whose colour the program sets draws itself: themed buttons take no colour.
                style |= WS_TABSTOP | (item.colour ? BS_OWNERDRAW : BS_PUSHBUTTON);
                break;
            case layout::Kind::Toggle:
                style |= WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE;
                break;
            case layout::Kind::CheckBox:
                style |= WS_TABSTOP | BS_AUTOCHECKBOX;
                item.state = c.state(form_);
                break;
            case layout::Kind::PickList:
                cls = L"COMBOBOX";
                style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
                item.list = c.list(form_);
                height += DROPPED_ROWS_HEIGHT;
                break;
            case layout::Kind::MessageList:
                cls = L"LISTBOX";
                style |= WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY;
                exStyle |= WS_EX_CLIENTEDGE;
                list_ = &item;
                break;
        }
        item.hwnd = ::CreateWindowExW(
            exStyle, cls, text.c_str(), style, scaled(c.at.x), scaled(c.at.y), scaled(c.at.w), scaled(height), hwnd_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(FIRST_CONTROL_ID + i)), instance, nullptr);
        ::SendMessageW(item.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(item.font ? item.font : dialogFont_), FALSE);
        if (c.kind == layout::Kind::Edit)
            ::SetWindowSubclass(item.hwnd, editProc, 1, reinterpret_cast<DWORD_PTR>(this));
        if (c.toolTip != nullptr) {
            std::wstring tip = wide(c.toolTip);
            TTTOOLINFOW info{};
            info.cbSize = sizeof info;
            info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            info.hwnd = hwnd_;
            info.uId = reinterpret_cast<UINT_PTR>(item.hwnd);
            info.lpszText = tip.data();
            ::SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        }
    }
    for (auto& item : items_)
        if (item->c->names != nullptr) item->names = itemNamed(item->c->names);
    // Pick lists on top: they cover fields while the user picks.
    for (auto& item : items_)
        if (item->c->kind == layout::Kind::PickList)
            ::SetWindowPos(item->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

FormWindow::Item* FormWindow::itemOf(HWND control) {
    for (auto& item : items_)
        if (item->hwnd == control) return item.get();
    return nullptr;
}

FormWindow::Item* FormWindow::itemNamed(const char* name) {
    const std::size_t i = layout::indexOf(window_, name);
    return i < items_.size() ? items_[i].get() : nullptr;
}

HBRUSH FormWindow::brush(COLORREF colour) {
    for (auto& [c, b] : brushes_)
        if (c == colour) return b;
    brushes_.emplace_back(colour, ::CreateSolidBrush(colour));
    return brushes_.back().second;
}

void FormWindow::layOut() {
    RECT client;
    ::GetClientRect(hwnd_, &client);
    const int dx = std::max(0, static_cast<int>(client.right) - scaled(window_.width));
    const int dy = std::max(0, static_cast<int>(client.bottom) - scaled(window_.height));
    HDWP batch = ::BeginDeferWindowPos(static_cast<int>(items_.size()));
    for (auto& item : items_) {
        const layout::Control& c = *item->c;
        // The compatibility display narrows some controls; a narrowed control keeps its width.
        std::int32_t modelWidth = 0;
        if (item->field != nullptr) modelWidth = item->field->width;
        if (item.get() == feedback_) modelWidth = form_.Feedback_1.width;
        if (item.get() == list_) modelWidth = form_.ListBox1.width;
        const int w = modelWidth > 0 ? modelWidth : c.at.w;
        int x = scaled(c.at.x), y = scaled(c.at.y), width = scaled(w), height = scaled(c.at.h);
        if ((c.anchors & layout::GrowRight) != 0 && w == c.at.w) width += dx;
        if ((c.anchors & layout::MoveRight) != 0) x += dx;
        if ((c.anchors & layout::GrowDown) != 0) height += dy;
        if ((c.anchors & layout::MoveDown) != 0) y += dy;
        if (c.kind == layout::Kind::PickList) height += scaled(DROPPED_ROWS_HEIGHT);
        if (c.kind == layout::Kind::Label) {
            // Labels take the size of their caption, so that no caption is ever cut off.
            HDC dc = ::GetDC(item->hwnd);
            HGDIOBJ old = ::SelectObject(dc, item->font ? item->font : dialogFont_);
            RECT r{0, 0, 0, 0};
            const std::wstring text = textOf(item->hwnd);
            ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOPREFIX);
            ::SelectObject(dc, old);
            ::ReleaseDC(item->hwnd, dc);
            width = r.right + 1;
            height = r.bottom;
        }
        batch = ::DeferWindowPos(batch, item->hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::EndDeferWindowPos(batch);
}

void FormWindow::show() {
    ::ShowWindow(hwnd_, SW_SHOW);
    ::SetForegroundWindow(hwnd_);
    if (!shownBefore_ && window_.firstFocus != nullptr)
        if (Item* first = itemNamed(window_.firstFocus)) ::SetFocus(first->hwnd);
    shownBefore_ = true;
}

void FormWindow::showWindow(layout::WindowId id) { program_.window(id).show(); }

void FormWindow::closeWindow() { ::PostMessageW(hwnd_, WM_CLOSE, 0, 0); }

void FormWindow::hideWindow() { ::ShowWindow(hwnd_, SW_HIDE); }

std::optional<model::SaveChoice> FormWindow::saveWorkbook(const std::string& proposal,
                                                          const std::vector<std::string>& types) {
    return dialogs_.saveWorkbook(hwnd_, proposal, types);
}

void FormWindow::run(const std::function<void()>& handler) {
    // One handler at a time. An event the running handler raises itself (a field losing the
    // focus as the handler's message box opens) is dropped, not run afterwards.
    if (inHandler_ || !handler) return;
    inHandler_ = true;
    try {
        handler();
    } catch (const std::exception& e) {
        refresh();
        dialogs_.showError(hwnd_, "Velkamorin", e.what());
    }
    inHandler_ = false;
    refresh();
}

void FormWindow::editingDone(Item& item) {
    if (item.c->action == nullptr) return;
    run([this, &item] { item.c->action(form_, *this); });
}

void FormWindow::askFile(Item& item) {
    const bool allowNew = item.c->file == layout::FileUse::Write;
    run([this, &item, allowNew] { item.c->take(form_, dialogs_.chooseFile(hwnd_, allowNew)); });
}

void FormWindow::click(Item& item) {
    run([this, &item] {
        if (item.c->action != nullptr) item.c->action(form_, *this);
    });
    if (item.c->dropsDown == nullptr) return;
    Item* list = itemNamed(item.c->dropsDown);
    if (list == nullptr || !list->list->visible) return;
    ::SetFocus(list->hwnd);
    ::SendMessageW(list->hwnd, CB_SHOWDROPDOWN, TRUE, 0);
}

void FormWindow::closedUp(Item& item) {
    model::PickList& list = *item.list;
    const int picked = item.picked;
    item.picked = -1;
    // Closing the list on an entry applies that entry; closing it without a choice is the
    // close-up with no selection, which changes nothing, and the list keeps its selection.
    if (picked >= 0) {
        list.itemIndex = picked;
        run([this, &item] { item.c->action(form_, *this); });
        return;
    }
    const std::int32_t kept = list.itemIndex;
    run([this, &item, &list, kept] {
        list.itemIndex = -1;
        item.c->action(form_, *this);
        list.itemIndex = kept;
    });
}

void FormWindow::command(Item& item, int code) {
    switch (item.c->kind) {
        case layout::Kind::Edit:
            if (code == EN_CHANGE && !syncing_) {
                const std::string text = utf8(textOf(item.hwnd));
                run([&item, &text] { item.field->setText(text); });
            } else if (code == EN_KILLFOCUS) {
                // Leaving the field for another control or window of the program is editing
                // done; another program taking the focus is not.
                HWND next = focusGoesTo_;
                focusGoesTo_ = nullptr;
                if (next != nullptr && program_.windowOf(::GetAncestor(next, GA_ROOT)) != nullptr) editingDone(item);
            }
            break;
        case layout::Kind::Button:
        case layout::Kind::Toggle:
            if (code == BN_CLICKED) click(item);
            break;
        case layout::Kind::CheckBox:
            if (code == BN_CLICKED && !syncing_)
                *item.state = ::SendMessageW(item.hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
            break;
        case layout::Kind::PickList:
            if (code == CBN_DROPDOWN) item.picked = -1;
            if (code == CBN_SELENDOK) item.picked = static_cast<int>(::SendMessageW(item.hwnd, CB_GETCURSEL, 0, 0));
            if (code == CBN_CLOSEUP) ::PostMessageW(hwnd_, CLOSED_UP, reinterpret_cast<WPARAM>(item.hwnd), 0);
            break;
        case layout::Kind::Label:
            // Clicking a label focuses the control it names, and ticks a check box.
            if (code == STN_CLICKED && item.names != nullptr && ::IsWindowVisible(item.names->hwnd)) {
                ::SetFocus(item.names->hwnd);
                if (item.names->c->kind == layout::Kind::CheckBox) ::SendMessageW(item.names->hwnd, BM_CLICK, 0, 0);
            }
            break;
        case layout::Kind::Feedback:
        case layout::Kind::MessageList:
            break;
    }
}

void FormWindow::copyMessages(bool selectedOnly) {
    HWND box = list_->hwnd;
    std::vector<int> rows;
    if (selectedOnly) {
        const int n = static_cast<int>(::SendMessageW(box, LB_GETSELCOUNT, 0, 0));
        if (n <= 0) return;
        rows.resize(static_cast<std::size_t>(n));
        ::SendMessageW(box, LB_GETSELITEMS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(rows.data()));
        std::sort(rows.begin(), rows.end());
    } else {
        const int n = static_cast<int>(::SendMessageW(box, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) rows.push_back(i);
    }
    if (rows.empty()) return;
    std::wstring text;
    for (const int row : rows) {
        std::wstring line(static_cast<std::size_t>(::SendMessageW(box, LB_GETTEXTLEN, row, 0)) + 1, L'\0');
        line.resize(
            static_cast<std::size_t>(::SendMessageW(box, LB_GETTEXT, row, reinterpret_cast<LPARAM>(line.data()))));
        if (!text.empty()) text += L"\r\n";
        text += line;
    }
    if (!::OpenClipboard(hwnd_)) return;
    ::EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(::GlobalLock(memory)));
        ::GlobalUnlock(memory);
        if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) ::GlobalFree(memory);
    }
    ::CloseClipboard();
}

void FormWindow::drawButton(const DRAWITEMSTRUCT& d) {
    Item* item = itemOf(d.hwndItem);
    if (item == nullptr) return;
    RECT r = d.rcItem;
    const bool pressed = (d.itemState & ODS_SELECTED) != 0;
    const COLORREF back = item->colour == nullptr || item->colour->colour == model::FieldColour::WindowBackground
                              ? ::GetSysColor(COLOR_BTNFACE)
                              : colourOf(item->colour->colour);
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
    for (auto& item : items_) {
        const layout::Control& c = *item->c;
        if (item->field != nullptr) {
            const std::wstring t = wide(item->field->text());
            if (textOf(item->hwnd) != t) ::SetWindowTextW(item->hwnd, t.c_str());
            ::InvalidateRect(item->hwnd, nullptr, TRUE);
        }
        if (item->state != nullptr)
            ::SendMessageW(item->hwnd, BM_SETCHECK, *item->state ? BST_CHECKED : BST_UNCHECKED, 0);
        if (c.pressed != nullptr)
            ::SendMessageW(item->hwnd, BM_SETCHECK, c.pressed(form_) ? BST_CHECKED : BST_UNCHECKED, 0);
        if (item->colour != nullptr) ::InvalidateRect(item->hwnd, nullptr, TRUE);
        if (item->list != nullptr) {
            const model::PickList& list = *item->list;
            bool same = static_cast<std::size_t>(::SendMessageW(item->hwnd, CB_GETCOUNT, 0, 0)) == list.items.size();
            for (std::size_t i = 0; same && i < list.items.size(); ++i) {
                std::wstring row(static_cast<std::size_t>(::SendMessageW(item->hwnd, CB_GETLBTEXTLEN, i, 0)) + 1,
                                 L'\0');
                row.resize(static_cast<std::size_t>(
                    ::SendMessageW(item->hwnd, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(row.data()))));
                same = row == wide(list.items[i]);
            }
            if (!same) {
                ::SendMessageW(item->hwnd, CB_RESETCONTENT, 0, 0);
                for (const std::string& s : list.items)
                    ::SendMessageW(item->hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(s).c_str()));
            }
            if (::SendMessageW(item->hwnd, CB_GETCURSEL, 0, 0) != list.itemIndex)
                ::SendMessageW(item->hwnd, CB_SETCURSEL, static_cast<WPARAM>(list.itemIndex), 0);
            if (list.visible != (::IsWindowVisible(item->hwnd) != FALSE))
                ::ShowWindow(item->hwnd, list.visible ? SW_SHOWNA : SW_HIDE);
        }
    }
    if (feedback_ != nullptr) {
        const std::wstring t = wide(form_.Feedback_1.text);
        if (textOf(feedback_->hwnd) != t) ::SetWindowTextW(feedback_->hwnd, t.c_str());
        ::InvalidateRect(feedback_->hwnd, nullptr, TRUE);
    }
    if (list_ != nullptr) {
        HWND box = list_->hwnd;
        if (follower_->clearFirst) {
            ::SendMessageW(box, LB_RESETCONTENT, 0, 0);
            listExtent_ = 0;
            follower_->clearFirst = false;
        }
        if (!follower_->pending.empty()) {
            ::SendMessageW(box, WM_SETREDRAW, FALSE, 0);
            // The list scrolls sideways as far as its longest line reaches.
            HDC dc = ::GetDC(box);
            HGDIOBJ old = ::SelectObject(dc, dialogFont_);
            for (const std::string& line : follower_->pending) {
                const std::wstring w = wide(line);
                ::SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(w.c_str()));
                SIZE extent{};
                ::GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &extent);
                listExtent_ = std::max(listExtent_, static_cast<int>(extent.cx) + scaled(8));
            }
            ::SelectObject(dc, old);
            ::ReleaseDC(box, dc);
            ::SendMessageW(box, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(listExtent_), 0);
            follower_->pending.clear();
            ::SendMessageW(box, WM_SETREDRAW, TRUE, 0);
            const auto count = ::SendMessageW(box, LB_GETCOUNT, 0, 0);
            ::SendMessageW(box, LB_SETTOPINDEX, static_cast<WPARAM>(count > 0 ? count - 1 : 0), 0);
            ::InvalidateRect(box, nullptr, TRUE);
        }
    }
    // The model's widths (the compatibility display) take effect through the layout.
    layOut();
    syncing_ = false;
}

bool FormWindow::preTranslate(const MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    const auto key = static_cast<int>(msg.wParam);
    Item* item = itemOf(msg.hwnd);
    const bool ctrl = keyDown(VK_CONTROL), alt = keyDown(VK_MENU), shift = keyDown(VK_SHIFT);
    // A dropped pick list keeps its keys: Return takes the row, Escape closes it.
    if (item != nullptr && item->list != nullptr && ::SendMessageW(item->hwnd, CB_GETDROPPEDSTATE, 0, 0)) return false;
    if (key == VK_TAB && !ctrl && !alt) {
        // In the description's order, skipping what is hidden or disabled.
        const auto& order = window_.tabOrder;
        const auto n = static_cast<std::ptrdiff_t>(order.size());
        // From outside the order, forward starts at the first control and backward at the last.
        std::ptrdiff_t i = shift ? 0 : n - 1;
        for (std::ptrdiff_t k = 0; k < n; ++k)
            if (item == items_[order[static_cast<std::size_t>(k)]].get()) i = k;
        for (std::ptrdiff_t step = 0; step < n; ++step) {
            i = (i + (shift ? n - 1 : 1)) % n;
            HWND next = items_[order[static_cast<std::size_t>(i)]]->hwnd;
            if (::IsWindowVisible(next) && ::IsWindowEnabled(next)) {
                ::SetFocus(next);
                if (items_[order[static_cast<std::size_t>(i)]]->field != nullptr)
                    ::SendMessageW(next, EM_SETSEL, 0, -1);
                break;
            }
        }
        return true;
    }
    if (key == VK_ESCAPE && !ctrl && !alt && !shift && window_.escape != nullptr) {
        if (Item* back = itemNamed(window_.escape)) click(*back);
        return true;
    }
    if (item == nullptr) return false;
    const layout::Kind kind = item->c->kind;
    if (key == VK_RETURN && !ctrl && !alt && !shift) {
        // Return counts as leaving a field, and presses the focused button, as Space does.
        if (kind == layout::Kind::Edit) {
            editingDone(*item);
            return true;
        }
        if (kind == layout::Kind::Button || kind == layout::Kind::Toggle) {
            ::SendMessageW(item->hwnd, BM_CLICK, 0, 0);
            return true;
        }
    }
    if (kind == layout::Kind::Edit && item->c->file != layout::FileUse::None &&
        ((key == VK_F4 && !ctrl && !alt && !shift) || (key == VK_DOWN && alt))) {
        askFile(*item);
        return true;
    }
    if (kind == layout::Kind::MessageList && ctrl && !alt && key == 'C') {
        copyMessages(true);
        return true;
    }
    return false;
}

LRESULT CALLBACK FormWindow::editProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    auto* w = reinterpret_cast<FormWindow*>(self);
    Item* item = w->itemOf(hwnd);
    // Where the focus goes, for the field's EN_KILLFOCUS that follows: null when it goes to
    // another program.
    if (msg == WM_KILLFOCUS) w->focusGoesTo_ = reinterpret_cast<HWND>(wp);
    if (item != nullptr && item->c->file != layout::FileUse::None) {
        if (msg == WM_LBUTTONDBLCLK) {
            w->askFile(*item);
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
            if (path) w->run([w, item, &path] { item->c->take(w->form_, path); });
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
            if (Item* item = itemOf(reinterpret_cast<HWND>(lp))) command(*item, HIWORD(wp));
            return 0;
        case CLOSED_UP:
            if (Item* item = itemOf(reinterpret_cast<HWND>(wp))) closedUp(*item);
            return 0;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC: {
            Item* item = itemOf(reinterpret_cast<HWND>(lp));
            auto dc = reinterpret_cast<HDC>(wp);
            COLORREF back;
            if (item != nullptr && item->field != nullptr) {
                back = colourOf(item->field->colour);
            } else if (item != nullptr && item == feedback_) {
                back = colourOf(form_.Feedback_1.colour);
            } else {
                break;
            }
            ::SetBkColor(dc, back);
            ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(brush(back));
        }
        case WM_DRAWITEM:
            drawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
            return TRUE;
        case WM_CONTEXTMENU:
            if (list_ != nullptr && reinterpret_cast<HWND>(wp) == list_->hwnd) {
                HMENU menu = ::CreatePopupMenu();
                const bool any = ::SendMessageW(list_->hwnd, LB_GETCOUNT, 0, 0) > 0;
                const bool selected = ::SendMessageW(list_->hwnd, LB_GETSELCOUNT, 0, 0) > 0;
                ::AppendMenuW(menu, MF_STRING | (selected ? 0 : MF_GRAYED), 1, L"Kopieren\tStrg+C");
                ::AppendMenuW(menu, MF_STRING | (any ? 0 : MF_GRAYED), 2, L"Alles kopieren");
                POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
                if (at.x == -1 && at.y == -1) {  // from the keyboard: at the list's corner
                    at = {0, 0};
                    ::ClientToScreen(list_->hwnd, &at);
                }
                const int chosen =
                    ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd_, nullptr);
                ::DestroyMenu(menu);
                if (chosen != 0) copyMessages(chosen == 1);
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
            RECT r{0, 0, scaled(window_.width), scaled(window_.height)};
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
