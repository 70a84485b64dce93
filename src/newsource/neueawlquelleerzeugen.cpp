// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsource/neueawlquelleerzeugen.h"

#include <string>

#include "model/tables.h"
#include "stlsource/writer.h"
#include "text/stringc.h"

namespace newsource {

namespace {

using model::FieldColour;

const std::string IntegerRequired = "Integer-Zahl erforderlich";
const std::string OverlapCorrected = "Quittierbit Schreiben überlappt Trigger-Variablen: korrigiert";

/// Field values are arbitrary 32-bit integers: their sums and products wrap instead of overflowing.
std::int32_t wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

std::string limitMessage(std::int32_t limit) {
    return "Die Anzahl der Meldungen ist auf " + std::to_string(limit) + " beschränkt: korrigiert";
}

}  // namespace

NeueAwlQuelleErzeugen::NeueAwlQuelleErzeugen(text::FileSystem& fs) : fs_(fs) {
    Feedback_1.width = 610;
    ListBox1.width = 705;
    AWL_Name_Edit.onChange = [this] { AWL_Name_Edit_Change(); };
}

void NeueAwlQuelleErzeugen::AWL_Name_Edit_Change() {
    Feedback_1.text = AWL_Name_Edit.text();
    Feedback_1.colour = FieldColour::Aqua;
    AWL_DEFINED = true;
}

void NeueAwlQuelleErzeugen::Hole_AWL_DateiName_OnDblClick(std::optional<std::string> chosen) {
    // Only a different name raises the change event, which marks the name as chosen.
    if (chosen) AWL_Name_Edit.setText(*chosen);
}

void NeueAwlQuelleErzeugen::AWL_Gen_Strt_ButtonClick() {
    ListBox1.add("---------- Erzeuge neue AWL-Quelle ------- ");
    if (!AWL_DEFINED) {
        ERROR_MSG("AWL-Quelle-Datei: zuerst Datei-Auswahl");
        return;
    }
    if (stlsource::refuseCountOverMax(*this, MeldeAnzahl_Edit.text())) return;
    text::BufferedWriter AWL_QUELLE_WR(fs_.create(AWL_Name_Edit.text()));
    MELDEANZAHL = text::integerValue(MeldeAnzahl_Edit.text());

    stlsource::SourceValues v;
    v.triggerDb = TriggerDB_Nr_Edit.text();
    v.alarmClass = Meldeklasse_Edit.text();
    v.alarmCount = MeldeAnzahl_Edit.text();
    v.language = "de-DE";  // the language field is shown only
    v.firstNumber = Edit_Meldenummer.text();
    v.triggerTag = Edit_Triggervariable.text();
    v.triggerStartBit = TriggerBitNr_Edit.text();
    v.hmiAck = Ack_hmi_Checkbox;
    v.ackReadTag = QuittiervariableLesen_Edit.text();
    v.ackReadStartBit = QuittierbitLesenNr_Edit.text();
    v.plcAckLine = Ack_plc_Checkbox;
    v.ackWriteStartBit = QuittierbitSchreiben_Edit.text();
    v.ackElements = Ack_plc_Checkbox;
    stlsource::writeSource(AWL_QUELLE_WR, v, stlsource::placeholderComment);
    AWL_QUELLE_WR.close();

    Feedback_1.text = "AWL-Quelle erzeugt";
    ListBox1.add("AWL-Quelle erzeugt");
}

void NeueAwlQuelleErzeugen::Edit_MeldenummerChange() {
    Edit_Meldenummer.colour = FieldColour::Aqua;
    DELETE_FEEDBACK();
}

void NeueAwlQuelleErzeugen::MeldeAnzahl_EditChange() {
    MeldeAnzahl_Edit.colour = FieldColour::Aqua;
    DELETE_FEEDBACK();
    bool accepted = true;

    MELDEANZAHL = text::integerValue(MeldeAnzahl_Edit.text());
    if (!text::toInteger(MeldeAnzahl_Edit.text())) {
        ERROR_MSG(IntegerRequired);
        MeldeAnzahl_Edit.setText("16");
        accepted = false;
    } else if (MELDEANZAHL % 16 > 0) {  // C++ % keeps the sign: a negative count passes
        ERROR_MSG("Anzahl der Meldungen muss durch 16 teilbar sein : korrigiert");
        MELDEANZAHL -= MELDEANZAHL % 16;
        MeldeAnzahl_Edit.setText(std::to_string(MELDEANZAHL));
        MeldeAnzahl_Edit.colour = FieldColour::Red;
        accepted = false;
    }

    const std::int32_t count = text::integerValue(MeldeAnzahl_Edit.text());
    if (count > model::DSET_MAX) {
        MELDEANZAHL = model::DSET_MAX;
        MeldeAnzahl_Edit.setText(std::to_string(model::DSET_MAX));
        MeldeAnzahl_Edit.colour = FieldColour::Red;
        ERROR_MSG(limitMessage(model::DSET_MAX));
        accepted = false;
    }

    // Unlike the main window, the overlap is checked whether or not the PLC acknowledges.
    if (accepted) {
        const std::int32_t Q = text::integerValue(QuittierbitSchreiben_Edit.text());
        const std::int32_t T = text::integerValue(TriggerBitNr_Edit.text());
        if (wrap32(std::int64_t{MELDEANZAHL} + T) > Q) {
            ERROR_MSG(OverlapCorrected);
            QuittierbitSchreiben_Edit.setText(std::to_string(wrap32(std::int64_t{T} + count)));
            QuittierbitSchreiben_Edit.colour = FieldColour::Red;
        }
    }
}

void NeueAwlQuelleErzeugen::QuittierbitSchreiben_EditEditingDone() {
    QuittierbitSchreiben_Edit.colour = FieldColour::Aqua;
    DELETE_FEEDBACK();

    // The three checks follow one another: one entry may be corrected up to three times.
    std::int32_t V = text::integerValue(QuittierbitSchreiben_Edit.text());
    if (!text::toInteger(QuittierbitSchreiben_Edit.text())) {
        ERROR_MSG(IntegerRequired);
        QuittierbitSchreiben_Edit.setText(MeldeAnzahl_Edit.text());
    } else if (V % 16 > 0) {
        ERROR_MSG("Bit-Nummer muss durch 16 teilbar sein : korrigiert");
        // Divisor 15 on purpose: 15 and 30 round up a whole word further than 16 would.
        V = wrap32((std::int64_t{V / 15} + 1) * 16);
        QuittierbitSchreiben_Edit.setText(std::to_string(V));
        QuittierbitSchreiben_Edit.colour = FieldColour::Red;
    }

    constexpr std::int32_t BitMax = 2 * model::DSET_MAX;
    if (text::integerValue(QuittierbitSchreiben_Edit.text()) > BitMax) {
        QuittierbitSchreiben_Edit.setText(std::to_string(BitMax));
        QuittierbitSchreiben_Edit.colour = FieldColour::Red;
        ERROR_MSG(limitMessage(BitMax));
    }

    // The overlap compares with the count last taken, but corrects with the count field's value.
    const std::int32_t Q = text::integerValue(QuittierbitSchreiben_Edit.text());
    const std::int32_t T = text::integerValue(TriggerBitNr_Edit.text());
    const std::int32_t A = text::integerValue(MeldeAnzahl_Edit.text());
    if (wrap32(std::int64_t{MELDEANZAHL} + T) > Q) {
        ERROR_MSG(OverlapCorrected);
        QuittierbitSchreiben_Edit.setText(std::to_string(wrap32(std::int64_t{T} + A)));
        QuittierbitSchreiben_Edit.colour = FieldColour::Red;
    }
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
