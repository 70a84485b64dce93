// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tneue_awl_quelle_erzeugen.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace ui {

TNeue_AWL_Quelle_Erzeugen::TNeue_AWL_Quelle_Erzeugen(newsource::NeueAwlQuelleErzeugen& m, Dialogs dialogs, QWidget* parent)
    : FormWindow(m, dialogs, parent), model_(m) {
    setObjectName("Neue_AWL_Quelle_Erzeugen");
    setWindowTitle("Velkamorin AWL-Quelle Erzeugen");
    designSize(850, 610);

    addLabel("Label1", "Velkam für WinCCFlex", 11, 16, 269, 32, 27, false);
    addLabel("Label2", "Erzeugen einer neuen, vorbesetzten AWL-Quelle", 11, 56, 452, 26, 21, false);
    addLabel("Label5", "(Doppelklick auf Dateiname öffnet Browser)", 116, 92, 249, 17);
    auto* nameLabel = addLabel("Label16", "S7-AWL-Quelle", 24, 112, 91, 17);
    name_ = addEdit("AWL_Name_Edit", m.AWL_Name_Edit, 122, 109, 699, 24);
    buddy(nameLabel, name_);
    anchor(name_, GrowRight);
    onDoubleClick(name_, [this] { model_.Hole_AWL_DateiName_OnDblClick(chooseFile(true)); });
    onFileDrop(name_, [this](const std::string& path) { model_.Hole_AWL_DateiName_OnDblClick(path); });

    buddy(addLabel("Label8", "Meldenummer (Anfang)", 24, 151, 135, 17),
          onEditingDone(addEdit("Edit_Meldenummer", m.Edit_Meldenummer, 169, 148, 90, 24),
                        [this] { model_.Edit_MeldenummerChange(); }));
    buddy(addLabel("Label15", "Anzahl Meldungen\n( mehrfaches von 16)", 268, 148, 121, 36),
          onEditingDone(addEdit("MeldeAnzahl_Edit", m.MeldeAnzahl_Edit, 399, 148, 45, 24),
                        [this] { model_.MeldeAnzahl_EditChange(); }));
    buddy(addLabel("Label9", "Meldeklasse", 464, 151, 74, 17),
          addEdit("Meldeklasse_Edit", m.Meldeklasse_Edit, 554, 148, 130, 24));
    buddy(addLabel("Label19", "Sprache", 704, 152, 49, 17), addEdit("Sprache_Edit", m.Sprache_Edit, 760, 148, 54, 24));

    buddy(addLabel("Label7", "Triggervariable ", 57, 199, 87, 17),
          addEdit("Edit_Triggervariable", m.Edit_Triggervariable, 221, 195, 145, 24));
    buddy(addLabel("Label10", "Bitnummer (Start)", 376, 199, 104, 17),
          onEditingDone(addEdit("TriggerBitNr_Edit", m.TriggerBitNr_Edit, 487, 192, 50, 24),
                        [this] { model_.TriggerBitNr_EditChange(); }));
    buddy(addLabel("Label17", "DB-Nr", 554, 199, 36, 17),
          addEdit("TriggerDB_Nr_Edit", m.TriggerDB_Nr_Edit, 601, 195, 225, 24));

    auto* hmi = addCheckBox("Ack_hmi_Checkbox", m.Ack_hmi_Checkbox, 11, 242, 23, 21);
    // Its second line starts below the tag field beside it, so the field covers none of it.
    buddy(addLabel("Label11", "Quittiervariable lesen\n(in diese Variable SCHREIBT das OP !!)", 57, 247, 230, 36), hmi);
    addEdit("QuittiervariableLesen_Edit", m.QuittiervariableLesen_Edit, 222, 236, 145, 24);
    buddy(addLabel("Label12", "Bitnummer (Start)", 376, 240, 104, 17),
          onEditingDone(addEdit("QuittierbitLesenNr_Edit", m.QuittierbitLesenNr_Edit, 487, 236, 50, 24),
                        [this] { model_.TriggerBitNr_EditChange(); }));
    buddy(addLabel("Label18", "DB-Nr", 554, 241, 36, 17),
          addEdit("QuittierDB_Nr_Edit", m.QuittierDB_Nr_Edit, 601, 236, 226, 24));

    auto* plc = addCheckBox("Ack_plc_Checkbox", m.Ack_plc_Checkbox, 11, 288, 23, 21);
    buddy(addLabel("Label13",
                   "Quittiervariable schreiben.. \nper Definition gleiches Array wie Triggervariable\n(aus dieser "
                   "Variablen LIEST das OP !!)",
                   57, 288, 272, 55),
          plc);
    buddy(addLabel("Label14", "Bitnummer (Start)", 376, 288, 104, 17),
          onEditingDone(addEdit("QuittierbitSchreiben_Edit", m.QuittierbitSchreiben_Edit, 488, 285, 50, 24),
                        [this] { model_.QuittierbitSchreiben_EditEditingDone(); }));

    addButton("AWL_Gen_Strt_Button", "Erzeuge neue AWLQuelle", 616, 311, 165, 31,
              [this] { model_.AWL_Gen_Strt_ButtonClick(); });
    anchor(addFeedback(24, 353, 610, 24), GrowRight);
    anchor(addMessageList(24, 385, 705, 215), GrowRight | GrowDown);
    anchor(addButton("Listbox_Reset", "Melde-Reset", 737, 385, 90, 32, [this] { model_.Listbox1_Clear_ButtonClick(); }),
           MoveRight);
    auto* back = addButton("Ende_Button", "ZURÜCK", 737, 432, 90, 33, [this] { hide(); });
    anchor(back, MoveRight);
    escapeClicks(back);
    orderTabsByLayout();
    refresh();
}

void TNeue_AWL_Quelle_Erzeugen::showEvent(QShowEvent* event) {
    FormWindow::showEvent(event);
    // The file name field has the focus when the window first opens.
    if (!shownBefore_) {
        shownBefore_ = true;
        name_->setFocus();
    }
}

}  // namespace ui
