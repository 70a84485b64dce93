// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportlist/line.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

#include "text/stringc.h"

namespace exportlist {

namespace {

std::string num(std::int64_t v) { return std::to_string(v); }

/// What TIA Portal writes into a cell that holds nothing, in every column.
constexpr std::string_view NO_VALUE = "<No value>";

bool hasQuote(std::string_view s) { return std::memchr(s.data(), '"', s.size()) != nullptr; }

/// FIND_QUOTESTRING from the field's first character, as a view into the field.
std::string_view quotedIn(std::string_view field, bool GET_QUOTE) {
    const std::size_t open = field.find('"');
    if (open == std::string_view::npos) return {};
    const std::size_t close = field.find('"', open + 1);
    if (close == std::string_view::npos) return {};
    return GET_QUOTE ? field.substr(open, close - open + 1) : field.substr(open + 1, close - open - 1);
}

/// True when every quote in s stands in a pair.
bool quotesPaired(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '"') continue;
        if (i + 1 >= s.size() || s[i + 1] != '"') return false;
        ++i;
    }
    return true;
}

/// `inner` with each doubled quote read as one, where the writer doubled every quote (a
/// spreadsheet); as it stands where a quote stands alone (WinCC flexible writes them so).
std::string_view undoubled(std::string_view inner, std::string& scratch) {
    if (!hasQuote(inner) || !quotesPaired(inner)) return inner;  // a quote written unchanged
    scratch.clear();
    for (std::size_t i = 0; i < inner.size(); ++i) {
        scratch += inner[i];
        if (inner[i] == '"') ++i;
    }
    return scratch;
}

/// The text of a field as the parser takes it: the field itself when it holds no quote (a
/// spreadsheet's unquoted field); between its quotes when it is quoted whole (or, `open`,
/// from its opening quote to the end); otherwise the first quoted text in it. "<No value>"
/// is no text. `scratch` holds an undoubled text.
std::string_view textIn(std::string_view field, bool open, std::string& scratch) {
    std::string_view t;
    if (!hasQuote(field)) {
        t = field;
    } else if (field.front() == '"' && open) {
        t = undoubled(field.substr(1), scratch);
    } else if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
        t = undoubled(field.substr(1, field.size() - 2), scratch);
    } else {
        t = quotedIn(field, false);
    }
    return t == NO_VALUE ? std::string_view{} : t;
}

bool isLanguageText(std::string_view f) { return f.size() >= 6 && f[2] == '-' && f[5] == '='; }

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const auto a = static_cast<unsigned char>(s[i]);
        const auto b = static_cast<unsigned char>(prefix[i]);
        if (std::tolower(a) != std::tolower(b)) return false;
    }
    return true;
}

/// "Name[xy]" with the prefix "Name[": the part between the brackets, or nothing.
std::optional<std::string_view> bracketed(std::string_view name, std::string_view prefix) {
    if (!startsWithNoCase(name, prefix)) return std::nullopt;
    const std::size_t close = name.find(']', prefix.size());
    if (close == std::string_view::npos) return std::nullopt;
    return name.substr(prefix.size(), close - prefix.size());
}

/// A language code as the rows write it: five characters, "de-DE".
bool isCode(std::string_view l) { return l.size() == 5 && l[2] == '-'; }

/// The column line's text without the blanks and the quote before its first name.
std::string_view columnLineStart(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '"')) ++i;
    return line.substr(i);
}

bool isSeparator(char c) { return c == '\t' || c == ';' || c == ','; }

}  // namespace

bool isColumnLine(std::string_view line) {
    line = columnLineStart(line);
    return startsWithNoCase(line, "//Meldetyp") || startsWithNoCase(line, "//Alarm type");
}

char separatorOfColumnLine(std::string_view line) {
    line = columnLineStart(line);
    std::size_t at = startsWithNoCase(line, "//Meldetyp") ? 10 : 12;
    if (at < line.size() && line[at] == '"') ++at;
    return at < line.size() && isSeparator(line[at]) ? line[at] : '\t';
}

namespace {

/// The language of a header "Name [xx-XX]..." (blanks before the bracket allowed), or nothing.
std::optional<std::string_view> languageOf(std::string_view header, std::string_view name) {
    if (!startsWithNoCase(header, name)) return std::nullopt;
    std::size_t i = name.size();
    while (i < header.size() && header[i] == ' ') ++i;
    if (i >= header.size() || header[i] != '[') return std::nullopt;
    const std::size_t close = header.find(']', i);
    if (close == std::string_view::npos) return std::nullopt;
    return header.substr(i + 1, close - i - 1);
}

}  // namespace

