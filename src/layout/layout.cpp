// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/layout.h"

#include <algorithm>
#include <cctype>

namespace layout {

bool takesFocus(Kind kind) { return kind != Kind::Label && kind != Kind::Feedback; }

std::string filterText(const FileFilter& filter) { return std::string(filter.name) + " (" + filter.patterns + ")"; }

namespace {

bool sameLetter(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

std::string captionWithMnemonic(const Control& control) {
    std::string out;
    bool marked = control.mnemonic == 0;
    for (const char c : std::string_view(control.caption)) {
        if (c == '&') out += '&';
        if (!marked && sameLetter(c, control.mnemonic)) {
            out += '&';
            marked = true;
        }
        out += c;
    }
    return out;
}

std::size_t byMnemonic(const Window& window, char letter) {
    for (std::size_t i = 0; i < window.controls.size(); ++i)
        if (window.controls[i].mnemonic != 0 && sameLetter(window.controls[i].mnemonic, letter)) return i;
    return window.controls.size();
}

void orderTabs(Window& window) {
    std::vector<std::size_t> focusable;
    std::vector<Rect> places;
    for (std::size_t i = 0; i < window.controls.size(); ++i) {
        if (!takesFocus(window.controls[i].kind)) continue;
        focusable.push_back(i);
        places.push_back(window.controls[i].at);
    }
    window.tabOrder.clear();
    for (const std::size_t i : readingOrder(places)) window.tabOrder.push_back(focusable[i]);
}

const Control* find(const Window& window, std::string_view name) {
    const std::size_t i = indexOf(window, name);
    return i < window.controls.size() ? &window.controls[i] : nullptr;
}

std::size_t indexOf(const Window& window, std::string_view name) {
    for (std::size_t i = 0; i < window.controls.size(); ++i)
        if (window.controls[i].name == name) return i;
    return window.controls.size();
}

const Window& window(WindowId id) {
    switch (id) {
        case WindowId::NewSource:
            return newSourceWindow();
        case WindowId::Export:
            return exportWindow();
        case WindowId::Main:
            break;
    }
    return mainWindow();
}

std::vector<std::size_t> readingOrder(const std::vector<Rect>& places) {
    std::vector<std::size_t> indices(places.size());
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i;
    std::stable_sort(indices.begin(), indices.end(),
                     [&places](std::size_t a, std::size_t b) { return places[a].y < places[b].y; });
    // A row is the topmost remaining control and every control whose top lies within its
    // height: fields of one row are not all aligned to the pixel, and buttons beside a tall
    // list belong to the list's row.
    std::vector<std::size_t> ordered;
    for (auto first = indices.begin(); first != indices.end();) {
        const int bottom = places[*first].y + places[*first].h;
        auto last =
            std::find_if(first, indices.end(), [&places, bottom](std::size_t i) { return places[i].y >= bottom; });
        std::vector<std::size_t> row(first, last);
        std::stable_sort(row.begin(), row.end(), [&places](std::size_t a, std::size_t b) {
            return places[a].x != places[b].x ? places[a].x < places[b].x : places[a].y < places[b].y;
        });
        ordered.insert(ordered.end(), row.begin(), row.end());
        first = last;
    }
    return ordered;
}

}  // namespace layout
