// SPDX-License-Identifier: GPL-3.0-or-later
#include "stlsource/reader.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include "text/encoding.h"
#include "text/stringc.h"
#include "text/wrap.h"

namespace stlsource {

void SET_AWL_SET(model::AWL_SET_TYPE& A, std::int32_t BIT, std::int32_t OFFS, std::string_view T) {
    A.BYTE_NR = BIT / 8;
    A.BIT_NR = BIT % 8;
    const std::int64_t correction = (A.BYTE_NR % 2 != 0) ? -8 : 8;
    A.MNR = text::wrap32(std::int64_t{OFFS} + A.BIT_NR + 8 * std::int64_t{A.BYTE_NR} + correction);
    A.TEXT = T;
}

namespace {

enum class Part {
    Block,
    Title,
    Header,
    Class,
    Count,
    Language,
    FirstNumber,
    TriggerTag,
    TriggerBit,
    ReadAckTag,
    ReadAckBit,
    WriteAckBit,
    EndMarker,
    Version,
    Struct,
    Elements,
    AfterElements,
    Complete,
    Failed,
};

/// No line of a real source comes near this; a longer one ends the reading.
constexpr std::size_t LineMax = std::size_t{64} << 10;
constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();

bool isBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
bool isWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

/// 1-based position of `word` (upper case) as a whole word in `code`, in any letter case; 0
/// when absent. STEP 7 reads its keywords in any case.
std::int32_t findWord(std::string_view code, std::string_view word) {
    for (std::size_t i = 0; i + word.size() <= code.size(); ++i) {
        if (upper(code[i]) != word[0] || (i > 0 && isWordChar(code[i - 1]))) continue;
        std::size_t k = 0;
        while (k < word.size() && upper(code[i + k]) == word[k]) ++k;
        if (k < word.size()) continue;
        if (i + k < code.size() && isWordChar(code[i + k])) continue;
        return static_cast<std::int32_t>(i) + 1;
    }
    return 0;
}

/// The statement part of a line: everything before its comment.
std::string_view codeOf(std::string_view s) { return s.substr(0, std::min(s.find("//"), s.size())); }

/// A quoted header value: the text between the first double quote at or after `from` (1-based)
/// and the next single one; a doubled quote inside stands for one quote character, as the
/// writers put it there. Empty when there is no pair.
std::string quotedValue(std::string_view s, std::int32_t from) {
    if (from < 1 || static_cast<std::size_t>(from) > s.size()) return {};
    std::size_t i = s.find('"', static_cast<std::size_t>(from - 1));
    if (i == std::string_view::npos) return {};
    std::string v;
    for (++i; i < s.size(); ++i) {
        if (s[i] != '"') {
            v += s[i];
        } else if (i + 1 < s.size() && s[i + 1] == '"') {
            v += '"';
            ++i;
        } else {
            return v;
        }
    }
    return {};  // no closing quote
}

/// The declaration of one element: `name [{attributes}] : TYPE ...`. Returns the type's text
/// after the colon (blank-trimmed), or nothing when the statement has no declaration colon.
std::optional<std::string_view> typeOf(std::string_view code) {
    std::size_t depth = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '{') ++depth;
        if (c == '}' && depth > 0) --depth;
        if (c == ':' && depth == 0 && (i + 1 >= code.size() || code[i + 1] != '=')) return trim(code.substr(i + 1));
    }
    return std::nullopt;
}

/// The leading word of a type text, in upper case.
std::string leadingWord(std::string_view t) {
    std::string w;
    for (const char c : t) {
        if (!isWordChar(c)) break;
        w += upper(c);
    }
    return w;
}

