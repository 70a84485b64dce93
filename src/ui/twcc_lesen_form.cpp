// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/twcc_lesen_form.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace ui {

TWCC_lesen_Form::TWCC_lesen_Form(exportfile::WccLesenForm& m, Dialogs dialogs, QWidget* parent)
    : FormWindow(m, dialogs, parent), model_(m) {
    setObjectName("WCC_lesen_Form");
    setWindowTitle("WCC lesen");
    designSize(860, 705);

    addLabel("Label1", "Velkam für WinCCFlex", 11, 16, 269, 32, 27, false);
    addLabel("Label2", "WinCC-Export-Datei lesen und Erzeugen einer AWL-Quelle", 11, 56, 600, 26, 21, false);
    auto* exportLabel = addLabel("Label4", "WinFlex-Export-Datei:", 11, 103, 170, 20, 16, true);
    addLabel("Label5", "(Doppelklick auf Dateiname öffnet Browser)", 190, 84, 249, 17);
    auto* exportName = addEdit("WinFlex_AlarmsName_Edit", m.WinFlex_AlarmsName_Edit, 190, 101, 500, 24);
    buddy(exportLabel, exportName);
    onDoubleClick(exportName, [this] { model_.WinFlex_AlarmsName_OnDblClick(chooseFile(false)); });
    onFileDrop(exportName, [this](const std::string& path) { model_.WinFlex_AlarmsName_OnDblClick(path); });
    read_ = addButton("WinFlex_lesen", "Export-Datei lesen", 700, 101, 148, 24,
                      [this] { model_.WinFlex_lesen_ButtonClick(); });
    anchor(exportName, GrowRight);
    anchor(read_, MoveRight);

    buddy(addLabel("Label8", "Meldenummer (Anfang)", 24, 151, 135, 17),
          addEdit("Edit_Meldenummer", m.Edit_Meldenummer, 169, 148, 90, 24));
    buddy(addLabel("Label15", "Anzahl Meldungen\n( mehrfaches von 16)", 268, 148, 121, 36),
          addEdit("MeldeAnzahl_Edit", m.MeldeAnzahl_Edit, 399, 148, 45, 24));
    buddy(addLabel("Label9", "Meldeklasse", 464, 151, 74, 17),
          addEdit("Meldeklasse_Edit", m.Meldeklasse_Edit, 554, 148, 130, 24));
    buddy(addLabel("Label19", "Sprache", 700, 152, 49, 17), addEdit("Sprache_Edit", m.Sprache_Edit, 752, 148, 60, 24));
    auto* land = addPickList("Land_ComboBox", m.Land_ComboBox, 752, 148, 96, 24,
                             [this] { model_.Land_ComboBox_OnCloseUp(); });
    addButton("Sprache_OpenCombo", "...", 816, 148, 32, 24,
              [this, land] { openPickList(land, [this] { model_.Land_openCombo_OnClick(); }); }, &m.Sprache_OpenCombo);

    buddy(addLabel("Label7", "Triggervariable ", 57, 199, 87, 17),
          addEdit("Edit_Triggervariable", m.Edit_Triggervariable, 180, 195, 200, 24));
    auto* trigger = addPickList("ComboBox1", m.ComboBox1, 180, 195, 236, 24,
                                [this] { model_.ComboBox1_OnCloseUp(); });
    addButton("Trigger_OpenCombo", "...", 384, 195, 32, 24,
              [this, trigger] { openPickList(trigger, [this] { model_.Trigger_openCombo_OnClick(); }); },
              &m.Trigger_OpenCombo);
    buddy(addLabel("Label10", "Bitnummer (Start)", 430, 199, 104, 17),
          addEdit("TriggerBitNr_Edit", m.TriggerBitNr_Edit, 542, 195, 50, 24));
    buddy(addLabel("Label17", "DB-Nr", 604, 199, 36, 17),
          addEdit("TriggerDB_Nr_Edit", m.TriggerDB_Nr_Edit, 648, 195, 200, 24));

    auto* hmi = addCheckBox("Ack_hmi_Checkbox", m.Ack_hmi_Checkbox, 11, 242, 23, 21);
    hmi->setToolTip("Quittieren aus HMI : dann EIN");
    buddy(addLabel("Label11", "Quittiervariable lesen\n(in diese Variable SCHREIBT das OP !!)", 40, 236, 230, 36), hmi);
    addEdit("QuittiervariableLesen_Edit", m.QuittiervariableLesen_Edit, 280, 240, 136, 24);
    buddy(addLabel("Label12", "Bitnummer (Start)", 430, 244, 104, 17),
          addEdit("QuittierbitLesenNr_Edit", m.QuittierbitLesenNr_Edit, 542, 240, 50, 24));
    buddy(addLabel("Label18", "DB-Nr", 604, 244, 36, 17),
          addEdit("QuittierDB_Nr_Edit", m.QuittierDB_Nr_Edit, 648, 240, 200, 24));

    auto* plc = addCheckBox("Ack_plc_Checkbox", m.Ack_plc_Checkbox, 11, 288, 23, 21);
    plc->setToolTip("Quittieren aus AG : dann EIN");
    buddy(addLabel("Label13", "Quittiervariable schreiben.. (Array = Triggervariable)\n( Ack_PLC )", 40, 284, 336, 36),
          plc);
    buddy(addLabel("Label14", "Bitnummer (Start)", 430, 289, 104, 17),
          addEdit("QuittierbitSchreiben_Edit", m.QuittierbitSchreiben_Edit, 542, 285, 50, 24));

    auto* awlLabel = addLabel("Label16", "S7-AWL-Quelle", 11, 341, 130, 20, 16, true);
    auto* awlName = addEdit("AWL_Name_Edit", m.AWL_Name_Edit, 190, 338, 500, 24);
    buddy(awlLabel, awlName);
    onDoubleClick(awlName, [this] { model_.Hole_AWL_DateiName_OnDblClick(chooseFile(true)); });
    onFileDrop(awlName, [this](const std::string& path) { model_.Hole_AWL_DateiName_OnDblClick(path); });
    auto* generate = addButton("AWL_Gen_Strt_Button", "Erzeuge AWLQuelle", 700, 338, 148, 24,
                               [this] { model_.AWL_Gen_Strt_ButtonClick(); });
    anchor(awlName, GrowRight);
    anchor(generate, MoveRight);

    anchor(addFeedback(24, 380, 705, 24), GrowRight);
    anchor(addMessageList(24, 412, 705, 280), GrowRight | GrowDown);
    anchor(addButton("Listbox_Reset", "Melde-Reset", 745, 412, 90, 32, [this] { model_.Listbox1_Clear_ButtonClick(); }),
           MoveRight);
    auto* back = addButton("Ende_Button", "ZURÜCK", 745, 458, 90, 33, [this] { hide(); });
    anchor(back, MoveRight);
    escapeClicks(back);
    orderTabsByLayout();
    refresh();
}

void TWCC_lesen_Form::showEvent(QShowEvent* event) {
    FormWindow::showEvent(event);
    if (!shownBefore_) {
        shownBefore_ = true;
        read_->setFocus();
    }
}

}  // namespace ui
