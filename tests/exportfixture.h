// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small WinCC flexible export files for the export tests: alarm lines as WinCC writes
// them (TAB-separated, every non-empty field quoted) and the UTF-16LE file around them.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exportlist/list.h"
#include "text/stringc.h"

namespace exportfixture {

/// One alarm line's values; empty acknowledge tags leave their two fields empty.
struct Alarm {
    Alarm(int n, std::string trig, int b) : nr(n), trigger(std::move(trig)), bit(b) {}
    Alarm& read(std::string tag, int b) {
        ackRead = std::move(tag);
        ackReadBit = b;
        return *this;
    }
    Alarm& write(std::string tag, int b) {
        ackWrite = std::move(tag);
        ackWriteBit = b;
        return *this;
    }
    Alarm& text(std::string t) {
        texts.push_back(std::move(t));
        return *this;
    }

    int nr;
    std::string trigger;
    int bit;
    std::string ackRead;
    int ackReadBit = 0;
    std::string ackWrite;
    int ackWriteBit = 0;
    std::vector<std::string> texts;  ///< e.g. "de-DE=Motor gestört"
    std::string cls = "Alarms";
};

inline std::string quoted(const std::string& s) { return '"' + s + '"'; }

inline std::string alarmLine(const Alarm& a) {
    std::vector<std::string> f = {quoted("D"),
                                  quoted(std::to_string(a.nr)),
                                  quoted(a.cls),
                                  quoted(a.trigger),
                                  quoted(std::to_string(a.bit)),
                                  a.ackRead.empty() ? "" : quoted(a.ackRead),
                                  a.ackRead.empty() ? "" : quoted(std::to_string(a.ackReadBit)),
                                  a.ackWrite.empty() ? "" : quoted(a.ackWrite),
                                  a.ackWrite.empty() ? "" : quoted(std::to_string(a.ackWriteBit)),
                                  "",
                                  quoted("0")};
    for (const auto& t : a.texts) f.push_back(quoted(t));
    std::string line;
    for (std::size_t i = 0; i < f.size(); ++i) line += (i ? "\t" : "") + f[i];
    return line;
}

/// The four comment lines and the column line of an export with the given languages.
inline std::vector<std::string> headerLines(const std::vector<std::string>& langs) {
    std::string columns =
        "//Meldetyp\tMeldenummer\tMeldeklasse\tTrigger-Variable\tBitnummer Trigger-Variable\t"
        "Quittiervariable Lesen\tBit Quittiervariable Lesen\tQuittiervariable Schreiben\t"
        "Bit Quittiervariable Schreiben\tMeldegruppe\tProtokolliert";
    for (const auto& l : langs) columns += "\tText[" + l + "]";
    return {"// WinCC flexible 2008 SP1 Advanced K 1.3 SP 1 HF 3 (1.02.03)", "// Exportdatei für Meldungen.",
            "// (Datum)", "// @V1.0.0", columns};
}

/// The header and one line per alarm.
inline std::vector<std::string> exportLines(const std::vector<Alarm>& alarms, const std::vector<std::string>& langs) {
    std::vector<std::string> lines = headerLines(langs);
    for (const auto& a : alarms) lines.push_back(alarmLine(a));
    return lines;
}

/// UTF-16LE bytes with byte-order mark, as the import file holds them; every line followed by eol.
inline std::string utf16File(const std::vector<std::string>& lines, std::string_view eol = "\r\n") {
    std::string out = text::UTF8TOMS16BOM();
    const std::string end = text::UTF8TOMS16STRING(eol);
    for (const auto& l : lines) {
        out += text::UTF8TOMS16STRING(l);
        out += end;
    }
    return out;
}

/// The same lines in the other forms a list is saved in: UTF-8 (with or without byte-order
/// mark), UTF-16 big endian (with or without), UTF-16 little endian without, Windows-1252.
enum class Form { Utf16LeBom, Utf16Le, Utf16BeBom, Utf16Be, Utf8Bom, Utf8, Cp1252 };

inline std::string encoded(const std::vector<std::string>& lines, Form form) {
    std::string utf8;
    for (const auto& l : lines) utf8 += l + "\r\n";
    std::string le = utf16File(lines);
    switch (form) {
        case Form::Utf16LeBom:
            return le;
        case Form::Utf16Le:
            return le.substr(2);
        case Form::Utf16BeBom:
        case Form::Utf16Be: {
            for (std::size_t i = 0; i + 1 < le.size(); i += 2) std::swap(le[i], le[i + 1]);
            return form == Form::Utf16BeBom ? le : le.substr(2);
        }
        case Form::Utf8Bom:
            return "\xEF\xBB\xBF" + utf8;
        case Form::Utf8:
            return utf8;
        case Form::Cp1252:
            return text::UTF8TOCP1252STRING(utf8);
    }
    return le;
}

/// A column as a test expects it.
struct Column {
    exportlist::ColumnKind kind;
    const char* name;
    const char* language;
    std::int32_t position;
};

/// The columns a list keeps, each with its kind, name, language and place.
inline void expectColumns(const std::vector<exportlist::Column>& got, const std::vector<Column>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
        SCOPED_TRACE(expected[k].name);
        EXPECT_EQ(got[k].kind, expected[k].kind);
        EXPECT_EQ(got[k].name, expected[k].name);
        EXPECT_EQ(got[k].language, expected[k].language);
        EXPECT_EQ(got[k].position, expected[k].position);
    }
}

}  // namespace exportfixture
