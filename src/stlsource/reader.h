// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The STL alarm source reader of the main window ("Lese AWLQuelle").

#include <cstdint>
#include <string>
#include <string_view>

#include "model/mainfields.h"
#include "model/tables.h"
#include "text/textfile.h"

namespace stlsource {

/// Fills row A for the element at 0-based position BIT with first alarm number OFFS:
/// MNR = OFFS + (BIT xor 8), the two bytes of every 16-bit word swapped.
void SET_AWL_SET(model::AWL_SET_TYPE& A, std::int32_t BIT, std::int32_t OFFS, std::string_view T);

/// Reads the source named in AWL_Quelle_Name_Edit into AWL, the header values into the
/// fields, and on success builds the alarm list and sets RAM_VALID. File failures raise
/// text::FileError; a file that cannot be opened leaves tables and RAM_VALID as they were,
/// a failure after the open leaves RAM_VALID false and AWL_ANZ 0. True when the alarms are
/// in the list.
bool readSource(model::MainFields& f, model::SharedData& d, text::FileSystem& fs);

}  // namespace stlsource
