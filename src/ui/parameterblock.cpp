// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter block the three windows share: the same controls and label texts, each
// window with places of its own.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <array>

#include "ui/formwindow.h"

namespace ui {

namespace {

using Field = model::EditField model::ParameterForm::*;
using Places = std::array<QRect, 3>;  // main, new-source, export window

enum class Check { None, FirstNumber, Count, StartBit, AckWriteStart };

/// A field with the label that names it (none for the acknowledge-read tag: its label names
/// the check box).
struct FieldRow {
    const char* label;
    const char* text;
    Places labelAt;
    const char* name;
    Field field;
    Places at;
    Check check;
};

const FieldRow FIELD_ROWS[] = {
    {"Label8",
     "Meldenummer (Anfang)",
     {QRect(19, 113, 135, 17), QRect(24, 151, 135, 17), QRect(24, 151, 135, 17)},
     "Edit_Meldenummer",
     &model::ParameterForm::Edit_Meldenummer,
     {QRect(164, 110, 90, 24), QRect(169, 148, 90, 24), QRect(169, 148, 90, 24)},
     Check::FirstNumber},
    {"Label15",
     "Anzahl Meldungen\n( mehrfaches von 16)",
     {QRect(263, 113, 121, 36), QRect(268, 148, 121, 36), QRect(268, 148, 121, 36)},
     "MeldeAnzahl_Edit",
     &model::ParameterForm::MeldeAnzahl_Edit,
     {QRect(394, 110, 45, 24), QRect(399, 148, 45, 24), QRect(399, 148, 45, 24)},
     Check::Count},
    {"Label9",
     "Meldeklasse",
     {QRect(467, 113, 74, 17), QRect(464, 151, 74, 17), QRect(464, 151, 74, 17)},
     "Meldeklasse_Edit",
     &model::ParameterForm::Meldeklasse_Edit,
     {QRect(551, 110, 130, 24), QRect(554, 148, 130, 24), QRect(554, 148, 130, 24)},
     Check::None},
    {"Label19",
     "Sprache",
     {QRect(702, 113, 49, 17), QRect(704, 152, 49, 17), QRect(700, 152, 49, 17)},
     "Sprache_Edit",
     &model::ParameterForm::Sprache_Edit,
     {QRect(755, 110, 58, 24), QRect(760, 148, 54, 24), QRect(752, 148, 60, 24)},
     Check::None},
    {"Label7",
     "Triggervariable ",
     {QRect(52, 153, 87, 17), QRect(57, 199, 87, 17), QRect(57, 199, 87, 17)},
     "Edit_Triggervariable",
     &model::ParameterForm::Edit_Triggervariable,
     {QRect(219, 149, 145, 24), QRect(221, 195, 145, 24), QRect(180, 195, 200, 24)},
     Check::None},
    {"Label10",
     "Bitnummer (Start)",
     {QRect(371, 153, 104, 17), QRect(376, 199, 104, 17), QRect(430, 199, 104, 17)},
     "TriggerBitNr_Edit",
     &model::ParameterForm::TriggerBitNr_Edit,
     {QRect(482, 149, 50, 24), QRect(487, 192, 50, 24), QRect(542, 195, 50, 24)},
     Check::StartBit},
    {"Label17",
     "DB-Nr",
     {QRect(549, 153, 36, 17), QRect(554, 199, 36, 17), QRect(604, 199, 36, 17)},
     "TriggerDB_Nr_Edit",
     &model::ParameterForm::TriggerDB_Nr_Edit,
     {QRect(596, 149, 225, 24), QRect(601, 195, 225, 24), QRect(648, 195, 200, 24)},
     Check::None},
    {nullptr,
     nullptr,
     {},
     "QuittiervariableLesen_Edit",
     &model::ParameterForm::QuittiervariableLesen_Edit,
     {QRect(219, 176, 145, 24), QRect(222, 236, 145, 24), QRect(280, 240, 136, 24)},
     Check::None},
    {"Label12",
     "Bitnummer (Start)",
     {QRect(371, 180, 104, 17), QRect(376, 240, 104, 17), QRect(430, 244, 104, 17)},
     "QuittierbitLesenNr_Edit",
     &model::ParameterForm::QuittierbitLesenNr_Edit,
     {QRect(482, 176, 50, 24), QRect(487, 236, 50, 24), QRect(542, 240, 50, 24)},
     Check::StartBit},
    {"Label18",
     "DB-Nr",
     {QRect(549, 181, 36, 17), QRect(554, 241, 36, 17), QRect(604, 244, 36, 17)},
     "QuittierDB_Nr_Edit",
     &model::ParameterForm::QuittierDB_Nr_Edit,
     {QRect(596, 176, 226, 24), QRect(601, 236, 226, 24), QRect(648, 240, 200, 24)},
     Check::None},
    {"Label14",
     "Bitnummer (Start)",
     {QRect(371, 225, 104, 17), QRect(376, 288, 104, 17), QRect(430, 289, 104, 17)},
     "QuittierbitSchreiben_Edit",
     &model::ParameterForm::QuittierbitSchreiben_Edit,
     {QRect(483, 222, 50, 24), QRect(488, 285, 50, 24), QRect(542, 285, 50, 24)},
     Check::AckWriteStart},
};

/// A check box with the label that names it.
struct BoxRow {
    const char* name;
    bool model::ParameterForm::*state;
    Places at;
    const char* label;
    Places labelAt;
};

const BoxRow BOX_ROWS[] = {
    {"Ack_hmi_Checkbox",
     &model::ParameterForm::Ack_hmi_Checkbox,
     {QRect(11, 182, 23, 21), QRect(11, 242, 23, 21), QRect(11, 242, 23, 21)},
     "Label11",
     // Its second line starts below the tag field beside it, so the field covers none of it.
     {QRect(52, 187, 230, 36), QRect(57, 247, 230, 36), QRect(40, 236, 230, 36)}},
    {"Ack_plc_Checkbox",
     &model::ParameterForm::Ack_plc_Checkbox,
     {QRect(11, 222, 23, 21), QRect(11, 288, 23, 21), QRect(11, 288, 23, 21)},
     "Label13",
     {QRect(52, 222, 272, 55), QRect(57, 288, 272, 55), QRect(40, 284, 336, 36)}},
};

const char* const ACK_READ_TEXT = "Quittiervariable lesen\n(in diese Variable SCHREIBT das OP !!)";
const char* const ACK_WRITE_TEXT =
    "Quittiervariable schreiben.. \nper Definition gleiches Array wie Triggervariable\n(aus dieser Variablen LIEST "
    "das OP !!)";
const char* const ACK_WRITE_TEXT_EXPORT = "Quittiervariable schreiben.. (Array = Triggervariable)\n( Ack_PLC )";

}  // namespace

void FormWindow::addParameterBlock(model::ParameterForm& m, ParameterLayout layout,
                                   const model::ParameterChecks& checks) {
    const auto column = static_cast<std::size_t>(layout);
    const auto handlerOf = [&checks](Check c) -> const std::function<void()>& {
        static const std::function<void()> none;
        switch (c) {
            case Check::FirstNumber:
                return checks.firstNumber;
            case Check::Count:
                return checks.count;
            case Check::StartBit:
                return checks.startBit;
            case Check::AckWriteStart:
                return checks.ackWriteStart;
            case Check::None:
                break;
        }
        return none;
    };
    const auto place = [column](const Places& p) { return p[column]; };

    std::array<QCheckBox*, 2> boxes{};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const BoxRow& b = BOX_ROWS[i];
        const QRect r = place(b.at);
        boxes[i] = addCheckBox(b.name, m.*b.state, r.x(), r.y(), r.width(), r.height());
    }
    for (const FieldRow& row : FIELD_ROWS) {
        const QRect r = place(row.at);
        QLineEdit* edit = addEdit(row.name, m.*row.field, r.x(), r.y(), r.width(), r.height());
        if (const auto& handler = handlerOf(row.check)) onEditingDone(edit, handler);
        if (row.label == nullptr) continue;
        const QRect l = place(row.labelAt);
        buddy(addLabel(row.label, row.text, l.x(), l.y(), l.width(), l.height()), edit);
        if (layout == ParameterLayout::Main && row.check == Check::Count)
            edit->setToolTip("Die Zahl muß Vielfaches von 16 sein");
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const BoxRow& b = BOX_ROWS[i];
        const QRect l = place(b.labelAt);
        const char* text = i == 0                              ? ACK_READ_TEXT
                           : layout == ParameterLayout::Export ? ACK_WRITE_TEXT_EXPORT
                                                               : ACK_WRITE_TEXT;
        buddy(addLabel(b.label, text, l.x(), l.y(), l.width(), l.height()), boxes[i]);
    }
    if (layout == ParameterLayout::Export) {
        boxes[0]->setToolTip("Quittieren aus HMI : dann EIN");
        boxes[1]->setToolTip("Quittieren aus AG : dann EIN");
    }
}

}  // namespace ui
