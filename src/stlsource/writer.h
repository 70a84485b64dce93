// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The STL alarm source writer: one data block with the tool's header block, the trigger
// elements in byte-swapped numbering and, optionally, the acknowledge elements.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/parameters.h"
#include "text/textfile.h"

namespace stlsource {

/// How a source is written: Windows-1252, as STEP 7 reads and writes sources, or UTF-8 with
/// a byte-order mark, as TIA Portal writes them, for texts beyond Windows-1252.
enum class SourceEncoding { Windows1252, Utf8 };

/// One entry of a window's encoding choice: what the list shows and the command line's name.
struct EncodingEntry {
    SourceEncoding encoding;
    std::string_view shown;
    std::string_view option;  ///< the value of --encoding
};
/// The entries in the order the choice lists them; the first is the default.
inline constexpr EncodingEntry SOURCE_ENCODINGS[] = {
    {SourceEncoding::Windows1252, "Windows-1252 (STEP 7)", "windows-1252"},
    {SourceEncoding::Utf8, "UTF-8 (TIA Portal)", "utf-8"},
};

/// A window's encoding choice as it starts: every entry, the default selected.
model::PickList encodingChoice();
/// The encoding selected in a window's choice; the default while none is.
SourceEncoding encodingOf(const model::PickList& choice);
/// Close-up of a window's encoding choice: the encoding taken is shown in the feedback line
/// on aqua; closed without a choice, nothing changes.
void encodingChosen(model::Form& f, const model::PickList& choice);

/// The longest line the reader takes back, in bytes of the file without its line end.
inline constexpr std::size_t SOURCE_LINE_MAX = std::size_t{64} << 10;

/// The values a generator hands to the writer, every text exactly as its window holds it.
struct SourceValues {
    std::string triggerDb;        ///< line 1
    std::string alarmClass;       ///< line 4
    std::string alarmCount;       ///< line 5; its integer value N counts the elements
    std::string language;         ///< line 6
    std::string firstNumber;      ///< line 7; its integer value S enters every element number
    std::string triggerTag;       ///< line 8
    std::string triggerStartBit;  ///< line 9
    bool hmiAck = false;          ///< lines 10 and 11: values, or the NONE forms
    std::string ackReadTag;
    std::string ackReadStartBit;
    bool plcAckLine = false;  ///< line 12: the value, or the NONE form
    std::string ackWriteStartBit;
    bool ackElements = false;  ///< whether the Qt_ acknowledge elements are written
    SourceEncoding encoding = SourceEncoding::Windows1252;
};

/// The window's parameter fields as they stand; the acknowledge lines and elements follow
/// the check boxes.
SourceValues sourceValuesOf(const model::ParameterForm& f);

/// What every writer of alarms answers a count above the tables' capacity.
extern const std::string CountOverMax;

/// Refuses a count text whose value exceeds DSET_MAX: CountOverMax through the form's
/// ERROR_MSG and true, before anything is created. False, and nothing reported, otherwise.
bool refuseCountOverMax(model::Form& f, std::string_view COUNT);

/// The comment of a trigger element: the text after "//" for element number E.
using CommentRule = std::function<std::string(std::int32_t E)>;

/// " stoertext " and the four-digit element number: the new-source placeholder.
std::string placeholderComment(std::int32_t E);

/// Element number of the trigger element at 0-based position k for first number S:
/// the two bytes of every 16-bit word swapped (wraps like 32-bit arithmetic).
std::int32_t elementNumber(std::int32_t S, std::int32_t k);

/// The 0-based position of the trigger element that stands for bit `bit` of the trigger tag
/// whose first alarm is at bit `start`: element k is bit start + (k xor 8), as the reader
/// numbers the elements. -1 when the bit lies before the start or beyond the 32-bit range.
std::int32_t elementOfBit(std::int32_t start, std::int32_t bit);

/// What the encoding could not hold: texts written with a "?" for a character (in
/// Windows-1252: one without a code; in UTF-8: a byte that is no character), and the first;
/// comments cut to the longest line the reader takes.
struct Unwritable {
    std::size_t texts = 0;
    std::string first;      ///< "Meldung 17", or the header value's name
    std::string character;  ///< the first character lost there, as the message shows it
    std::size_t cut = 0;
    std::int32_t firstCut = 0;  ///< the element number of the first comment cut
};

/// Writes the whole source (every line with CR LF) into an open file; does not close it.
/// In UTF-8 the file starts with the byte-order mark. Numbers are written in decimal, as the
/// reader takes them back. A CR, LF or 0x1A inside a value is written as "?", so every line
/// stays one line. A double quote inside a quoted header value is written doubled, as the
/// reader takes it back.
Unwritable writeSource(text::BufferedWriter& FI, const SourceValues& v, const CommentRule& comment);

/// Refuses values the reader would refuse or read back otherwise — numbers outside their
/// range, a count that is no multiple of 16, control characters in a header value, a header
/// line longer than SOURCE_LINE_MAX — with a message naming the field, which turns red. A
/// field that passes its check and was red turns normal. True when refused; nothing is created
/// then.
bool refuseUnwritable(model::ParameterForm& f, const SourceValues& v);

/// Refuses a first alarm number below 1, or whose `count` alarms (when known) would end beyond
/// the 32-bit numbers, as refuseUnwritable does. True when refused.
bool refuseFirstNumber(model::ParameterForm& f, const std::string& first, std::optional<std::int32_t> count);

/// The start of a generator: its title line, then the refusal when no source name was
/// chosen. False when refused.
bool beginGeneration(model::Form& f, bool nameChosen);

/// The end of a generator: the values checked (refuseUnwritable), `path` created, `taken` set to
/// the count, the source written and "AWL-Quelle erzeugt" reported; what the encoding could not
/// hold is reported as a loss, naming the first character lost, its place, and in Windows-1252
/// the encoding that keeps it. False when the values were refused. FileError from creating,
/// writing or closing propagates.
bool writeSourceFile(model::ParameterForm& f, text::FileSystem& fs, const std::string& path, const SourceValues& v,
                     const CommentRule& comment, std::int32_t& taken);

}  // namespace stlsource