/// `ARRAY [a .. b] OF BOOL`: the bounds, or nothing when the text is not such an array.
std::optional<std::pair<std::int64_t, std::int64_t>> boolArray(std::string_view t) {
    std::string s;
    for (const char c : t)
        if (!isBlank(c)) s += upper(c);
    if (!s.starts_with("ARRAY[")) return std::nullopt;
    const std::size_t dots = s.find("..");
    const std::size_t close = s.find(']');
    if (dots == std::string::npos || close == std::string::npos || dots > close) return std::nullopt;
    const auto lo = text::toInteger(std::string_view(s).substr(6, dots - 6));
    const auto hi = text::toInteger(std::string_view(s).substr(dots + 2, close - dots - 2));
    const std::string_view rest = std::string_view(s).substr(close + 1);
    if (!lo || !hi || *hi < *lo ||
        !(rest.starts_with("OFBOOL") && (rest.size() == 6 || rest[6] == ';' || rest.substr(6, 2) == ":=")))
        return std::nullopt;
    return std::pair<std::int64_t, std::int64_t>{*lo, *hi};
}

/// How the lines of the file are turned into UTF-8: a file in UTF-8 or UTF-16 (given to the
/// reader as UTF-8) keeps its text; an 8-bit one is Windows-1252. A file whose first bytes are
/// all ASCII is decided at its first line that is not.
class LineDecoder {
public:
    /// `headAscii`: the first bytes held nothing but ASCII, so they decided nothing.
    LineDecoder(text::Encoding e, bool headAscii)
        : utf8_(e != text::Encoding::EightBit ? Mode::Utf8
                : headAscii                   ? Mode::Undecided
                                              : Mode::EightBit) {}

    void decode(std::string_view raw, std::string& out, std::int32_t line) {
        if (utf8_ == Mode::Undecided && text::hasNonAscii(raw))
            utf8_ = text::validUtf8Prefix(raw, false) == raw.size() ? Mode::Utf8 : Mode::EightBit;
        if (utf8_ == Mode::Utf8) {
            if (text::validUtf8Prefix(raw, false) == raw.size()) {
                out.assign(raw);
                return;
            }
            // A line of another encoding inside a UTF-8 file: read as the 8 bits it then is.
            note(badUtf8Lines_, firstBadUtf8_, 1, line);
        }
        if (const std::size_t dropped = text::assignCp1252AsUtf8(out, raw))
            note(droppedChars_, firstDropped_, dropped, line);
    }

    /// The losses of the whole file, each once with its count and first line.
    void report(std::vector<ReportedLine>& lines) const {
        const auto loss = [&](std::string t) { lines.push_back({ReportedLine::Kind::Loss, std::move(t)}); };
        if (badUtf8Lines_ > 0)
            loss(std::to_string(badUtf8Lines_) +
                 " Zeilen nicht als UTF-8 lesbar, als Windows-1252 gelesen, zuerst Zeile " +
                 std::to_string(firstBadUtf8_));
        if (droppedChars_ > 0)
            loss(std::to_string(droppedChars_) +
                 " Bytes ohne Zeichen in Windows-1252 ausgelassen (0x81, 0x8D, 0x8F, 0x90, 0x9D, 0xAD), "
                 "zuerst Zeile " +
                 std::to_string(firstDropped_));
    }

private:
    enum class Mode { Undecided, Utf8, EightBit };
    static void note(std::size_t& count, std::int32_t& first, std::size_t n, std::int32_t line) {
        if (count == 0) first = line;
        count += n;
    }
    Mode utf8_;
    std::size_t badUtf8Lines_ = 0;
    std::int32_t firstBadUtf8_ = 0;
    std::size_t droppedChars_ = 0;
    std::int32_t firstDropped_ = 0;
};

class Reader {
public:
    Reader(const ReadParams& p, SourceRead& out) : p_(p), out_(out) {}

