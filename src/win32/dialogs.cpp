// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>

#include "win32/win32.h"

namespace win32 {

namespace {

/// Room for a long path: the dialogs take names beyond MAX_PATH.
constexpr std::size_t NAME_ROOM = 32768;

class SystemDialogs final : public Dialogs {
public:
    std::optional<std::string> chooseFile(HWND owner, bool allowNew,
                                          const std::vector<layout::FileFilter>& filters) override {
        // Each type as its name, then its patterns separated by ";"; an empty pair ends the list.
        std::wstring filter;
        for (const layout::FileFilter& f : filters) {
            std::wstring patterns = wide(f.patterns);
            std::replace(patterns.begin(), patterns.end(), L' ', L';');
            filter += wide(layout::filterText(f)) + L'\0' + patterns + L'\0';
        }
        filter += L'\0';
        std::wstring name(NAME_ROOM, L'\0');
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = filters.empty() ? nullptr : filter.c_str();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = name.data();
        ofn.nMaxFile = static_cast<DWORD>(name.size());
        ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
        // Every writer of the program replaces a file of the same name without asking.
        const BOOL ok =
            allowNew ? ::GetSaveFileNameW(&ofn) : (ofn.Flags |= OFN_FILEMUSTEXIST, ::GetOpenFileNameW(&ofn));
        if (!ok) return std::nullopt;
        name.resize(name.find(L'\0'));
        return utf8(name);
    }

    std::optional<model::SaveChoice> saveFile(HWND owner, const std::string& proposal,
                                              const std::vector<model::SaveType>& types) override {
        std::wstring filter;
        for (const model::SaveType& type : types) {
            std::wstring patterns = wide(type.patterns);
            std::replace(patterns.begin(), patterns.end(), L' ', L';');
            filter += wide(type.name) + L" (" + wide(type.patterns) + L")" + L'\0' + patterns + L'\0';
        }
        filter += L'\0';
        // A name typed without extension gets the first type's; the dialog follows the type chosen.
        std::wstring extension;
        if (!types.empty()) {
            const std::string& first = types.front().patterns;
            const std::size_t dot = first.find('.');
            if (dot != std::string::npos) extension = wide(first.substr(dot + 1, first.find(' ', dot) - dot - 1));
        }
        std::wstring name = wide(proposal);
        name.resize(NAME_ROOM, L'\0');
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = filter.c_str();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = name.data();
        ofn.nMaxFile = static_cast<DWORD>(name.size());
        ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
        ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
        if (!::GetSaveFileNameW(&ofn)) return std::nullopt;
        name.resize(name.find(L'\0'));
        return model::SaveChoice{utf8(name), ofn.nFilterIndex > 0 ? ofn.nFilterIndex - 1 : 0};
    }

    void showError(HWND owner, const std::string& title, const std::string& text) override {
        ::MessageBoxW(owner, wide(text).c_str(), wide(title).c_str(), MB_OK | MB_ICONERROR);
    }
};

}  // namespace

Dialogs& systemDialogs() {
    static SystemDialogs dialogs;
    return dialogs;
}

}  // namespace win32
