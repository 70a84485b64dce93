// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/startup.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QStyleFactory>
#include <QTranslator>

#include "layout/start.h"
#include "platform/files.h"
#include "ui/iconpixels.h"

namespace ui {

bool setUpApplication(QApplication& app) {
    // Fusion draws the background colours the windows use as signals on every platform.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setApplicationName("Velkamorin");
    QGuiApplication::setDesktopFileName("velkamorin");
    // From pixels decoded when the program was built: the image reader's plugin scan and the
    // PNG decoding cost the start about 5 ms.
    QIcon icon;
    for (std::size_t i = 0; i < ICON_PIXELS_COUNT; ++i) {
        const IconPixels& p = ICON_PIXELS[i];
        icon.addPixmap(QPixmap::fromImage(
            QImage(reinterpret_cast<const uchar*>(p.pixels), p.width, p.height, QImage::Format_ARGB32_Premultiplied)));
    }
    QApplication::setWindowIcon(icon);
    QApplication::setQuitOnLastWindowClosed(false);

    // The windows are German; so are the texts Qt draws into them, also under LANG=C.
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    auto* translator = new QTranslator(&app);
    if (!translator->load(german, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QApplication::installTranslator(translator);
    return true;
}

ProgramWindows::ProgramWindows(app::Application& application, Dialogs dialogs)
    : main(application.main, dialogs), application_(application), dialogs_(dialogs) {
    main.setOtherWindows([this](bool make) -> QWidget* { return make ? &newSource() : newSourceIfMade(); },
                         [this](bool make) -> QWidget* { return make ? &exportWindow() : exportWindowIfMade(); });
}

// Out of line: the windows' types are complete here.
ProgramWindows::~ProgramWindows() = default;

void ProgramWindows::open(const std::string& file) {
    if (layout::openGiven(application_, platform::systemFileSystem(), file) == layout::WindowId::Export)
        main.showWindow(layout::WindowId::Export);
    else
        main.refresh();
}

TNeue_AWL_Quelle_Erzeugen& ProgramWindows::newSource() {
    if (!newSource_) newSource_ = std::make_unique<TNeue_AWL_Quelle_Erzeugen>(application_.newSource, dialogs_);
    return *newSource_;
}

TWCC_lesen_Form& ProgramWindows::exportWindow() {
    if (!exportWindow_) exportWindow_ = std::make_unique<TWCC_lesen_Form>(application_.exportWindow, dialogs_);
    return *exportWindow_;
}

}  // namespace ui