    void line(const std::string& s) {
        ++ZEILE;
        switch (PART) {
            case Part::Block:
                block(s);
                break;
            case Part::Title:
                title(s);
                break;
            case Part::Header:
                header(s);
                break;
            case Part::Class:
                if (const auto P = find(s, "Meldeklasse")) {
                    quoted(s, P + 9, out_.header.alarmClass);
                    PART = Part::Count;
                }
                break;
            case Part::Count:
                if (const auto P = find(s, "Meldungsanzahl")) {
                    if (const auto n = number(s, P + 15, "Meldungsanzahl", out_.header.count)) checkCount(*n);
                    if (PART != Part::Failed) PART = Part::Language;
                }
                break;
            case Part::Language:
                if (const auto P = find(s, "Sprache")) quoted(s, P + 8, out_.header.language);
                PART = Part::FirstNumber;
                break;
            case Part::FirstNumber:
                if (const auto P = find(s, "Meldenummer-Start")) {
                    if (const auto n = number(s, P + 18, "Meldenummer-Start", out_.header.firstNumber)) {
                        if (*n < 1) return fail(lineError("Meldenummer-Start " + std::to_string(*n) + " unter 1"));
                        out_.firstNumber = *n;
                        keyWithoutNumber_ = 0;
                        PART = Part::TriggerTag;
                    } else {
                        keyWithoutNumber_ = ZEILE;
                    }
                }
                break;
            case Part::TriggerTag:
                if (const auto P = find(s, "Trigger_Var_Name")) quoted(s, P + 17, out_.header.triggerTag);
                PART = Part::TriggerBit;
                break;
            case Part::TriggerBit:
                if (const auto P = find(s, "Triggerbit-Start")) {
                    if (const auto n = number(s, P + 16, "Triggerbit-Start", out_.header.triggerStart)) {
                        if (*n < 0) return fail(lineError("Triggerbit-Start " + std::to_string(*n) + " unter 0"));
                        keyWithoutNumber_ = 0;
                        PART = Part::ReadAckTag;
                    } else {
                        keyWithoutNumber_ = ZEILE;
                    }
                }
                break;
            case Part::ReadAckTag:
                if (const auto P = find(s, "QuitLesen_Var_Name")) quoted(s, P + 18, out_.header.ackReadTag);
                PART = Part::ReadAckBit;
                break;
            case Part::ReadAckBit:
                if (const auto P = find(s, "QuitLesen-Start")) {
                    if (const auto n = number(s, P + 16, "QuitLesen-Start", out_.header.ackReadStart)) {
                        if (*n < 0) return fail(lineError("QuitLesen-Start " + std::to_string(*n) + " unter 0"));
                        out_.header.hmiAck = true;
                    }
                }
                if (PART != Part::Failed) PART = Part::WriteAckBit;
                break;
            case Part::WriteAckBit: {
                const auto P = find(s, "QuitSchreiben-Start");
                std::optional<std::int32_t> n;
                if (P) n = number(s, P + 15, "QuitSchreiben-Start", out_.header.ackWriteStart);
                if (PART == Part::Failed) break;
                if (n && *n < 0) return fail(lineError("QuitSchreiben-Start " + std::to_string(*n) + " unter 0"));
                if (n) {
                    out_.header.plcAck = true;
                } else {
                    out_.header.ackWriteStart = "0";
                    out_.header.ackWriteNone = true;
                }
                PART = Part::EndMarker;
                break;
            }
            case Part::EndMarker:
                if (find(s, "Velkamorin_END")) PART = Part::Version;
                break;
            case Part::Version:
                if (findWord(codeOf(s), "VERSION")) PART = Part::Struct;
                break;
            case Part::Struct:
                if (findWord(codeOf(s), "STRUCT")) startElements();
                break;
            case Part::Elements:
            case Part::AfterElements:
                elementLine(s);
                break;
            case Part::Complete:
            case Part::Failed:
                break;
        }
    }

    /// Whether the state still looks at lines; the rest of the file is read unexamined.
    bool examining() const { return PART != Part::Complete && PART != Part::Failed; }

