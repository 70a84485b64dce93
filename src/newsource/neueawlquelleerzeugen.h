// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The new-source window without its toolkit: the parameter fields, the check of each
// field as the user leaves it, and the generator of a fresh STL alarm source whose
// trigger elements carry numbered placeholder texts.

#include <cstdint>
#include <optional>
#include <string>

#include "model/parameters.h"
#include "platform/files.h"
#include "text/textfile.h"

namespace newsource {

class NeueAwlQuelleErzeugen : public model::ParameterForm {
public:
    explicit NeueAwlQuelleErzeugen(text::FileSystem& fs = platform::systemFileSystem());

    // Of the parameter fields, the acknowledge DB is never read.
    model::EditField AWL_Name_Edit{"<Datei>.AWL", 523};
    /// The encoding the source is written in: Windows-1252 (STEP 7) or UTF-8 (TIA Portal).
    model::PickList Kodierung_ComboBox;

    /// A source file name was chosen or typed; never false again once it was.
    bool AWL_DEFINED = false;
    /// The alarm count as last taken by the count check or the generator.
    std::int32_t MELDEANZAHL = 0;

    /// Change of the file name: the name into the feedback line on aqua; the name counts as chosen.
    void AWL_Name_Edit_Change();
    /// Double click on the file name: `chosen` is the dialog's answer, nullopt when cancelled.
    void Hole_AWL_DateiName_OnDblClick(std::optional<std::string> chosen);
    /// "Erzeuge neue AWLQuelle": true when the source was written. FileError from creating,
    /// writing or closing propagates.
    bool AWL_Gen_Strt_ButtonClick();
    /// Close-up of the encoding choice: the encoding taken into the feedback line.
    void Kodierung_ComboBox_OnCloseUp();
    /// Editing done, first alarm number: marked as edited; one the generator would refuse turns
    /// red with the generator's message.
    void Edit_MeldenummerChange();
    /// Editing done, alarm count: multiple of 16, at most 10000, no overlap with the acknowledge-write bits.
    void MeldeAnzahl_EditChange();
    /// Editing done, acknowledge-write start bit: integer, multiple of 16, at most 20000, no overlap.
    void QuittierbitSchreiben_EditEditingDone();
    /// Editing done in either start-bit field: warns when the trigger start bit is no multiple of 16.
    void TriggerBitNr_EditChange();

    /// The four editing-done handlers above, for the parameter fields.
    model::ParameterChecks checks() { return model::checksOf(*this); }

private:
    text::FileSystem& fs_;
};

}  // namespace newsource
