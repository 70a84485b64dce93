// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The alarm sheet of TIA Portal: an .xlsx workbook whose worksheet DiscreteAlarms holds one
// row per discrete alarm. Written from the in-memory alarm list with the values the import
// file's alarm line carries; read back into rows that the export window stores.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "alarmline/alarmline.h"
#include "model/report.h"
#include "model/tables.h"
#include "text/textfile.h"

namespace workbook {

inline constexpr std::string_view SHEET_NAME = "DiscreteAlarms";
/// What TIA Portal puts into a tag or group cell that names nothing.
inline constexpr std::string_view NO_VALUE = "<No value>";

/// True when the bytes start like a ZIP container ("PK" 3 4), as every .xlsx workbook does.
bool isWorkbook(std::string_view firstBytes);

/// The header of the alarm text columns: "Event text [de-DE], Alarm text" as TIA Portal's
/// current help documents it, or "Alarm text [de-DE], Alarm text" as exports up to V15.1
/// wrote it. The reader takes both.
enum class TextHeader { Event, Alarm };

/// The workbook for rows 1..count of R (count within 0..DSET_MAX; the caller reports larger
/// ones), each with the alarm parameters p as the import file's alarm line uses them.
/// Built in a temporary file of fs. Throws text::FileError when the workbook cannot be built
/// (naming the temporary workbook that failed, or `path` and the alarm whose text does not fit
/// a cell).
std::string sheetBytes(text::FileSystem& fs, const model::WCC_RAM_TYPE& R, std::int32_t count,
                       const alarmline::RowParams& p, const std::string& path = "DiscreteAlarms.xlsx",
                       TextHeader header = TextHeader::Event);

/// sheetBytes, saved atomically as `path` through fs. Throws text::FileError.
void saveSheet(text::FileSystem& fs, const std::string& path, const model::WCC_RAM_TYPE& R, std::int32_t count,
               const alarmline::RowParams& p, TextHeader header = TextHeader::Event);

/// One alarm row of a read sheet. Cells that were "<No value>" are empty, bits without their tag 0.
struct Alarm {
    std::int32_t row = 0;  ///< its row in the worksheet
    std::int32_t id = 0;   ///< the alarm number, 1..2147483647
    std::string alarmClass;
    std::string triggerTag;  ///< never empty
    std::int32_t triggerBit = 0;
    std::string ackReadTag;  ///< "Acknowledgement tag": the panel writes it, the PLC reads it
    std::int32_t ackReadBit = 0;
    std::string ackWriteTag;  ///< "PLC acknowledgement tag": the PLC writes it, the panel reads it
    std::int32_t ackWriteBit = 0;
    std::string group;
    std::string report;
    std::vector<std::string> texts;  ///< one per language of the sheet, in column order
    /// The values this row holds in the sheet's further columns: (number in Sheet::further,
    /// value), in ascending column; a cell that holds nothing has none.
    std::vector<std::pair<std::int32_t, std::string>> further;
};

/// A column of the sheet that none of the alarm's fields takes (TIA Portal's "Name",
/// "FieldInfo [Alarm text]", "Info text [de-DE], Info text", WinCC Unified's "Priority", …).
struct FurtherColumn {
    std::string header;       ///< as the sheet writes it
    std::int32_t column = 0;  ///< 1-based
};

/// What a read sheet gives.
struct Sheet {
    std::vector<std::string> languages;    ///< codes of the alarm text columns, in column order (at most LANG_MAX)
    std::vector<std::string> textHeaders;  ///< those columns' headers as the sheet writes them
    std::vector<Alarm> alarms;             ///< the rows taken, in sheet order (at most DSET_MAX)
    std::vector<FurtherColumn> further;    ///< every other column with a header, in sheet order
    std::int32_t alarmRows = 0;            ///< rows holding an alarm, those over DSET_MAX included
    std::int32_t firstRowOver = 0;         ///< the first row over DSET_MAX, not read
    std::int32_t firstIdOver = 0;          ///< its ID, 0 when it has none
    /// What could not be taken, once per kind with its count and first row, for the caller to
    /// say after its own report of the sheet.
    std::vector<std::string> summary;
    bool complete = false;  ///< the worksheet was read to its end; false after a message that stopped the reading
};

/// Caps against hostile files.
struct Limits {
    std::size_t fileMax = std::size_t{64} << 20;      ///< bytes of the workbook file itself
    std::size_t inflatedMax = std::size_t{64} << 20;  ///< inflated bytes of all parts read, together
    std::size_t sharedStringsMax = std::size_t{1} << 20;
    /// bytes of all cell texts taken, together: a shared text that every cell names is
    /// copied into every row. Far above real sheets (10000 alarms in 10 languages of a few
    /// hundred characters each).
    std::size_t textMax = std::size_t{64} << 20;
};

/// Reads the worksheet DiscreteAlarms of a workbook. Never throws for bad content: every
/// problem is a loss told to `report`.
Sheet readSheet(std::string_view bytes, model::Report& report, const Limits& limits = {});
/// Reads the whole file, then as above. Throws text::FileError when reading fails.
Sheet readSheet(text::InputFile& file, model::Report& report, const Limits& limits = {});

}  // namespace workbook