    /// The end of the file: whatever is still missing is named, with the line where it was
    /// expected.
    void end(bool lineCut, bool empty, text::FileKind kind) {
        if (lineCut)
            return fail("Fehler Zeile " + std::to_string(ZEILE) + ": Zeile länger als " +
                        std::to_string(LineMax / 1024) + " KiB: keine AWL-Quelle");
        switch (PART) {
            case Part::Block:
                if (empty) return fail("Fehler: die Datei ist leer");
                if (kind == text::FileKind::Workbook)
                    return fail("Fehler: eine Arbeitsmappe (.xlsx), keine AWL-Quelle");
                if (kind == text::FileKind::AlarmList) return fail("Fehler: eine Alarmliste, keine AWL-Quelle");
                return fail("Fehler: DATA_BLOCK fehlt: keine AWL-Quelle");
            case Part::Title:
                return fail("Fehler: TITLE fehlt (erwartet nach DATA_BLOCK in Zeile " + std::to_string(blockLine_) +
                            ")");
            case Part::Header:
                return fail("Fehler: VERSION und STRUCT fehlen nach TITLE");
            case Part::Class:
                return missingKey("Meldeklasse");
            case Part::Count:
                return missingKey("Meldungsanzahl");
            case Part::FirstNumber:
                return missingNumber("Meldenummer-Start");
            case Part::TriggerBit:
                return missingNumber("Triggerbit-Start");
            case Part::Language:
            case Part::TriggerTag:
            case Part::ReadAckTag:
            case Part::ReadAckBit:
            case Part::WriteAckBit:
            case Part::EndMarker:
                return fail("Fehler: die AWL-Quelle endet im VELKAMORIN-Kopf (Velkamorin_END fehlt)");
            case Part::Version:
                return fail("Fehler: VERSION fehlt nach dem VELKAMORIN-Kopf");
            case Part::Struct:
                return fail("Fehler: STRUCT fehlt");
            case Part::Elements:
                if (headerless_) return fail("Fehler: END_STRUCT fehlt nach Zeile " + std::to_string(ZEILE));
                return fail(M_CNT == 0 ? "Fehler: keine Elemente nach STRUCT"
                                       : "Fehler: gelesen = " + std::to_string(M_CNT) + " erwartet " + countText());
            case Part::AfterElements:
                return checkExtra();
            case Part::Complete:
            case Part::Failed:
                return;
        }
    }

    bool OK = false;
    std::int32_t M_CNT = 0;
    std::int32_t ZEILE = 0;
    bool headerless() const { return headerless_; }

private:
    /// 1-based position of the word in the line, 0 when absent.
    static std::int32_t find(const std::string& s, const char* word) {
        const auto p = s.find(word);
        return p == std::string::npos ? 0 : static_cast<std::int32_t>(p) + 1;
    }

    std::string lineError(const std::string& what) const {
        return "Fehler Zeile " + std::to_string(ZEILE) + ": " + what;
    }

    /// A note in the list.
    void note(std::string text) { out_.lines.push_back({ReportedLine::Kind::Line, std::move(text)}); }

    /// The count as the reading stands: the header's, else the field's.
    const std::string& countText() const { return out_.header.count ? *out_.header.count : p_.count; }

    void quoted(const std::string& s, std::int32_t from, std::optional<std::string>& value) {
        std::string v = quotedValue(s, from);
        if (!v.empty()) value = std::move(v);
    }

    /// The number after a key, into the field; it must be a whole number of 32 bits, else the
    /// reading fails at this line. Nothing (and no failure) when the line holds no number.
    std::optional<std::int32_t> number(const std::string& s, std::int32_t from, const char* key,
                                       std::optional<std::string>& taken) {
        std::int32_t pos = 0;
        std::int32_t len = 0;
        if (!text::FIND_NUMBER(s, from, static_cast<std::int32_t>(s.size()), pos, len)) return std::nullopt;
        const std::string_view digits = text::substr1(s, pos, len);
        const auto value = text::toInteger(digits);
        if (!value) {
            fail(lineError(std::string(key) + " " + std::string(digits) + " ist keine ganze Zahl (-2147483648 .. " +
                           std::to_string(Int32Max) + ")"));
            return std::nullopt;
        }
        taken = std::string(digits);
        return value;
    }

    /// A count the tables can take, in whole words of 16 alarms.
    void checkCount(std::int32_t n) {
        if (n < 16 || n > model::DSET_MAX)
            fail(lineError("Meldungsanzahl " + std::to_string(n) + " außerhalb 16 .. " +
                           std::to_string(model::DSET_MAX)));
        else if (n % 16 != 0)
            fail(lineError("Meldungsanzahl " + std::to_string(n) + " ist kein Vielfaches von 16"));
    }

    void missingKey(const char* key) {
        fail("Fehler: die AWL-Quelle endet im VELKAMORIN-Kopf: »" + std::string(key) + "« fehlt");
    }
    void missingNumber(const char* key) {
        if (keyWithoutNumber_ > 0)
            return fail("Fehler Zeile " + std::to_string(keyWithoutNumber_) + ": »" + key + "« ohne Zahl");
        missingKey(key);
    }

