// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines of a text list: the column line, which names the columns after "Protokolliert",
// and the alarm line with its fields, as WinCC flexible and this program write them (every
// field quoted, a quote inside a text as it stands) and as spreadsheets save them (fields
// quoted only where they hold a quote, a separator or a line break, quotes doubled).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exportlist/list.h"
#include "model/report.h"

namespace exportlist {

/// The columns a column line names ("//Meldetyp ..." or the English "//Alarm type ..."):
/// which one holds which language's text, and which ones the rows keep.
struct Columns {
    struct Named {
        Column column;
        std::int32_t kept = -1;     ///< its number among `kept`; -1 for a text column
        bool overCapacity = false;  ///< a text column beyond LANG_MAX languages, not read
    };
    std::vector<Named> after;            ///< column 12 on
    std::vector<Column> kept;            ///< the columns after "Protokolliert" that hold no alarm text
    std::vector<std::string> languages;  ///< of the text columns taken, in column order
    std::int32_t textsOver = 0;          ///< text columns beyond LANG_MAX, not read
    /// True when the column line names a text column: the texts are then read by their column.
    bool namesTexts() const { return !languages.empty(); }
};

/// What a column beside the alarm's fixed fields holds, by its header as text lists and
/// sheets write it: field info ("Feldinfo[01]", "Field info[01]", "FieldInfo [Alarm text]"),
/// a help or info text of a language ("Hilfetext[de-DE]", "Infotext[de-DE]", "Info text
/// [de-DE], Info text"), TIA Portal's "Name", or another column.
Column columnOfHeader(std::string_view header, std::int32_t position);

/// True for a column line: "//Meldetyp" or "//Alarm type" at its start (blanks and a quote
/// before it allowed).
bool isColumnLine(std::string_view line);
/// The separator a column line uses: what follows its first name (TAB, ";" or ","), TAB
/// when that is none of them.
char separatorOfColumnLine(std::string_view line);
/// The columns a column line names.
Columns columnsOf(std::string_view line, char sep = '\t');

/// Where the fields of an alarm line start: at its type marker "D" in quotes (the first one
/// in the line), or at a bare D that is its first field. Nothing for a line without one.
std::optional<std::size_t> alarmLineStart(std::string_view line, char sep = '\t');
/// The separator after an alarm line's type marker: TAB, ";" or ","; TAB for any other.
char separatorOfAlarmLine(std::string_view line);

/// The fields of one alarm line from its type marker on, as they stand (quotes included). A
/// field that starts with a quote runs to its closing quote (one directly before a separator
/// or the line's end), separators and line breaks inside it included.
struct Fields {
    std::vector<std::string_view> raw;
    /// The last field's quote is not closed: the line may go on in the next one.
    bool open = false;
    /// The line was cut at the longest a line may be: an open quote is the cut's, not the line's.
    bool cut = false;
};
void cutFields(std::string_view record, std::size_t from, char sep, Fields& out);

/// How often one kind of thing could not be taken, and where first.
struct Place {
    std::int32_t count = 0;
    std::int32_t first = 0;  ///< line (or sheet row) number, or an alarm number where the message says so
    std::string what;        ///< what the first one was, for the message
    void add(std::int32_t at, std::string_view w = {}) {
        if (count++ == 0) {
            first = at;
            what.assign(w);
        }
    }
};

/// What the reader of a whole list counts while it reads, to say each kind once.
struct ReadTally {
    Place outOfRange;         ///< alarm lines whose number lies below 1
    Place negativeBit;        ///< alarm lines with a negative bit number
    Place invalidNumber;      ///< alarm lines with a number field that is no number in range
    Place duplicates;         ///< alarm lines whose number an earlier line had (first: the number)
    Place unplaced;           ///< fields without a named column
    Place unclosed;           ///< quoted fields whose closing quote never came
    std::int32_t stored = 0;  ///< rows stored
};

/// The messages for what a tally counted, once per kind with its count and first place.
void summarise(const ReadTally& t, std::vector<std::string>& out);
/// The message for a list of more alarms than ALARMS_MAX: how many, and the first not read.
std::string overCapacity(std::int32_t alarms, std::int32_t firstLine, const std::optional<std::int32_t>& firstNr);

/// Parses one alarm line (ZEILE = its line number, for messages) into L.B. False when a
/// mandatory field is missing (reported through report.ERROR_MSG); the row is then not
/// stored. With `columns` naming text columns, every text column is read by its name and
/// every other named column is kept; without, the run of language texts after
/// "Protokolliert". With `tally`, a line whose number is out of range, whose bit is negative
/// or whose number field is no number is counted (and not stored), as are repeated numbers
/// and fields without a column; without it such lines are not stored either.
bool WCC_MELDEZEILE_EINSORTIEREN(List& L, std::string_view ISTR, std::int32_t ZEILE, model::Report& report,
                                 const Columns* columns = nullptr, ReadTally* tally = nullptr);
/// The same for a line cut already (by cutFields, the separator `sep`).
bool storeAlarmFields(List& L, const Fields& fields, std::int32_t ZEILE, model::Report& report, const Columns* columns,
                      ReadTally* tally);

// The two field scanners read an alarm line's fields in their plainly quoted form only. The
// parser does not use them; they stay as the reference the scanners fuzzer holds
// WCC_MELDEZEILE_EINSORTIEREN (which takes unquoted and spreadsheet fields too) to.

/// Reads the quoted text of the TAB-separated field starting at STRT (1-based) into F.
/// Returns the start of the next field, or 0 when no TAB follows this one.
std::int32_t GET_QUOTSTR_IN_TABS(std::string_view HAYSTACK, std::int32_t STRT, bool GET_QUOTE, std::int32_t& FLEN,
                                 std::string& F);
/// Reads a number field starting at STRT: quoted (taken whole when it holds a number and
/// QUOTES_ALLOWED) or bare (the first number in it). Returns as GET_QUOTSTR_IN_TABS.
std::int32_t GET_NUMBER_IN_TABS(std::string_view HAYSTACK, std::int32_t STRT, bool QUOTES_ALLOWED, bool GET_QUOTE,
                                std::int32_t& FLEN, std::string& F);

}  // namespace exportlist
