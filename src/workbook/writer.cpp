// SPDX-License-Identifier: GPL-3.0-or-later
#include <xlsxwriter.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/errortexts.h"
#include "platform/process.h"
#include "workbook/loaded.h"
#include "workbook/workbook.h"

namespace workbook {

namespace {

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Excel reads "_xHHHH_" in a cell text as the character U+HHHH. A text that holds such a
// sequence literally gets its underscore escaped, so that it reads back as written.
// Invalid UTF-8 would make the XML part unreadable: such a byte becomes "?".
std::string cellText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && isHex(s[i + 2]) && isHex(s[i + 3]) &&
            isHex(s[i + 4]) && isHex(s[i + 5]) && s[i + 6] == '_') {
            out += "_x005F_";
            ++i;
            continue;
        }
        // A carriage return would come back as a line feed, and U+FFFE and U+FFFF are no XML
        // characters at all: they are written as Excel writes them.
        if (s[i] == '\r') {
            out += "_x000D_";
            ++i;
            continue;
        }
        if (s.substr(i, 3) == "\xEF\xBF\xBE" || s.substr(i, 3) == "\xEF\xBF\xBF") {
            out += s[i + 2] == '\xBE' ? "_xFFFE_" : "_xFFFF_";
            i += 3;
            continue;
        }
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = len > 0 && i + len <= s.size() && !(c == 0xC0 || c == 0xC1 || c > 0xF4);
        for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (ok && len == 3) {
            const auto c1 = static_cast<unsigned char>(s[i + 1]);
            ok = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);  // overlong, surrogate
        }
        if (ok && len == 4) {
            const auto c1 = static_cast<unsigned char>(s[i + 1]);
            ok = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
        }
        if (ok) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            out += '?';
            ++i;
        }
    }
    return out;
}

#ifdef VELKAMORIN_XLSXWRITER
#define XLSX(f) WORKBOOK_LOADED(VELKAMORIN_XLSXWRITER, f)
#else
#define XLSX(f) &::f
#endif

struct Xlsx {
    decltype(&::workbook_new_opt) newWorkbook = XLSX(workbook_new_opt);
    decltype(&::workbook_add_worksheet) addWorksheet = XLSX(workbook_add_worksheet);
    decltype(&::worksheet_write_string) writeString = XLSX(worksheet_write_string);
    decltype(&::worksheet_write_number) writeNumber = XLSX(worksheet_write_number);
    decltype(&::workbook_close) close = XLSX(workbook_close);
};
#undef XLSX

const Xlsx& xlsx() { return loadedOnce<Xlsx>(); }

/// The file error for a failed libxlsxwriter call: what failed is the temporary workbook it
/// writes (named), or its own helper files; a text too long names its alarm in the target.
/// sysErr: errno right after the call, 0 when none.
[[noreturn]] void fail(const std::string& path, const std::string& temporary, lxw_error err, std::int32_t alarm,
                       int sysErr) {
    if (err == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
        throw text::FileError(path + ": Meldung " + std::to_string(alarm) + ": Text länger als 32767 Zeichen");
    std::string what;
    switch (err) {
        case LXW_ERROR_MEMORY_MALLOC_FAILED:
            what = "kein Speicher frei";
            sysErr = 0;
            break;
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE:
            what = "Hilfsdatei im temporären Ordner nicht geschrieben";
            break;
        case LXW_ERROR_CREATING_XLSX_FILE:
            what = "nicht angelegt";
            break;
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_PARAMETER_ERROR:
        case LXW_ERROR_ZIP_BAD_ZIP_FILE:
        case LXW_ERROR_ZIP_INTERNAL_ERROR:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE:
            what = "nicht geschrieben";
            break;
        default:
            what = "nicht geschrieben (libxlsxwriter-Fehler " + std::to_string(static_cast<int>(err)) + ")";
            break;
    }
    if (sysErr != 0) what += ": " + platform::errnoText(sysErr);
    throw text::FileError("Temporäre Arbeitsmappe " + temporary + ": " + what);
}

}  // namespace

