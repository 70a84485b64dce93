// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportlist/reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "exportlist/line.h"
#include "text/encoding.h"
#include "text/rawwidestr.h"
#include "text/stringc.h"
#include "text/wrap.h"

namespace exportlist {

namespace {

std::string num(std::int64_t v) { return std::to_string(v); }

const char* encodingName(text::Encoding e) {
    switch (e) {
        case text::Encoding::Utf8:
            return "UTF-8";
        case text::Encoding::Utf16Le:
            return "UTF-16LE";
        case text::Encoding::Utf16Be:
            return "UTF-16BE";
        case text::Encoding::EightBit:
            break;
    }
    return "Windows-1252";
}

/// True when the head holds characters that no text file has: control codes other than TAB,
/// line ends, form feed and the 8-bit end-of-file mark.
bool looksBinary(std::string_view head, const text::Sniffed& enc) {
    const auto control = [](std::uint32_t c) {
        return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != 0x0C && c != 0x1A;
    };
    head.remove_prefix(std::min(enc.bom, head.size()));
    if (enc.encoding == text::Encoding::Utf16Le || enc.encoding == text::Encoding::Utf16Be) {
        const bool be = enc.encoding == text::Encoding::Utf16Be;
        for (std::size_t i = 0; i + 1 < head.size(); i += 2) {
            const auto a = static_cast<unsigned char>(head[i]);
            const auto b = static_cast<unsigned char>(head[i + 1]);
            const std::uint32_t u = be ? (a << 8 | b) : (b << 8 | a);
            if (control(u) || u == 0xFFFE || u == 0xFFFF) return true;
        }
        return false;
    }
    return std::any_of(head.begin(), head.end(), [&](char c) { return control(static_cast<unsigned char>(c)); });
}

/// UTF-16BE bytes handed out as UTF-16LE: the two bytes of every unit swapped; a last lone
/// byte is handed on as it is (the line reader says so).
class SwappedUnits final : public text::InputFile {
public:
    explicit SwappedUnits(std::unique_ptr<text::InputFile> file) : file_(std::move(file)) {}
    /// n of at least 2: the line reader asks for whole blocks.
    std::size_t read(char* buf, std::size_t n) override {
        if (n < 2) return file_->read(buf, n);
        std::size_t got = 0;
        if (carry_ >= 0) {
            buf[got++] = static_cast<char>(carry_);
            carry_ = -1;
        }
        while (got < 2 && !end_) {
            const std::size_t k = file_->read(buf + got, n - got);
            if (k == 0) end_ = true;
            got += k;
        }
        if (got % 2 == 1 && !end_) carry_ = static_cast<unsigned char>(buf[--got]);  // its partner comes later
        for (std::size_t i = 0; i + 1 < got; i += 2) std::swap(buf[i], buf[i + 1]);
        return got;
    }

private:
    std::unique_ptr<text::InputFile> file_;
    int carry_ = -1;
    bool end_ = false;
};

/// How many of something, and in which line the first.
struct Count {
    std::size_t n = 0;
    std::int32_t first = 0;
    void add(std::size_t k, std::int32_t at) {
        if (k == 0) return;
        if (n == 0) first = at;
        n += k;
    }
};

/// One 8-bit or UTF-8 text line (ended by CR LF, LF or a lone CR) of at most `cap` bytes,
/// cut at a character's start; `cut` tells that more was passed over. With `endMark`, the
/// byte 0x1A ends the file as old DOS tools wrote it, and `marked` tells that it did (the
/// bytes after it stay unread). False when no line was left. Memory stays bounded whatever
/// the file holds.
bool readLineCapped(text::BufferedReader& F, std::string& line, std::size_t cap, bool endMark, bool& cut,
                    bool& marked) {
    line.clear();
    cut = false;
    marked = false;
    std::string_view b = F.buffered();
    if (b.empty()) return false;
    const char* ends = endMark ? "\r\n\x1a" : "\r\n";
    for (;;) {
        if (b.empty()) return true;  // the file ends inside the line
        const std::size_t end = b.find_first_of(ends);
        const std::size_t take = std::min(end, b.size());
        if (!cut && take <= cap - line.size()) {
            line.append(b.data(), take);
        } else if (!cut) {
            cut = true;
            // Not inside a UTF-8 sequence: back to the start of the character that did not fit.
            std::size_t k = cap - line.size();
            while (k > 0 && (static_cast<unsigned char>(b[k]) & 0xC0) == 0x80) --k;
            line.append(b.data(), k);
        }
        if (end == std::string_view::npos) {
            F.skip(b.size());
            b = F.buffered();
            continue;
        }
        const char c = b[end];
        F.skip(end + 1);
        if (c == '\x1a') {
            marked = true;
        } else if (c == '\r' && F.buffered().substr(0, 1) == "\n") {
            F.skip(1);
        }
        return true;
    }
}

/// The lines that hold anything among the bytes left (0x1A, blanks and line ends hold nothing).
std::size_t linesWithContent(text::BufferedReader& F) {
    std::size_t lines = 0;
    bool content = false;
    for (std::string_view b = F.buffered(); !b.empty(); b = F.buffered()) {
        for (const char c : b) {
            if (c == '\n' || c == '\r') {
                lines += content;
                content = false;
            } else if (c != ' ' && c != '\t' && c != '\x1a') {
                content = true;
            }
        }
        F.skip(b.size());
    }
    return lines + content;
}

/// The lines of a text list as UTF-8, whatever its encoding, with what the conversion could
/// not take counted by line.
class Lines {
public:
    Lines(std::unique_ptr<text::InputFile> file, text::Encoding enc)
        : enc_(enc), file_(unitsOf(std::move(file), enc)) {}