Column columnOfHeader(std::string_view header, std::int32_t position) {
    Column c;
    c.name.assign(header);
    c.position = position;
    if (startsWithNoCase(header, "Feldinfo") || startsWithNoCase(header, "Field info") ||
        startsWithNoCase(header, "FieldInfo")) {
        c.kind = ColumnKind::FieldInfo;
    } else if (const auto h = languageOf(header, "Hilfetext")) {
        c.kind = ColumnKind::HelpText;
        c.language.assign(*h);
    } else if (const auto i = languageOf(header, "Infotext")) {
        c.kind = ColumnKind::InfoText;
        c.language.assign(*i);
    } else if (const auto t = languageOf(header, "Info text")) {
        c.kind = ColumnKind::InfoText;
        c.language.assign(*t);
    } else if (header == "Name" || header == "name") {
        c.kind = ColumnKind::Name;
    }
    return c;
}

Columns columnsOf(std::string_view line, char sep) {
    Columns c;
    Fields fields;
    cutFields(line, 0, sep, fields);
    std::string scratch;
    for (std::size_t i = 11; i < fields.raw.size(); ++i) {
        const bool open = fields.open && i + 1 == fields.raw.size();
        const std::string_view name = textIn(fields.raw[i], open, scratch);
        Columns::Named n;
        n.column.name.assign(name);
        n.column.position = static_cast<std::int32_t>(i + 1);
        if (auto l = bracketed(name, "Text["); l && isCode(*l)) {
            n.column.kind = ColumnKind::Text;
            n.column.language.assign(*l);
            if (c.languages.size() < static_cast<std::size_t>(model::LANG_MAX)) {
                c.languages.push_back(n.column.language);
            } else {
                n.overCapacity = true;
                ++c.textsOver;
            }
            c.after.push_back(std::move(n));
            continue;
        }
        n.column = columnOfHeader(name, n.column.position);
        n.kept = static_cast<std::int32_t>(c.kept.size());
        c.kept.push_back(n.column);
        c.after.push_back(std::move(n));
    }
    return c;
}

std::optional<std::size_t> alarmLineStart(std::string_view line, char sep) {
    if (line.size() >= 2 && line[0] == 'D' && line[1] == sep) return 0;
    const std::size_t marker = line.find("\"D\"");
    if (marker == std::string_view::npos) return std::nullopt;
    return marker;
}

char separatorOfAlarmLine(std::string_view line) {
    if (line.size() >= 2 && line[0] == 'D' && isSeparator(line[1])) return line[1];
    const std::size_t marker = line.find("\"D\"");
    if (marker != std::string_view::npos && marker + 3 < line.size() && isSeparator(line[marker + 3]))
        return line[marker + 3];
    return '\t';
}

void cutFields(std::string_view rec, std::size_t pos, char sep, Fields& out) {
    out.raw.clear();
    out.open = false;
    out.cut = false;
    const std::size_t n = rec.size();
    if (pos > n) return;
    for (;;) {
        if (pos < n && rec[pos] == '"') {
            // Cut at the next separator as every list of one line is cut; the field is closed
            // there when it ends with a quote, or when its quotes after the opening one are an
            // odd number (text after the closing quote, which is ignored).
            const std::size_t sepAt = rec.find(sep, pos + 1);
            const std::size_t candEnd = sepAt == std::string_view::npos ? n : sepAt;
            const std::string_view cand = rec.substr(pos, candEnd - pos);
            bool closed = false;
            if (cand.size() >= 2 && cand.back() == '"') {
                // An odd run of quotes at its end closes it (pairs, then the closing one); an
                // even run does where a quote stands alone before it (WinCC flexible's text
                // ending in a quote), not after doubled quotes only (a spreadsheet's cell
                // going on after a separator).
                std::size_t run = 0;
                while (run + 1 < cand.size() && cand[cand.size() - 1 - run] == '"') ++run;
                closed = run % 2 == 1 || !quotesPaired(cand.substr(1, cand.size() - 1 - run));
            } else {
                closed = std::count(cand.begin() + 1, cand.end(), '"') % 2 == 1;
            }
            if (!closed) {
                // A spreadsheet's quoted cell with a separator or a line break inside: it runs
                // to the quote before a separator or the end, doubled quotes being text.
                std::size_t close = std::string_view::npos;
                for (std::size_t i = pos + 1; (i = rec.find('"', i)) != std::string_view::npos;) {
                    if (i + 1 < n && rec[i + 1] == '"') {
                        i += 2;
                        continue;
                    }
                    if (i + 1 == n || rec[i + 1] == sep) {
                        close = i;
                        break;
                    }
                    ++i;
                }
                if (close == std::string_view::npos) {
                    out.raw.push_back(rec.substr(pos));
                    out.open = true;
                    return;
                }
                out.raw.push_back(rec.substr(pos, close + 1 - pos));
                if (close + 1 == n) return;
                pos = close + 2;
                continue;
            }
            out.raw.push_back(cand);
            if (sepAt == std::string_view::npos) return;
            pos = sepAt + 1;
            continue;
        }
        const std::size_t sepAt = rec.find(sep, pos);
        if (sepAt == std::string_view::npos) {
            out.raw.push_back(rec.substr(pos));
            return;
        }
        out.raw.push_back(rec.substr(pos, sepAt - pos));
        pos = sepAt + 1;
    }
}

