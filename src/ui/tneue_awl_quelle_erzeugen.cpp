// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tneue_awl_quelle_erzeugen.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace ui {

TNeue_AWL_Quelle_Erzeugen::TNeue_AWL_Quelle_Erzeugen(newsource::NeueAwlQuelleErzeugen& m, Dialogs dialogs,
                                                     QWidget* parent)
    : FormWindow(m, dialogs, parent), model_(m) {
    setObjectName("Neue_AWL_Quelle_Erzeugen");
    setWindowTitle("Velkamorin AWL-Quelle Erzeugen");
    designSize(850, 610);

    addLabel("Label1", "Velkam für WinCCFlex", 11, 16, 269, 32, 27, false);
    addLabel("Label2", "Erzeugen einer neuen, vorbesetzten AWL-Quelle", 11, 56, 452, 26, 21, false);
    addLabel("Label5", "(Doppelklick auf Dateiname öffnet Browser)", 116, 92, 249, 17);
    auto* nameLabel = addLabel("Label16", "S7-AWL-Quelle", 24, 112, 91, 17);
    // The file name field has the focus when the window first opens.
    focusFirst(addFileName(nameLabel, "AWL_Name_Edit", m.AWL_Name_Edit, QRect(122, 109, 699, 24), FileUse::Write,
                           [this](const auto& chosen) { model_.Hole_AWL_DateiName_OnDblClick(chosen); }));

    addParameterBlock(m, ParameterLayout::NewSource, m.checks());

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

}  // namespace ui
