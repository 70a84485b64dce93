// SPDX-License-Identifier: GPL-3.0-or-later
// A build without the workbook libraries: the sheet is recognised, and every attempt to write
// or read one says that this program cannot, instead of failing in some other way.

#include "workbook/workbook.h"

namespace workbook {

namespace {
const std::string NOT_BUILT =
    "TIA-Tabellen kann dieses Programm nicht schreiben oder lesen (ohne Arbeitsmappen-Bibliotheken gebaut)";
}  // namespace

bool isWorkbook(std::string_view firstBytes) { return firstBytes.substr(0, 4) == std::string_view("PK\x03\x04", 4); }

std::string sheetBytes(text::FileSystem&, const model::WCC_RAM_TYPE&, std::int32_t, const alarmline::RowParams&,
                       const std::string& path, TextHeader) {
    throw text::FileError(path + ": " + NOT_BUILT);
}

void saveSheet(text::FileSystem&, const std::string& path, const model::WCC_RAM_TYPE&, std::int32_t,
               const alarmline::RowParams&, TextHeader) {
    throw text::FileError(path + ": " + NOT_BUILT);
}

Sheet readSheet(std::string_view, model::Report& report, const Limits&) {
    report.reportLoss(NOT_BUILT);
    return Sheet{};
}

Sheet readSheet(text::InputFile&, model::Report& report, const Limits& limits) {
    return readSheet(std::string_view(), report, limits);
}

}  // namespace workbook