std::string sheetBytes(text::FileSystem& fs, const model::WCC_RAM_TYPE& R, std::int32_t count,
                       const alarmline::RowParams& p, const std::string& path, TextHeader header) {
    const std::int32_t N = count < 0 ? 0 : count > model::DSET_MAX ? model::DSET_MAX : count;
    const std::int32_t langs = alarmline::languageCount(R);

    // libxlsxwriter writes to a named file only: one in a private folder of the system's
    // temporary folder, removed however this ends.
    const std::unique_ptr<text::TemporaryFile> tmp = fs.createTemporary(".xlsx");
    // libxlsxwriter prints each failure to standard error itself, unprefixed and in English,
    // and 1.1 has no switch against it: the failure is told by the program's own message.
    const platform::StandardErrorDropped quiet;
    lxw_workbook_options options{};
    // Its helper files too, which it makes and removes by name as it goes.
    std::string helpers = tmp->helperFolder();
    if (!helpers.empty()) options.tmpdir = helpers.data();
    // Built with MinGW, it opens the name with fopen, which takes the ANSI code page there.
    lxw_workbook* wb = xlsx().newWorkbook(platform::narrowName(tmp->openName()).c_str(), &options);
    if (wb == nullptr) fail(path, tmp->name(), LXW_ERROR_MEMORY_MALLOC_FAILED, 0, 0);
    lxw_worksheet* ws = xlsx().addWorksheet(wb, std::string(SHEET_NAME).c_str());
    lxw_error err = ws == nullptr ? LXW_ERROR_MEMORY_MALLOC_FAILED : LXW_NO_ERROR;
    std::int32_t errAlarm = 0;  // the alarm whose row failed
    std::int32_t alarm = 0;

    // The first error is kept; the workbook is closed in any case, which frees it.
    const auto keep = [&](lxw_error e) {
        if (err == LXW_NO_ERROR) {
            err = e;
            errAlarm = alarm;
        }
    };
    lxw_col_t col = 0;
    const auto text = [&](lxw_row_t row, std::string_view s) {
        if (!s.empty()) keep(xlsx().writeString(ws, row, col, cellText(s).c_str(), nullptr));
        ++col;
    };
    const auto number = [&](lxw_row_t row, std::int32_t v) {
        keep(xlsx().writeNumber(ws, row, col, v, nullptr));
        ++col;
    };

    if (ws != nullptr) {
        const auto language = [&R](std::int32_t J) -> const std::string& { return alarmline::languageCode(R, J); };
        text(0, "ID");
        text(0, "Name");
        const char* const textHeader = header == TextHeader::Event ? "Event text [" : "Alarm text [";
        for (std::int32_t J = 1; J <= langs; ++J) text(0, textHeader + language(J) + "], Alarm text");
        for (const char* h :
             {"FieldInfo [Alarm text]", "Class", "Trigger tag", "Trigger bit", "Acknowledgement tag",
              "Acknowledgement bit", "PLC acknowledgement tag", "PLC acknowledgement bit", "Group", "Report"})
            text(0, h);
        for (std::int32_t J = 1; J <= langs; ++J) text(0, "Info text [" + language(J) + "], Info text");
        for (const std::string& h : R.further) text(0, h);

        lxw_row_t row = 0;
        for (std::int32_t I = 1; I <= N && err == LXW_NO_ERROR; ++I) {
            if (!alarmline::isAlarm(R, I)) continue;
            const alarmline::AlarmLine a = alarmline::lineOf(R, I, p);
            ++row;
            col = 0;
            alarm = a.number;
            number(row, a.number);
            text(row, a.name.empty() ? alarmline::defaultName(a.number) : std::string(a.name));
            for (std::int32_t J = 1; J <= langs; ++J) text(row, a.language(J).TXT);
            text(row, a.fieldInfo);
            text(row, a.alarmClass);
            text(row, a.triggerTag);
            number(row, a.triggerBit);
            text(row, a.hmiAck ? a.ackReadTag : NO_VALUE);
            number(row, a.ackReadBit);
            text(row, a.plcAck ? a.ackWriteTag : NO_VALUE);
            number(row, a.ackWriteBit);
            text(row, a.group.empty() ? NO_VALUE : a.group);
            text(row, a.logging.empty() ? (a.logged != 0 ? "True" : "False") : alarmline::sheetLogging(a.logging));
            for (std::int32_t J = 1; J <= langs; ++J) text(row, a.language(J).HILFETEXT.str());
            const std::vector<std::string>& further = a.row->further;
            for (std::size_t k = 0; k < R.further.size(); ++k) text(row, k < further.size() ? further[k] : "");
        }
    }
    errno = 0;
    keep(xlsx().close(wb));
    if (err != LXW_NO_ERROR) fail(path, tmp->name(), err, errAlarm, errno);

    std::string bytes;
    const std::unique_ptr<text::InputFile> in = tmp->openRead();
    char buf[1 << 16];
    while (const std::size_t n = in->read(buf, sizeof buf)) bytes.append(buf, n);
    return bytes;
}

void saveSheet(text::FileSystem& fs, const std::string& path, const model::WCC_RAM_TYPE& R, std::int32_t count,
               const alarmline::RowParams& p, TextHeader header) {
    const std::string bytes = sheetBytes(fs, R, count, p, path, header);
    text::BufferedWriter out(fs.create(path));
    out.write(bytes);
    out.close();
}

}  // namespace workbook
