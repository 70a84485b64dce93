// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The alarm import file of WinCC flexible: UTF-16LE with byte-order mark, four comment
// lines, the column line and one tab-separated line per alarm.

#include <cstdint>
#include <string>
#include <string_view>

#include "alarmline/alarmline.h"
#include "model/form.h"
#include "model/tables.h"
#include "text/textfile.h"

namespace importfile {

/// Rows 1..count of R with the parameters p as the import file `path`, saved atomically through
/// fs; every character in UTF-16, bytes that are no UTF-8 written as "?" and reported as a
/// loss once (the parameters' apart from the texts', with the first alarm). Throws
/// text::FileError.
void saveImportFile(text::FileSystem& fs, const std::string& path, const model::WCC_RAM_TYPE& R, std::int32_t count,
                    const alarmline::RowParams& p, model::Form& report);

}  // namespace importfile
