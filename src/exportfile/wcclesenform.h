// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The export window's form model: its fields, pick lists and flags, the model of the last
// read export file, and the handlers that read the export, suggest the parameters and
// generate an STL alarm source from it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "exportfile/wccin.h"
#include "exportlist/list.h"
#include "model/parameters.h"
#include "model/tables.h"
#include "platform/files.h"
#include "text/textfile.h"

namespace exportfile {

class WccLesenForm : public model::ParameterForm {
public:
    explicit WccLesenForm(model::SharedData& shared, text::FileSystem& fs = platform::systemFileSystem());
    WccLesenForm(const WccLesenForm&) = delete;
    WccLesenForm& operator=(const WccLesenForm&) = delete;

    model::EditField WinFlex_AlarmsName_Edit{"<Alarms>.csv"};
    model::EditField AWL_Name_Edit{"<Datei>.AWL"};
    /// The encoding the source is written in: Windows-1252 (STEP 7) or UTF-8 (TIA Portal).
    model::PickList Kodierung_ComboBox;

    model::Button Sprache_OpenCombo;
    model::Button Trigger_OpenCombo;
    model::PickList ComboBox1;      ///< the trigger list: "-", then the tag names in block order
    model::PickList Land_ComboBox;  ///< the language list: "-", then the language codes

    bool WCC_DEFINED = false;  ///< the export file name was chosen or edited; never cleared
    bool AWL_DEFINED = false;  ///< the STL source name was chosen or edited; never cleared
    std::int32_t MELDEANZAHL = 0;
    std::int32_t SELECTED_TRIGGER = 0;  ///< chosen trigger block; 0 = none
    std::int32_t SELECTED_LANG = 0;     ///< chosen language (= text column); 0 = none

    /// The model of the last read export file (read only; the handlers fill it).
    const WINCCIN& winccin() const { return winccin_; }

    void WinFlex_AlarmsName_EditChange();
    void AWL_Name_EditChange();
    /// The file dialog's answer for the export file name; nullopt when cancelled.
    void WinFlex_AlarmsName_OnDblClick(std::optional<std::string> chosen);
    /// The file dialog's answer for the STL source name; nullopt when cancelled.
    void Hole_AWL_DateiName_OnDblClick(std::optional<std::string> chosen);
    /// "Export-Datei lesen": reads, analyses and suggests; true when a suggestion can be made.
    /// A list that gives no alarm at all is an error with its reason.
    /// A file failure propagates as text::FileError, with the model reset.
    bool WinFlex_lesen_ButtonClick();
    /// "Erzeuge AWLQuelle": writes the STL alarm source with the texts of the chosen language,
    /// each on the element of its trigger bit; true when it was written and nothing of the list
    /// was left out (what was is reported once per kind, with its count and first alarm).
    bool AWL_Gen_Strt_ButtonClick();

    /// Close-up of the encoding choice: the encoding taken into the feedback line.
    void Kodierung_ComboBox_OnCloseUp();

    /// Prepares the trigger list and makes the automatic choice.
    void VORSCHLAG_ERSTELLEN();
    /// Fills the parameter fields from trigger block NR (1 <= NR <= VAR_MAX).
    void SET_VORSCHLAG_EDT(std::int32_t NR);
    void Trigger_openCombo_OnClick();
    /// Applies the entry selected in ComboBox1 (itemIndex) and hides the list.
    void ComboBox1_OnCloseUp();
    void Land_openCombo_OnClick();
    /// Applies the entry selected in Land_ComboBox (itemIndex) and hides the list.
    void Land_ComboBox_OnCloseUp();

    /// "Abgleich mit AWL-Quellen": the list read here against the sources read in the main
    /// window. The comparison needs both windows: the program sets `compareWithSources`, which
    /// gets the list as it was read (nothing when no list was read).
    void Abgleich_ButtonClick() {
        if (compareWithSources) compareWithSources(list());
    }
    std::function<void(const exportlist::List*)> compareWithSources;

    /// "Liste aktualisieren": the list read here written anew from the sources read in the
    /// main window, keeping what only the panel has; `ask` is the save dialog. The program
    /// sets `updateWithSources` as it sets compareWithSources. True when it was written.
    bool Aktualisieren_ButtonClick(const model::SaveAsker& ask) {
        return updateWithSources && updateWithSources(list(), ask);
    }
    std::function<bool(const exportlist::List*, const model::SaveAsker&)> updateWithSources;

    /// True when the last reading gave alarms (winccin() holds them), read from listName().
    bool listRead() const { return listRead_; }
    const std::string& listName() const { return exportRead_; }
    /// The list the last reading gave, as it was read; nothing when it gave none.
    const exportlist::List* list() const { return listRead_ ? &winccin_ : nullptr; }

    /// Messages of the last reading that tell of something not read (0: the list was read whole).
    std::int32_t readLosses() const { return readLosses_; }
    /// The first of them.
    const std::string& firstLoss() const { return firstLoss_; }

private:
    /// The report of the reading: every error and loss counts as something not read.
    class ReadingReport final : public model::Report {
    public:
        explicit ReadingReport(WccLesenForm& w) : w_(w) {}
        void reportLine(const std::string& S) override { w_.ListBox1.add(S); }
        void ERROR_MSG(const std::string& S) override { w_.lossMessage(S); }
        void reportError(const std::string& S) override { w_.lossMessage(S); }
        void reportLoss(const std::string& S) override { w_.lossMessage(S); }
        void clearLines() override { w_.ListBox1.clear(); }

    private:
        WccLesenForm& w_;
    };
    ReadingReport reading_{*this};
    void lossMessage(const std::string& S);
    /// One line naming what the placed alarms carry that an STL source has no place for (field
    /// info, help texts, groups, logging, classes other than the block's, names, further
    /// columns), each with its count, and the first such alarm; nothing when there is none.
    void noteWhatStaysInTheList(const std::vector<const TWCCIN_ROW*>& placed, const std::string& blockClass);

    model::SharedData& shared_;
    text::FileSystem& fs_;
    WINCCIN winccin_;
    std::string exportRead_;  ///< the name the model was read from
    bool listRead_ = false;   ///< the last reading gave alarms
    std::int32_t readLosses_ = 0;
    std::string firstLoss_;
};

}  // namespace exportfile
