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
    addFileName(exportLabel, "WinFlex_AlarmsName_Edit", m.WinFlex_AlarmsName_Edit, QRect(190, 101, 500, 24),
                FileUse::Read, [this](const auto& chosen) { model_.WinFlex_AlarmsName_OnDblClick(chosen); });
    auto* read = addButton("WinFlex_lesen", "Export-Datei lesen", 700, 101, 148, 24,
                           [this] { model_.WinFlex_lesen_ButtonClick(); });
    anchor(read, MoveRight);
    focusFirst(read);

    addParameterBlock(m, ParameterLayout::Export, {});
    // The pick lists lie over the language and trigger fields; their buttons over them.
    auto* land =
        addPickList("Land_ComboBox", m.Land_ComboBox, 752, 148, 96, 24, [this] { model_.Land_ComboBox_OnCloseUp(); });
    addButton(
        "Sprache_OpenCombo", "...", 816, 148, 32, 24,
        [this, land] { openPickList(land, [this] { model_.Land_openCombo_OnClick(); }); }, &m.Sprache_OpenCombo);

    auto* trigger = addPickList("ComboBox1", m.ComboBox1, 180, 195, 236, 24, [this] { model_.ComboBox1_OnCloseUp(); });
    addButton(
        "Trigger_OpenCombo", "...", 384, 195, 32, 24,
        [this, trigger] { openPickList(trigger, [this] { model_.Trigger_openCombo_OnClick(); }); },
        &m.Trigger_OpenCombo);

    auto* awlLabel = addLabel("Label16", "S7-AWL-Quelle", 11, 341, 130, 20, 16, true);
    addFileName(awlLabel, "AWL_Name_Edit", m.AWL_Name_Edit, QRect(190, 338, 500, 24), FileUse::Write,
                [this](const auto& chosen) { model_.Hole_AWL_DateiName_OnDblClick(chosen); });
    anchor(addButton("AWL_Gen_Strt_Button", "Erzeuge AWLQuelle", 700, 338, 148, 24,
                     [this] { model_.AWL_Gen_Strt_ButtonClick(); }),
           MoveRight);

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

}  // namespace ui
