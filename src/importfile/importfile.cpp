// SPDX-License-Identifier: GPL-3.0-or-later
#include "importfile/importfile.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "text/stringc.h"
#include "text/wrap.h"

namespace importfile {

namespace {

void appendNumber(std::string& line, std::int32_t n) {
    char digits[12];
    const auto r = std::to_chars(std::begin(digits), std::end(digits), n);
    line.append(digits, r.ptr);
}

/// Writes S as MS16 text (UTF-16LE); `missing`, when given, is raised by the bytes written as
/// "?" for want of a character.
void MSWRITE(text::BufferedWriter& FI, std::string_view S, std::size_t* missing = nullptr) {
    // Straight into the writer's buffer: the import file is written piece by piece.
    FI.wrote(text::putUtf8AsMs16(S, FI.room(2 * S.size()), missing));
}

/// The four comment lines and the column line, named from RAM's language slots.
void GEN_WCCF_SIEMENS_HDR(text::BufferedWriter& FI, const model::WCC_RAM_TYPE& RAM) {
    MSWRITE(FI, "// WinCC flexible 2008 SP1 Advanced K 1.3 SP 1 HF 3 (1.02.03)\r\n");
    MSWRITE(FI, "// Von Velkamorin automatisch generierte Importdatei für Meldungen.\r\n");
    MSWRITE(FI, "// (Datum)\r\n");
    MSWRITE(FI, "// @V1.0.0\r\n");
    std::string line =
        "//Meldetyp\tMeldenummer\tMeldeklasse\tTrigger-Variable\tBitnummer Trigger-Variable\t"
        "Quittiervariable Lesen\tBit Quittiervariable Lesen\tQuittiervariable Schreiben\t"
        "Bit Quittiervariable Schreiben\tMeldegruppe\tProtokolliert";
    for (std::int32_t J = 1; J <= model::LANG_MAX; ++J) {
        const std::string& L = RAM.HEADLINE[J].SPRACHE;
        if (L.empty()) continue;
        line += "\tText[" + L + "]";
        line += "\tFeldinfo[" + text::STRLNULLINT(J, 2) + "]";
        line += "\tHilfetext[" + L + "]";
    }
    line += "\r\n";
    MSWRITE(FI, line);
}

/// The alarm line `a` of R (whose languages name the text columns); returns the bytes written
/// as "?" for want of a character.
std::size_t GEN_WCCF_MELDEZEILE(text::BufferedWriter& FI, const model::WCC_RAM_TYPE& R, const alarmline::AlarmLine& a) {
    // The line is handed over whole: the file is saved atomically, so no partial line can
    // ever be left in it. One line buffer for all rows, the pieces appended in place.
    thread_local std::string line;
    line.clear();
    const auto open = [] { line += '"'; };
    const auto close = [] { line += "\"\t"; };
    const auto field = [&](std::string_view v) {
        open();
        line += v;
        close();
    };
    const auto number = [&](std::int32_t n) {
        open();
        appendNumber(line, n);
        close();
    };
    const auto languageText = [&](std::string_view L, std::string_view text) {
        open();
        line += L;
        line += '=';
        line += text;
        line += '"';
    };
    field("D");
    number(a.number);
    field(a.alarmClass);
    field(a.triggerTag);
    number(a.triggerBit);
    if (a.hmiAck) {
        field(a.ackReadTag);
        number(a.ackReadBit);
    } else {
        line += "\t\t";
    }
    if (a.plcAck) {
        field(a.ackWriteTag);
        number(a.ackWriteBit);
    } else {
        line += "\t\t";
    }
    // Meldegruppe: empty unless the alarm carries a panel's group.
    if (!a.group.empty()) {
        open();
        line += a.group;
        line += '"';
    }
    line += '\t';
    open();
    if (a.logging.empty())
        appendNumber(line, a.logged);
    else
        line += alarmline::importLogging(a.logging);
    line += '"';
    const std::int32_t languages = alarmline::languageCount(R);
    for (std::int32_t J = 1; J <= languages; ++J) {
        const std::string& L = alarmline::languageCode(R, J);
        const model::TextSlot& t = a.language(J);
        line += '\t';
        languageText(L, t.TXT);
        line += '\t';
        // A field info of all languages (a sheet's) stands in every language's column.
        const std::string_view fieldInfo = t.FELDINFO.empty() ? a.fieldInfo : std::string_view(t.FELDINFO.str());
        if (!fieldInfo.empty()) {
            open();
            line += fieldInfo;
            line += '"';
        }
        line += '\t';
        languageText(L, t.HILFETEXT.str());
    }
    line += "\r\n";
    std::size_t missing = 0;
    MSWRITE(FI, line, &missing);
    return missing;
}

}  // namespace

void saveImportFile(text::FileSystem& fs, const std::string& path, const model::WCC_RAM_TYPE& R, std::int32_t count,
                    const alarmline::RowParams& p, model::Form& report) {
    text::BufferedWriter out(fs.create(path));
    out.write(text::UTF8TOMS16BOM());
    GEN_WCCF_SIEMENS_HDR(out, R);
    // UTF-16 holds every character; only a byte that is no UTF-8 (a name given in another
    // encoding) has none and becomes "?". The parameters' bytes stand in every line; a line
    // with more has a text that lost some.
    const auto unwritable = [](std::string_view t) { return text::malformedUtf8Count(t); };
    const std::size_t inParams = unwritable(p.alarmClass) + (p.plcAck ? 2 : 1) * unwritable(p.triggerTag) +
                                 (p.hmiAck ? unwritable(p.ackReadTag) : 0);
    std::size_t changed = 0;
    std::int32_t first = 0;
    const std::int32_t languages = alarmline::languageCount(R);
    for (std::int32_t I = 1; I <= count; ++I) {
        // Each row's texts lie apart in the heap, ten to a row: asked for ahead, a step at a
        // time, they are at hand when their line is written.
        model::prefetchRow(R, I + 6, model::Ahead::Row, 1, languages);
        model::prefetchRow(R, I + 4, model::Ahead::Slots, 1, languages);
        model::prefetchRow(R, I + 2, model::Ahead::Texts, 1, languages);
        if (!alarmline::isAlarm(R, I)) continue;
        const alarmline::AlarmLine a = alarmline::lineOf(R, I, p);
        if (GEN_WCCF_MELDEZEILE(out, R, a) > inParams && changed++ == 0) first = a.number;
    }
    out.close();
    if (inParams > 0)
        report.reportLoss("Meldeklasse oder Variablenname mit Bytes ohne Zeichen (kein UTF-8) als »?« geschrieben");
    if (changed > 0)
        report.reportLoss(std::to_string(changed) +
                          " Meldungen mit Bytes ohne Zeichen (kein UTF-8) im Text als »?« geschrieben, "
                          "zuerst Meldung " +
                          std::to_string(first));
}

}  // namespace importfile