    /// The next line into INBUF (its end not kept), counted as line ZEILE; false at the end.
    bool next(std::string& INBUF, std::int32_t ZEILE) {
        const std::size_t cutBefore = cut.n;
        const bool more = read(INBUF, ZEILE);
        lastCut = cut.n != cutBefore;
        return more;
    }

    Count cut;                     ///< lines longer than a line may be
    Count noCharacter;             ///< bytes or units without a character
    Count halfPairs;               ///< UTF-16 units without a character, read as "?"
    Count badUtf8;                 ///< bytes of no UTF-8 character, read as "?"
    Count controls;                ///< U+0000 and U+001A in a line, not taken
    Count loneByte;                ///< the last byte of a UTF-16 file of odd length
    std::int32_t endMarkLine = 0;  ///< the line the 8-bit end-of-file mark 0x1A ended
    std::size_t afterEndMark = 0;  ///< lines with content after that mark, not read
    bool lastCut = false;          ///< the line just read was cut

private:
    bool read(std::string& INBUF, std::int32_t ZEILE) {
        if (enc_ == text::Encoding::Utf16Le || enc_ == text::Encoding::Utf16Be) {
            if (file_.eof()) return false;
            text::Ms16Line passed;
            text::MS16READLN(file_, text::INRWIDESTR, passed);
            if (passed.cut) cut.add(1, ZEILE);
            if (passed.loneByte) loneByte.add(1, ZEILE);
            text::Win16Losses losses;
            text::assignWin16AsUtf8(INBUF, text::INRWIDESTR, &losses);
            noCharacter.add(losses.dropped, ZEILE);
            halfPairs.add(losses.replaced, ZEILE);
        } else {
            const bool eightBit = enc_ == text::Encoding::EightBit;
            // Up to the units of a UTF-16 line, in bytes of the widest character.
            const std::size_t cap = static_cast<std::size_t>(text::RAW_WIDESTR_MAX) * (eightBit ? 1 : 4);
            bool wasCut = false;
            bool marked = false;
            if (!readLineCapped(file_, raw_, cap, eightBit, wasCut, marked)) return false;
            if (wasCut) cut.add(1, ZEILE);
            if (eightBit) {
                // The five codes Windows-1252 leaves empty have no character to be read as.
                noCharacter.add(text::assignCp1252AsUtf8(INBUF, raw_), ZEILE);
            } else {
                takeUtf8(INBUF, ZEILE);
            }
            if (marked) {
                endMarkLine = ZEILE;
                afterEndMark = linesWithContent(file_);
            }
        }
        dropControls(INBUF, ZEILE);
        return true;
    }
    static std::unique_ptr<text::InputFile> unitsOf(std::unique_ptr<text::InputFile> file, text::Encoding enc) {
        if (enc == text::Encoding::Utf16Be) return std::make_unique<SwappedUnits>(std::move(file));
        return file;
    }
    void takeUtf8(std::string& INBUF, std::int32_t ZEILE) {
        std::size_t valid = text::validUtf8Prefix(raw_, false);
        if (valid == raw_.size()) {
            INBUF.swap(raw_);
            return;
        }
        // A byte that starts no character is a "?", as a lone UTF-16 unit is.
        INBUF.clear();
        std::string_view rest = raw_;
        while (!rest.empty()) {
            INBUF.append(rest.substr(0, valid));
            if (valid == rest.size()) break;
            INBUF += '?';
            badUtf8.add(1, ZEILE);
            rest.remove_prefix(valid + 1);
            valid = text::validUtf8Prefix(rest, false);
        }
    }
    /// NUL and 0x1A are no character of a text: no output holds them (a source would end
    /// at the 0x1A, a sheet's cell at the NUL).
    void dropControls(std::string& INBUF, std::int32_t ZEILE) {
        if (std::memchr(INBUF.data(), '\0', INBUF.size()) == nullptr &&
            std::memchr(INBUF.data(), '\x1a', INBUF.size()) == nullptr)
            return;
        const auto end = std::remove_if(INBUF.begin(), INBUF.end(), [](char c) { return c == '\0' || c == '\x1a'; });
        controls.add(static_cast<std::size_t>(INBUF.end() - end), ZEILE);
        INBUF.erase(end, INBUF.end());
    }

