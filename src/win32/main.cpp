// SPDX-License-Identifier: GPL-3.0-or-later
// Velkamorin for Windows: the three windows as native controls.

#include "layout/start.h"
#include "win32/win32.h"

int main() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(win32::utf8(argv[i]));
    ::LocalFree(argv);
    const layout::Start start = layout::startOf(args);
    // A program of the window subsystem has no console to print to: it answers in a message box.
    if (const auto a = layout::answerOf(start, "velkamorin", VELKAMORIN_VERSION)) {
        ::MessageBoxW(nullptr, win32::wide(a->text).c_str(), win32::wide(layout::ERROR_TITLE).c_str(),
                      MB_OK | (a->error ? MB_ICONERROR : MB_ICONINFORMATION));
        return a->status;
    }
    return win32::runProgram(start.file);
}
