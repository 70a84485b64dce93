// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The alarm import file of WinCC flexible: UTF-16LE with byte-order mark, four comment
// lines, the column line and one tab-separated line per alarm.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/mainfields.h"
#include "model/tables.h"
#include "text/textfile.h"

namespace importfile {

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
};

/// The bit of row I for a start bit (start + I - 1, wrapping in 32 bits).
std::int32_t rowBit(std::int32_t start, std::int32_t I);

/// The row parameters as the main window's fields hold them now.
RowParams rowParamsOf(const model::MainFields& f);

/// Writes S as MS16 text (ISO 8859-1 units, each followed by 0x00); `missing`, when given, is
/// raised by the characters written as "?" for want of a code.
void MSWRITE(text::BufferedWriter& FI, std::string_view S, std::size_t* missing = nullptr);
/// The four comment lines and the column line, named from RAM's language slots.
void GEN_WCCF_SIEMENS_HDR(text::BufferedWriter& FI, const model::WCC_RAM_TYPE& RAM);
/// The alarm line of row I of R; returns the characters written as "?" for want of a code.
std::size_t GEN_WCCF_MELDEZEILE(text::BufferedWriter& FI, const model::WCC_RAM_TYPE& R, std::int32_t I,
                                const RowParams& p);

/// Refuses a count below the rows the sources filled (alarms that would not be written), with
/// the message through ERROR_MSG. True when refused.
bool refuseRowsBeyondCount(model::Form& f, const model::WCC_RAM_TYPE& RAM, std::int32_t count);

/// Refuses start bits whose rows would run below 0 or past 32 bits for `count` alarms (the
/// acknowledge ones only where their box is ticked): the field turns red, the message goes
/// through ERROR_MSG. True when refused.
bool refuseBitsOutOfRange(model::ParameterForm& f, std::int32_t count);

/// The writing run after the acknowledge-write check: title line, preconditions, the file
/// (saved atomically), the count back into the count field and the success message. True
/// when the file was written.
bool writeImportFile(model::MainFields& f, model::SharedData& d, text::FileSystem& fs);

}  // namespace importfile