    text::Encoding enc_;
    text::BufferedReader file_;
    std::string raw_;
};

bool isSeparator(char c) { return c == '\t' || c == ';' || c == ','; }

/// A line that holds nothing to read: blanks and separators only, or a comment ("//").
bool holdsNothing(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '"')) ++i;
    if (line.substr(i, 2) == "//") return true;
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\r' || isSeparator(c); });
}

/// The separator a spreadsheet's CSV line holds (";" or ","), 0 for a line with TABs or neither.
char csvSeparator(std::string_view line) {
    if (line.find('\t') != std::string_view::npos) return 0;
    if (line.find(';') != std::string_view::npos) return ';';
    if (line.find(',') != std::string_view::npos) return ',';
    return 0;
}

/// A line whose first field is "ID": the column line of a TIA sheet, saved as text.
bool isSheetHeader(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '"')) ++i;
    line.remove_prefix(i);
    return line.size() > 2 && (line[0] == 'I' || line[0] == 'i') && (line[1] == 'D' || line[1] == 'd') &&
           (isSeparator(line[2]) || line[2] == '"' || line[2] == ' ');
}

/// The longest alarm line a quoted cell may make of several lines, and the most lines it may
/// take: each line taken cuts the alarm line anew, so the work stays bounded by the file.
constexpr std::size_t RECORD_MAX = static_cast<std::size_t>(text::RAW_WIDESTR_MAX) * 4;
constexpr std::int32_t CELL_LINES_MAX = 64;

}  // namespace

List readTextList(std::string head, bool whole, std::unique_ptr<text::InputFile> rest, model::Report& report,
                  std::string& INBUF) {
    List L;
    readTextList(L, std::move(head), whole, std::move(rest), report, INBUF);
    return L;
}

