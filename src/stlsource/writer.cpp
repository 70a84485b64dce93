// SPDX-License-Identifier: GPL-3.0-or-later
#include "stlsource/writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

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

namespace {

constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();

/// A byte below 0x20 in s; eight bytes at a time, since every line written passes here.
bool hasControl(std::string_view s) {
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    constexpr std::uint64_t Highs = 0x8080808080808080u;
    std::size_t i = 0;
    for (; s.size() - i >= 8; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, sizeof w);
        if (((w - Ones * 0x20) & ~w & Highs) != 0) return true;
    }
    for (; i < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) < 0x20) return true;
    return false;
}

}  // namespace

namespace {

bool refuse(model::ParameterForm& f, model::EditField& field, const std::string& message) {
    field.colour = model::FieldColour::Red;
    f.ERROR_MSG(message);
    return true;
}

/// A field whose value is accepted is no longer marked as refused or corrected.
void accept(model::EditField& field) {
    if (field.colour == model::FieldColour::Red) field.colour = model::FieldColour::WindowBackground;
}

std::string shown(std::string_view t) { return "»" + std::string(t) + "«"; }

}  // namespace

bool refuseFirstNumber(model::ParameterForm& f, const std::string& firstNumber, std::optional<std::int32_t> count) {
    const auto first = text::toInteger(firstNumber);
    if (!first || *first < 1)
        return refuse(f, f.Edit_Meldenummer,
                      "Meldenummer (Anfang) " + shown(firstNumber) + ": Integer-Zahl 1 .. " + std::to_string(Int32Max) +
                          " erforderlich");
    if (count && std::int64_t{*first} + *count - 1 > Int32Max)
        return refuse(f, f.Edit_Meldenummer,
                      "Meldenummer (Anfang) " + shown(firstNumber) + " mit " + std::to_string(*count) +
                          " Meldungen: die letzte Meldenummer läge über " + std::to_string(Int32Max));
    return false;
}

bool refuseUnwritable(model::ParameterForm& f, const SourceValues& v) {
    const auto refuse = [&f](model::EditField& field, const std::string& message) {
        return stlsource::refuse(f, field, message);
    };

    const auto db = text::toInteger(v.triggerDb);
    if (!db || *db < 1 || *db > 65535)
        return refuse(f.TriggerDB_Nr_Edit, "DB-Nr " + shown(v.triggerDb) + ": eine Zahl 1 .. 65535 erforderlich");
    accept(f.TriggerDB_Nr_Edit);

    const auto count = text::toInteger(v.alarmCount);
    if (!count)
        return refuse(f.MeldeAnzahl_Edit, "Anzahl Meldungen " + shown(v.alarmCount) + ": Integer-Zahl erforderlich");
    if (*count > model::DSET_MAX) {
        f.MeldeAnzahl_Edit.colour = model::FieldColour::Red;
        f.ERROR_MSG(CountOverMax);
        return true;
    }
    if (*count < 16 || *count % 16 != 0)
        return refuse(f.MeldeAnzahl_Edit, "Anzahl Meldungen " + shown(v.alarmCount) + ": 16 .. " +
                                              std::to_string(model::DSET_MAX) + " erforderlich, ein Vielfaches von 16");
    accept(f.MeldeAnzahl_Edit);

    if (refuseFirstNumber(f, v.firstNumber, *count)) return true;
    accept(f.Edit_Meldenummer);

    struct StartBit {
        bool used;
        const std::string& text;
        model::EditField& field;
        const char* name;
    };
    const StartBit bits[] = {
        {true, v.triggerStartBit, f.TriggerBitNr_Edit, "Bitnummer (Start) der Triggervariablen"},
        {v.hmiAck, v.ackReadStartBit, f.QuittierbitLesenNr_Edit, "Bitnummer (Start) der Quittiervariablen lesen"},
        {v.plcAckLine, v.ackWriteStartBit, f.QuittierbitSchreiben_Edit,
         "Bitnummer (Start) der Quittiervariablen schreiben"},
    };
    for (const StartBit& b : bits) {
        if (!b.used) continue;
        const auto bit = text::toInteger(b.text);
        if (!bit || *bit < 0 || std::int64_t{*bit} + *count - 1 > Int32Max)
            return refuse(b.field, std::string(b.name) + " " + shown(b.text) + ": Integer-Zahl 0 .. " +
                                       std::to_string(Int32Max - *count + 1) + " erforderlich");
        accept(b.field);
    }

    struct Quoted {
        bool used;
        const std::string& text;
        model::EditField& field;
        const char* name;
    };
    const Quoted quoted[] = {{true, v.alarmClass, f.Meldeklasse_Edit, "Meldeklasse"},
                             {true, v.language, f.Sprache_Edit, "Sprache"},
                             {true, v.triggerTag, f.Edit_Triggervariable, "Triggervariable"},
                             {v.hmiAck, v.ackReadTag, f.QuittiervariableLesen_Edit, "Quittiervariable lesen"}};
    for (const Quoted& q : quoted) {
        if (!q.used) continue;
        if (hasControl(q.text))
            return refuse(q.field, std::string(q.name) + " " + shown(q.text) +
                                       ": Steuerzeichen (Zeilenumbruch, Tabulator) nicht erlaubt");
        accept(q.field);
    }
    if (v.language.empty()) return refuse(f.Sprache_Edit, "Sprache fehlt");
    return false;
}