    void fail(const std::string& message) {
        out_.lines.push_back({ReportedLine::Kind::Error, message});
        fail();
    }
    void fail() {
        PART = Part::Failed;
        OK = false;
    }

    void block(const std::string& s) {
        const std::int32_t P = findWord(codeOf(s), "DATA_BLOCK");
        if (!P) return;
        blockLine_ = ZEILE;
        const std::int32_t afterOpen = text::POSSUCC("\"", s, P + 9);
        if (afterOpen > 0) {
            const std::int32_t Q = afterOpen - 1;
            const std::int32_t afterClose = text::POSSUCC("\"", s, Q + 2);
            if (afterClose == 0) return;
            setBlock(std::string(text::substr1(s, Q, afterClose - Q)));
            PART = Part::Title;
            return;
        }
        // "db 92" as well as "DB 92": the block's address in any case, like its keyword.
        std::string code(s);
        std::transform(code.begin(), code.end(), code.begin(), upper);
        const std::int32_t afterD = text::POSSUCC("DB", code, P + 9);
        if (afterD == 0) return;
        std::int32_t pos = 0;
        std::int32_t len = 0;
        if (text::FIND_NUMBER(s, afterD, static_cast<std::int32_t>(s.size()), pos, len)) {
            setBlock("DB " + std::string(text::substr1(s, pos, len)));
            PART = Part::Title;
        } else {
            fail("FEHLER Zeile " + std::to_string(ZEILE) + " : keine DB-Nummer");
        }
    }

    void title(const std::string& s) {
        const std::string_view code = codeOf(s);
        if (findWord(code, "TITLE")) {
            PART = Part::Header;
            return;
        }
        // What comes after the title without it: the title is missing, not just late.
        if (find(s, "//Velkamorin_BEGIN") || findWord(code, "VERSION") || findWord(code, "STRUCT"))
            fail(lineError("TITLE fehlt (erwartet zwischen DATA_BLOCK in Zeile " + std::to_string(blockLine_) +
                           " und dieser Zeile)"));
    }

    void header(const std::string& s) {
        if (find(s, "//Velkamorin_BEGIN")) {
            PART = Part::Class;
            return;
        }
        const std::string_view code = codeOf(s);
        const bool structHere = findWord(code, "STRUCT") > 0;
        if (!structHere && !findWord(code, "VERSION")) return;
        // A data block of an existing project: its elements are read with the parameters the
        // fields hold, and as many as it has.
        headerless_ = true;
        note("Kein VELKAMORIN-Kopf in der AWL-Quelle: gelesen mit den Werten der Felder (Meldenummer ab " +
             p_.firstNumber + ", Sprache " + p_.language + "), Anzahl = gelesene Elemente");
        if (structHere)
            startElements();
        else
            PART = Part::Struct;
    }

    void setBlock(std::string id) { out_.block = std::move(id); }

    /// A start value of the fields that, with `n` alarms, must stay within 32 bits.
    bool fitsRange(const std::string& field, const char* what, std::int32_t low, std::int32_t n) {
        const auto v = text::toInteger(field);
        if (v && *v >= low && std::int64_t{*v} + n - 1 <= Int32Max) return true;
        fail(lineError(std::string(what) + " »" + field + "« mit " + std::to_string(n) + " Meldungen außerhalb " +
                       std::to_string(low) + " .. " + std::to_string(Int32Max)));
        return false;
    }

    void startElements() {
        M_CNT = 0;
        if (headerless_) {
            // As many elements as there are; the fields' parameters, checked as the header's are.
            M_ESTIM = model::DSET_MAX + 1;
            if (!fitsRange(p_.firstNumber, "Meldenummer (Anfang)", 1, 1)) return;
            out_.firstNumber = text::integerValue(p_.firstNumber);
            PART = Part::Elements;
            return;
        }
        M_ESTIM = text::integerValue(countText());
        checkCount(M_ESTIM);
        if (PART == Part::Failed) return;
        const HeaderValues& h = out_.header;
        if (!fitsRange(h.firstNumber.value_or(p_.firstNumber), "Meldenummer-Start", 1, M_ESTIM) ||
            !fitsRange(h.triggerStart.value_or(""), "Triggerbit-Start", 0, M_ESTIM) ||
            (h.hmiAck && !fitsRange(h.ackReadStart.value_or(""), "QuitLesen-Start", 0, M_ESTIM)) ||
            (h.plcAck && !fitsRange(h.ackWriteStart.value_or(""), "QuitSchreiben-Start", 0, M_ESTIM)))
            return;
        PART = Part::Elements;
    }

