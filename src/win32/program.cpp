// SPDX-License-Identifier: GPL-3.0-or-later

#include "layout/start.h"
#include "platform/files.h"
#include "win32/win32.h"

namespace win32 {

Program::Program(Dialogs& dialogs) : dialogs_(dialogs) {
    main_ = std::make_unique<FormWindow>(application_.main, layout::mainWindow(), dialogs_, *this);
}

// The windows go before the form models they follow.
Program::~Program() {
    export_.reset();
    newSource_.reset();
    main_.reset();
}

FormWindow& Program::window(layout::WindowId id) {
    switch (id) {
        case layout::WindowId::NewSource:
            if (!newSource_)
                newSource_ =
                    std::make_unique<FormWindow>(application_.newSource, layout::newSourceWindow(), dialogs_, *this);
            return *newSource_;
        case layout::WindowId::Export:
            if (!export_)
                export_ =
                    std::make_unique<FormWindow>(application_.exportWindow, layout::exportWindow(), dialogs_, *this);
            return *export_;
        case layout::WindowId::Main:
            break;
    }
    return *main_;
}

FormWindow* Program::windowOf(HWND hwnd) {
    for (FormWindow* w : {main_.get(), newSource_.get(), export_.get()})
        if (w != nullptr && w->handle() == hwnd) return w;
    return nullptr;
}

int Program::run(const std::optional<std::string>& file) {
    main_->show();
    if (file) {
        if (layout::openGiven(application_, platform::systemFileSystem(), *file) == layout::WindowId::Export)
            window(layout::WindowId::Export).show();
        else
            main_->refresh();
    }
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        FormWindow* w = windowOf(::GetAncestor(msg.hwnd, GA_ROOT));
        if (w != nullptr && w->preTranslate(msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

int runProgram(const std::optional<std::string>& file) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    Program program(systemDialogs());
    return program.run(file);
}

}  // namespace win32