bool WCC_MELDEZEILE_EINSORTIEREN(List& L, std::string_view ISTR, std::int32_t ZEILE, model::Report& report,
                                 const Columns* columns, ReadTally* tally) {
    // The fields start at the type marker; a line without one has none.
    const std::optional<std::size_t> start = alarmLineStart(ISTR);
    Fields fields;
    cutFields(ISTR, start.value_or(ISTR.size() + 1), '\t', fields);
    if (!start) fields.raw.clear();
    return storeAlarmFields(L, fields, ZEILE, report, columns, tally);
}

bool storeAlarmFields(List& L, const Fields& fields, std::int32_t ZEILE, model::Report& report, const Columns* columns,
                      ReadTally* tally) {
    const auto missing = [&](const char* what) {
        report.ERROR_MSG("Zeile " + std::to_string(ZEILE) + what);
        return false;
    };
    const std::size_t count = fields.raw.size();
    std::string scratch;
    // Field k of the line (0: the type marker): its text, empty when the line ends before it.
    const auto text = [&](std::size_t k, std::string& s) -> std::string_view {
        if (k >= count) return {};
        return textIn(fields.raw[k], fields.open && k + 1 == count, s);
    };

    // A number field that holds something else is no number, never 0: the line is counted
    // with the field and its text, and not stored.
    bool invalid = false;
    const auto number = [&](std::size_t k, const char* name, std::int32_t& value) {
        value = 0;
        const std::string_view t = text(k, scratch);
        if (t.empty()) return false;
        if (const auto v = text::decimalValue(t)) {
            value = *v;
        } else if (!invalid) {
            invalid = true;
            if (tally) tally->invalidNumber.add(ZEILE, std::string(name) + " »" + std::string(t) + "«");
        }
        return true;
    };

    std::int32_t alarmNr = 0;
    if (!number(1, "Meldenummer", alarmNr)) return missing("Meldenummer nicht gefunden ");
    std::string classScratch;
    const std::string_view alarmClass = text(2, classScratch);
    if (alarmClass.empty()) return missing("Alarmklasse nicht gefunden ");
    std::string triggerScratch;
    const std::string_view trigger = text(3, triggerScratch);
    if (trigger.empty()) return missing("TriggerVariable nicht gefunden ");
    std::int32_t triggerNr = 0;
    if (!number(4, "Bitnummer Trigger-Variable", triggerNr)) return missing("Trigger-Bit-Nummer nicht gefunden ");

    std::string hmiScratch;
    std::string plcScratch;
    std::string groupScratch;
    std::string reportedScratch;
    const std::string_view ackHmi = text(5, hmiScratch);
    std::int32_t ackHmiBit = 0;
    number(6, "Bit Quittiervariable Lesen", ackHmiBit);
    const std::string_view ackPlc = text(7, plcScratch);
    std::int32_t ackPlcBit = 0;
    number(8, "Bit Quittiervariable Schreiben", ackPlcBit);
    const std::string_view group = text(9, groupScratch);
    const std::string_view reported = text(10, reportedScratch);

    bool stored = !invalid;
    if (stored && alarmNr < 1) {
        stored = false;
        if (tally) tally->outOfRange.add(ZEILE);
    }
    // A bit before the tag's first bit does not exist; taken, it would move the numbering of
    // the whole block. Counted by the reader, and not stored.
    if (tally && stored && (triggerNr < 0 || ackHmiBit < 0 || ackPlcBit < 0)) {
        stored = false;
        tally->negativeBit.add(ZEILE);
    }
    if (fields.open && !fields.cut && tally) tally->unclosed.add(ZEILE);

    // The fields are read: from here on the values go straight into their row. A line whose
    // number has no row is still read to the end, for its messages.
    std::optional<TWCCIN_ROW> unstored;
    bool made = true;
    TWCCIN_ROW& r = stored ? L.B.take(alarmNr, made) : unstored.emplace();
    if (tally && stored) {
        if (made)
            ++tally->stored;
        else
            tally->duplicates.add(alarmNr);
    }
    // The names of the row by their place: the language slots first, then the row's fields.
    const auto codeOf = [&L](std::int32_t J, std::string_view code) { return L.code(J, code); };
    r.ALARM_CLASS_STR = L.name(NameAt::Class, alarmClass);
    r.ALARM_NR = alarmNr;
    r.TRIGGER_STR = L.name(NameAt::Trigger, trigger);
    r.TRIGGER_NR = triggerNr;
    r.ACK_HMI_STR = L.name(NameAt::AckHmi, ackHmi);
    r.ACK_HMI_BIT = ackHmiBit;
    r.ACK_PLC_STR = L.name(NameAt::AckPlc, ackPlc);
    r.ACK_PLC_BIT = ackPlcBit;
    r.ALARM_GROUP_STR = L.name(NameAt::Group, group);
    r.REPORTED_STR = L.name(NameAt::Reported, reported);
    r.kept.clear();

    const auto keep = [&](std::int32_t column, ColumnKind kind, std::string_view language, std::string_view v) {
        // A help or info text holds its language code and "=" before the text.
        if ((kind == ColumnKind::HelpText || kind == ColumnKind::InfoText) && isLanguageText(v) &&
            v.substr(0, 5) == language)
            v.remove_prefix(6);
        if (!v.empty()) r.kept.push_back({column, std::string(v)});
    };
    const auto unplaced = [&](std::string_view v) {
        // "de-DE=" is an empty help text wherever it stands.
        if (isLanguageText(v) && v.size() == 6) return;
        if (tally && stored && !v.empty()) tally->unplaced.add(ZEILE);
    };

    std::int32_t landCnt = 0;
    std::string_view f;
    std::size_t k = 11;
    if (columns && columns->namesTexts()) {
        // The column line says which column holds which language: every text column is read,
        // an empty cell as an empty text; every other column is kept under its name.
        for (const Columns::Named& c : columns->after) {
            if (k >= count) break;
            f = text(k++, scratch);
            if (c.column.kind == ColumnKind::Text) {
                if (c.overCapacity) continue;  // said once for the column
                auto& t = r.TXT[++landCnt];
                if (isLanguageText(f)) {
                    t.LAND = codeOf(landCnt, f.substr(0, 5));
                    t.TXT.assign(f.substr(6));
                } else {
                    t.LAND = codeOf(landCnt, c.column.language);
                    t.TXT.assign(f);
                }
                continue;
            }
            keep(c.kept, c.column.kind, c.column.language, f);
        }
        // A line that ends early still has every language of the column line.
        std::int32_t seen = 0;
        for (const Columns::Named& c : columns->after) {
            if (c.column.kind != ColumnKind::Text || c.overCapacity || ++seen <= landCnt) continue;
            auto& t = r.TXT[++landCnt];
            t.LAND = codeOf(landCnt, c.column.language);
            t.TXT.clear();
        }
    } else {
        // The language texts directly follow "Protokolliert"; the first field of another kind
        // ends them (an empty one silently).
        while (k < count) {
            f = text(k, scratch);
            if (f.empty()) break;
            ++k;
            if (!isLanguageText(f)) {
                report.ERROR_MSG("Formatfehler: kein Text");
                break;
            }
            if (landCnt == model::LANG_MAX) {
                report.ERROR_MSG("Anzahl der zulässigen Sprachen überschritten");
                break;
            }
            ++landCnt;
            auto& t = r.TXT[landCnt];
            t.LAND = codeOf(landCnt, f.substr(0, 5));
            t.TXT.assign(f.substr(6));
        }
        // What follows the texts is kept where a column line names its column.
        for (; k < count; ++k) {
            f = text(k, scratch);
            const std::size_t at = k - 11;
            if (columns && at < columns->after.size() && columns->after[at].kept >= 0) {
                const Column& c = columns->after[at].column;
                keep(columns->after[at].kept, c.kind, c.language, f);
            } else {
                unplaced(f);
            }
        }
    }
    // Fields beyond the named columns have no name to be read by.
    for (; k < count; ++k) unplaced(text(k, scratch));
    r.LAND_CNT = landCnt;
    // A later line with the same number replaces the whole row, texts included.
    for (std::size_t j = static_cast<std::size_t>(landCnt) + 1; j < r.TXT.size(); ++j) {
        r.TXT[j].LAND = model::SharedName();
        r.TXT[j].TXT.clear();
    }
    return true;
}

