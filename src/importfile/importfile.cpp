// SPDX-License-Identifier: GPL-3.0-or-later
#include "importfile/importfile.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "stlsource/writer.h"
#include "text/stringc.h"
#include "text/wrap.h"

namespace importfile {

namespace {

void appendNumber(std::string& line, std::int32_t n) {
    char digits[12];
    const auto r = std::to_chars(std::begin(digits), std::end(digits), n);
    line.append(digits, r.ptr);
}

}  // namespace

std::int32_t rowBit(std::int32_t start, std::int32_t I) { return text::wrap32(std::int64_t{start} + I - 1); }

RowParams rowParamsOf(const model::MainFields& f) {
    RowParams p;
    p.alarmClass = f.Meldeklasse_Edit.text();
    p.triggerTag = f.Edit_Triggervariable.text();
    p.triggerStart = text::integerValue(f.TriggerBitNr_Edit.text());
    p.hmiAck = f.Ack_hmi_Checkbox;
    p.ackReadTag = f.QuittiervariableLesen_Edit.text();
    p.ackReadStart = text::integerValue(f.QuittierbitLesenNr_Edit.text());
    p.plcAck = f.Ack_plc_Checkbox;
    p.ackWriteStart = text::integerValue(f.QuittierbitSchreiben_Edit.text());
    return p;
}

void MSWRITE(text::BufferedWriter& FI, std::string_view S, std::size_t* missing) {
    // Straight into the writer's buffer: the import file is written piece by piece.
    FI.wrote(text::putUtf8AsMs16(S, FI.room(2 * S.size()), missing));
}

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

std::size_t GEN_WCCF_MELDEZEILE(text::BufferedWriter& FI, const model::WCC_RAM_TYPE& R, std::int32_t I,
                                const RowParams& p) {
    // The line is handed over whole: the file is saved atomically, so no partial line can
    // ever be left in it. One line buffer for all rows, the pieces appended in place.
    const model::DSET_TYPE& z = R.Z[static_cast<std::size_t>(I)];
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
    number(z.MELDENR);
    field(p.alarmClass);
    field(p.triggerTag);
    number(rowBit(p.triggerStart, I));
    if (p.hmiAck) {
        field(p.ackReadTag);
        number(rowBit(p.ackReadStart, I));
    } else {
        line += "\t\t";
    }
    if (p.plcAck) {
        field(p.triggerTag);
        number(rowBit(p.ackWriteStart, I));
    } else {
        line += "\t\t";
    }
    line += '\t';  // Meldegruppe, always empty
    open();
    appendNumber(line, z.PROTOKOLLIERT);
    line += '"';
    for (std::int32_t J = 1; J <= R.SPRACHE_CNT && J <= model::LANG_MAX; ++J) {
        const std::string& L = R.HEADLINE[J].SPRACHE;
        const model::TextSlot& t = z.SPRACHE[J];
        line += '\t';
        languageText(L, t.TXT);
        line += '\t';
        if (!t.FELDINFO.empty()) {
            open();
            line += t.FELDINFO.str();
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

bool refuseRowsBeyondCount(model::Form& f, const model::WCC_RAM_TYPE& RAM, std::int32_t count) {
    if (RAM.Z_CNT <= count) return false;
    // Alarms read from the sources would not reach the file: say so, write nothing.
    f.ERROR_MSG("Die gelesenen Quellen enthalten " + std::to_string(RAM.Z_CNT) + " Meldungen, die Anzahl ist " +
                std::to_string(count) + ": Abbruch");
    return true;
}

bool refuseBitsOutOfRange(model::ParameterForm& f, std::int32_t count) {
    struct StartBit {
        bool used;
        model::EditField& field;
        const char* name;
    };
    const StartBit bits[] = {
        {true, f.TriggerBitNr_Edit, "Bitnummer (Start) der Triggervariablen"},
        {f.Ack_hmi_Checkbox, f.QuittierbitLesenNr_Edit, "Bitnummer (Start) der Quittiervariablen lesen"},
        {f.Ack_plc_Checkbox, f.QuittierbitSchreiben_Edit, "Bitnummer (Start) der Quittiervariablen schreiben"},
    };
    constexpr std::int64_t Int32Max = 2147483647;
    for (const StartBit& b : bits) {
        if (!b.used) continue;
        // Row I has bit start + I - 1: no bit may be negative or wrap past 32 bits.
        const std::int32_t start = text::integerValue(b.field.text());
        if (start >= 0 && start + std::int64_t{std::max(count, 1)} - 1 <= Int32Max) continue;
        b.field.colour = model::FieldColour::Red;
        f.ERROR_MSG(std::string(b.name) + " »" + b.field.text() + "« mit " + std::to_string(count) +
                    " Meldungen außerhalb 0 .. " + std::to_string(Int32Max) + ": Abbruch");
        return true;
    }
    return false;
}

bool writeImportFile(model::MainFields& f, model::SharedData& d, text::FileSystem& fs) {
    f.ListBox1.add("---------- WinCC Flexible Importdatei Schreiben ------- ");
    // The table has DSET_MAX rows; a larger count can only come from a source header.
    if (stlsource::refuseCountOverMax(f, f.MeldeAnzahl_Edit.text())) return false;
    if (!d.WCC_FINAME_DEFINED) {
        f.ERROR_MSG("WinCCFlex-Import-Datei: zuerst Datei-Auswahl");
        return false;
    }
    if (!d.RAM_VALID) {
        f.ERROR_MSG("keine gültigen Daten in Velkamorin : Abbruch");
        return false;
    }
    if (refuseRowsBeyondCount(f, d.RAM, text::integerValue(f.MeldeAnzahl_Edit.text()))) return false;
    if (refuseBitsOutOfRange(f, text::integerValue(f.MeldeAnzahl_Edit.text()))) return false;
    text::BufferedWriter out(fs.create(f.WinFlex_AlarmsName_Edit.text()));
    out.write(text::UTF8TOMS16BOM());
    GEN_WCCF_SIEMENS_HDR(out, d.RAM);
    d.MELDEANZAHL = text::integerValue(f.MeldeAnzahl_Edit.text());
    const RowParams p = rowParamsOf(f);
    // The file holds ISO 8859-1 only: a character beyond it (the euro sign) becomes "?". The
    // parameters' characters stand in every line; a line with more has a text that lost some.
    const auto unwritable = [](std::string_view t) { return text::unwritableCount(t, text::ISO8859_1); };
    const std::size_t inParams = unwritable(p.alarmClass) + (p.plcAck ? 2 : 1) * unwritable(p.triggerTag) +
                                 (p.hmiAck ? unwritable(p.ackReadTag) : 0);
    std::size_t changed = 0;
    std::int32_t first = 0;
    for (std::int32_t I = 1; I <= d.MELDEANZAHL; ++I) {
        if (GEN_WCCF_MELDEZEILE(out, d.RAM, I, p) > inParams && changed++ == 0)
            first = d.RAM.Z[static_cast<std::size_t>(I)].MELDENR;
    }
    out.close();
    if (inParams > 0)
        f.reportLoss("Meldeklasse oder Variablenname mit Zeichen außerhalb ISO 8859-1 als »?« geschrieben");
    if (changed > 0)
        f.reportLoss(std::to_string(changed) +
                     " Meldungen mit Zeichen außerhalb ISO 8859-1 im Text als »?« geschrieben, "
                     "zuerst Meldung " +
                     std::to_string(first));
    const std::string N = std::to_string(d.MELDEANZAHL);
    const std::string msg = "WinCCflexible Import-Datei: " + N + " Meldungen geschrieben";
    f.Feedback_1.text = msg;
    f.MeldeAnzahl_Edit.setText(N);
    f.ListBox1.add(msg);
    return true;
}

}  // namespace importfile
