// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tvelkamorin.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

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
    auto* source = addEdit("AWL_Quelle_Name_Edit", m.AWL_Quelle_Name_Edit, 137, 75, 564, 24);
    onDoubleClick(source, [this] { model_.Hole_AWL_DateiName_ButtonClick(chooseFile(false)); });
    onFileDrop(source, [this](const std::string& path) { model_.Hole_AWL_DateiName_ButtonClick(path); });
    auto* read = addButton("LeseAWLQuelle_Button", "Lese AWLQuelle", 706, 75, 148, 24,
                           [this] { model_.LeseAWLQuelle_ButtonClick(); });
    buddy(sourceLabel, source);
    anchor(source, GrowRight);
    anchor(read, MoveRight);

    buddy(addLabel("Label8", "Meldenummer (Anfang)", 19, 113, 135, 17),
          onEditingDone(addEdit("Edit_Meldenummer", m.Edit_Meldenummer, 164, 110, 90, 24),
                        [this] { model_.Edit_MeldenummerChange(); }));
    auto* count = addEdit("MeldeAnzahl_Edit", m.MeldeAnzahl_Edit, 394, 110, 45, 24);
    buddy(addLabel("Label15", "Anzahl Meldungen\n( mehrfaches von 16)", 263, 113, 121, 36), count);
    count->setToolTip("Die Zahl muß Vielfaches von 16 sein");
    onEditingDone(count, [this] { model_.MeldeAnzahl_EditChange(); });
    buddy(addLabel("Label9", "Meldeklasse", 467, 113, 74, 17),
          addEdit("Meldeklasse_Edit", m.Meldeklasse_Edit, 551, 110, 130, 24));
    buddy(addLabel("Label19", "Sprache", 702, 113, 49, 17), addEdit("Sprache_Edit", m.Sprache_Edit, 755, 110, 58, 24));

    buddy(addLabel("Label7", "Triggervariable ", 52, 153, 87, 17),
          addEdit("Edit_Triggervariable", m.Edit_Triggervariable, 219, 149, 145, 24));
    buddy(addLabel("Label10", "Bitnummer (Start)", 371, 153, 104, 17),
          onEditingDone(addEdit("TriggerBitNr_Edit", m.TriggerBitNr_Edit, 482, 149, 50, 24),
                        [this] { model_.TriggerBitNr_EditChange(); }));
    buddy(addLabel("Label17", "DB-Nr", 549, 153, 36, 17),
          addEdit("TriggerDB_Nr_Edit", m.TriggerDB_Nr_Edit, 596, 149, 225, 24));

    auto* hmi = addCheckBox("Ack_hmi_Checkbox", m.Ack_hmi_Checkbox, 11, 182, 23, 21);
    // Its second line starts below the tag field beside it, so the field covers none of it.
    buddy(addLabel("Label11", "Quittiervariable lesen\n(in diese Variable SCHREIBT das OP !!)", 52, 187, 230, 36), hmi);
    addEdit("QuittiervariableLesen_Edit", m.QuittiervariableLesen_Edit, 219, 176, 145, 24);
    buddy(addLabel("Label12", "Bitnummer (Start)", 371, 180, 104, 17),
          onEditingDone(addEdit("QuittierbitLesenNr_Edit", m.QuittierbitLesenNr_Edit, 482, 176, 50, 24),
                        [this] { model_.TriggerBitNr_EditChange(); }));
    buddy(addLabel("Label18", "DB-Nr", 549, 181, 36, 17),
          addEdit("QuittierDB_Nr_Edit", m.QuittierDB_Nr_Edit, 596, 176, 226, 24));

    auto* plc = addCheckBox("Ack_plc_Checkbox", m.Ack_plc_Checkbox, 11, 222, 23, 21);
    buddy(addLabel("Label13",
                   "Quittiervariable schreiben.. \nper Definition gleiches Array wie Triggervariable\n(aus dieser "
                   "Variablen LIEST das OP !!)",
                   52, 222, 272, 55),
          plc);
    buddy(addLabel("Label14", "Bitnummer (Start)", 371, 225, 104, 17),
          onEditingDone(addEdit("QuittierbitSchreiben_Edit", m.QuittierbitSchreiben_Edit, 483, 222, 50, 24),
                        [this] { model_.QuittierbitSchreiben_EditEditingDone(); }));

    auto* importLabel = addLabel("Label4", "WinFlex-\nImport-Datei:", 11, 283, 100, 43, 16, true);
    auto* importName = addEdit("WinFlex_AlarmsName_Edit", m.WinFlex_AlarmsName_Edit, 137, 292, 564, 24);
    buddy(importLabel, importName);
    // The import file is written, so the dialog takes a new name too.
    onDoubleClick(importName, [this] { model_.WinFlex_AlarmsName_OnDblClick(chooseFile(true)); });
    onFileDrop(importName, [this](const std::string& path) { model_.WinFlex_AlarmsName_OnDblClick(path); });
    auto* write = addButton("Schreibe_WinCCF_Button", "Import-Datei schreiben", 706, 292, 148, 24,
                            [this] { model_.Schreibe_WinCCF_ButtonClick(); });
    anchor(importName, GrowRight);
    anchor(write, MoveRight);
    // Above its twin, in the free corner right of the acknowledge rows: nothing else moves.
    anchor(addButton("TIA_Tabelle_Button", "TIA-Tabelle schreiben", 706, 262, 148, 24,
                     [this] {
                         model_.TIA_Tabelle_ButtonClick([this](const std::string& p) { return saveWorkbook(p); });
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
    if (compat_ != nullptr && compat_->isChecked() != model_.WinccCompatMode()) compat_->setChecked(model_.WinccCompatMode());
}

void TVelkamorin::setOtherWindows(QWidget* newSource, QWidget* exportWindow) {
    newSource_ = newSource;
    exportWindow_ = exportWindow;
}

void TVelkamorin::showWindow(QWidget* w) {
    if (w == nullptr) return;
    w->show();
    w->raise();
    w->activateWindow();
}

void TVelkamorin::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program; the other windows go with it.
    if (newSource_ != nullptr) newSource_->close();
    if (exportWindow_ != nullptr) exportWindow_->close();
    event->accept();
    QCoreApplication::quit();
}

}  // namespace ui