bool writeSourceFile(model::ParameterForm& f, text::FileSystem& fs, const std::string& path, const SourceValues& v,
                     const CommentRule& comment, std::int32_t& taken) {
    if (refuseUnwritable(f, v)) return false;
    text::BufferedWriter out(fs.create(path));
    taken = text::integerValue(v.alarmCount);
    const Unwritable lost = writeSource(out, v, comment);
    out.close();
    if (lost.texts > 0)
        f.reportLoss(std::to_string(lost.texts) +
                     " Texte mit Zeichen ohne Windows-1252-Code als »?« geschrieben, zuerst " + lost.first);
    f.Feedback_1.text = model::messages::SourceGenerated;
    f.ListBox1.add(model::messages::SourceGenerated);
    return true;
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

Unwritable writeSource(text::BufferedWriter& FI, const SourceValues& v, const CommentRule& comment) {
    Unwritable lost;
    const auto check = [&lost](std::string_view t, const std::string& place) {
        if (text::unwritableCount(t, text::CP1252) == 0) return;
        if (lost.texts++ == 0) lost.first = place;
    };
    // In a quoted header value a double quote is doubled: the reader takes a pair for one.
    const auto quoted = [&check](const std::string& value, const char* name) {
        check(value, name);
        std::string q = "\"";
        for (const char c : value) q.append(c == '"' ? 2 : 1, c);
        return q + '"';
    };
    // Returns the characters written as "?" for want of a code.
    const auto line = [&FI](std::string_view s) {
        // Converted straight into the writer's buffer; in 8 bits a CR, LF or 0x1A can only
        // come from the same character in the text.
        char* const start = FI.room(s.size() + 2);
        std::size_t missing = 0;
        char* p = text::putUtf8AsCp1252(s, start, &missing);
        // One element per line: a CR, LF or 0x1A inside a value (a typed field text, or 0x1A
        // from an export) would break the line or end the file early for the reader.
        if (hasControl(s))
            std::replace_if(
                start, p, [](char c) { return c == '\r' || c == '\n' || c == '\x1a'; }, '?');
        *p++ = '\r';
        *p++ = '\n';
        FI.wrote(p);
        return missing;
    };
    line("DATA_BLOCK DB " + v.triggerDb);
    line("TITLE = Stoermeldungen");
    line("//Velkamorin_BEGIN");
    line("//  Meldeklasse " + quoted(v.alarmClass, "Meldeklasse"));
    line("//  Meldungsanzahl " + v.alarmCount);
    line("//  Sprache " + quoted(v.language, "Sprache"));
    line("//  Meldenummer-Start " + v.firstNumber);
    line("//  Trigger_Var_Name " + quoted(v.triggerTag, "Triggervariable"));
    line("//  Triggerbit-Start " + v.triggerStartBit);
    if (v.hmiAck) {
        line("//  QuitLesen_Var_Name " + quoted(v.ackReadTag, "Quittiervariable lesen"));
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
        // The rest of the line is ASCII: what is missing is the comment's.
        if (line(l) > 0 && lost.texts++ == 0) lost.first = "Meldung " + std::to_string(E);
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
    return lost;
}

}  // namespace stlsource