void summarise(const ReadTally& t, std::vector<std::string>& out) {
    const std::string place = ", zuerst Zeile ";
    if (t.outOfRange.count > 0)
        out.push_back(num(t.outOfRange.count) + " Alarmzeilen mit Meldenummer außerhalb 1 .. 2147483647 nicht gelesen" +
                      place + num(t.outOfRange.first));
    if (t.invalidNumber.count > 0)
        out.push_back(num(t.invalidNumber.count) + " Alarmzeilen mit ungültiger Zahl nicht gelesen" + place +
                      num(t.invalidNumber.first) + ": " + t.invalidNumber.what);
    if (t.negativeBit.count > 0)
        out.push_back(num(t.negativeBit.count) + " Alarmzeilen mit negativer Bitnummer nicht gelesen" + place +
                      num(t.negativeBit.first));
    if (t.duplicates.count > 0)
        out.push_back(num(t.duplicates.count) +
                      " Alarmzeilen mit schon gelesener Meldenummer ersetzen die frühere, zuerst Meldung " +
                      num(t.duplicates.first));
    if (t.unplaced.count > 0)
        out.push_back(num(t.unplaced.count) + " Felder ohne benannte Spalte nicht übernommen" + place +
                      num(t.unplaced.first));
    if (t.unclosed.count > 0)
        out.push_back(num(t.unclosed.count) + " Felder ohne schließendes Anführungszeichen bis zum Zeilenende gelesen" +
                      place + num(t.unclosed.first));
}