void readTextList(List& L, std::string head, bool whole, std::unique_ptr<text::InputFile> rest, model::Report& report,
                  std::string& INBUF) {
    L.clear();
    SaidReport said(report, L);
    const text::Sniffed enc = text::sniffEncoding(head, whole);
    const bool binary = looksBinary(head, enc);
    head.erase(0, std::min(enc.bom, head.size()));
    Lines lines(std::make_unique<text::HeadFirst>(std::move(head), std::move(rest)), enc.encoding);

    bool beforeColumnLine = true;
    Columns columns;
    ReadTally tally;
    char sep = '\t';
    bool sepKnown = false;
    Fields fields;
    std::string record;
    std::int32_t ZEILE = 0;
    Place stray;
    char csvSep = 0;
    bool sheetHeader = false;  // the first line that is none of the list's names a TIA sheet's columns
    std::int32_t overLine = 0;
    std::optional<std::int32_t> overNr;
    bool pending = false;  // INBUF holds a line read ahead, not interpreted yet
    Count cellsCut;        // quoted cells longer than a cell may be
    for (;;) {
        if (!pending) {
            const std::int32_t nr = text::wrap32(std::int64_t{ZEILE} + 1);
            if (!lines.next(INBUF, nr)) break;
            ZEILE = nr;
        }
        pending = false;
        const std::int32_t lineNr = ZEILE;
        const std::string_view line = INBUF;
        if (isColumnLine(line)) {
            if (!beforeColumnLine) {
                stray.add(lineNr);  // a second column line among the alarms names nothing
                continue;
            }
            if (!sepKnown) sep = separatorOfColumnLine(line);
            sepKnown = true;
            columns = columnsOf(line, sep);
            if (columns.textsOver > 0)
                said.ERROR_MSG(num(columns.textsOver) + " Textspalten über " + num(model::LANG_MAX) +
                               " Sprachen nicht gelesen");
            L.languages = columns.languages;
            L.kept = columns.kept;
            beforeColumnLine = false;
            continue;
        }
        if (!sepKnown && ((line.size() >= 2 && line[0] == 'D' && isSeparator(line[1])) ||
                          line.find("\"D\"") != std::string_view::npos)) {
            sep = separatorOfAlarmLine(line);
            sepKnown = true;
        }
        const std::optional<std::size_t> start = alarmLineStart(line, sep);
        if (!start) {
            if (!holdsNothing(line)) {
                if (stray.count == 0) sheetHeader = isSheetHeader(line);
                stray.add(lineNr);
                if (csvSep == 0) csvSep = csvSeparator(line);
            }
            continue;
        }
        // The column line is optional: the first alarm line ends the head as well.
        beforeColumnLine = false;
        cutFields(line, *start, sep, fields);
        fields.cut = lines.lastCut;
        if (L.alarmLines < std::numeric_limits<std::int32_t>::max()) ++L.alarmLines;
        if (L.alarmLines > ALARMS_MAX) {
            // Counted to the end, so that the message says how many there are; not read.
            if (overLine == 0) {
                overLine = lineNr;
                if (fields.raw.size() > 1) {
                    std::string_view n = fields.raw[1];
                    if (n.size() >= 2 && n.front() == '"' && n.back() == '"') n = n.substr(1, n.size() - 2);
                    overNr = text::decimalValue(n);
                }
            }
            continue;
        }
        if (!fields.open || fields.cut) {
            storeAlarmFields(L, fields, lineNr, said, &columns, &tally);
            continue;
        }
        // A quoted cell with line breaks (a spreadsheet's multi-line cell saved as text): the
        // lines that follow belong to it until its quote closes, or until a line that starts
        // an alarm line of its own.
        record.assign(line);
        cutFields(record, *start, sep, fields);  // the line's buffer takes the next line
        for (std::int32_t taken = 0; fields.open; ++taken) {
            const std::int32_t nr = text::wrap32(std::int64_t{ZEILE} + 1);
            if (!lines.next(INBUF, nr)) break;
            ZEILE = nr;
            if (isColumnLine(INBUF) || alarmLineStart(INBUF, sep)) {
                pending = true;
                break;
            }
            if (record.size() + 1 + INBUF.size() > RECORD_MAX || taken == CELL_LINES_MAX) {
                // The cell ends here, cut; the line is read as a line of its own.
                cellsCut.add(1, lineNr);
                fields.cut = true;
                pending = true;
                break;
            }
            record += '\n';
            record += INBUF;
            cutFields(record, *start, sep, fields);
            fields.cut = lines.lastCut;
            if (fields.cut) break;
        }
        storeAlarmFields(L, fields, lineNr, said, &columns, &tally);
    }
    L.B.order();

    const bool stored = tally.stored > 0;
    // In a file that is no text, characters and lines mean nothing: the reason says it all.
    if (!(binary && !stored)) {
        const auto say = [&](const Count& c, const std::string& what) {
            if (c.n > 0) L.summary.push_back(num(static_cast<std::int64_t>(c.n)) + what + num(c.first));
        };
        say(lines.noCharacter, " Zeichen ohne Entsprechung nicht gelesen, zuerst Zeile ");
        say(lines.halfPairs, " UTF-16-Einheiten ohne Zeichen als ? gelesen, zuerst Zeile ");
        say(lines.badUtf8, " Bytes ohne UTF-8-Zeichen als ? gelesen, zuerst Zeile ");
        say(lines.controls, " Steuerzeichen U+0000 oder U+001A nicht übernommen, zuerst Zeile ");
        say(lines.loneByte, " einzelnes Byte am Dateiende (ungerade Länge) nicht gelesen, Zeile ");
        if (lines.afterEndMark > 0)
            L.summary.push_back(num(static_cast<std::int64_t>(lines.afterEndMark)) +
                                " Zeilen nach dem Dateiende-Zeichen 0x1A nicht gelesen, Zeichen in Zeile " +
                                num(lines.endMarkLine));
        say(lines.cut, " Zeilen mit mehr als " + num(text::RAW_WIDESTR_MAX) + " Zeichen gekürzt, zuerst Zeile ");
        say(cellsCut, " Felder über mehr als " + num(CELL_LINES_MAX) + " Zeilen oder " +
                          num(static_cast<std::int64_t>(RECORD_MAX)) + " Bytes gekürzt, zuerst Zeile ");
        if (L.alarmLines > 0 && stray.count > 0)
            L.summary.push_back(num(stray.count) + " Zeilen ohne Meldetyp \"D\" übersprungen, zuerst Zeile " +
                                num(stray.first));
    }
    summarise(tally, L.summary);

    if (L.alarmLines > ALARMS_MAX) {
        L.outcome = List::Outcome::OverCapacity;
        L.summary.push_back(overCapacity(L.alarmLines, overLine, overNr));
    } else if (stored) {
        L.outcome = List::Outcome::Read;
    } else {
        L.outcome = List::Outcome::NoList;
        if (binary) {
            L.noList = "keine Textdatei";
        } else if (L.alarmLines == 0) {
            L.noList = "keine Zeile mit Meldetyp \"D\" (gelesen als " + std::string(encodingName(enc.encoding));
            // A spreadsheet's CSV whose columns are not the list's: the list as the spreadsheet
            // saves it for the panel reads.
            if (csvSep != 0 && sheetHeader)
                L.noList += std::string(", Felder durch »") + csvSep +
                            "« getrennt, Spalten einer TIA-Tabelle): in der Tabellenkalkulation als Arbeitsmappe "
                            "(.xlsx) speichern";
            else if (csvSep != 0)
                L.noList += std::string(", Felder durch »") + csvSep +
                            "« getrennt): in der Tabellenkalkulation als Unicode-Text speichern";
            else
                L.noList += ")";
        } else {
            L.noList = num(L.alarmLines) + " Zeilen mit Meldetyp \"D\", keine davon mit gültiger Meldung";
        }
    }
}

}  // namespace exportlist
