// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's fields: the parameter store of the reader, the alarm list
// construction and the import-file writer.

#include "model/form.h"

namespace model {

struct MainFields : Form {
    EditField AWL_Quelle_Name_Edit{"<Datei>.AWL", 564};
    EditField Edit_Meldenummer{"1", 90};
    EditField MeldeAnzahl_Edit{"16", 45};
    EditField Meldeklasse_Edit{"Alarms", 130};
    EditField Sprache_Edit{"de-DE", 58};
    EditField Edit_Triggervariable{"PT_Störmeldungen  1", 145};
    EditField TriggerBitNr_Edit{"0", 50};
    EditField TriggerDB_Nr_Edit{"92", 225};
    EditField QuittiervariableLesen_Edit{"PT_Quittierung-OP  1", 145};
    EditField QuittierbitLesenNr_Edit{"0", 50};
    EditField QuittierDB_Nr_Edit{"93", 226};
    EditField QuittierbitSchreiben_Edit{"16", 50};
    EditField WinFlex_AlarmsName_Edit{"<Alarms>.csv", 564};
    bool Ack_hmi_Checkbox = false;
    bool Ack_plc_Checkbox = false;
    /// True while the reader puts the block identification into TriggerDB_Nr_Edit: that
    /// text ("DB 92" or a symbolic name) is shown as read, not checked as a DB number.
    bool fillingFromSource = false;

    MainFields() {
        Feedback_1.text.assign(1, ' ');
        Feedback_1.width = 729;
        ListBox1.width = 729;
    }
};

}  // namespace model
