// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parameter block all three windows show — first number, count, class, language, the
// trigger and acknowledge tags and bits, the two check boxes — and the checks the windows
// run on it when the user leaves a field. Where the windows' checks differ, the difference
// is a parameter.

#include <cstdint>
#include <functional>

#include "model/form.h"

namespace model {

/// How a window checks the acknowledge-write start bit.
struct AckWriteCheck {
    /// Main window: a refused entry (no integer, above the limit, an overlap) ends the check
    /// and the start counts as unusable; an accepted one turns yellow. Otherwise every check
    /// runs on what the one before left.
    bool endsAtRefusal = false;
    /// New-source window: the overlap is judged with the count last taken; nullptr: with the
    /// count field's value.
    const std::int32_t* judgedCount = nullptr;
};

/// A window's editing-done handlers of its parameter fields; empty where it checks nothing.
struct ParameterChecks {
    std::function<void()> firstNumber;
    std::function<void()> count;
    std::function<void()> startBit;  ///< both start-bit fields, of the trigger and the acknowledge-read tag
    std::function<void()> ackWriteStart;
};

/// The checks of a window whose handlers carry the parameter fields' names (the main window,
/// the new-source window).
template <class Window>
ParameterChecks checksOf(Window& w) {
    return {[&w] { w.Edit_MeldenummerChange(); }, [&w] { w.MeldeAnzahl_EditChange(); },
            [&w] { w.TriggerBitNr_EditChange(); }, [&w] { w.QuittierbitSchreiben_EditEditingDone(); }};
}

class ParameterForm : public Form {
public:
    EditField Edit_Meldenummer{"1"};
    EditField MeldeAnzahl_Edit{"16"};
    EditField Meldeklasse_Edit{"Alarms"};
    EditField Sprache_Edit{"de-DE"};
    EditField Edit_Triggervariable{"PT_Störmeldungen  1"};
    EditField TriggerBitNr_Edit{"0"};
    EditField TriggerDB_Nr_Edit{"92"};
    EditField QuittiervariableLesen_Edit{"PT_Quittierung-OP  1"};
    EditField QuittierbitLesenNr_Edit{"0"};
    EditField QuittierDB_Nr_Edit{"93"};
    EditField QuittierbitSchreiben_Edit{"16"};
    bool Ack_hmi_Checkbox = false;
    bool Ack_plc_Checkbox = false;

    /// The widths the main and the new-source window keep in their models (the export
    /// window keeps none); only the language field's differs between them.
    void setDesignedWidths(std::int32_t languageWidth);

    /// The fields a reading fills, set back to the window background before it starts.
    void resetFilledColours();

    /// Editing done, first alarm number: marked as edited, not validated.
    void markFirstNumberEdited();

    /// Editing done, alarm count: an integer, a multiple of 16, at most DSET_MAX. `taken`
    /// receives the count as taken; with `overlapChecked` an accepted count that reaches into
    /// the acknowledge-write bits moves their start.
    void checkCount(std::int32_t& taken, bool overlapChecked);

    /// Editing done, acknowledge-write start bit: an integer, a multiple of 16, at most twice
    /// DSET_MAX, behind the trigger bits. True when the start may be used unchanged.
    bool checkAckWriteStart(const AckWriteCheck& how);

private:
    /// When `judged` alarms from the trigger start reach the acknowledge-write start, moves it
    /// behind the count field's alarms. True when it moved.
    bool correctOverlap(std::int32_t judged);
};

}  // namespace model
