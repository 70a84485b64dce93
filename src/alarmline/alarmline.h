// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the panel gets for one alarm of the list in memory: its number, the trigger and
// acknowledge bits, the class and the texts per language. Every output (the import file, the
// TIA sheet) and the comparison with a panel's list take this one meaning; each writes it in
// its own form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/form.h"
#include "model/parameters.h"
#include "model/tables.h"

namespace alarmline {

/// The alarm parameters every line takes from the window at the moment of writing.
struct RowParams {
    std::string alarmClass;
    std::string triggerTag;
    std::int32_t triggerStart = 0;
    bool hmiAck = false;
    std::string ackReadTag;
    std::int32_t ackReadStart = 0;
    bool plcAck = false;
    std::int32_t ackWriteStart = 0;
    /// The first alarm number as the window's field holds it: row I is alarm first + I - 1.
    /// Nothing: the numbers the rows were read with.
    std::optional<std::int32_t> firstNumber;
};

/// The bit of row I for a start bit: row 1 has the start bit, each further row the next one
/// (start + I - 1, wrapping in 32 bits).
std::int32_t rowBit(std::int32_t start, std::int32_t I);

/// The row parameters as the main window's fields hold them now.
RowParams rowParamsOf(const model::ParameterForm& f);

/// One alarm line. The acknowledge-write bits lie in the trigger tag, after the trigger bits.
/// Views into the parameters and the row: valid while both live.
struct AlarmLine {
    std::int32_t number = 0;
    std::string_view alarmClass;
    std::string_view triggerTag;
    std::int32_t triggerBit = 0;
    bool hmiAck = false;  ///< the panel acknowledges: ackRead* name the tag and bit it sets
    std::string_view ackReadTag;
    std::int32_t ackReadBit = 0;
    bool plcAck = false;  ///< the PLC acknowledges: ackWrite* name the tag and bit the panel reads
    std::string_view ackWriteTag;
    std::int32_t ackWriteBit = 0;
    std::int32_t logged = 0;  ///< "Protokolliert"
    /// The logging as a panel's list writes it ("1", "True"); empty: `logged`.
    std::string_view logging;
    std::string_view group;  ///< "Meldegruppe"; empty: none
    /// The field info of all languages at once (a sheet has one column of it); empty: none.
    std::string_view fieldInfo;
    /// The element's path in the data block (a sheet's Name); empty for the program's flat block.
    std::string_view name;
    const model::DSET_TYPE* row = nullptr;

    /// The texts of language J (1 .. languages of the list).
    const model::TextSlot& language(std::int32_t J) const { return row->SPRACHE[J]; }
};

/// Row I (1 .. DSET_MAX) of R with the parameters p.
inline AlarmLine lineOf(const model::WCC_RAM_TYPE& R, std::int32_t I, const RowParams& p) {
    const model::DSET_TYPE& z = R.Z[I];
    AlarmLine a;
    a.number = p.firstNumber ? rowBit(*p.firstNumber, I) : z.MELDENR;
    // An alarm's own class, kept from a panel's list, before the window's.
    a.alarmClass = z.ownClass.empty() ? std::string_view(p.alarmClass) : std::string_view(z.ownClass.str());
    a.triggerTag = p.triggerTag;
    a.triggerBit = rowBit(p.triggerStart, I);
    a.hmiAck = p.hmiAck;
    if (p.hmiAck) {
        a.ackReadTag = p.ackReadTag;
        a.ackReadBit = rowBit(p.ackReadStart, I);
    }
    a.plcAck = p.plcAck;
    if (p.plcAck) {
        a.ackWriteTag = p.triggerTag;
        a.ackWriteBit = rowBit(p.ackWriteStart, I);
    }
    a.logged = z.PROTOKOLLIERT;
    a.logging = z.logging.str();
    a.group = z.group.str();
    a.fieldInfo = z.fieldInfo.str();
    a.name = z.name;
    a.row = &z;
    return a;
}

/// The logging as the import file's "Protokolliert" writes it: a sheet's "True" and "False"
/// as 1 and 0, any other value as it stands.
std::string_view importLogging(std::string_view logging);
/// The logging as a sheet's "Report" writes it: 1 and 0 as "True" and "False", any other
/// value as it stands.
std::string_view sheetLogging(std::string_view logging);

/// The name a sheet gives an alarm without one of its own (of a flat block): "Meldung_101".
/// Being no one's work, it is nothing to keep.
std::string defaultName(std::int32_t number);

/// Row I holds an alarm: a source filled it. A row none filled is a bit that is no alarm
/// (another element's, or padding): no output has a line for it.
inline bool isAlarm(const model::WCC_RAM_TYPE& R, std::int32_t I) { return R.Z[I].MELDENR != 0; }

/// The alarms among rows 1..count: the lines an output of that count has.
std::int32_t alarmCount(const model::WCC_RAM_TYPE& R, std::int32_t count);

/// The languages of R that lines carry: its count, within 0 .. LANG_MAX.
std::int32_t languageCount(const model::WCC_RAM_TYPE& R);
/// Language J's code (1 .. languageCount).
inline const std::string& languageCode(const model::WCC_RAM_TYPE& R, std::int32_t J) { return R.HEADLINE[J].SPRACHE; }

/// Refuses a count below the rows the sources filled (alarms that would not be written), and
/// one beyond the last word of 16 they reach (lines without an alarm), with the message
/// through ERROR_MSG. True when refused.
bool refuseRowsBeyondCount(model::Form& f, const model::WCC_RAM_TYPE& RAM, std::int32_t count);

/// Refuses a first alarm number that is no number from 1 or whose `count` alarms would run
/// past 32 bits: the field turns red, the message goes through ERROR_MSG. True when refused.
bool refuseNumbersOutOfRange(model::ParameterForm& f, std::int32_t count);

/// Refuses start bits whose rows would run below 0 or past 32 bits for `count` alarms (the
/// acknowledge ones only where their box is ticked): the field turns red, the message goes
/// through ERROR_MSG. True when refused.
bool refuseBitsOutOfRange(model::ParameterForm& f, std::int32_t count);

}  // namespace alarmline
