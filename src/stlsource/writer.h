// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The STL alarm source writer: one data block with the tool's header block, the trigger
// elements in byte-swapped numbering and, optionally, the acknowledge elements.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/parameters.h"
#include "text/textfile.h"

namespace stlsource {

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

/// What Windows-1252 could not hold: texts written with a "?" for a character, and the first.
struct Unwritable {
    std::size_t texts = 0;
    std::string first;  ///< "Meldung 17", or the header value's name
};

/// Writes the whole source (every line with CR LF) into an open file; does not close it.
/// A CR, LF or 0x1A inside a value is written as "?", so every line stays one line. A double
/// quote inside a quoted header value is written doubled, as the reader takes it back.
Unwritable writeSource(text::BufferedWriter& FI, const SourceValues& v, const CommentRule& comment);

/// Refuses values the reader would refuse or read back otherwise — numbers outside their
/// range, a count that is no multiple of 16, control characters in a header value — with a
/// message naming the field, which turns red. A field that passes its check and was red turns
/// normal. True when refused; nothing is created then.
bool refuseUnwritable(model::ParameterForm& f, const SourceValues& v);

/// Refuses a first alarm number below 1, or whose `count` alarms (when known) would end beyond
/// the 32-bit numbers, as refuseUnwritable does. True when refused.
bool refuseFirstNumber(model::ParameterForm& f, const std::string& first, std::optional<std::int32_t> count);

/// The start of a generator: its title line, then the refusal when no source name was
/// chosen. False when refused.
bool beginGeneration(model::Form& f, bool nameChosen);

/// The end of a generator: the values checked (refuseUnwritable), `path` created, `taken` set to
/// the count, the source written and "AWL-Quelle erzeugt" reported; what Windows-1252 could not
/// hold is reported as a loss. False when the values were refused. FileError from creating,
/// writing or closing propagates.
bool writeSourceFile(model::ParameterForm& f, text::FileSystem& fs, const std::string& path, const SourceValues& v,
                     const CommentRule& comment, std::int32_t& taken);

}  // namespace stlsource
