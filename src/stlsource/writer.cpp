// SPDX-License-Identifier: GPL-3.0-or-later
#include "stlsource/writer.h"

#include <algorithm>
#include <cstdint>

#include "model/messages.h"
#include "model/tables.h"
#include "text/stringc.h"
#include "text/wrap.h"

namespace stlsource {

const std::string CountOverMax = "Anzahl der Meldungen über " + std::to_string(model::DSET_MAX) + ": Abbruch";

bool refuseCountOverMax(model::Form& f, std::string_view COUNT) {
    // Beyond the capacity a count only fills the disk: N element lines are written for N.
    if (text::integerValue(COUNT) <= model::DSET_MAX) return false;
    f.ERROR_MSG(CountOverMax);
    return true;
}

SourceValues sourceValuesOf(const model::ParameterForm& f) {
    SourceValues v;
    v.triggerDb = f.TriggerDB_Nr_Edit.text();
    v.alarmClass = f.Meldeklasse_Edit.text();
    v.alarmCount = f.MeldeAnzahl_Edit.text();
    v.language = f.Sprache_Edit.text();
    v.firstNumber = f.Edit_Meldenummer.text();
    v.triggerTag = f.Edit_Triggervariable.text();
    v.triggerStartBit = f.TriggerBitNr_Edit.text();
    v.hmiAck = f.Ack_hmi_Checkbox;
    v.ackReadTag = f.QuittiervariableLesen_Edit.text();
    v.ackReadStartBit = f.QuittierbitLesenNr_Edit.text();
    v.plcAckLine = f.Ack_plc_Checkbox;
    v.ackWriteStartBit = f.QuittierbitSchreiben_Edit.text();
    v.ackElements = f.Ack_plc_Checkbox;
    return v;
}

bool beginGeneration(model::Form& f, bool nameChosen) {
    f.ListBox1.add(model::messages::GenerateTitle);
    if (nameChosen) return true;
    f.ERROR_MSG(model::messages::SourceNotChosen);
    return false;
}

void writeSourceFile(model::Form& f, text::FileSystem& fs, const std::string& path, const SourceValues& v,
                     const CommentRule& comment, std::int32_t& taken) {
    text::BufferedWriter out(fs.create(path));
    taken = text::integerValue(v.alarmCount);
    writeSource(out, v, comment);
    out.close();
    f.Feedback_1.text = model::messages::SourceGenerated;
    f.ListBox1.add(model::messages::SourceGenerated);
}

std::string placeholderComment(std::int32_t E) { return " stoertext " + text::STRLNULLINT(E, 4); }

std::int32_t elementNumber(std::int32_t S, std::int32_t k) {
    const std::int64_t corr = ((k / 8) % 2 == 0) ? 8 : -8;
    return text::wrap32(std::int64_t{S} + k + corr);
}

std::int32_t elementOfBit(std::int32_t start, std::int32_t bit) {
    const std::int64_t offset = std::int64_t{bit} - start;
    if (offset < 0 || offset > INT32_MAX) return -1;
    return static_cast<std::int32_t>(offset) ^ 8;
}

void WRITE_ANSI(text::BufferedWriter& FI, std::string_view STR) {
    FI.wrote(text::putUtf8AsCp1252(STR, FI.room(STR.size())));
}

void writeSource(text::BufferedWriter& FI, const SourceValues& v, const CommentRule& comment) {
    const auto line = [&FI](std::string_view s) {
        // Converted straight into the writer's buffer; in 8 bits a CR, LF or 0x1A can only
        // come from the same character in the text.
        char* const start = FI.room(s.size() + 2);
        char* p = text::putUtf8AsCp1252(s, start);
        // One element per line: a CR, LF or 0x1A inside a value (a typed field text, or 0x1A
        // from an export) would break the line or end the file early for the reader.
        std::replace_if(
            start, p, [](char c) { return c == '\r' || c == '\n' || c == '\x1a'; }, '?');
        *p++ = '\r';
        *p++ = '\n';
        FI.wrote(p);
    };
    line("DATA_BLOCK DB " + v.triggerDb);
    line("TITLE = Stoermeldungen");
    line("//Velkamorin_BEGIN");
    line("//  Meldeklasse \"" + v.alarmClass + "\"");
    line("//  Meldungsanzahl " + v.alarmCount);
    line("//  Sprache \"" + v.language + "\"");
    line("//  Meldenummer-Start " + v.firstNumber);
    line("//  Trigger_Var_Name \"" + v.triggerTag + "\"");
    line("//  Triggerbit-Start " + v.triggerStartBit);
    if (v.hmiAck) {
        line("//  QuitLesen_Var_Name \"" + v.ackReadTag + "\"");
        line("//  QuitLesen-Start " + v.ackReadStartBit);
    } else {
        line("//  QuitLesen_Var_Name \"NONE\"");
        line("//  QuitLesen-Start NONE");
    }
    line(v.plcAckLine ? "//  QuitSchreiben-Start " + v.ackWriteStartBit : std::string("//  QuitSchreiben-Start NONE"));
    line("//Velkamorin_END");
    for (int i = 0; i < 4; ++i) line("//");
    line("VERSION : 0.1");
    line("");
    line("");
    line("STRUCT");
    const std::int32_t N = text::integerValue(v.alarmCount);
    const std::int32_t S = text::integerValue(v.firstNumber);
    // The element lines are put together in one buffer kept from line to line.
    std::string l;
    for (std::int32_t k = 0; k < N; ++k) {
        const std::int32_t E = elementNumber(S, k);
        l.assign("   stoer_");
        l += text::STRLNULLINT(E, 4);
        l += " : BOOL ; //";
        l += comment(E);
        line(l);
    }
    if (v.ackElements) {
        for (std::int32_t k = 0; k < N; ++k) {
            const std::string e = text::STRLNULLINT(elementNumber(S, k), 4);
            l.assign("   Qt_");
            l += e;
            l += " : BOOL ; // Quittierung ";
            l += e;
            line(l);
        }
    }
    line("  END_STRUCT ;");
    line("");
    line("");
    line("BEGIN");
    line("END_DATA_BLOCK");
    line("");
    line("");
}

}  // namespace stlsource
