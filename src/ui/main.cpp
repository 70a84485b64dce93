// Velkamorin: keeps the bit alarms of an S7 data block and a WinCC flexible alarm list in step.

#include <QApplication>
#include <QStyleFactory>

#include "app/application.h"
#include "ui/tneue_awl_quelle_erzeugen.h"
#include "ui/tvelkamorin.h"
#include "ui/twcc_lesen_form.h"

int main(int argc, char* argv[]) {
    QApplication qapp(argc, argv);
    // Fusion draws the background colours the windows use as signals on every platform.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setApplicationName("Velkamorin");
    // The layout's pixel positions were drawn for a compact dialog font.
    QFont font = QApplication::font();
    font.setPixelSize(12);
    QApplication::setFont(font);
    QApplication::setQuitOnLastWindowClosed(false);

    app::Application application;
    const ui::Dialogs dialogs = ui::qtDialogs();
    ui::TVelkamorin mainWindow(application.main, dialogs);
    ui::TNeue_AWL_Quelle_Erzeugen newSource(application.newSource, dialogs);
    ui::TWCC_lesen_Form exportWindow(application.exportWindow, dialogs);
    mainWindow.setOtherWindows(&newSource, &exportWindow);
    mainWindow.show();
    return QApplication::exec();
}