    void elementLine(const std::string& s) {
        const std::size_t slash = s.find("//");
        const std::string_view code = std::string_view(s).substr(0, std::min(slash, s.size()));
        const std::string_view comment =
            slash == std::string::npos ? std::string_view() : trim(std::string_view(s).substr(slash + 2));
        // Blank lines and comment lines between the elements, as STEP 7 accepts them.
        if (trim(code).empty()) return;
        if (findWord(code, "END_STRUCT")) return endStruct();

        const auto type = typeOf(code);
        const std::string word = type ? leadingWord(*type) : std::string();
        if (word == "BOOL" || (!type && findWord(code, "BOOL"))) return element(comment);
        if (word == "ARRAY") {
            if (const auto bounds = boolArray(*type)) return array(bounds->first, bounds->second, comment);
            if (findWord(*type, "BOOL"))
                return fail(lineError("ARRAY OF BOOL mit mehreren Dimensionen oder ohne Grenzen: nicht lesbar"));
        }
        if (PART == Part::AfterElements) return;  // after the alarms: other declarations are no concern
        fail(lineError("Zeile nicht interpretierbar: BOOL fehlt"));
    }

    /// An ARRAY OF BOOL: one alarm per element, the comment numbered with the index. STEP 7
    /// starts an array at a word, so only one that begins at a word and fills whole words has
    /// its bits where the elements before and after expect them.
    void array(std::int64_t lo, std::int64_t hi, std::string_view comment) {
        const std::int64_t n = hi - lo + 1;
        const std::int32_t at = PART == Part::AfterElements ? extra_ : M_CNT;
        if (at % 16 != 0 || n % 16 != 0)
            return fail(lineError("ARRAY [" + std::to_string(lo) + " .. " + std::to_string(hi) +
                                  "] OF BOOL liegt nicht in ganzen Worten ab einer Wortgrenze: Bits der "
                                  "Meldungen unklar"));
        if (n > 2 * std::int64_t{model::DSET_MAX})
            return fail("Fehler: Maximal " + std::to_string(model::DSET_MAX) + " Meldungen zulässig");
        for (std::int64_t i = lo; i <= hi && examining(); ++i)
            element(comment.empty() ? std::string() : std::string(comment) + " " + std::to_string(i));
    }

    void element(std::string_view textOf) {
        if (PART == Part::AfterElements) {
            if (extra_++ == 0) firstExtra_ = ZEILE;
            return;
        }
        OK = true;
        if (M_CNT >= model::DSET_MAX) {
            return fail("Fehler: Maximal " + std::to_string(model::DSET_MAX) + " Meldungen zulässig");
        }
        ++M_CNT;
        SET_AWL_SET(out_.alarms.emplace_back(), M_CNT - 1, out_.firstNumber.value_or(0), textOf);
        if (!headerless_ && M_CNT >= M_ESTIM) {
            PART = Part::AfterElements;
        }
    }

    void endStruct() {
        if (PART == Part::AfterElements) return checkExtra();
        if (headerless_) {
            if (M_CNT == 0) return fail(lineError("keine BOOL-Elemente zwischen STRUCT und END_STRUCT"));
            // The list is made of whole words of 16 alarms, as the PLC's bits come.
            const std::int32_t words = (M_CNT + 15) / 16 * 16;
            if (!fitsRange(p_.firstNumber, "Meldenummer (Anfang)", 1, words)) return;
            out_.count = std::to_string(words);
            if (words != M_CNT)
                note(std::to_string(M_CNT) + " Elemente: Anzahl auf " + std::to_string(words) +
                     " aufgerundet (ganze Worte); die übrigen Bits bleiben ohne Text");
            PART = Part::Complete;
            return;
        }
        fail("Fehler: gelesen = " + std::to_string(M_CNT) + " erwartet " + countText());
    }

