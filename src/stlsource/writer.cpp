// SPDX-License-Identifier: GPL-3.0-or-later
#include "stlsource/writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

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

model::PickList encodingChoice() {
    model::PickList choice;
    for (const EncodingEntry& e : SOURCE_ENCODINGS) choice.add(std::string(e.shown));
    choice.itemIndex = 0;
    return choice;
}

namespace {

/// The entry selected in a choice; nullptr while none is.
const EncodingEntry* selected(const model::PickList& choice) {
    if (choice.itemIndex < 0 || choice.itemIndex >= static_cast<std::int32_t>(std::size(SOURCE_ENCODINGS)))
        return nullptr;
    return &SOURCE_ENCODINGS[static_cast<std::size_t>(choice.itemIndex)];
}

}  // namespace

SourceEncoding encodingOf(const model::PickList& choice) {
    const EncodingEntry* e = selected(choice);
    return e != nullptr ? e->encoding : SOURCE_ENCODINGS[0].encoding;
}

void encodingChosen(model::Form& f, const model::PickList& choice) {
    const EncodingEntry* e = selected(choice);
    if (e == nullptr) return;
    f.Feedback_1.text = "Kodierung der AWL-Quelle: " + std::string(e->shown);
    f.Feedback_1.colour = model::FieldColour::Aqua;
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

/// The bytes a text takes in the file: in UTF-8 its own (a byte without a character becomes
/// one "?"), in Windows-1252 one per character.
std::size_t encodedSize(std::string_view t, SourceEncoding e) {
    if (e == SourceEncoding::Utf8) return t.size();
    return text::UTF8TOCP1252STRING(t).size();
}

/// A header line's key and its quoted value, the quotes inside it doubled.
std::string quotedLine(std::string_view key, std::string_view value) {
    std::string q = "//  ";
    q += key;
    q += " \"";
    for (const char c : value) q.append(c == '"' ? 2 : 1, c);
    return q + '"';
}

/// Cuts `text` so that it takes at most `room` bytes in the file, at a character's end.
void cutToFit(std::string& text, std::size_t room, SourceEncoding e) {
    std::size_t end = 0;
    if (e == SourceEncoding::Utf8) {
        end = std::min(room, text.size());
        while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    } else {
        // One byte per character, the characters cut as the Windows-1252 conversion cuts them.
        for (std::size_t taken = 0; end < text.size() && taken < room; ++taken) {
            std::size_t len = 0;
            text::UTF8CHAR(text, end, len);
        }
    }
    text.resize(end);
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
        const char* key;
    };
    const Quoted quoted[] = {
        {true, v.alarmClass, f.Meldeklasse_Edit, "Meldeklasse", "Meldeklasse"},
        {true, v.language, f.Sprache_Edit, "Sprache", "Sprache"},
        {true, v.triggerTag, f.Edit_Triggervariable, "Triggervariable", "Trigger_Var_Name"},
        {v.hmiAck, v.ackReadTag, f.QuittiervariableLesen_Edit, "Quittiervariable lesen", "QuitLesen_Var_Name"}};
    for (const Quoted& q : quoted) {
        if (!q.used) continue;
        if (hasControl(q.text))
            return refuse(q.field, std::string(q.name) + " " + shown(q.text) +
                                       ": Steuerzeichen (Zeilenumbruch, Tabulator) nicht erlaubt");
        // A longer line ends the reading of the source: the value would not come back.
        const std::size_t bytes = encodedSize(quotedLine(q.key, q.text), v.encoding);
        if (bytes > SOURCE_LINE_MAX)
            return refuse(q.field, std::string(q.name) + ": " + std::to_string(bytes) +
                                       " Bytes in der Zeile der AWL-Quelle, erlaubt sind höchstens " +
                                       std::to_string(SOURCE_LINE_MAX));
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
    if (lost.texts > 0 && v.encoding == SourceEncoding::Windows1252) {
        const EncodingEntry& keeps = SOURCE_ENCODINGS[1];
        f.reportLoss(std::to_string(lost.texts) +
                     " Texte mit Zeichen ohne Windows-1252-Code als »?« geschrieben, zuerst " + lost.character +
                     " in " + lost.first + "; die Kodierung »" + std::string(keeps.shown) + "« (--encoding " +
                     std::string(keeps.option) + ") behält jedes Zeichen");
    } else if (lost.texts > 0) {
        f.reportLoss(std::to_string(lost.texts) +
                     " Texte mit Bytes ohne Zeichen (kein UTF-8) als »?« geschrieben, zuerst " + lost.character +
                     " in " + lost.first);
    }
    if (lost.cut > 0)
        f.reportLoss(std::to_string(lost.cut) + " Texte länger als eine Zeile der AWL-Quelle (" +
                     std::to_string(SOURCE_LINE_MAX / 1024) + " KiB) gekürzt, zuerst Meldung " +
                     std::to_string(lost.firstCut));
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
    const bool utf8 = v.encoding == SourceEncoding::Utf8;
    // The first character a text loses, as the message names it.
    const auto lostIn = [utf8](std::string_view t) -> std::string {
        if (utf8) {
            const auto b = text::firstMalformedUtf8(t);
            if (!b) return {};
            static constexpr char hexDigits[] = "0123456789ABCDEF";
            return std::string("Byte 0x") + hexDigits[*b >> 4] + hexDigits[*b & 0xF];
        }
        return "»" + text::firstUnwritable(t, text::CP1252) + "«";
    };
    const auto note = [&lost, &lostIn](std::string_view t, std::string place) {
        if (lost.texts++ > 0) return;
        lost.first = std::move(place);
        lost.character = lostIn(t);
    };
    const auto check = [&](std::string_view t, const char* name) {
        if ((utf8 ? text::malformedUtf8Count(t) : text::unwritableCount(t, text::CP1252)) > 0) note(t, name);
    };
    const auto quoted = [&check](const std::string& value, const char* key, const char* name) {
        check(value, name);
        return quotedLine(key, value);
    };
    // Returns the characters written as "?" for want of a code.
    const auto line = [&FI, utf8](std::string_view s) {
        // Converted straight into the writer's buffer; a CR, LF or 0x1A can only come from the
        // same character in the text, in either encoding.
        char* const start = FI.room(s.size() + 2);
        std::size_t missing = 0;
        char* p = utf8 ? text::putUtf8AsUtf8(s, start, &missing) : text::putUtf8AsCp1252(s, start, &missing);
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
    // Every number in decimal, whatever prefix the field took it with: the reader takes the
    // digits after the key as they stand.
    const auto decimal = [](const std::string& t) { return std::to_string(text::integerValue(t)); };
    // The byte-order mark tells the reader, as in TIA Portal's sources, that this is UTF-8.
    if (utf8) FI.write("\xEF\xBB\xBF");
    line("DATA_BLOCK DB " + decimal(v.triggerDb));
    line("TITLE = Stoermeldungen");
    line("//Velkamorin_BEGIN");
    line(quoted(v.alarmClass, "Meldeklasse", "Meldeklasse"));
    line("//  Meldungsanzahl " + decimal(v.alarmCount));
    line(quoted(v.language, "Sprache", "Sprache"));
    line("//  Meldenummer-Start " + decimal(v.firstNumber));
    line(quoted(v.triggerTag, "Trigger_Var_Name", "Triggervariable"));
    line("//  Triggerbit-Start " + decimal(v.triggerStartBit));
    if (v.hmiAck) {
        line(quoted(v.ackReadTag, "QuitLesen_Var_Name", "Quittiervariable lesen"));
        line("//  QuitLesen-Start " + decimal(v.ackReadStartBit));
    } else {
        line("//  QuitLesen_Var_Name \"NONE\"");
        line("//  QuitLesen-Start NONE");
    }
    line(v.plcAckLine ? "//  QuitSchreiben-Start " + decimal(v.ackWriteStartBit)
                      : std::string("//  QuitSchreiben-Start NONE"));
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
        std::string c = comment(E);
        // A comment the reader could not take back in one line is cut where the line ends.
        if (l.size() + c.size() > SOURCE_LINE_MAX && l.size() + encodedSize(c, v.encoding) > SOURCE_LINE_MAX) {
            cutToFit(c, SOURCE_LINE_MAX - l.size(), v.encoding);
            if (lost.cut++ == 0) lost.firstCut = E;
        }
        l += c;
        // The rest of the line is ASCII: what is missing is the comment's.
        if (line(l) > 0) note(c, "Meldung " + std::to_string(E));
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
