// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/parameters.h"

#include <string>
#include <utility>

#include "model/messages.h"
#include "model/tables.h"
#include "text/stringc.h"
#include "text/wrap.h"

namespace model {

void ParameterForm::setDesignedWidths(std::int32_t languageWidth) {
    const std::pair<EditField*, std::int32_t> widths[] = {
        {&Edit_Meldenummer, 90},         {&MeldeAnzahl_Edit, 45},
        {&Meldeklasse_Edit, 130},        {&Sprache_Edit, languageWidth},
        {&Edit_Triggervariable, 145},    {&TriggerBitNr_Edit, 50},
        {&TriggerDB_Nr_Edit, 225},       {&QuittiervariableLesen_Edit, 145},
        {&QuittierbitLesenNr_Edit, 50},  {&QuittierDB_Nr_Edit, 226},
        {&QuittierbitSchreiben_Edit, 50}};
    for (const auto& [field, width] : widths) field->width = width;
}

void ParameterForm::resetFilledColours() {
    for (EditField* f :
         {&Meldeklasse_Edit, &MeldeAnzahl_Edit, &Sprache_Edit, &Edit_Meldenummer, &Edit_Triggervariable,
          &TriggerBitNr_Edit, &QuittiervariableLesen_Edit, &QuittierbitLesenNr_Edit, &QuittierbitSchreiben_Edit})
        f->colour = FieldColour::WindowBackground;
}

void ParameterForm::markFirstNumberEdited() {
    Edit_Meldenummer.colour = FieldColour::Aqua;
    DELETE_FEEDBACK();
}

void ParameterForm::checkCount(std::int32_t& taken, bool overlapChecked) {
    MeldeAnzahl_Edit.colour = FieldColour::Aqua;
    DELETE_FEEDBACK();
    bool accepted = true;
    const auto value = text::toInteger(MeldeAnzahl_Edit.text());
    taken = value.value_or(0);
    if (!value) {
        ERROR_MSG(messages::IntegerRequired);
        MeldeAnzahl_Edit.setText("16");
        accepted = false;
    } else if (taken % 16 > 0) {  // C++ % keeps the sign: a negative count passes
        ERROR_MSG(messages::CountNotMultipleOf16);
        taken -= taken % 16;
        MeldeAnzahl_Edit.setText(std::to_string(taken));
        MeldeAnzahl_Edit.colour = FieldColour::Red;
        accepted = false;
    }
    if (text::integerValue(MeldeAnzahl_Edit.text()) > DSET_MAX) {
        taken = DSET_MAX;
        MeldeAnzahl_Edit.setText(std::to_string(DSET_MAX));
        MeldeAnzahl_Edit.colour = FieldColour::Red;
        ERROR_MSG(messages::limitCorrected(DSET_MAX));
        accepted = false;
    }
    if (accepted && overlapChecked) correctOverlap(taken);
}

bool ParameterForm::checkAckWriteStart(const AckWriteCheck& how) {
    EditField& field = QuittierbitSchreiben_Edit;
    field.colour = FieldColour::Aqua;
    DELETE_FEEDBACK();

    const auto value = text::toInteger(field.text());
    if (!value) {
        ERROR_MSG(messages::IntegerRequired);
        field.setText(MeldeAnzahl_Edit.text());
        if (how.endsAtRefusal) return false;
    } else if (*value % 16 > 0) {
        ERROR_MSG(messages::BitNotMultipleOf16);
        // Divisor 15 on purpose: 15 and 30 round up a whole word further than 16 would.
        field.setText(std::to_string(text::wrap32((std::int64_t{*value} / 15 + 1) * 16)));
        field.colour = FieldColour::Red;
    }

    constexpr std::int32_t BitMax = 2 * DSET_MAX;
    if (text::integerValue(field.text()) > BitMax) {
        field.setText(std::to_string(BitMax));
        field.colour = FieldColour::Red;
        ERROR_MSG(messages::limitCorrected(BitMax));
        if (how.endsAtRefusal) return false;
    }

    const std::int32_t judged = how.judgedCount ? *how.judgedCount : text::integerValue(MeldeAnzahl_Edit.text());
    if (correctOverlap(judged)) return false;
    if (how.endsAtRefusal) field.colour = FieldColour::Yellow;
    return true;
}

bool ParameterForm::correctOverlap(std::int32_t judged) {
    const std::int32_t trigger = text::integerValue(TriggerBitNr_Edit.text());
    if (text::wrap32(std::int64_t{judged} + trigger) <= text::integerValue(QuittierbitSchreiben_Edit.text()))
        return false;
    ERROR_MSG(messages::AckWriteOverlaps);
    const std::int32_t count = text::integerValue(MeldeAnzahl_Edit.text());
    QuittierbitSchreiben_Edit.setText(std::to_string(text::wrap32(std::int64_t{trigger} + count)));
    QuittierbitSchreiben_Edit.colour = FieldColour::Red;
    return true;
}

}  // namespace model