std::string overCapacity(std::int32_t alarms, std::int32_t firstLine, const std::optional<std::int32_t>& firstNr) {
    return "Maximale Anzahl der Meldungen erreicht: " + num(alarms) + " Meldungen in der Liste, " + num(ALARMS_MAX) +
           " gelesen; zuerst nicht gelesen: " + (firstNr ? "Meldung " + num(*firstNr) + " (Zeile " : "(Zeile ") +
           num(firstLine) + ")";
}

namespace {

/// The field that starts at STRT runs up to the next TAB; NEXT := the position after that
/// TAB, or 0 when the field is the last one. No field at all when STRT lies outside the line.
bool cutField(std::string_view H, std::int32_t STRT, std::string_view& field, std::int32_t& NEXT) {
    NEXT = 0;
    if (STRT < 1 || static_cast<std::size_t>(STRT) > H.size()) return false;
    const std::size_t from = static_cast<std::size_t>(STRT) - 1;
    const std::size_t tab = H.find('\t', from);
    if (tab == std::string_view::npos) {
        field = H.substr(from);
    } else {
        field = H.substr(from, tab - from);
        NEXT = static_cast<std::int32_t>(tab) + 2;
    }
    return true;
}

bool holdsNumber(std::string_view s) {
    std::int32_t pos = 0;
    std::int32_t len = 0;
    return text::FIND_NUMBER(s, 1, static_cast<std::int32_t>(s.size()), pos, len);
}

}  // namespace

std::int32_t GET_QUOTSTR_IN_TABS(std::string_view HAYSTACK, std::int32_t STRT, bool GET_QUOTE, std::int32_t& FLEN,
                                 std::string& F) {
    std::string_view field;
    std::int32_t next = 0;
    F.clear();
    if (cutField(HAYSTACK, STRT, field, next)) F.assign(quotedIn(field, GET_QUOTE));
    FLEN = static_cast<std::int32_t>(F.size());
    return next;
}

std::int32_t GET_NUMBER_IN_TABS(std::string_view HAYSTACK, std::int32_t STRT, bool QUOTES_ALLOWED, bool GET_QUOTE,
                                std::int32_t& FLEN, std::string& F) {
    F.clear();
    FLEN = 0;
    std::string_view field;
    std::int32_t next = 0;
    if (!cutField(HAYSTACK, STRT, field, next)) return 0;
    const std::string_view quoted = quotedIn(field, GET_QUOTE);
    if (!quoted.empty()) {
        // A quoted number is taken whole; the integer conversion later decides what it is worth.
        if (QUOTES_ALLOWED && holdsNumber(quoted)) F.assign(quoted);
    } else {
        std::int32_t pos = 0;
        std::int32_t len = 0;
        if (text::FIND_NUMBER(field, 1, static_cast<std::int32_t>(field.size()), pos, len)) {
            F.assign(text::substr1(field, pos, len));
            if (GET_QUOTE) F = '"' + F + '"';
        }
    }
    FLEN = static_cast<std::int32_t>(F.size());
    return next;
}

}  // namespace exportlist
