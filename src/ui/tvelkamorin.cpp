// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tvelkamorin.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <utility>

namespace ui {

TVelkamorin::TVelkamorin(app::Velkamorin& m, Dialogs dialogs, QWidget* parent)
    : FormWindow(m, dialogs, parent), model_(m) {
    setObjectName("Velkamorin");
    setWindowTitle("Velkamorin");
    designSize(875, 618);

    addLabel("Label1", "Velkam für WinCCFlex", 11, 16, 269, 32, 27, false, "Sans");
    addLabel("Label3", "V 1.1 vom 20.09.2010", 11, 48, 127, 17);
    auto* compatLabel = addLabel("Label6", "Display WinCC flex Kompatibilität", 437, 8, 196, 17);
    compat_ = addButton("WinccCompatMode", "WinCC Flex- kompatibel", 456, 28, 170, 32,
                        [this] { model_.WinccCompatModeClick(); });
    buddy(compatLabel, compat_);
    compat_->setCheckable(true);

    auto* sourceLabel = addLabel("Label16", "S7-AWL-Quelle", 11, 79, 114, 20, 16, true);
    addLabel("Label5", "(Doppelklick auf Dateiname öffnet Browser)", 182, 60, 249, 17);
    addFileName(sourceLabel, "AWL_Quelle_Name_Edit", m.AWL_Quelle_Name_Edit, QRect(137, 75, 564, 24), FileUse::Read,
                [this](const auto& chosen) { model_.Hole_AWL_DateiName_ButtonClick(chosen); });
    anchor(addButton("LeseAWLQuelle_Button", "Lese AWLQuelle", 706, 75, 148, 24,
                     [this] { model_.LeseAWLQuelle_ButtonClick(); }),
           MoveRight);

    addParameterBlock(m, ParameterLayout::Main, m.checks());

    auto* importLabel = addLabel("Label4", "WinFlex-\nImport-Datei:", 11, 283, 100, 43, 16, true);
    addFileName(importLabel, "WinFlex_AlarmsName_Edit", m.WinFlex_AlarmsName_Edit, QRect(137, 292, 564, 24),
                FileUse::Write, [this](const auto& chosen) { model_.WinFlex_AlarmsName_OnDblClick(chosen); });
    anchor(addButton("Schreibe_WinCCF_Button", "Import-Datei schreiben", 706, 292, 148, 24,
                     [this] { model_.Schreibe_WinCCF_ButtonClick(); }),
           MoveRight);
    // Above its twin, in the free corner right of the acknowledge rows: nothing else moves.
    anchor(addButton("TIA_Tabelle_Button", "TIA-Tabelle schreiben", 706, 262, 148, 24,
                     [this] {
                         model_.TIA_Tabelle_ButtonClick(
                             [this](const std::string& p, const std::vector<std::string>& types) {
                                 return saveWorkbook(p, types);
                             });
                     }),
           MoveRight);

    anchor(addFeedback(11, 330, 729, 25), GrowRight);
    anchor(addMessageList(11, 362, 729, 204), GrowRight | GrowDown);
    anchor(addButton("Listbox_Reset", "Melde-Reset", 760, 362, 90, 32, [this] { model_.Listbox1_Clear_ButtonClick(); }),
           MoveRight);
    anchor(addButton("Ende_Button", "ENDE", 760, 408, 90, 32, [this] { close(); }), MoveRight);

    anchor(addLabel("Label20", "Zu Projektbeginn: ", 87, 584, 141, 20, 16, true), MoveDown);
    anchor(addButton("Erzeuge_neue_AWLQuelle_Button", "Erzeuge neue AWLQuelle", 232, 580, 236, 28,
                     [this] { showWindow(newSource_); }),
           MoveDown);
    anchor(addButton("Wcc_zu_AWL", "Erzeuge AWL-Quelle aus WinCCFlex", 479, 580, 236, 28,
                     [this] { showWindow(exportWindow_); }),
           MoveDown);

    for (auto* box : findChildren<QCheckBox*>()) box->setFocusPolicy(Qt::StrongFocus);
    orderTabsByLayout();
    compat_->setFocus();
    refresh();
}

void TVelkamorin::refreshWindow() {
    if (compat_ != nullptr && compat_->isChecked() != model_.WinccCompatMode())
        compat_->setChecked(model_.WinccCompatMode());
}

void TVelkamorin::setOtherWindows(LateWindow newSource, LateWindow exportWindow) {
    newSource_ = std::move(newSource);
    exportWindow_ = std::move(exportWindow);
}

void TVelkamorin::showWindow(const LateWindow& window) {
    QWidget* w = window ? window(true) : nullptr;
    if (w == nullptr) return;
    w->show();
    w->raise();
    w->activateWindow();
}

void TVelkamorin::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program; the other windows go with it. One never
    // opened is not made just to be closed.
    for (const LateWindow* window : {&newSource_, &exportWindow_}) {
        QWidget* w = *window ? (*window)(false) : nullptr;
        if (w != nullptr) w->close();
    }
    event->accept();
    QCoreApplication::quit();
}

}  // namespace ui
