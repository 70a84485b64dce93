// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's form model: file choice, the reader, the field checks, the import-file
// writer and the compatibility display.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/mainfields.h"
#include "model/tables.h"
#include "platform/files.h"
#include "stlsource/reader.h"
#include "text/encoding.h"
#include "text/textfile.h"
#include "workbook/workbook.h"

namespace app {

/// The workbook name proposed for an import file name: its extension replaced by .xlsx.
std::string sheetNameFor(const std::string& importName);

/// A file type the sheet's save dialog offers: its name and the header of the text columns.
struct SheetType {
    std::string name;
    workbook::TextHeader header;
};
/// The sheet's file types: the layout TIA Portal's current help documents first, then the
/// one of older exports.
const std::vector<SheetType>& sheetTypes();

class Velkamorin : public MainFields {
public:
    explicit Velkamorin(model::SharedData& shared, text::FileSystem& fs = platform::systemFileSystem());
    Velkamorin(const Velkamorin&) = delete;
    Velkamorin& operator=(const Velkamorin&) = delete;

    /// Start-up: the compatibility display off and the designed widths saved.
    void saveWidths();

    // Change events (wired to the fields).
    void AWL_Quelle_Name_EditChange();
    void WinFlex_AlarmsName_EditChange();
    void TriggerDB_Nr_EditChange();
    void QuittierDB_Nr_EditChange();

    /// Double click on the source name field, with the dialog's answer (nothing = cancelled).
    void Hole_AWL_DateiName_ButtonClick(const std::optional<std::string>& chosen);
    /// Double click on the import-file name field, with the dialog's answer.
    void WinFlex_AlarmsName_OnDblClick(const std::optional<std::string>& chosen);

    /// Reads the chosen source; true when its alarms are in the list.
    bool LeseAWLQuelle_ButtonClick();
    /// Writes the import file; refused when its name leads to a source read before. True
    /// when it was written.
    bool Schreibe_WinCCF_ButtonClick();
    void WinccCompatModeClick();

    using SaveAsker = model::SaveAsker;
    /// "TIA-Tabelle schreiben": the import file's checks, then the name (the import file's
    /// with the extension .xlsx proposed) and the file type (sheetTypes()), then the
    /// DiscreteAlarms workbook in the chosen type's layout. True when it was written.
    bool TIA_Tabelle_ButtonClick(const SaveAsker& ask);

    // Editing-done events.
    void Edit_MeldenummerChange();
    void TriggerBitNr_EditChange();
    void MeldeAnzahl_EditChange();
    void QuittierbitSchreiben_EditEditingDone();

    /// The four handlers above, for the parameter fields.
    model::ParameterChecks checks() { return model::checksOf(*this); }

    /// The count of alarm lines every use of the list takes (the outputs, the comparison), after
    /// the checks: a count over the table, a name not chosen (`nameChosen`: the import file's
    /// field), no list read, a count other than the sources', first numbers or start bits out
    /// of range. Nothing when refused, with the message reported.
    std::optional<std::int32_t> lineCount(bool nameChosen);

    /// The names of the sources read since the start.
    const std::vector<std::string>& sourcesRead() const { return sourcesRead_; }

    /// True when the acknowledge-write start may be used unchanged.
    bool CHECK_ACK_PLC_BOUNDS_OK();

    /// Pressed state of the toggle "WinCC Flex- kompatibel".
    bool WinccCompatMode() const { return shared_.UNFUG_EIN; }

    model::SharedData& shared() { return shared_; }

private:
    /// A width the compatibility display narrows: the narrow value and where the designed one
    /// is kept (`saves`: this field's width is the one kept).
    struct NarrowedWidth {
        std::int32_t* width;
        std::int32_t narrow;
        std::int32_t model::SharedData::*saved;
        bool saves;
    };
    std::vector<NarrowedWidth> narrowedWidths();

    /// An integer, else the fallback; with `blockNames` also the forms that name a data block.
    void checkDbNumber(model::EditField& field, const char* fallback, bool blockNames);
    /// The parameters a reading starts from, as the fields hold them now.
    stlsource::ReadParams readParams() const;
    /// The block identification, the header's values and the count a reading gave, into the
    /// fields: yellow, as taken over from the file.
    void takeHeader(const stlsource::SourceRead& r);
    /// An output of the alarm lines: the run's title line, what a refusal calls it, the kind of
    /// file it is, the start of its success message, and whether its name is the field's
    /// (which must have been chosen) rather than a save dialog's answer.
    struct OutputFormat {
        const char* title;
        const char* what;
        text::FileKind kind;
        const char* done;
        bool nameFromField;
    };
    /// The one write run of every output of the list: its title, the checks (count, name,
    /// data, rows and bits), then `name` (nothing = cancelled), then `save` of rows 1..count
    /// through the guarded file system, the count back into its field and the success message.
    /// True when written.
    bool writeAlarmLines(const OutputFormat& format, const std::function<std::optional<std::string>()>& name,
                         const std::function<void(text::FileSystem&, const std::string&, std::int32_t)>& save);
    /// Runs a writer whose output must not replace an STL source; `what` names the output
    /// in the refusal. The writer's result, false when refused.
    bool guardedSave(const std::string& what, text::FileKind writes,
                     const std::function<bool(text::FileSystem&)>& save);

    model::SharedData& shared_;
    text::FileSystem& fs_;
    /// The names of the sources read since the start: the list in memory is never cleared,
    /// so each of them may hold part of it.
    std::vector<std::string> sourcesRead_;
    /// The last reading; its rows of alarms serve the next one.
    stlsource::SourceRead read_;
};

}  // namespace app