    /// After the alarms' elements only their acknowledge elements may follow, one for each.
    void checkExtra() {
        if (extra_ != 0 && extra_ != M_CNT) {
            return fail("Fehler Zeile " + std::to_string(firstExtra_) + ": mehr Elemente als Meldungsanzahl " +
                        std::to_string(M_CNT) + " (" + std::to_string(extra_) +
                        " weitere, Quittierelemente wären ebenso viele)");
        }
        PART = Part::Complete;
    }

    const ReadParams& p_;
    SourceRead& out_;
    Part PART = Part::Block;
    std::int32_t M_ESTIM = 0;
    bool headerless_ = false;
    std::int32_t blockLine_ = 0;
    std::int32_t keyWithoutNumber_ = 0;  ///< the line of a waited-for key that had no number
    std::int32_t extra_ = 0;
    std::int32_t firstExtra_ = 0;
};

}  // namespace

namespace {

/// The block a DB field or a block identification names, in one form: "DB 92", or the
/// symbolic name in upper case between its quotes; empty when it names none.
std::string blockKey(std::string_view s) {
    s = trim(s);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    std::string_view digits = s;
    if (digits.size() >= 2 && upper(digits[0]) == 'D' && upper(digits[1]) == 'B') digits = trim(digits.substr(2));
    if (const auto n = text::toInteger(digits);
        n && !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos)
        return "DB " + std::to_string(*n);
    std::string name = "\"";
    for (const char c : s) name += upper(c);
    return name + "\"";
}

}  // namespace

bool namesBlock(std::string_view field, std::string_view block) {
    const std::string key = blockKey(field);
    return key.size() > 2 && key == blockKey(block);
}

SourceRead readSource(std::unique_ptr<text::InputFile> file, const ReadParams& params) {
    SourceRead out;
    Reader r(params, out);
    // The encoding from the first bytes: STEP 7 writes Windows-1252, TIA Portal UTF-8 with a
    // byte-order mark; UTF-16 is read as the UTF-8 it stands for.
    std::string head = text::readHead(*file, std::size_t{64} << 10);
    const bool empty = head.empty();
    const text::FileKind kind = text::sniffKind(head);
    const text::Sniffed sniffed = text::sniffEncoding(head, false);
    const bool headAscii = !text::hasNonAscii(head);
    head.erase(0, sniffed.bom);
    std::unique_ptr<text::InputFile> rest = std::make_unique<text::HeadFirst>(std::move(head), std::move(file));
    text::Utf16AsUtf8* utf16 = nullptr;
    if (sniffed.encoding == text::Encoding::Utf16Le || sniffed.encoding == text::Encoding::Utf16Be) {
        auto decoded =
            std::make_unique<text::Utf16AsUtf8>(std::move(rest), sniffed.encoding == text::Encoding::Utf16Be);
        utf16 = decoded.get();
        rest = std::move(decoded);
    }
    text::BufferedReader in(std::move(rest));
    in.limitLines(LineMax);
    LineDecoder decoder(sniffed.encoding, headAscii);
    std::string spill;
    std::string_view raw;
    std::string line;
    while (in.readLine8(raw, spill)) {
        if (in.lineCut()) break;
        if (r.examining()) {
            decoder.decode(raw, line, r.ZEILE + 1);
            r.line(line);
        } else {
            ++r.ZEILE;
        }
    }
    if (in.lineCut()) ++r.ZEILE;
    r.end(in.lineCut(), empty, kind);
    decoder.report(out.lines);
    if (utf16 != nullptr && utf16->replaced() > 0)
        out.lines.push_back({ReportedLine::Kind::Loss,
                             std::to_string(utf16->replaced()) + " UTF-16-Einheiten ohne Zeichen als »?« gelesen"});
    out.ok = r.OK;
    out.headerless = r.headerless();
    out.language = out.header.language.value_or(params.language);
    if (!out.ok) out.alarms.clear();
    return out;
}

}  // namespace stlsource
