// SPDX-License-Identifier: GPL-3.0-or-later
#include "stlsource/reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "stlsource/layout.h"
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

using detail::Member;
using detail::Type;

/// No line of a real source comes near this; a longer one ends the reading.
constexpr std::size_t LineMax = std::size_t{64} << 10;
constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();
/// STRUCTs and ARRAYs nested deeper than any block of a PLC are refused, not followed.
constexpr std::int32_t MaxDepth = 32;
/// What the declarations of a source may take in memory, see Reader::keep.
constexpr std::size_t DeclarationsMax = std::size_t{64} << 20;
/// STEP 7 declares arrays of up to six dimensions.
constexpr std::size_t MaxDimensions = 6;

enum : unsigned char { BlankClass = 1, LetterClass = 2, DigitClass = 4 };
/// The class of every byte: blanks and control characters; the letters of a name (ASCII, the
/// underscore, and every byte of a character beyond ASCII: TIA Portal names its elements in
/// Unicode); digits. Every line's every byte passes through here.
constexpr std::array<unsigned char, 256> CHAR_CLASSES = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        if (c <= 32) t[static_cast<std::size_t>(c)] = BlankClass;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80)
            t[static_cast<std::size_t>(c)] = LetterClass;
        if (c >= '0' && c <= '9') t[static_cast<std::size_t>(c)] = DigitClass;
    }
    return t;
}();
unsigned char classOf(char c) { return CHAR_CLASSES[static_cast<unsigned char>(c)]; }
bool isBlank(char c) { return classOf(c) == BlankClass; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool isDigit(char c) { return classOf(c) == DigitClass; }
bool isNameStart(char c) { return classOf(c) == LetterClass; }
bool isNameChar(char c) { return (classOf(c) & (LetterClass | DigitClass)) != 0; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool equalsUpper(std::string_view s, std::string_view upperWord) {
    if (s.size() != upperWord.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (upper(s[i]) != upperWord[i]) return false;
    return true;
}

std::string upperCase(std::string_view s) {
    std::string u(s);
    std::transform(u.begin(), u.end(), u.begin(), upper);
    return u;
}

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

class LineDecoder {
public:
    /// `headAscii`: the first bytes held nothing but ASCII, so they decided nothing.
    LineDecoder(text::Encoding e, bool headAscii)
        : utf8_(e != text::Encoding::EightBit ? Mode::Utf8
                : headAscii                   ? Mode::Undecided
                                              : Mode::EightBit) {}

    void decode(std::string_view raw, std::string& out, std::int32_t line) {
        // A byte-order mark past the file's start is where another file was joined on (two
        // exports put one after the other): its text is UTF-8 from there, and the mark stands
        // for no more than a break between words.
        if (!raw.empty() && std::memchr(raw.data(), '\xEF', raw.size()) != nullptr &&
            raw.find(Utf8Bom) != std::string_view::npos) {
            joined_.clear();
            for (std::size_t from = 0;;) {
                const std::size_t p = raw.find(Utf8Bom, from);
                joined_.append(raw.substr(from, p - from));
                if (p == std::string_view::npos) break;
                joined_ += ' ';
                from = p + Utf8Bom.size();
            }
            utf8_ = Mode::Utf8;
            raw = joined_;
        }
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
    static constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
    static void note(std::size_t& count, std::int32_t& first, std::size_t n, std::int32_t line) {
        if (count == 0) first = line;
        count += n;
    }
    Mode utf8_;
    std::string joined_;
    std::size_t badUtf8Lines_ = 0;
    std::int32_t firstBadUtf8_ = 0;
    std::size_t droppedChars_ = 0;
    std::int32_t firstDropped_ = 0;
};

/// Hands a file's bytes on to the line reader and notes the first 0x1A among them, where the
/// line reader ends the file (as old DOS tools marked its end): what stands after the mark is
/// then counted, never silently left.
class EndMarkWatch : public text::InputFile {
public:
    explicit EndMarkWatch(std::unique_ptr<text::InputFile> file) : file_(std::move(file)) {}

    std::size_t read(char* buf, std::size_t n) override {
        const std::size_t got = file_->read(buf, n);
        if (marked_ || got == 0) return got;
        const char* mark = static_cast<const char*>(std::memchr(buf, '\x1a', got));
        if (mark == nullptr) {
            before_ = static_cast<unsigned char>(buf[got - 1]);
            return got;
        }
        marked_ = true;
        if (mark != buf) before_ = static_cast<unsigned char>(mark[-1]);
        tally(mark + 1, buf + got);
        return got;
    }

    bool marked() const { return marked_; }
    /// The mark stands at the start of a line, so it ended no line of its own.
    bool atLineStart() const { return before_ < 0 || before_ == '\n' || before_ == '\r'; }
    /// The lines after the mark that hold anything but blanks, the rest of the file read for it.
    std::size_t linesAfter() {
        char buf[4096];
        for (std::size_t got; (got = file_->read(buf, sizeof buf)) > 0;) tally(buf, buf + got);
        return lines_ + (content_ ? 1 : 0);
    }

private:
    void tally(const char* p, const char* end) {
        for (; p < end; ++p) {
            if (*p == '\n' || *p == '\r') {
                lines_ += content_ ? 1 : 0;
                content_ = false;
            } else if (!isBlank(*p)) {
                content_ = true;
            }
        }
    }
    std::unique_ptr<text::InputFile> file_;
    bool marked_ = false;
    int before_ = -1;  ///< the byte before the mark; -1 at the file's start
    std::size_t lines_ = 0;
    bool content_ = false;
};

bool allDigits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

/// The block a DB field or a block identification names, in one form: "DB 92" (or "UDT 20",
/// "FB 1"), or the symbolic name in upper case between its quotes; empty when it names none.
std::string blockKey(std::string_view s) {
    s = trim(s);
    const bool quoted = s.size() >= 2 && s.front() == '"' && s.back() == '"';
    if (quoted) s = s.substr(1, s.size() - 2);
    if (s.empty()) return {};
    if (!quoted) {
        for (const std::string_view prefix : {"DB", "UDT", "SFB", "FB"}) {
            if (s.size() <= prefix.size() || !equalsUpper(s.substr(0, prefix.size()), prefix)) continue;
            const std::string_view number = trim(s.substr(prefix.size()));
            if (!allDigits(number)) continue;
            if (const auto n = text::toInteger(number)) return std::string(prefix) + " " + std::to_string(*n);
        }
        if (allDigits(s))
            if (const auto n = text::toInteger(s)) return "DB " + std::to_string(*n);
    }
    return "\"" + upperCase(s) + "\"";
}

/// Thrown once the reading has reported why it stops.
struct Refused {};

struct Token {
    enum class Kind { End, Word, Quoted, Number, String, Punct };
    Kind kind = Kind::End;
    /// A name or symbol as written; a quoted name or a string without its quotes. A view into
    /// the line being read: valid until the next token.
    std::string_view text;
    std::int32_t line = 0;
    bool first = false;  ///< the first token of its line
};

/// One DATA_BLOCK of the source as it was declared.
struct Block {
    std::string id;  ///< "DB 92" or the symbolic name in its quotes
    std::int32_t line = 0;
    bool hasHeader = false;  ///< the program's header block stood in its head
    HeaderValues header;
    std::optional<std::int32_t> firstNumber;  ///< the header's
    bool titleSeen = false;
    bool versionSeen = false;
    const Type* type = nullptr;
    std::int32_t typeLine = 0;  ///< where its STRUCT (or its type) begins
    std::int32_t endLine = 0;   ///< where its STRUCT ends
    bool endedAtEof = false;    ///< the file ended inside its STRUCT
    std::int32_t expected = 0;  ///< the header's alarm count
    bool optimized = false;
    std::int32_t optimizedLine = 0;
    std::string optimizedHow;
    std::string instanceOf;  ///< the function block an instance DB belongs to
    // A block with the header block: its alarms, taken as its elements are read. The first
    // block's go straight into the reading's own rows, whose texts keep their room from one
    // reading to the next.
    std::vector<model::AWL_SET_TYPE>* alarms = nullptr;
    std::vector<model::AWL_SET_TYPE> own;
    std::int64_t taken = 0;  ///< alarms so far
    std::int64_t extra = 0;  ///< BOOLs after them
    std::int32_t firstExtra = 0;
};

/// A UDT instance or an element of an ARRAY OF STRUCT on the way from the block to a BOOL.
/// Where its type is used more than once its elements' comments repeat: the alarm's text then
/// starts with the instance's prefix.
struct Frame {
    const Frame* parent = nullptr;
    std::string prefix;
    bool repeated = false;
    std::size_t labelEnd = 0;  ///< where its part of the element's label ends
};

class Reader {
public:
    Reader(const ReadParams& p, SourceRead& out, text::BufferedReader& in, LineDecoder& decoder, EndMarkWatch& mark,
           bool empty, text::FileKind kind)
        : p_(p), out_(out), in_(in), decoder_(decoder), mark_(mark), empty_(empty), kind_(kind) {}

    void run() {
        try {
            advance();
            parseFile();
            finish();
            out_.ok = true;
        } catch (const Refused&) {
            out_.ok = false;
            out_.alarms.clear();
            // The rest of the file is read without being examined.
            std::string_view raw;
            while (!cut_ && in_.readLine8(raw, spill_)) {
                if (in_.lineCut()) break;
                ++ZEILE;
            }
            if (in_.lineCut() && !cut_) {
                ++ZEILE;
                report(ReportedLine::Kind::Error, cutMessage());
            }
            endOfFile();
        }
        // In a file without any block these say nothing the reason does not.
        if (blocks_.empty()) return;
        if (strayLines_ > 0)
            report(ReportedLine::Kind::Loss,
                   std::to_string(strayLines_) + " Zeilen außerhalb der Bausteine nicht gelesen, " + firstStray_);
        if (nulls_ > 0)
            report(ReportedLine::Kind::Loss, std::to_string(nulls_) +
                                                 " NUL-Zeichen (0x00) in Texten ausgelassen, keine Ausgabe kann sie "
                                                 "halten, zuerst Zeile " +
                                                 std::to_string(firstNul_));
    }

    std::int32_t ZEILE = 0;

private:
    // ----- reporting

    void report(ReportedLine::Kind k, std::string text) { out_.lines.push_back({k, std::move(text)}); }
    void note(std::string text) { report(ReportedLine::Kind::Line, std::move(text)); }
    [[noreturn]] void fail(std::string message) {
        report(ReportedLine::Kind::Error, std::move(message));
        throw Refused{};
    }
    static std::string lineError(std::int32_t line, const std::string& what) {
        return "Fehler Zeile " + std::to_string(line) + ": " + what;
    }
    std::string lineError(const std::string& what) const { return lineError(ZEILE, what); }
    std::string cutMessage() const {
        return "Fehler Zeile " + std::to_string(ZEILE) + ": Zeile länger als " + std::to_string(LineMax / 1024) +
               " KiB: keine AWL-Quelle";
    }

    /// The file has ended for the line reader: where a 0x1A ended it, what stood after the
    /// mark is said, once, before what its absence caused.
    void endOfFile() {
        if (endSaid_ || in_.lineCut() || !mark_.marked()) return;
        endSaid_ = true;
        if (blocks_.empty()) return;
        if (const std::size_t after = mark_.linesAfter(); after > 0)
            report(ReportedLine::Kind::Loss,
                   std::to_string(after) + " Zeilen nach dem Dateiende-Zeichen 0x1A nicht gelesen, Zeichen in Zeile " +
                       std::to_string(ZEILE + (mark_.atLineStart() ? 1 : 0)));
    }

    /// A text as an output can hold it: NUL, which no output takes, is left out and counted.
    void dropNul(std::string& t, std::int32_t line) {
        if (t.find('\0') == std::string::npos) return;
        const auto n = static_cast<std::size_t>(std::count(t.begin(), t.end(), '\0'));
        std::erase(t, '\0');
        if (nulls_ == 0) firstNul_ = line;
        nulls_ += n;
    }

    // ----- lines and tokens

    /// The next line to tokenize; lines of the header block go to its keys. False at the end.
    bool loadLine() {
        for (;;) {
            std::string_view raw;
            if (!in_.readLine8(raw, spill_) || in_.lineCut()) {
                if (in_.lineCut()) {
                    ++ZEILE;
                    cut_ = true;
                    fail(cutMessage());
                }
                endOfFile();
                if (key_ != Key::None) headerEnds();
                return false;
            }
            ++ZEILE;
            decoder_.decode(raw, line_, ZEILE);
            if (key_ != Key::None) {
                headerLine(line_);
                continue;
            }
            if (watchHeader_ != nullptr && !watchHeader_->hasHeader &&
                line_.find("//Velkamorin_BEGIN") != std::string::npos) {
                watchHeader_->hasHeader = true;
                key_ = Key::Class;
                continue;
            }
            split();
            return true;
        }
    }

    /// The statement part of the line and its comment: "//" outside of quotes starts it. A
    /// block comment "(* ... *)", as SCL sources hold them, may run over lines; it counts as
    /// blanks, and its text is the line's comment where the line has no "//" comment.
    void split() {
        const std::size_t n = line_.size();
        pos_ = 0;
        lineTokens_ = 0;
        lineLoaded_ = true;
        // Most lines hold no quote and no block comment before their comment: then the first
        // "//" starts it. One scan finds it, or the quote or bracket that makes the line take the
        // careful way below.
        const std::string_view whole(line_);
        for (std::size_t at = 0; !inBlockComment_; ++at) {
            at += text::firstOfThree(whole.substr(at), '/', '\'', '"');
            if (at < n && line_[at] == '/' && (at + 1 == n || line_[at + 1] != '/')) continue;
            if (at < n && line_[at] != '/') break;                     // a quote
            if (std::memchr(line_.data(), '(', at) != nullptr) break;  // perhaps a block comment
            codeEnd_ = at;
            comment_ = at < n ? trim(whole.substr(at + 2)) : std::string_view();
            return;
        }
        std::size_t i = 0;
        char quote = 0;
        // The first block comment that begins on this line: not yet, its text, ended here.
        enum { None, Taking, Taken } first = None;
        blockText_.clear();
        for (; i < n; ++i) {
            const char c = line_[i];
            if (inBlockComment_) {
                if (c == '*' && i + 1 < n && line_[i + 1] == ')') {
                    line_[i] = line_[i + 1] = ' ';
                    ++i;
                    inBlockComment_ = false;
                    if (first == Taking) first = Taken;
                } else {
                    if (first == Taking) blockText_ += c;
                    line_[i] = ' ';
                }
            } else if (quote != 0) {
                if (quote == '\'' && c == '$' && i + 1 < n) {
                    ++i;  // $' is a quote inside a string
                } else if (c == quote) {
                    quote = 0;
                }
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == '(' && i + 1 < n && line_[i + 1] == '*') {
                line_[i] = line_[i + 1] = ' ';
                ++i;
                inBlockComment_ = true;
                blockCommentLine_ = ZEILE;
                if (first == None) first = Taking;
            } else if (c == '/' && i + 1 < n && line_[i + 1] == '/') {
                break;
            }
        }
        codeEnd_ = i;
        comment_ = i < n ? trim(std::string_view(line_).substr(i + 2)) : std::string_view();
        if (comment_.empty() && first == Taken) comment_ = trim(blockText_);
    }

    void advance() {
        const char* p = line_.data() + pos_;
        const char* end = line_.data() + codeEnd_;
        for (;;) {
            if (lineLoaded_) {
                while (p < end && isBlank(*p)) ++p;
                if (p < end) break;
            }
            lineLoaded_ = false;
            if (!loadLine()) {
                if (inBlockComment_) {
                    // It would take the rest of the file, whatever blocks stand there.
                    inBlockComment_ = false;
                    fail("Fehler: der Kommentar »(*« aus Zeile " + std::to_string(blockCommentLine_) +
                         " endet nicht, »*)« fehlt");
                }
                tok_.kind = Token::Kind::End;
                tok_.text = {};
                tok_.line = ZEILE;
                return;
            }
            p = line_.data();
            end = p + codeEnd_;
        }
        const char* const start = p;
        const char c = *p;
        tok_.line = ZEILE;
        tok_.first = lineTokens_++ == 0;
        if (isNameStart(c)) {
            while (p < end && isNameChar(*p)) ++p;
            tok_.kind = Token::Kind::Word;
        } else if (isDigit(c)) {
            while (p < end && isDigit(*p)) ++p;
            tok_.kind = Token::Kind::Number;
        } else if (c == '"' || c == '\'') {
            const char* close = p + 1;
            while (close < end && *close != c) close += (c == '\'' && *close == '$' && close + 1 < end) ? 2 : 1;
            tok_.kind = c == '"' ? Token::Kind::Quoted : Token::Kind::String;
            tok_.text = std::string_view(p + 1, static_cast<std::size_t>(close - p - 1));
            pos_ = static_cast<std::size_t>(std::min(close + 1, end) - line_.data());
            return;
        } else {
            const bool pair = p + 1 < end && ((c == '.' && p[1] == '.') || (c == ':' && p[1] == '='));
            p += pair ? 2 : 1;
            tok_.kind = Token::Kind::Punct;
        }
        tok_.text = std::string_view(start, static_cast<std::size_t>(p - start));
        pos_ = static_cast<std::size_t>(p - line_.data());
    }

    /// Leaves the rest of the line: a TITLE or VERSION takes it whole.
    void skipLine() {
        pos_ = codeEnd_;
        advance();
    }

    bool isWord(std::string_view upperWord) const {
        return tok_.kind == Token::Kind::Word && equalsUpper(tok_.text, upperWord);
    }
    bool isPunct(std::string_view p) const { return tok_.kind == Token::Kind::Punct && tok_.text == p; }
    /// The token as a message quotes it.
    std::string shown() const {
        switch (tok_.kind) {
            case Token::Kind::End:
                return "Dateiende";
            case Token::Kind::Quoted:
                return "»\"" + std::string(tok_.text) + "\"«";
            case Token::Kind::String:
                return "»'" + std::string(tok_.text) + "'«";
            default:
                break;
        }
        return "»" + std::string(tok_.text) + "«";
    }
    bool atBlockStart() const {
        return isWord("DATA_BLOCK") || isWord("TYPE") || isWord("FUNCTION_BLOCK") || isWord("FUNCTION") ||
               isWord("ORGANIZATION_BLOCK");
    }
    /// A block's keyword where a block begins: first on its line, a name after it. Inside a
    /// block the same word may be a name (`Type := 1;` among the initial values, `#Type` in code).
    bool blockStartsHere() const {
        if (!tok_.first || !atBlockStart()) return false;
        std::size_t i = pos_;
        while (i < codeEnd_ && isBlank(line_[i])) ++i;
        return i == codeEnd_ || std::string_view(":.[,;=)").find(line_[i]) == std::string_view::npos;
    }

    // ----- the program's header block, line by line

    enum class Key {
        None,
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
    };

    /// 1-based position of the word in the line, 0 when absent.
    static std::int32_t find(const std::string& s, const char* word) {
        const auto p = s.find(word);
        return p == std::string::npos ? 0 : static_cast<std::int32_t>(p) + 1;
    }

    void headerLine(const std::string& s) {
        HeaderValues& h = watchHeader_->header;
        switch (key_) {
            case Key::Class:
                if (const auto P = find(s, "Meldeklasse")) {
                    quoted(s, P + 9, h.alarmClass);
                    key_ = Key::Count;
                }
                break;
            case Key::Count:
                if (const auto P = find(s, "Meldungsanzahl")) {
                    if (const auto n = number(s, P + 15, "Meldungsanzahl", h.count)) checkCount(*n, ZEILE);
                    key_ = Key::Language;
                }
                break;
            case Key::Language:
                if (const auto P = find(s, "Sprache")) quoted(s, P + 8, h.language);
                key_ = Key::FirstNumber;
                break;
            case Key::FirstNumber:
                if (const auto P = find(s, "Meldenummer-Start")) {
                    if (const auto n = number(s, P + 18, "Meldenummer-Start", h.firstNumber)) {
                        if (*n < 1) fail(lineError("Meldenummer-Start " + std::to_string(*n) + " unter 1"));
                        watchHeader_->firstNumber = *n;
                        out_.firstNumber = *n;
                        keyWithoutNumber_ = 0;
                        key_ = Key::TriggerTag;
                    } else {
                        keyWithoutNumber_ = ZEILE;
                    }
                }
                break;
            case Key::TriggerTag:
                if (const auto P = find(s, "Trigger_Var_Name")) quoted(s, P + 17, h.triggerTag);
                key_ = Key::TriggerBit;
                break;
            case Key::TriggerBit:
                if (const auto P = find(s, "Triggerbit-Start")) {
                    if (const auto n = number(s, P + 16, "Triggerbit-Start", h.triggerStart)) {
                        if (*n < 0) fail(lineError("Triggerbit-Start " + std::to_string(*n) + " unter 0"));
                        keyWithoutNumber_ = 0;
                        key_ = Key::ReadAckTag;
                    } else {
                        keyWithoutNumber_ = ZEILE;
                    }
                }
                break;
            case Key::ReadAckTag:
                if (const auto P = find(s, "QuitLesen_Var_Name")) quoted(s, P + 18, h.ackReadTag);
                key_ = Key::ReadAckBit;
                break;
            case Key::ReadAckBit:
                if (const auto P = find(s, "QuitLesen-Start")) {
                    if (const auto n = number(s, P + 16, "QuitLesen-Start", h.ackReadStart)) {
                        if (*n < 0) fail(lineError("QuitLesen-Start " + std::to_string(*n) + " unter 0"));
                        h.hmiAck = true;
                    }
                }
                key_ = Key::WriteAckBit;
                break;
            case Key::WriteAckBit: {
                const auto P = find(s, "QuitSchreiben-Start");
                std::optional<std::int32_t> n;
                if (P) n = number(s, P + 15, "QuitSchreiben-Start", h.ackWriteStart);
                if (n && *n < 0) fail(lineError("QuitSchreiben-Start " + std::to_string(*n) + " unter 0"));
                if (n) {
                    h.plcAck = true;
                } else {
                    h.ackWriteStart = "0";
                    h.ackWriteNone = true;
                }
                key_ = Key::EndMarker;
                break;
            }
            case Key::EndMarker:
                if (find(s, "Velkamorin_END")) key_ = Key::None;
                break;
            case Key::None:
                break;
        }
    }

    /// The file ends inside the header block: what is still missing is named.
    [[noreturn]] void headerEnds() {
        switch (key_) {
            case Key::Class:
                missingKey("Meldeklasse");
            case Key::Count:
                missingKey("Meldungsanzahl");
            case Key::FirstNumber:
                missingNumber("Meldenummer-Start");
            case Key::TriggerBit:
                missingNumber("Triggerbit-Start");
            default:
                break;
        }
        fail("Fehler: die AWL-Quelle endet im VELKAMORIN-Kopf (Velkamorin_END fehlt)");
    }
    [[noreturn]] void missingKey(const char* key) {
        fail("Fehler: die AWL-Quelle endet im VELKAMORIN-Kopf: »" + std::string(key) + "« fehlt");
    }
    [[noreturn]] void missingNumber(const char* key) {
        if (keyWithoutNumber_ > 0)
            fail("Fehler Zeile " + std::to_string(keyWithoutNumber_) + ": »" + key + "« ohne Zahl");
        missingKey(key);
    }

    void quoted(const std::string& s, std::int32_t from, std::optional<std::string>& value) {
        std::string v = quotedValue(s, from);
        dropNul(v, ZEILE);
        if (!v.empty()) value = std::move(v);
    }

    /// The number after a key; it must be a whole number of 32 bits, else the reading fails at
    /// this line. Nothing when the line holds no number.
    std::optional<std::int32_t> number(const std::string& s, std::int32_t from, const char* key,
                                       std::optional<std::string>& taken) {
        std::int32_t pos = 0;
        std::int32_t len = 0;
        if (!text::FIND_NUMBER(s, from, static_cast<std::int32_t>(s.size()), pos, len)) return std::nullopt;
        const std::string_view digits = text::substr1(s, pos, len);
        const auto value = text::toInteger(digits);
        if (!value)
            fail(lineError(std::string(key) + " " + std::string(digits) + " ist keine ganze Zahl (-2147483648 .. " +
                           std::to_string(Int32Max) + ")"));
        taken = std::string(digits);
        return value;
    }

    /// A count the tables can take, in whole words of 16 alarms.
    void checkCount(std::int32_t n, std::int32_t line) {
        if (n < 16 || n > model::DSET_MAX)
            fail(lineError(
                line, "Meldungsanzahl " + std::to_string(n) + " außerhalb 16 .. " + std::to_string(model::DSET_MAX)));
        if (n % 16 != 0) fail(lineError(line, "Meldungsanzahl " + std::to_string(n) + " ist kein Vielfaches von 16"));
    }

    /// A start value that, with `n` alarms, must stay within 32 bits.
    void fitsRange(const std::string& value, const char* what, std::int32_t low, std::int32_t n, std::int32_t line) {
        const auto v = text::toInteger(value);
        if (v && *v >= low && std::int64_t{*v} + n - 1 <= Int32Max) return;
        fail(lineError(line, std::string(what) + " »" + value + "« mit " + std::to_string(n) + " Meldungen außerhalb " +
                                 std::to_string(low) + " .. " + std::to_string(Int32Max)));
    }

    const std::string& countText(const Block& b) const { return b.header.count ? *b.header.count : p_.count; }

    // ----- the blocks of the source

    void parseFile() {
        while (tok_.kind != Token::Kind::End) {
            if (isWord("DATA_BLOCK")) {
                parseDataBlock();
            } else if (isWord("TYPE")) {
                parseTypeBlock();
            } else if (isWord("FUNCTION_BLOCK")) {
                parseCodeBlock("END_FUNCTION_BLOCK", true);
            } else if (isWord("FUNCTION")) {
                parseCodeBlock("END_FUNCTION", false);
            } else if (isWord("ORGANIZATION_BLOCK")) {
                parseCodeBlock("END_ORGANIZATION_BLOCK", false);
            } else {
                // Before, between and after the blocks no tool writes anything but comments: what
                // stands there (a block keyword misspelt, a block cut off) is said, not skipped.
                if (!isPunct(";") && tok_.line != lastStray_) {
                    if (strayLines_++ == 0) firstStray_ = "zuerst Zeile " + std::to_string(tok_.line) + ": " + shown();
                    lastStray_ = tok_.line;
                }
                advance();
            }
        }
    }

    /// A block's number or symbolic name after its keyword: "DB 92" or "\"DB_Alarme\""; nothing
    /// when neither follows.
    std::optional<std::string> blockId(std::string_view prefix) {
        if (tok_.kind == Token::Kind::Quoted) {
            if (tok_.text.empty()) return std::nullopt;
            std::string id = "\"" + std::string(tok_.text) + "\"";
            advance();
            return id;
        }
        if (tok_.kind != Token::Kind::Word || tok_.text.size() < prefix.size() ||
            !equalsUpper(tok_.text.substr(0, prefix.size()), prefix))
            return std::nullopt;
        std::string rest(tok_.text.substr(prefix.size()));
        if (rest.empty()) {
            advance();
            if (tok_.kind != Token::Kind::Number) return std::nullopt;
            rest.assign(tok_.text);
        } else if (rest.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        advance();
        return std::string(prefix) + " " + rest;
    }

    void parseDataBlock() {
        const std::int32_t line = tok_.line;
        keep(sizeof(Block), line);
        Block& b = blocks_.emplace_back();
        b.line = line;
        b.alarms = blocks_.size() == 1 ? &out_.alarms : &b.own;
        // The header block stands in the block's head, from the line after DATA_BLOCK on.
        watchHeader_ = &b;
        advance();
        const auto id = blockId("DB");
        if (!id) fail("FEHLER Zeile " + std::to_string(line) + " : keine DB-Nummer");
        b.id = *id;
        parseHead(&b);

        b.typeLine = tok_.line;
        if (isWord("VAR")) {
            // TIA Portal declares a block with optimized access so; it is refused whatever it
            // declares, so its declarations are passed over.
            if (!b.optimized) {
                b.optimized = true;
                b.optimizedLine = tok_.line;
                b.optimizedHow = "VAR … END_VAR";
            }
            watchHeader_ = nullptr;
            advance();
            while (!isWord("END_VAR")) {
                if (tok_.kind == Token::Kind::End)
                    fail("Fehler: END_VAR fehlt zum VAR in Zeile " + std::to_string(b.typeLine));
                advance();
            }
            advance();
        } else if (isWord("STRUCT")) {
            startElements(b);
            watchHeader_ = nullptr;
            advance();
            inHeaderBlock_ = &b;
            b.type = &parseStruct(b.typeLine, &b, {}, b.hasHeader ? &b : nullptr);
            inHeaderBlock_ = nullptr;
        } else if (tok_.kind == Token::Kind::End) {
            headEnds(b);
        } else {
            // A UDT as the type of the whole block, or the function block of an instance DB.
            startElements(b);
            watchHeader_ = nullptr;
            const std::string given = shown();
            std::optional<std::string> ref = blockId("UDT");
            if (!ref) ref = blockId("FB");
            if (!ref) ref = blockId("SFB");
            if (!ref)
                fail(lineError(b.typeLine,
                               given + " unerwartet im Kopf des Datenbausteins: STRUCT, ein UDT oder ein FB erwartet"));
            if (const Type* t = udtNamed(*ref)) {
                b.type = t;
            } else if (ref->starts_with("FB ") || isInstance(*ref)) {
                b.instanceOf = *ref;
            } else {
                unknownType(*ref, b.typeLine);
            }
        }
        watchHeader_ = nullptr;
        if (isPunct(";")) advance();
        if (isWord("BEGIN")) {
            advance();
            // The initial values: not the block's layout.
            while (tok_.kind != Token::Kind::End && !isWord("END_DATA_BLOCK") && !blockStartsHere()) advance();
        }
        if (isWord("END_DATA_BLOCK")) {
            advance();
        } else if (tok_.kind != Token::Kind::End && !atBlockStart()) {
            fail(lineError(tok_.line, shown() + " nach der Vereinbarung: BEGIN oder END_DATA_BLOCK erwartet"));
        }
    }

    /// A name that a FUNCTION_BLOCK of the source, or a system's SFB, carries.
    bool isInstance(const std::string& id) const {
        return functionBlocks_.count(blockKey(id)) > 0 || id.starts_with("SFB ");
    }

    /// What may stand between a block's name and its declaration.
    void parseHead(Block* b) {
        for (;;) {
            if (isWord("TITLE") || isWord("VERSION") || isWord("AUTHOR") || isWord("FAMILY") || isWord("NAME")) {
                if (b != nullptr && isWord("TITLE")) b->titleSeen = true;
                if (b != nullptr && isWord("VERSION")) b->versionSeen = true;
                skipLine();
            } else if (isWord("KNOW_HOW_PROTECT") || isWord("READ_ONLY") || isWord("NON_RETAIN") ||
                       isWord("UNLINKED")) {
                advance();
            } else if (isPunct("{")) {
                attributes(b);
            } else if (isPunct(";")) {
                advance();
            } else {
                return;
            }
        }
    }

    /// The file ends in a block's head.
    [[noreturn]] void headEnds(const Block& b) {
        if (b.hasHeader)
            fail(b.versionSeen ? "Fehler: STRUCT fehlt" : "Fehler: VERSION fehlt nach dem VELKAMORIN-Kopf");
        if (b.titleSeen) fail("Fehler: VERSION und STRUCT fehlen nach TITLE");
        fail("Fehler: STRUCT fehlt nach DATA_BLOCK in Zeile " + std::to_string(b.line));
    }

    /// Where the elements begin: the header's count and start values are checked against each
    /// other as a whole.
    void startElements(Block& b) {
        if (!b.hasHeader) return;
        const HeaderValues& h = b.header;
        const std::int32_t line = tok_.line;
        b.expected = text::integerValue(countText(b));
        checkCount(b.expected, line);
        fitsRange(h.firstNumber.value_or(p_.firstNumber), "Meldenummer-Start", 1, b.expected, line);
        fitsRange(h.triggerStart.value_or(""), "Triggerbit-Start", 0, b.expected, line);
        if (h.hmiAck) fitsRange(h.ackReadStart.value_or(""), "QuitLesen-Start", 0, b.expected, line);
        if (h.plcAck) fitsRange(h.ackWriteStart.value_or(""), "QuitSchreiben-Start", 0, b.expected, line);
    }

    /// `{ name := 'value'; ... }`: passed over, but for the access of a block.
    void attributes(Block* b) {
        const std::int32_t open = tok_.line;
        advance();
        while (!isPunct("}")) {
            if (tok_.kind == Token::Kind::End)
                fail("Fehler: » } « fehlt zur Klammer »{« in Zeile " + std::to_string(open));
            if (b != nullptr && isWord("S7_OPTIMIZED_ACCESS")) {
                const std::int32_t line = tok_.line;
                advance();
                if (isPunct(":=")) advance();
                if (tok_.kind == Token::Kind::String && equalsUpper(tok_.text, "TRUE")) {
                    b->optimized = true;
                    b->optimizedLine = line;
                    b->optimizedHow = "S7_Optimized_Access := 'TRUE'";
                }
                continue;
            }
            advance();
        }
        advance();
    }

    void parseTypeBlock() {
        const std::int32_t line = tok_.line;
        advance();
        const auto id = blockId("UDT");
        if (!id) fail(lineError(line, "TYPE ohne UDT-Nummer oder Namen"));
        parseHead(nullptr);
        if (!isWord("STRUCT")) {
            if (tok_.kind == Token::Kind::End) fail("Fehler: STRUCT fehlt zum TYPE in Zeile " + std::to_string(line));
            fail(lineError(tok_.line, shown() + " im TYPE " + *id + ": STRUCT erwartet"));
        }
        const std::int32_t structLine = tok_.line;
        advance();
        defining_ = blockKey(*id);
        definingName_ = *id;
        const Type& t = parseStruct(structLine, nullptr, *id);
        defining_.clear();
        if (isPunct(";")) advance();
        if (!isWord("END_TYPE")) {
            if (tok_.kind == Token::Kind::End) fail("Fehler: END_TYPE fehlt zum TYPE in Zeile " + std::to_string(line));
            fail(lineError(tok_.line, shown() + " nach dem STRUCT des TYPE " + *id + ": END_TYPE erwartet"));
        }
        advance();
        keep(sizeof(std::pair<std::string, const Type*>) + id->size(), line);
        if (!udts_.emplace(blockKey(*id), &t).second)
            fail(lineError(line, *id + " ist schon früher in der Quelle definiert"));
    }

    /// A FUNCTION_BLOCK, FUNCTION or ORGANIZATION_BLOCK: code, passed over; a function block's
    /// name is kept, so that its instance DB is known as one.
    void parseCodeBlock(std::string_view endWord, bool functionBlock) {
        const std::int32_t line = tok_.line;
        advance();
        if (functionBlock)
            if (const auto id = blockId("FB")) {
                keep(sizeof(std::string) + id->size(), line);
                functionBlocks_.insert(blockKey(*id));
            }
        while (!isWord(endWord)) {
            if (tok_.kind == Token::Kind::End) return;
            if (isWord("TITLE") || isWord("REGION")) {  // a network's title, a region's name: free text
                skipLine();
                continue;
            }
            if (blockStartsHere())
                fail(lineError(tok_.line,
                               std::string(endWord) + " fehlt zum Baustein aus Zeile " + std::to_string(line)));
            advance();
        }
        advance();
    }

    // ----- declarations

    /// The members up to END_STRUCT, laid out as STEP 7 lays them out; `block`: the data block
    /// whose own STRUCT this is. `stream`: the block whose header block says how many of its
    /// elements are alarms; they are taken as they are read, in one pass, and not kept.
    const Type& parseStruct(std::int32_t open, Block* block, std::string udt = {}, Block* stream = nullptr) {
        if (++nesting_ > MaxDepth)
            fail(lineError(open, "STRUCT und ARRAY mehr als " + std::to_string(MaxDepth) + " Ebenen tief ineinander"));
        detail::StructBuilder members;
        const std::string unbalanced = "END_STRUCT fehlt zum STRUCT in Zeile " + std::to_string(open);
        for (;;) {
            if (tok_.kind == Token::Kind::End) {
                // A header-block source cut after its elements reads as before: what follows
                // them was never looked at.
                if (inHeaderBlock_ != nullptr && inHeaderBlock_->hasHeader) {
                    inHeaderBlock_->endedAtEof = true;
                    break;
                }
                fail("Fehler: " + unbalanced);
            }
            // Only words of these letters end a STRUCT or a block; an element's name rarely starts so.
            const auto startsKeyword = [](char c) {
                c = upper(c);
                return c == 'E' || c == 'B' || c == 'D' || c == 'T' || c == 'F' || c == 'O';
            };
            const bool keyword = tok_.kind == Token::Kind::Word && startsKeyword(tok_.text.front());
            if (keyword && isWord("END_STRUCT")) {
                if (block != nullptr) block->endLine = tok_.line;
                advance();
                if (isPunct(";")) advance();
                break;
            }
            if (keyword && (isWord("END_VAR") || isWord("END_TYPE") || isWord("END_DATA_BLOCK") || isWord("BEGIN") ||
                            blockStartsHere()))
                fail(lineError(tok_.line, unbalanced));
            if (isPunct(";")) {
                advance();
                continue;
            }
            if (tok_.kind != Token::Kind::Word && tok_.kind != Token::Kind::Quoted)
                fail(lineError(tok_.line, "Zeile nicht interpretierbar: " + shown() + " statt eines Elementnamens"));
            if (stream != nullptr) {
                // After a header block's alarms only their count matters: their comments are no
                // text. One member at a time, its strings used again for the next one.
                parseMember(scratch_, stream->taken < stream->expected);
                members.place(*scratch_.type);
                headerMember(*stream, scratch_);
            } else {
                Member m;
                parseMember(m, true);
                keep(sizeof(Member) + m.name.size() + m.comment.size(), m.line);
                members.add(std::move(m));
            }
        }
        --nesting_;
        keep(sizeof(Type), open);
        return members.finish(types_, open, std::move(udt));
    }

    /// `name [{ attributes }] : type [:= initial value] ;`
    void parseMember(Member& m, bool keepComment) {
        m.line = tok_.line;
        m.name.assign(tok_.text);
        m.comment.clear();
        if (keepComment) m.comment.assign(comment_);
        advance();
        if (isPunct("{")) attributes(nullptr);
        if (!isPunct(":"))
            fail(lineError(m.line, "Zeile nicht interpretierbar: »:« und der Typ fehlen nach »" + m.name + "«"));
        advance();
        m.type = &parseType(m.line);
        if (isPunct(":=")) initialValue();
        // A declaration its attributes spread over lines has its comment where it ends, at its
        // ";". Not one of a STRUCT: the comments of those lines are its elements'.
        if (keepComment && m.comment.empty() && isPunct(";") && tok_.line != m.line && !holdsStruct(*m.type))
            m.comment.assign(comment_);
        if (isPunct(";")) advance();
    }

    static bool holdsStruct(const Type& t) {
        const Type* e = &t;
        while (e->kind == Type::Kind::Array) e = e->element;
        return e->kind == Type::Kind::Struct;
    }

    /// Accounts for what a declaration keeps. A source declares far less than this (a data block
    /// with standard access holds 64 KiB, a CPU some thousand blocks); one that declares more
    /// ends the reading rather than the memory.
    void keep(std::size_t bytes, std::int32_t line) {
        kept_ += bytes;
        if (kept_ > DeclarationsMax)
            fail(lineError(line, "mehr Vereinbarungen, als eine S7-Steuerung fasst (über " +
                                     std::to_string(DeclarationsMax >> 20) + " MiB): keine AWL-Quelle"));
    }

    /// An initial value: passed over to the end of the declaration.
    void initialValue() {
        std::int32_t depth = 0;
        advance();
        while (tok_.kind != Token::Kind::End) {
            if (depth == 0 && (isPunct(";") || isWord("END_STRUCT") || isWord("END_VAR"))) return;
            if (isPunct("(") || isPunct("[")) ++depth;
            if ((isPunct(")") || isPunct("]")) && depth > 0) --depth;
            advance();
        }
    }

    const Type& parseType(std::int32_t line) {
        // The type of nearly every alarm.
        static const Type& boolType = *detail::elementary("BOOL");
        if (isWord("BOOL")) {
            advance();
            return boolType;
        }
        if (tok_.kind == Token::Kind::End)
            fail("Fehler: die Datei endet in der Vereinbarung aus Zeile " + std::to_string(line));
        if (isWord("ARRAY")) return parseArray(line);
        if (isWord("STRUCT")) {
            const std::int32_t open = tok_.line;
            advance();
            return parseStruct(open, nullptr);
        }
        if (isWord("STRING")) {
            advance();
            std::int64_t n = 254;
            if (isPunct("[")) {
                advance();
                if (tok_.kind != Token::Kind::Number) fail(lineError(line, "STRING [ ] ohne Länge"));
                const auto len = text::toInteger(tok_.text);
                if (!len || *len > 254)
                    fail(
                        lineError(line, "STRING [" + std::string(tok_.text) + "]: die Länge liegt außerhalb 0 .. 254"));
                n = *len;
                advance();
                if (!isPunct("]")) fail(lineError(line, "»]« fehlt nach der Länge des STRING"));
                advance();
            }
            // One type for every length: STRINGs are many, their lengths few.
            const Type*& known = strings_[static_cast<std::size_t>(n)];
            if (known == nullptr) known = &detail::stringType(types_, n);
            return *known;
        }
        if (tok_.kind == Token::Kind::Word) {
            if (const Type* t = detail::elementary(tok_.text)) {
                advance();
                return *t;
            }
        }
        const std::string given = shown();
        const auto udt = blockId("UDT");
        if (!udt) {
            if (tok_.kind == Token::Kind::Word) fail(lineError(line, "unbekannter Typ " + given));
            fail(lineError(line, "Zeile nicht interpretierbar: Typ fehlt, " + given + " gefunden"));
        }
        if (const Type* t = udtNamed(*udt)) return *t;
        if (!defining_.empty() && blockKey(*udt) == defining_)
            fail(lineError(line, "TYPE " + *udt + " enthält ein Element vom Typ " + *udt +
                                     ": ein Datentyp kann sich nicht selbst enthalten"));
        if (isInstance(*udt))
            fail(lineError(line, *udt + " ist ein Funktionsbaustein: in einem Global-DB kein Typ eines Elements"));
        unknownType(*udt, line);
    }

    const Type* udtNamed(const std::string& id) const {
        const auto it = udts_.find(blockKey(id));
        return it == udts_.end() ? nullptr : it->second;
    }

    [[noreturn]] void unknownType(const std::string& id, std::int32_t line) {
        // STEP 7 takes a type only from a definition before its first use, so a definition
        // further down counts as none as well.
        fail(lineError(line, "unbekannter Typ »" + id + "«: seine TYPE-Definition (TYPE " + id + " … END_TYPE) vor " +
                                 (defining_.empty() ? std::string("den Datenbaustein") : "den TYPE " + definingName_) +
                                 " in die Quelle aufnehmen"));
    }

    const Type& parseArray(std::int32_t line) {
        advance();
        if (!isPunct("[")) fail(lineError(line, "»[« fehlt nach ARRAY"));
        std::vector<std::pair<std::int64_t, std::int64_t>> dims;
        do {
            advance();
            const std::int64_t lo = bound(line);
            if (!isPunct("..")) fail(lineError(line, "»..« fehlt zwischen den Grenzen des ARRAY"));
            advance();
            const std::int64_t hi = bound(line);
            if (hi < lo)
                fail(lineError(line, "ARRAY [" + std::to_string(lo) + " .. " + std::to_string(hi) +
                                         "]: die untere Grenze liegt über der oberen"));
            dims.emplace_back(lo, hi);
        } while (isPunct(","));
        if (!isPunct("]")) fail(lineError(line, "»]« fehlt nach den Grenzen des ARRAY"));
        if (dims.size() > MaxDimensions)
            fail(lineError(line, "ARRAY mit " + std::to_string(dims.size()) + " Dimensionen: höchstens " +
                                     std::to_string(MaxDimensions)));
        advance();
        if (!isWord("OF")) fail(lineError(line, "OF fehlt nach den Grenzen des ARRAY"));
        advance();
        if (++nesting_ > MaxDepth)
            fail(lineError(line, "STRUCT und ARRAY mehr als " + std::to_string(MaxDepth) + " Ebenen tief ineinander"));
        const Type& element = parseType(line);
        --nesting_;
        keep(sizeof(Type), line);
        return detail::arrayType(types_, std::move(dims), element, line);
    }

    /// An array bound: a whole number of 32 bits, as TIA Portal takes it.
    std::int64_t bound(std::int32_t line) {
        bool negative = false;
        if (isPunct("-") || isPunct("+")) {
            negative = isPunct("-");
            advance();
        }
        if (tok_.kind != Token::Kind::Number) fail(lineError(line, "Feldgrenze " + shown() + " ist keine Zahl"));
        const std::string digits = (negative ? "-" : "") + std::string(tok_.text);
        const auto v = text::toInteger(digits);
        if (!v) fail(lineError(line, "Feldgrenze " + digits + " außerhalb -2147483648 .. " + std::to_string(Int32Max)));
        advance();
        return *v;
    }

    // ----- the block read and its alarms

    void finish() {
        if (blocks_.empty()) {
            if (empty_) fail("Fehler: die Datei ist leer");
            if (kind_ == text::FileKind::Workbook) fail("Fehler: eine Arbeitsmappe (.xlsx), keine AWL-Quelle");
            if (kind_ == text::FileKind::AlarmList) fail("Fehler: eine Alarmliste, keine AWL-Quelle");
            fail("Fehler: DATA_BLOCK fehlt: keine AWL-Quelle");
        }
        Block* chosen = blocks_.size() == 1 ? &blocks_.front() : nullptr;
        std::string named;
        std::size_t times = 0;
        for (Block& b : blocks_) {
            if (blocks_.size() == 1 || !namesBlock(p_.block, b.id)) continue;
            if (times++ == 0) chosen = &b;
            named += (named.empty() ? "" : ", ") + std::to_string(b.line);
        }
        // STEP 7 compiles each of them, the later replacing the earlier: which one the PLC
        // holds is not the reader's to guess.
        if (times > 1)
            fail("Fehler: " + chosen->id + " steht " + std::to_string(times) + "-mal in der Quelle (Zeilen " + named +
                 "): einen davon aus der Quelle nehmen");
        if (chosen == nullptr) {
            // Never silently the first: the user names the block.
            report(ReportedLine::Kind::Error, "Fehler: " + std::to_string(blocks_.size()) +
                                                  " Datenbausteine in der Quelle, DB-Nr »" + p_.block +
                                                  "« nennt keinen davon; einen in DB-Nr angeben:");
            for (const Block& b : blocks_)
                report(ReportedLine::Kind::Error,
                       "  " + b.id + " (Zeile " + std::to_string(b.line) + "): " + kindOf(b));
            throw Refused{};
        }
        Block& b = *chosen;
        out_.block = b.id;
        out_.header = b.header;
        out_.headerless = !b.hasHeader;
        if (b.firstNumber) out_.firstNumber = b.firstNumber;
        if (!b.instanceOf.empty())
            fail(lineError(b.typeLine, b.id + " ist ein Instanz-Datenbaustein des " + b.instanceOf +
                                           ": seine Daten legt der Funktionsbaustein fest, Meldungen gehören in "
                                           "einen Global-DB"));
        if (b.optimized)
            fail(lineError(b.optimizedLine,
                           b.id + " hat optimierten Zugriff (" + b.optimizedHow +
                               "): seine Bits haben keine feste Adresse, eine Triggervariable kann sie nicht "
                               "angeben. Weiter: im TIA Portal in den Eigenschaften des Bausteins »Optimierter "
                               "Bausteinzugriff« ausschalten (Standardzugriff) und die Quelle neu erzeugen, oder "
                               "für die Meldungen ein Word-Array als Triggervariable anlegen"));
        if (blocks_.size() > 1) {
            // Named up to a screen's width, the rest counted.
            constexpr std::size_t Shown = 20;
            std::string others;
            std::size_t n = 0;
            for (const Block& o : blocks_)
                if (&o != &b && n++ < Shown) others += (others.empty() ? "" : ", ") + o.id;
            if (n > Shown) others += " und " + std::to_string(n - Shown) + " weitere";
            note("Datenbaustein " + b.id + " gelesen, übergangen: " + others);
        }
        if (b.hasHeader)
            headerAlarms(b);
        else
            blockAlarms(b);
        if (noComment_ > 0)
            note(std::to_string(noComment_) + " Meldungen ohne Kommentar (ohne Text), zuerst Zeile " +
                 std::to_string(firstNoComment_));
    }

    static std::string kindOf(const Block& b) {
        if (!b.instanceOf.empty()) return "Instanz-DB des " + b.instanceOf;
        if (b.type == nullptr) return "optimierter Zugriff";
        std::string s = std::to_string(b.type->bools) + " BOOL";
        if (b.optimized) s += ", optimierter Zugriff";
        return s;
    }

    /// Alarm number `n` of a reading into `into`: a row left there by an earlier reading is
    /// used again, its text's room with it.
    model::AWL_SET_TYPE& alarm(std::vector<model::AWL_SET_TYPE>& into, std::size_t n, std::int64_t pos,
                               std::string_view text, std::int32_t line, std::int32_t first) {
        if (text.empty() && noComment_++ == 0) firstNoComment_ = line;
        model::AWL_SET_TYPE& a = n < into.size() ? into[n] : into.emplace_back();
        SET_AWL_SET(a, static_cast<std::int32_t>(pos), first, text);
        a.name.clear();
        dropNul(a.TEXT, line);
        return a;
    }

    /// The program's own flat block: the header's count of BOOLs from bit 0 on, then as many
    /// acknowledge bits or none. One element of its STRUCT, in the order declared.
    void headerMember(Block& b, Member& m) {
        const Type& t = *m.type;
        const std::int64_t N = b.expected;
        const bool boolArray = t.kind == Type::Kind::Array && t.element->kind == Type::Kind::Bool;
        if (b.taken >= N) {
            if (t.bools == 0) return;
            if (boolArray) checkWords(m, b.extra);
            if (b.extra == 0) b.firstExtra = firstBoolLine(m);
            b.extra = detail::addCapped(b.extra, t.bools);
            return;
        }
        if (b.taken == 0) b.alarms->reserve(static_cast<std::size_t>(N));
        const std::int32_t first = b.firstNumber.value_or(0);
        const auto take = [&](std::string_view text) {
            alarm(*b.alarms, static_cast<std::size_t>(b.taken), b.taken, text, m.line, first);
            ++b.taken;
        };
        if (t.kind == Type::Kind::Bool) {
            take(m.comment);
        } else if (boolArray) {
            checkWords(m, b.taken);
            if (t.count > 2 * std::int64_t{model::DSET_MAX})
                fail("Fehler: Maximal " + std::to_string(model::DSET_MAX) + " Meldungen zulässig");
            for (std::int64_t k = 0; k < t.count; ++k) {
                if (b.taken < N) {
                    take(m.comment.empty() ? std::string() : m.comment + " " + detail::indexText(t, k, ','));
                } else if (b.extra++ == 0) {
                    b.firstExtra = m.line;
                }
            }
        } else {
            fail(lineError(m.line, "Zeile nicht interpretierbar: BOOL fehlt"));
        }
    }

    /// The block with the header block, once read: as many alarms as it says, then as many
    /// acknowledge bits or none.
    void headerAlarms(Block& b) {
        // A UDT as the block's type: its elements are the block's, in their order.
        if (!b.type->udt.empty()) {
            for (Member m : b.type->members) headerMember(b, m);
        }
        const std::int64_t N = b.expected;
        if (b.taken < N)
            fail(b.endedAtEof && b.taken == 0
                     ? std::string("Fehler: keine Elemente nach STRUCT")
                     : "Fehler: gelesen = " + std::to_string(b.taken) + " erwartet " + countText(b));
        // After the alarms only their acknowledge bits may follow, one for each.
        if (b.extra != 0 && b.extra != N)
            fail("Fehler Zeile " + std::to_string(b.firstExtra) + ": mehr Elemente als Meldungsanzahl " +
                 std::to_string(N) + " (" + std::to_string(b.extra) + " weitere, Quittierelemente wären ebenso viele)");
        if (b.alarms != &out_.alarms) out_.alarms = std::move(*b.alarms);
        out_.alarms.resize(static_cast<std::size_t>(b.taken));
    }

    /// An ARRAY OF BOOL among the program's flat elements: it starts at a word and fills whole
    /// words, else its bits would not follow the element before it.
    void checkWords(const Member& m, std::int64_t at) {
        const Type& t = *m.type;
        if (at % 16 == 0 && t.count % 16 == 0) return;
        std::string bounds;
        for (const auto& [lo, hi] : t.dims)
            bounds += (bounds.empty() ? "" : ", ") + std::to_string(lo) + " .. " + std::to_string(hi);
        fail(lineError(m.line, "ARRAY [" + bounds +
                                   "] OF BOOL liegt nicht in ganzen Worten ab einer Wortgrenze: Bits der Meldungen "
                                   "unklar"));
    }

    static std::int32_t firstBoolLine(const Member& m) {
        const Type* t = m.type;
        while (t->kind == Type::Kind::Array) t = t->element;
        if (t->kind == Type::Kind::Struct)
            for (const Member& inner : t->members)
                if (inner.type->bools > 0) return firstBoolLine(inner);
        return m.line;
    }

    /// A block without the header block: every BOOL it declares is an alarm, at its address.
    void blockAlarms(const Block& b) {
        note("Kein VELKAMORIN-Kopf in der AWL-Quelle: gelesen mit den Werten der Felder (Meldenummer ab " +
             p_.firstNumber + ", Sprache " + p_.language + "), Anzahl = gelesene Elemente");
        const Type& top = *b.type;
        const std::int32_t line = b.typeLine;
        if (top.bools == 0)
            fail(lineError(b.endLine > 0 ? b.endLine : line, "keine BOOL-Elemente zwischen STRUCT und END_STRUCT"));
        if (top.bools > model::DSET_MAX)
            fail("Fehler: Maximal " + std::to_string(model::DSET_MAX) + " Meldungen zulässig");
        fitsRange(p_.firstNumber, "Meldenummer (Anfang)", 1, 1, line);
        first_ = text::integerValue(p_.firstNumber);
        out_.firstNumber = first_;
        uses_.assign(types_.size(), 0);
        if (top.id < uses_.size()) uses_[top.id] = 1;
        // Types are made after the types they hold: from the last one back, every type has its
        // uses before it hands them on.
        for (std::size_t i = types_.size(); i-- > 0;) {
            const Type& t = types_[i];
            if (uses_[i] == 0) continue;
            for (const Member& m : t.members)
                if (m.type->id < uses_.size()) uses_[m.type->id] = detail::addCapped(uses_[m.type->id], uses_[i]);
            if (t.element != nullptr && t.element->id < uses_.size())
                uses_[t.element->id] = detail::addCapped(uses_[t.element->id], detail::mulCapped(uses_[i], t.count));
        }
        out_.alarms.reserve(static_cast<std::size_t>(top.bools));
        walk(top, 0, nullptr);
        out_.alarms.resize(taken_);
        const std::int64_t words = (highest_ + 16) / 16 * 16;
        fitsRange(p_.firstNumber, "Meldenummer (Anfang)", 1, static_cast<std::int32_t>(words), line);
        out_.count = std::to_string(words);
        const std::size_t n = taken_;
        if (static_cast<std::int64_t>(n) != words)
            note(std::to_string(n) + " Meldungen in " + std::to_string(words) + " Bits (ganze Worte ab 0.0): die " +
                 std::to_string(words - static_cast<std::int64_t>(n)) +
                 " übrigen Bits sind keine BOOL-Elemente und bekommen keine Zeile");
    }

    void walk(const Type& t, std::int64_t base, const Frame* frame) {
        for (const Member& m : t.members) {
            if (m.type->bools == 0) continue;
            const std::size_t mark = path_.size();
            const std::size_t labelMark = label_.size();
            if (!path_.empty()) path_ += '.';
            path_ += m.name;
            if (!label_.empty()) label_ += '.';
            label_ += m.name;
            place(*m.type, detail::addCapped(base, m.offset), m.comment, m.line, frame);
            path_.resize(mark);
            label_.resize(labelMark);
        }
    }

    /// What an instance without a comment is called in its alarms' texts: its path from the
    /// instance around it (`P2`, `Einlauf.Band`, `Rest[1]`), so that like-named instances in two
    /// STRUCTs do not give two alarms one text.
    std::string unnamed(const Frame* frame) const {
        const std::size_t from = frame != nullptr ? frame->labelEnd + 1 : 0;
        return from < label_.size() ? label_.substr(from) : label_;
    }

    /// A value of type t at bit `pos`, declared with `comment`.
    void place(const Type& t, std::int64_t pos, const std::string& comment, std::int32_t line, const Frame* frame) {
        switch (t.kind) {
            case Type::Kind::Bool:
                leaf(pos, comment, line, frame);
                return;
            case Type::Kind::Plain:
                return;
            case Type::Kind::Struct:
                if (t.udt.empty()) return walk(t, pos, frame);
                {
                    const Frame f{frame, comment.empty() ? unnamed(frame) : comment, uses_[t.id] > 1, label_.size()};
                    return walk(t, pos, &f);
                }
            case Type::Kind::Array:
                break;
        }
        const Type& e = *t.element;
        for (std::int64_t k = 0; k < t.count; ++k) {
            const std::int64_t at = detail::addCapped(pos, detail::mulCapped(k, t.stride));
            const std::size_t mark = path_.size();
            const std::size_t labelMark = label_.size();
            path_ += '_';
            path_ += detail::indexText(t, k, '_');
            const std::string index = detail::indexText(t, k, ',');
            ((label_ += '[') += index) += ']';
            if (e.kind == Type::Kind::Struct) {
                const Frame f{frame, comment.empty() ? unnamed(frame) : comment + " " + index, true, label_.size()};
                walk(e, at, &f);
            } else {
                place(e, at, comment.empty() ? std::string() : comment + " " + index, line, frame);
            }
            path_.resize(mark);
            label_.resize(labelMark);
        }
    }

    void leaf(std::int64_t pos, const std::string& comment, std::int32_t line, const Frame* frame) {
        if (pos >= model::DSET_MAX)
            fail(lineError(line, "BOOL »" + path_ + "« auf Adresse " + std::to_string(pos / 8) + "." +
                                     std::to_string(pos % 8) + ": die Liste fasst " + std::to_string(model::DSET_MAX) +
                                     " Bits, Adressen bis " + std::to_string((model::DSET_MAX - 1) / 8) + ".7"));
        std::string text;
        if (!comment.empty()) {
            std::vector<const std::string*> prefixes;
            for (const Frame* f = frame; f != nullptr; f = f->parent)
                if (f->repeated) prefixes.push_back(&f->prefix);
            for (auto it = prefixes.rbegin(); it != prefixes.rend(); ++it) (text += **it) += ' ';
            text += comment;
        }
        alarm(out_.alarms, taken_++, pos, text, line, first_).name = uniqueName();
        highest_ = std::max(highest_, pos);
    }

    /// The element's path as the sheet's Name column takes it: letters, digits, "_" and "." (and
    /// any character beyond ASCII); anything else becomes "_". Unique within the block.
    std::string uniqueName() {
        std::string name = path_;
        for (char& c : name)
            if (!isNameChar(c) && c != '.') c = '_';
        if (names_.insert(name).second) return name;
        // Counting on from the last suffix given, so that many like names cost no more than few.
        int& k = nextSuffix_.try_emplace(name, 2).first->second;
        for (;; ++k) {
            std::string again = name + "_" + std::to_string(k);
            if (names_.insert(again).second) {
                ++k;
                return again;
            }
        }
    }

    const ReadParams& p_;
    SourceRead& out_;
    text::BufferedReader& in_;
    LineDecoder& decoder_;
    EndMarkWatch& mark_;
    bool endSaid_ = false;
    bool empty_;
    text::FileKind kind_;
    std::string spill_;
    bool cut_ = false;

    std::string line_;
    std::size_t codeEnd_ = 0;
    std::size_t pos_ = 0;
    std::string_view comment_;
    bool inBlockComment_ = false;
    std::int32_t blockCommentLine_ = 0;
    std::string blockText_;  ///< the text of a block comment that began and ended on this line
    std::int32_t lineTokens_ = 0;
    bool lineLoaded_ = false;
    Token tok_;

    Key key_ = Key::None;
    Block* watchHeader_ = nullptr;
    Block* inHeaderBlock_ = nullptr;
    std::int32_t keyWithoutNumber_ = 0;  ///< the line of a waited-for key that had no number

    std::deque<Type> types_;
    std::deque<Block> blocks_;
    std::map<std::string, const Type*> udts_;
    std::set<std::string> functionBlocks_;
    std::string defining_;      ///< the UDT whose STRUCT is being read, as blockKey gives it
    std::string definingName_;  ///< the same as the source names it
    std::int32_t nesting_ = 0;
    Member scratch_;
    std::array<const Type*, 255> strings_{};  ///< STRING [n] by its length n
    std::size_t kept_ = 0;                    ///< bytes the declarations read so far take
    std::size_t strayLines_ = 0;
    std::int32_t lastStray_ = 0;
    std::string firstStray_;

    std::vector<std::int64_t> uses_;
    std::string path_;
    std::string label_;  ///< the same path as texts show it, `Band.Stau`, `Zone[1].Aktiv`
    std::unordered_set<std::string> names_;
    std::unordered_map<std::string, int> nextSuffix_;  ///< per name taken: the suffix to try next
    std::int32_t first_ = 0;
    std::size_t taken_ = 0;  ///< the alarms of a block without header block so far
    std::int64_t highest_ = 0;
    std::size_t noComment_ = 0;
    std::int32_t firstNoComment_ = 0;
    std::size_t nulls_ = 0;
    std::int32_t firstNul_ = 0;
};

}  // namespace

bool namesBlock(std::string_view field, std::string_view block) {
    const std::string key = blockKey(field);
    return !key.empty() && key == blockKey(block);
}

SourceRead readSource(std::unique_ptr<text::InputFile> file, const ReadParams& params) {
    SourceRead out;
    readSource(std::move(file), params, out);
    return out;
}

void readSource(std::unique_ptr<text::InputFile> file, const ReadParams& params, SourceRead& out) {
    // Everything but the rows of the alarms, which are used again.
    std::vector<model::AWL_SET_TYPE> rows = std::move(out.alarms);
    out = SourceRead{};
    out.alarms = std::move(rows);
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
    auto watched = std::make_unique<EndMarkWatch>(std::move(rest));
    EndMarkWatch& mark = *watched;
    text::BufferedReader in(std::move(watched));
    in.limitLines(LineMax);
    LineDecoder decoder(sniffed.encoding, headAscii);
    Reader r(params, out, in, decoder, mark, empty, kind);
    r.run();
    decoder.report(out.lines);
    if (utf16 != nullptr && utf16->replaced() > 0)
        out.lines.push_back({ReportedLine::Kind::Loss,
                             std::to_string(utf16->replaced()) + " UTF-16-Einheiten ohne Zeichen als »?« gelesen"});
    out.language = out.header.language.value_or(params.language);
}

}  // namespace stlsource
