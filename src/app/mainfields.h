// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's fields: the parameter store of its operations. The reading of a source
// takes its parameters from them and its result goes back into them.

#include "model/parameters.h"

namespace app {

struct MainFields : model::ParameterForm {
    model::EditField AWL_Quelle_Name_Edit{"<Datei>.AWL", 564};
    model::EditField WinFlex_AlarmsName_Edit{"<Alarms>.csv", 564};
    /// True while a reading's block identification goes into TriggerDB_Nr_Edit: that
    /// text ("DB 92" or a symbolic name) is shown as read, not checked as a DB number.
    bool fillingFromSource = false;

    MainFields() {
        setDesignedWidths(58);
        Feedback_1.text.assign(1, ' ');
        Feedback_1.width = 729;
        ListBox1.width = 729;
    }
};

}  // namespace app
