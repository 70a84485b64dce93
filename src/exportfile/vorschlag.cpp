// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter suggestions of the export window and its two pick lists.

#include "exportfile/wcclesenform.h"

#include "text/wrap.h"

namespace exportfile {

using model::FieldColour;

namespace {

/// A - B of two values from the file, wrapped to 32 bits, or 0 when that is negative.
std::string startOffset(std::int32_t a, std::int32_t b) {
    const std::int32_t d = text::wrap32(std::int64_t{a} - b);
    return std::to_string(d < 0 ? 0 : d);
}

}  // namespace

void WccLesenForm::VORSCHLAG_ERSTELLEN() {
    ComboBox1.clear();
    ComboBox1.add("-");
    ComboBox1.itemIndex = 0;
    if (!winccin_.VORSCHLAG_MOEGLICH) {
        ERROR_MSG(" die Erstellung eines Vorschlags ist nicht möglich");
        return;
    }
    ComboBox1.clear();
    ComboBox1.add("-");
    ComboBox1.itemIndex = 0;
    for (std::int32_t k = 1; k <= winccin_.TRIGGER.CNT; ++k) ComboBox1.add(winccin_.TRIGGER.V[k].NAME);
    if (winccin_.TRIGGER.CNT >= 1) ComboBox1.itemIndex = 1;
    Trigger_OpenCombo.colour = FieldColour::Yellow;
    // With several trigger tags the source waits for the user's pick.
    if (winccin_.TRIGGER.CNT != 1) SELECTED_TRIGGER = 0;
    if (winccin_.TRIGGER.CNT == 1) {
        SELECTED_TRIGGER = 1;
        SET_VORSCHLAG_EDT(1);
        Trigger_OpenCombo.colour = FieldColour::WindowBackground;
    }
}

void WccLesenForm::SET_VORSCHLAG_EDT(std::int32_t NR) {
    if (NR < 1 || NR > model::VAR_MAX) return;
    const auto K = static_cast<std::size_t>(NR);
    const TWCCIN_VAR& T = winccin_.TRIGGER.V[K];
    const TWCCIN_VAR& H = winccin_.ACK_HMI.V[K];
    const TWCCIN_VAR& P = winccin_.ACK_PLC.V[K];

    Edit_Meldenummer.setText(startOffset(T.ALARM_NR_STRT, T.BIT_NR_STRT));
    Edit_Meldenummer.colour = FieldColour::Aqua;
    // A block always has rows; an empty entry (reset ranges) finds no row, whose class is empty.
    Meldeklasse_Edit.setText(winccin_.B[T.ALARM_NR_STRT].ALARM_CLASS_STR);
    Meldeklasse_Edit.colour = FieldColour::Aqua;
    MeldeAnzahl_Edit.setText(std::to_string(T.ASSUMED_BIT_CNT));
    MeldeAnzahl_Edit.colour = FieldColour::Aqua;
    Edit_Triggervariable.setText(T.NAME);
    Edit_Triggervariable.colour = FieldColour::Aqua;
    TriggerBitNr_Edit.setText("0");
    TriggerBitNr_Edit.colour = FieldColour::Aqua;

    const bool hmi = H.ASSUMED_BIT_CNT > 0;
    QuittiervariableLesen_Edit.setText(hmi ? H.NAME : std::string());
    QuittiervariableLesen_Edit.colour = hmi ? FieldColour::Aqua : FieldColour::WindowBackground;
    QuittierbitLesenNr_Edit.setText(hmi ? startOffset(H.BIT_NR_STRT, T.BIT_NR_STRT) : std::string("0"));
    QuittierbitLesenNr_Edit.colour = hmi ? FieldColour::Aqua : FieldColour::WindowBackground;
    Ack_hmi_Checkbox = hmi;

    const bool plc = P.ASSUMED_BIT_CNT > 0;
    QuittierbitSchreiben_Edit.setText(plc ? startOffset(P.BIT_NR_STRT, T.BIT_NR_STRT) : std::string("0"));
    QuittierbitSchreiben_Edit.colour = plc ? FieldColour::Aqua : FieldColour::WindowBackground;
    Ack_plc_Checkbox = plc;

    Sprache_OpenCombo.colour = FieldColour::Yellow;
    if (winccin_.LANG_CNT == 1) {
        SELECTED_LANG = 1;
        Sprache_Edit.setText(winccin_.LANG[1].NAME);
        Sprache_Edit.colour = FieldColour::Aqua;
        Sprache_OpenCombo.colour = FieldColour::WindowBackground;
    }
}

void WccLesenForm::Trigger_openCombo_OnClick() { ComboBox1.visible = true; }

void WccLesenForm::ComboBox1_OnCloseUp() {
    ComboBox1.visible = false;
    const std::int32_t i = ComboBox1.itemIndex;
    // Only an entry the list holds: "-" (entry 0) and no selection change nothing.
    if (i < 1 || static_cast<std::size_t>(i) >= ComboBox1.items.size() || i > model::VAR_MAX) return;
    SELECTED_TRIGGER = i;
    SET_VORSCHLAG_EDT(i);
    Trigger_OpenCombo.colour = FieldColour::WindowBackground;
}

void WccLesenForm::Land_openCombo_OnClick() {
    if (!winccin_.VORSCHLAG_MOEGLICH || winccin_.LANG_CNT < 1) return;
    Land_ComboBox.clear();
    Land_ComboBox.add("-");
    Land_ComboBox.itemIndex = 0;
    Land_ComboBox.visible = true;
    for (std::int32_t j = 1; j <= winccin_.LANG_CNT; ++j) Land_ComboBox.add(winccin_.LANG[j].NAME);
    Land_ComboBox.itemIndex = 1;
}

void WccLesenForm::Land_ComboBox_OnCloseUp() {
    Land_ComboBox.visible = false;
    const std::int32_t i = Land_ComboBox.itemIndex;
    if (i < 1 || static_cast<std::size_t>(i) >= Land_ComboBox.items.size() || i > model::LANG_MAX) return;
    SELECTED_LANG = i;
    Sprache_Edit.setText(winccin_.LANG[i].NAME);
    Sprache_Edit.colour = FieldColour::Aqua;
    Sprache_OpenCombo.colour = FieldColour::WindowBackground;
}

}  // namespace exportfile
