// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsource/neueawlquelleerzeugen.h"

#include <string>

#include "model/messages.h"
#include "stlsource/writer.h"
#include "text/stringc.h"

namespace newsource {

namespace {
using model::FieldColour;
constexpr auto NameAqua = model::NameAqua::OnChange;
}  // namespace

NeueAwlQuelleErzeugen::NeueAwlQuelleErzeugen(text::FileSystem& fs)
    : Kodierung_ComboBox(stlsource::encodingChoice()), fs_(fs) {
    setDesignedWidths(54);
    Feedback_1.width = 610;
    ListBox1.width = 705;
    AWL_Name_Edit.onChange = [this] { AWL_Name_Edit_Change(); };
}

void NeueAwlQuelleErzeugen::AWL_Name_Edit_Change() { showFileName(AWL_Name_Edit, AWL_DEFINED, NameAqua); }

void NeueAwlQuelleErzeugen::Hole_AWL_DateiName_OnDblClick(std::optional<std::string> chosen) {
    takeFileName(AWL_Name_Edit, chosen, NameAqua);
}

bool NeueAwlQuelleErzeugen::AWL_Gen_Strt_ButtonClick() {
    if (!stlsource::beginGeneration(*this, AWL_DEFINED)) return false;
    stlsource::SourceValues v = stlsource::sourceValuesOf(*this);
    v.encoding = stlsource::encodingOf(Kodierung_ComboBox);
    return stlsource::writeSourceFile(*this, fs_, AWL_Name_Edit.text(), v, stlsource::placeholderComment, MELDEANZAHL);
}

void NeueAwlQuelleErzeugen::Kodierung_ComboBox_OnCloseUp() { stlsource::encodingChosen(*this, Kodierung_ComboBox); }

void NeueAwlQuelleErzeugen::Edit_MeldenummerChange() {
    markFirstNumberEdited();
    // A number the generator would refuse is refused as the field is left, with its reason.
    const auto count = text::toInteger(MeldeAnzahl_Edit.text());
    stlsource::refuseFirstNumber(*this, Edit_Meldenummer.text(), count);
}

// Unlike the main window, the overlap is checked whether or not the PLC acknowledges.
void NeueAwlQuelleErzeugen::MeldeAnzahl_EditChange() { checkCount(MELDEANZAHL, true); }

void NeueAwlQuelleErzeugen::QuittierbitSchreiben_EditEditingDone() {
    // Every check runs on what the one before left: one entry may be corrected three times.
    // The overlap compares with the count last taken, but corrects with the count field's.
    checkAckWriteStart({.endsAtRefusal = false, .judgedCount = &MELDEANZAHL});
}

void NeueAwlQuelleErzeugen::TriggerBitNr_EditChange() {
    // Serves the acknowledge-read start bit too, yet always looks at the trigger start bit.
    TriggerBitNr_Edit.colour = FieldColour::Aqua;
    DELETE_FEEDBACK();
    if (text::integerValue(TriggerBitNr_Edit.text()) % 16 > 0) {
        const std::string warning = "Die Start-Bit-Nummer der Triggervariablen sollte durch 16 teilbar sein";
        Feedback_1.text = warning;
        Feedback_1.colour = FieldColour::Yellow;
        ListBox1.add(warning);
    }
}

}  // namespace newsource
