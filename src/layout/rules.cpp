// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/rules.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace layout {

int Scale::operator()(int designed) const { return static_cast<int>((std::int64_t{designed} * num + den / 2) / den); }

std::int32_t modelWidthOf(const Control& control, model::Form& form) {
    switch (control.kind) {
        case Kind::Edit:
            return control.field(form)->width;
        case Kind::Feedback:
            return form.Feedback_1.width;
        case Kind::MessageList:
            return form.ListBox1.width;
        default:
            return 0;
    }
}

Rect placeOf(const Window& window, const Control& control, model::Form& form, Scale scale, int clientWidth,
             int clientHeight) {
    const int dx = std::max(0, clientWidth - scale(window.width));
    const int dy = std::max(0, clientHeight - scale(window.height));
    const std::int32_t kept = modelWidthOf(control, form);
    const int w = kept > 0 ? kept : control.at.w;
    Rect r{scale(control.at.x), scale(control.at.y), scale(w), scale(control.at.h)};
    if ((control.anchors & GrowRight) != 0 && w == control.at.w) r.w += dx;
    if ((control.anchors & MoveRight) != 0) r.x += dx;
    if ((control.anchors & GrowDown) != 0) r.h += dy;
    if ((control.anchors & MoveDown) != 0) r.y += dy;
    return r;
}

void Rules::run(const std::function<void()>& handler) {
    if (busy_ || !handler) return;
    busy_ = true;
    try {
        handler();
    } catch (const std::exception& e) {
        view_.refresh();
        view_.showError(ERROR_TITLE, e.what());
    }
    busy_ = false;
    view_.refresh();
}

void Rules::clicked(std::size_t control) {
    const Control& c = window_.controls.at(control);
    if (c.action != nullptr) run([this, &c] { c.action(form_, view_); });
    if (c.dropsDown == nullptr) return;
    const std::size_t list = indexOf(window_, c.dropsDown);
    if (list < window_.controls.size() && window_.controls[list].list(form_)->visible) view_.dropDown(list);
}

void Rules::changed(std::size_t edit, const std::string& text) {
    model::EditField* field = window_.controls.at(edit).field(form_);
    run([field, &text] { field->setText(text); });
}

void Rules::editingDone(std::size_t edit) {
    const Control& c = window_.controls.at(edit);
    if (c.action != nullptr) run([this, &c] { c.action(form_, view_); });
}

void Rules::left(std::size_t edit, Leaving to) {
    if (to == Leaving::WithinWindow || to == Leaving::ToOwnWindow) editingDone(edit);
}

void Rules::askFile(std::size_t edit) {
    const Control& c = window_.controls.at(edit);
    if (c.take != nullptr) run([this, &c] { c.take(form_, view_.askFileName(c)); });
}

void Rules::dropped(std::size_t edit, const std::string& path) {
    const Control& c = window_.controls.at(edit);
    if (c.take != nullptr) run([this, &c, &path] { c.take(form_, path); });
}

void Rules::closedUp(std::size_t list, std::optional<std::int32_t> picked) {
    const Control& c = window_.controls.at(list);
    model::PickList& pick = *c.list(form_);
    if (picked) {
        pick.itemIndex = *picked;
        run([this, &c] { c.action(form_, view_); });
        return;
    }
    struct Kept {
        model::PickList& list;
        std::int32_t index;
        ~Kept() { list.itemIndex = index; }
    };
    run([this, &c, &pick] {
        const Kept kept{pick, pick.itemIndex};
        pick.itemIndex = -1;
        c.action(form_, view_);
    });
}

bool Rules::captionClicked(std::size_t label) {
    const Control& c = window_.controls.at(label);
    if (c.names == nullptr) return false;
    const std::size_t named = indexOf(window_, c.names);
    if (named == window_.controls.size() || !view_.available(named)) return false;
    view_.focus(named);
    const Control& target = window_.controls[named];
    if (target.kind == Kind::CheckBox) {
        bool& ticked = *target.state(form_);
        ticked = !ticked;
        view_.refresh();
    }
    return true;
}

bool Rules::key(std::optional<std::size_t> focused, const Chord& k, bool listDropped) {
    if (listDropped) return false;
    const bool plain = !k.ctrl && !k.alt && !k.shift;
    if (k.key == Key::Escape && plain && window_.escape != nullptr) {
        clicked(indexOf(window_, window_.escape));
        return true;
    }
    if (k.key == Key::Letter && k.alt && !k.ctrl) {
        const std::size_t target = byMnemonic(window_, k.letter);
        if (target == window_.controls.size() || !view_.available(target)) return false;
        view_.focus(target);
        clicked(target);
        return true;
    }
    if (!focused) return false;
    const Control& c = window_.controls.at(*focused);
    switch (c.kind) {
        case Kind::Edit:
            // Return counts as leaving the field.
            if (k.key == Key::Return && plain) {
                editingDone(*focused);
                return true;
            }
            // The keyboard's way to a field's file dialog, as to the rows of a drop-down list.
            if (c.file != FileUse::None &&
                ((k.key == Key::F4 && plain) || (k.key == Key::Down && k.alt && !k.ctrl && !k.shift))) {
                askFile(*focused);
                return true;
            }
            break;
        case Kind::Button:
        case Kind::Toggle:
            // Return presses the focused button, as Space does; held down, it presses it once.
            if (k.key == Key::Return && plain) {
                if (!k.repeat) clicked(*focused);
                return true;
            }
            break;
        case Kind::MessageList:
            // Ctrl+C copies the selected lines, never the current line that is not selected.
            if (k.key == Key::Letter && (k.letter == 'c' || k.letter == 'C') && k.ctrl && !k.alt) {
                copy(true);
                return true;
            }
            break;
        default:
            break;
    }
    return false;
}

void Rules::rightClicked(std::optional<std::size_t> row) {
    if (!row || *row >= form_.ListBox1.lines().size()) return;
    const std::vector<std::size_t> selected = view_.selectedRows();
    if (std::find(selected.begin(), selected.end(), *row) == selected.end()) view_.selectRow(*row);
}

void Rules::copy(bool selectedOnly) {
    const std::vector<std::string>& lines = form_.ListBox1.lines();
    std::vector<std::size_t> rows;
    if (selectedOnly) {
        rows = view_.selectedRows();
        // In list order, whatever order the user selected them in.
        std::sort(rows.begin(), rows.end());
    } else {
        for (std::size_t i = 0; i < lines.size(); ++i) rows.push_back(i);
    }
    std::string text;
    bool any = false;
    for (const std::size_t row : rows) {
        if (row >= lines.size()) continue;
        if (any) text += '\n';
        text += lines[row];
        any = true;
    }
    if (any) view_.copyText(text);
}

std::optional<std::size_t> Rules::nextInTab(std::optional<std::size_t> from, bool backward) {
    const std::vector<std::size_t>& order = window_.tabOrder;
    const std::size_t n = order.size();
    std::size_t i = backward ? 0 : n - 1;
    for (std::size_t k = 0; k < n; ++k)
        if (from && order[k] == *from) i = k;
    for (std::size_t step = 0; step < n; ++step) {
        i = (i + (backward ? n - 1 : 1)) % n;
        if (view_.available(order[i])) return order[i];
    }
    return std::nullopt;
}

ListFollower::ListFollower(model::MessageList& list) : list_(list) {
    pending_.lines = list.lines();
    list_.addObserver(this);
}

ListFollower::~ListFollower() { list_.removeObserver(this); }

ListFollower::Batch ListFollower::take() { return std::exchange(pending_, Batch{}); }

}  // namespace layout
