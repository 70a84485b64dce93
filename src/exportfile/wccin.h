// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The model of one read WinCC flexible export file and the parser of its alarm lines.
// Arrays are indexed from 1 (alarm numbers, block numbers, language columns); element 0
// is unused.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "model/report.h"
#include "model/tables.h"

namespace exportfile {

/// One distinct tag name with the alarm-number and bit ranges of the rows that use it.
struct TWCCIN_VAR {
    std::string NAME;
    std::int32_t ALARM_NR_STRT = std::numeric_limits<std::int32_t>::max();
    std::int32_t ALARM_NR_END = 0;
    std::int32_t BIT_NR_STRT = std::numeric_limits<std::int32_t>::max();
    std::int32_t BIT_NR_END = 0;
    std::int32_t ASSUMED_BIT_CNT = 0;
    std::int32_t ASSUMED_BITS_ALL = 0;
};

/// The distinct tags of one kind, V[1..CNT] in order of first appearance.
struct TWCCIN_VARBLOCK {
    std::int32_t CNT = 0;
    model::Slots<TWCCIN_VAR, model::VAR_MAX> V{};
};

/// One registered language; TXT_CNT is kept for the layout only and stays 0.
struct TWCCIN_LANG {
    std::string NAME;
    std::int32_t TXT_CNT = 0;
};

/// One language text of a row.
struct TWCCIN_TEXT {
    std::string LAND;
    std::string TXT;
};

/// One alarm row; ALARM_NR -1 marks a free row, a row in use holds its own index.
struct TWCCIN_ROW {
    std::int32_t LAND_CNT = 0;
    std::string ALARM_CLASS_STR;
    std::int32_t ALARM_NR = -1;
    std::int32_t TRIGGER_IDX = 0;
    std::int32_t ACK_HMI_IDX = 0;
    std::int32_t ACK_PLC_IDX = 0;
    std::int32_t TRIGGER_NR = 0;
    std::int32_t ACK_HMI_BIT = 0;
    std::int32_t ACK_PLC_BIT = 0;
    std::string TRIGGER_STR;
    std::string ACK_HMI_STR;
    std::string ACK_PLC_STR;
    std::string ALARM_GROUP_STR;
    std::string REPORTED_STR;
    model::Slots<TWCCIN_TEXT, model::LANG_MAX> TXT{};
};

/// Everything read from one export file; B is indexed by alarm number.
struct WINCCIN {
    bool VORSCHLAG_MOEGLICH = false;
    TWCCIN_VARBLOCK TRIGGER;
    TWCCIN_VARBLOCK ACK_HMI;
    TWCCIN_VARBLOCK ACK_PLC;
    std::int32_t LANG_CNT = 0;
    model::Slots<TWCCIN_LANG, model::LANG_MAX> LANG{};
    model::RowTable<TWCCIN_ROW, model::DSET_MAX> B;
};

/// Resets the model and the selection state (the rows made are reset in place, keeping their storage).
void WINCC_IN_INIT(WINCCIN& W, std::int32_t& SELECTED_TRIGGER, std::int32_t& SELECTED_LANG);
/// Widens the ranges of R.V[IDX] to cover ALARM_NR and BIT_NR; 1 <= IDX <= VAR_MAX.
void MIN_MAX_BITS(TWCCIN_VARBLOCK& R, std::int32_t IDX, std::int32_t ALARM_NR, std::int32_t BIT_NR);

// The two field scanners read an alarm line's mandatory fields in their plainly quoted form
// only. The parser does not use them; they stay as the reference the scanners fuzzer holds
// WCC_MELDEZEILE_EINSORTIEREN (which takes unquoted and spreadsheet fields too) to.

/// Reads the quoted text of the TAB-separated field starting at STRT (1-based) into F.
/// Returns the start of the next field, or 0 when no TAB follows this one.
std::int32_t GET_QUOTSTR_IN_TABS(std::string_view HAYSTACK, std::int32_t STRT, bool GET_QUOTE, std::int32_t& FLEN,
                                 std::string& F);
/// Reads a number field starting at STRT: quoted (taken whole when it holds a number and
/// QUOTES_ALLOWED) or bare (the first number in it). Returns as GET_QUOTSTR_IN_TABS.
std::int32_t GET_NUMBER_IN_TABS(std::string_view HAYSTACK, std::int32_t STRT, bool QUOTES_ALLOWED, bool GET_QUOTE,
                                std::int32_t& FLEN, std::string& F);

/// What a column after "Protokolliert" holds, as the column line names it.
enum class ColumnKind { Text, FieldInfo, HelpText, Other };

/// The columns after "Protokolliert" named by a column line ("//Meldetyp ..." or the English
/// "//Alarm type ..."): which one holds which language's text. WinCC flexible writes each
/// language as a triple of text, field info and help text.
struct Columns {
    struct Column {
        ColumnKind kind = ColumnKind::Other;
        std::string name;      ///< as the line has it
        std::string language;  ///< of a text or help text column
    };
    std::vector<Column> after;   ///< column 12 on
    std::int32_t texts = 0;      ///< text columns taken (at most LANG_MAX)
    std::int32_t textsOver = 0;  ///< text columns beyond LANG_MAX, not taken
    /// True when the column line names at least one text column: the texts are then read by it.
    bool namesTexts() const { return texts > 0; }
};

/// True for a column line: "//Meldetyp" or "//Alarm type" at its start.
bool isColumnLine(std::string_view line);
/// The columns a column line names.
Columns columnsOf(std::string_view line);

/// What the reader of a whole list counts while it reads, to report each kind once.
struct ReadTally {
    std::int32_t outOfRange = 0;  ///< alarm lines whose number lies outside 1..DSET_MAX
    std::int32_t outOfRangeLine = 0;
    std::int32_t negativeBit = 0;  ///< alarm lines with a negative bit number
    std::int32_t negativeBitLine = 0;
    std::int32_t duplicates = 0;  ///< alarm lines whose number an earlier line had
    std::int32_t duplicateNr = 0;
    std::int32_t ignoredTexts = 0;  ///< non-empty field info, help texts and unnamed columns
    std::int32_t ignoredTextsLine = 0;
    std::int32_t stored = 0;  ///< rows stored
    /// The first places are alarm numbers (a sheet's rows), not line numbers.
    bool placesAreNumbers = false;
};

/// Parses one alarm line (ZEILE = its line number, for messages) into W.B. False when a
/// mandatory field is missing (reported through report.ERROR_MSG); the row is then not stored.
/// With `columns` naming text columns, every text column is read by its name; without, the
/// run of language texts after "Protokolliert". With `tally`, a line whose number is out of
/// range or that has a negative bit is counted (and not stored), as are repeated numbers.
bool WCC_MELDEZEILE_EINSORTIEREN(WINCCIN& W, std::string_view ISTR, std::int32_t ZEILE, model::Report& report,
                                 const Columns* columns = nullptr, ReadTally* tally = nullptr);

}  // namespace exportfile
