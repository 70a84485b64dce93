#include "ui/tneue_awl_quelle_erzeugen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ui {

TNeue_AWL_Quelle_Erzeugen::TNeue_AWL_Quelle_Erzeugen(newsource::NeueAwlQuelle& m, Dialogs dialogs, QWidget* parent)
    : FormWindow(m, dialogs, parent), model_(m) {
    setObjectName("Neue_AWL_Quelle_Erzeugen");
    setWindowTitle("Velkamorin AWL-Quelle Erzeugen");
    resize(850, 610);

    addLabel("Label1", "Velkam für WinCCFlex", 11, 16, 269, 32, 27, false);
    addLabel("Label2", "Erzeugen einer neuen, vorbesetzten AWL-Quelle", 11, 56, 452, 26, 21, false);
    addLabel("Label5", "(Doppelklick auf Dateiname öffnet Browser)", 116, 92, 249, 17);
    addLabel("Label16", "S7-AWL-Quelle", 24, 112, 91, 17);
    name_ = addEdit("AWL_Name_Edit", m.AWL_Name_Edit, 122, 109, 699, 24);
    onDoubleClick(name_, [this] { model_.Hole_AWL_DateiName_OnDblClick(chooseFile(true)); });
    onFileDrop(name_, [this](const std::string& path) { model_.Hole_AWL_DateiName_OnDblClick(path); });

    addLabel("Label8", "Meldenummer (Anfang)", 24, 151, 135, 17);
    onEditingDone(addEdit("Edit_Meldenummer", m.Edit_Meldenummer, 169, 148, 90, 24),
                  [this] { model_.Edit_MeldenummerChange(); });
    addLabel("Label15", "Anzahl Meldungen\n( mehrfaches von 16)", 268, 148, 121, 36);
    onEditingDone(addEdit("MeldeAnzahl_Edit", m.MeldeAnzahl_Edit, 399, 148, 45, 24),
                  [this] { model_.MeldeAnzahl_EditChange(); });
    addLabel("Label9", "Meldeklasse", 464, 151, 74, 17);
    addEdit("Meldeklasse_Edit", m.Meldeklasse_Edit, 554, 148, 130, 24);
    addLabel("Label19", "Sprache", 704, 152, 49, 17);
    addEdit("Sprache_Edit", m.Sprache_Edit, 760, 148, 54, 24);

    addLabel("Label7", "Triggervariable ", 57, 199, 87, 17);
    addEdit("Edit_Triggervariable", m.Edit_Triggervariable, 221, 195, 145, 24);
    addLabel("Label10", "Bitnummer (Start)", 376, 199, 104, 17);
    onEditingDone(addEdit("TriggerBitNr_Edit", m.TriggerBitNr_Edit, 487, 192, 50, 24),
                  [this] { model_.TriggerBitNr_EditChange(); });
    addLabel("Label17", "DB-Nr", 554, 199, 36, 17);
    addEdit("TriggerDB_Nr_Edit", m.TriggerDB_Nr_Edit, 601, 195, 225, 24);

    addCheckBox("Ack_hmi_Checkbox", m.Ack_hmi_Checkbox, 11, 242, 23, 21);
    addLabel("Label11", "Quittiervariable lesen\n(in diese Variable SCHREIBT das OP !!)", 57, 240, 230, 36);
    addEdit("QuittiervariableLesen_Edit", m.QuittiervariableLesen_Edit, 222, 236, 145, 24);
    addLabel("Label12", "Bitnummer (Start)", 376, 240, 104, 17);
    onEditingDone(addEdit("QuittierbitLesenNr_Edit", m.QuittierbitLesenNr_Edit, 487, 236, 50, 24),
                  [this] { model_.TriggerBitNr_EditChange(); });
    addLabel("Label18", "DB-Nr", 554, 241, 36, 17);
    addEdit("QuittierDB_Nr_Edit", m.QuittierDB_Nr_Edit, 601, 236, 226, 24);

    addCheckBox("Ack_plc_Checkbox", m.Ack_plc_Checkbox, 11, 288, 23, 21);
    addLabel("Label13",
             "Quittiervariable schreiben.. \nper Definition gleiches Array wie Triggervariable\n(aus dieser Variablen "
             "LIEST das OP !!)",
             57, 288, 272, 55);
    addLabel("Label14", "Bitnummer (Start)", 376, 288, 104, 17);
    onEditingDone(addEdit("QuittierbitSchreiben_Edit", m.QuittierbitSchreiben_Edit, 488, 285, 50, 24),
                  [this] { model_.QuittierbitSchreiben_EditEditingDone(); });

    addButton("AWL_Gen_Strt_Button", "Erzeuge neue AWLQuelle", 616, 311, 165, 31,
              [this] { model_.AWL_Gen_Strt_ButtonClick(); });
    addFeedback(24, 353, 610, 24);
    addMessageList(24, 385, 705, 215);
    addButton("Listbox_Reset", "Melde-Reset", 737, 385, 90, 32, [this] { model_.Listbox1_Clear_ButtonClick(); });
    addButton("Ende_Button", "ZURÜCK", 737, 432, 90, 33, [this] { hide(); });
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
