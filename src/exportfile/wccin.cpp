// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportfile/wccin.h"

#include <cctype>
#include <optional>

#include "text/stringc.h"

namespace exportfile {

namespace {

void resetRow(TWCCIN_ROW& r) {
    // Cleared in place: a read after a read reuses the rows' string storage.
    r.LAND_CNT = 0;
    r.ALARM_CLASS_STR.clear();
    r.ALARM_NR = -1;
    r.TRIGGER_IDX = 0;
    r.ACK_HMI_IDX = 0;
    r.ACK_PLC_IDX = 0;
    r.TRIGGER_NR = 0;
    r.ACK_HMI_BIT = 0;
    r.ACK_PLC_BIT = 0;
    r.TRIGGER_STR.clear();
    r.ACK_HMI_STR.clear();
    r.ACK_PLC_STR.clear();
    r.ALARM_GROUP_STR.clear();
    r.REPORTED_STR.clear();
    for (auto& t : r.TXT) {
        t.LAND.clear();
        t.TXT.clear();
    }
}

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

/// FIND_QUOTESTRING from the field's first character, as a view into the field.
std::string_view quotedIn(std::string_view field, bool GET_QUOTE) {
    const std::size_t open = field.find('"');
    if (open == std::string_view::npos) return {};
    const std::size_t close = field.find('"', open + 1);
    if (close == std::string_view::npos) return {};
    return GET_QUOTE ? field.substr(open, close - open + 1) : field.substr(open + 1, close - open - 1);
}

// The scanners work on views into the line, so that the parser copies each value once,
// straight into the row's storage.

std::int32_t quotedField(std::string_view H, std::int32_t STRT, bool GET_QUOTE, std::string_view& F) {
    F = {};
    std::string_view field;
    std::int32_t next = 0;
    if (cutField(H, STRT, field, next)) F = quotedIn(field, GET_QUOTE);
    return next;
}

/// F := the number text; bare := it was found outside quotes (GET_QUOTE then asks for them).
std::int32_t numberField(std::string_view H, std::int32_t STRT, bool QUOTES_ALLOWED, bool GET_QUOTE,
                         std::string_view& F, bool& bare) {
    F = {};
    bare = false;
    std::string_view field;
    std::int32_t next = 0;
    if (!cutField(H, STRT, field, next)) return 0;
    const std::string_view quoted = quotedIn(field, GET_QUOTE);
    if (!quoted.empty()) {
        // A quoted number is taken whole; the integer conversion later decides what it is worth.
        if (QUOTES_ALLOWED && holdsNumber(quoted)) F = quoted;
    } else {
        std::int32_t pos = 0;
        std::int32_t len = 0;
        if (text::FIND_NUMBER(field, 1, static_cast<std::int32_t>(field.size()), pos, len)) {
            F = text::substr1(field, pos, len);
            bare = true;
        }
    }
    return next;
}

/// A number field as every caller in this program reads it: quotes allowed, not kept.
std::int32_t numberField(std::string_view H, std::int32_t STRT, std::string_view& F) {
    bool bare = false;
    return numberField(H, STRT, true, false, F, bare);
}

/// Resets one tag block: CNT 0 and every entry to its reset values.
void WINCC_IN_INIT_V(TWCCIN_VARBLOCK& S) {
    S.CNT = 0;
    for (auto& v : S.V) {
        v.NAME.clear();
        v.ALARM_NR_STRT = std::numeric_limits<std::int32_t>::max();
        v.ALARM_NR_END = 0;
        v.BIT_NR_STRT = std::numeric_limits<std::int32_t>::max();
        v.BIT_NR_END = 0;
        v.ASSUMED_BIT_CNT = 0;
        v.ASSUMED_BITS_ALL = 0;
    }
}

}  // namespace

void WINCC_IN_INIT(WINCCIN& W, std::int32_t& SELECTED_TRIGGER, std::int32_t& SELECTED_LANG) {
    SELECTED_TRIGGER = 0;
    SELECTED_LANG = 0;
    W.VORSCHLAG_MOEGLICH = false;
    W.LANG_CNT = 0;
    for (auto& l : W.LANG) {
        l.NAME.clear();
        l.TXT_CNT = 0;
    }
    WINCC_IN_INIT_V(W.TRIGGER);
    WINCC_IN_INIT_V(W.ACK_HMI);
    WINCC_IN_INIT_V(W.ACK_PLC);
    for (auto& r : W.B) resetRow(r);
}

void MIN_MAX_BITS(TWCCIN_VARBLOCK& R, std::int32_t IDX, std::int32_t ALARM_NR, std::int32_t BIT_NR) {
    TWCCIN_VAR& v = R.V[IDX];
    if (v.ALARM_NR_STRT > ALARM_NR) v.ALARM_NR_STRT = ALARM_NR;
    if (v.ALARM_NR_END < ALARM_NR) v.ALARM_NR_END = ALARM_NR;
    if (v.BIT_NR_STRT > BIT_NR) v.BIT_NR_STRT = BIT_NR;
    if (v.BIT_NR_END < BIT_NR) v.BIT_NR_END = BIT_NR;
}

std::int32_t GET_QUOTSTR_IN_TABS(std::string_view HAYSTACK, std::int32_t STRT, bool GET_QUOTE, std::int32_t& FLEN,
                                 std::string& F) {
    std::string_view f;
    const std::int32_t next = quotedField(HAYSTACK, STRT, GET_QUOTE, f);
    F.assign(f);
    FLEN = static_cast<std::int32_t>(F.size());
    return next;
}

std::int32_t GET_NUMBER_IN_TABS(std::string_view HAYSTACK, std::int32_t STRT, bool QUOTES_ALLOWED, bool GET_QUOTE,
                                std::int32_t& FLEN, std::string& F) {
    std::string_view f;
    bool bare = false;
    const std::int32_t next = numberField(HAYSTACK, STRT, QUOTES_ALLOWED, GET_QUOTE, f, bare);
    F.assign(f);
    if (bare && GET_QUOTE) F = '"' + F + '"';
    FLEN = static_cast<std::int32_t>(F.size());
    return next;
}

namespace {

/// The text of a text field as the parser takes it: the field itself when it holds no double
/// quote (a spreadsheet's "Unicode text"); between its quotes when it is quoted whole, a
/// doubled quote inside read as one where the spreadsheet doubled every quote; otherwise the
/// first quoted text in it. `scratch` holds an undoubled text.
std::string_view textIn(std::string_view field, std::string& scratch) {
    if (field.find('"') == std::string_view::npos) return field;
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
        const std::string_view inner = field.substr(1, field.size() - 2);
        if (inner.find('"') == std::string_view::npos) return inner;
        bool doubled = true;
        for (std::size_t i = 0; i < inner.size() && doubled; ++i) {
            if (inner[i] != '"') continue;
            doubled = i + 1 < inner.size() && inner[i + 1] == '"';
            ++i;
        }
        if (!doubled) return inner;  // a quote written unchanged inside the text
        scratch.clear();
        for (std::size_t i = 0; i < inner.size(); ++i) {
            scratch += inner[i];
            if (inner[i] == '"') ++i;
        }
        return scratch;
    }
    return quotedIn(field, false);
}

std::int32_t textField(std::string_view H, std::int32_t STRT, std::string_view& F, std::string& scratch) {
    F = {};
    std::string_view field;
    std::int32_t next = 0;
    if (cutField(H, STRT, field, next)) F = textIn(field, scratch);
    return next;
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

}  // namespace

bool isColumnLine(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '"')) ++i;
    line.remove_prefix(i);
    return startsWithNoCase(line, "//Meldetyp") || startsWithNoCase(line, "//Alarm type");
}

Columns columnsOf(std::string_view line) {
    Columns c;
    std::int32_t next = 1;
    std::int32_t col = 0;
    std::string scratch;
    while (next > 0) {
        std::string_view name;
        next = textField(line, next, name, scratch);
        if (++col < 12) continue;
        Columns::Column k;
        k.name.assign(name);
        // A language code as the rows write it: five characters, "de-DE".
        const auto isCode = [](std::string_view l) { return l.size() == 5 && l[2] == '-'; };
        if (auto l = bracketed(name, "Text["); l && isCode(*l)) {
            k.language.assign(*l);
            if (c.texts < model::LANG_MAX) {
                k.kind = ColumnKind::Text;
                ++c.texts;
            } else {
                ++c.textsOver;
            }
        } else if (bracketed(name, "Feldinfo[") || bracketed(name, "Field info[")) {
            k.kind = ColumnKind::FieldInfo;
        } else if (auto h = bracketed(name, "Hilfetext[")) {
            k.kind = ColumnKind::HelpText;
            k.language.assign(*h);
        } else if (auto i = bracketed(name, "Infotext[")) {
            k.kind = ColumnKind::HelpText;
            k.language.assign(*i);
        }
        c.after.push_back(std::move(k));
    }
    return c;
}

bool WCC_MELDEZEILE_EINSORTIEREN(WINCCIN& W, std::string_view ISTR, std::int32_t ZEILE, model::Report& report,
                                 const Columns* columns, ReadTally* tally) {
    const auto missing = [&](const char* what) {
        report.ERROR_MSG("Zeile " + std::to_string(ZEILE) + what);
        return false;
    };

    // Fields start after the first TAB behind the opening quote of the "D" marker; a line
    // that starts with a bare D and a TAB (unquoted fields) has them from its second field.
    std::int32_t next = 0;
    if (ISTR.size() >= 2 && ISTR[0] == 'D' && ISTR[1] == '\t') {
        next = 3;
    } else {
        const std::int32_t marker = text::POSSUCC("\"D\"", ISTR, 1);
        if (marker > 0) next = text::POSSUCC("\t", ISTR, marker);
    }

    std::string classScratch;
    std::string triggerScratch;
    std::string scratch;
    std::string_view f;
    next = numberField(ISTR, next, f);
    if (f.empty()) return missing("Meldenummer nicht gefunden ");
    const std::int32_t alarmNr = text::integerValue(f);
    std::string_view alarmClass;
    next = textField(ISTR, next, alarmClass, classScratch);
    if (alarmClass.empty()) return missing("Alarmklasse nicht gefunden ");
    std::string_view trigger;
    next = textField(ISTR, next, trigger, triggerScratch);
    if (trigger.empty()) return missing("TriggerVariable nicht gefunden ");
    next = numberField(ISTR, next, f);
    if (f.empty()) return missing("Trigger-Bit-Nummer nicht gefunden ");
    const std::int32_t triggerNr = text::integerValue(f);

    const auto bitOf = [](std::string_view v) { return v.empty() ? 0 : text::integerValue(v); };
    std::string hmiScratch;
    std::string plcScratch;
    std::string groupScratch;
    std::string_view ackHmi;
    std::string_view ackPlc;
    std::string_view group;
    std::string_view reported;
    next = textField(ISTR, next, ackHmi, hmiScratch);
    next = numberField(ISTR, next, f);
    const std::int32_t ackHmiBit = bitOf(f);
    next = textField(ISTR, next, ackPlc, plcScratch);
    next = numberField(ISTR, next, f);
    const std::int32_t ackPlcBit = bitOf(f);
    next = textField(ISTR, next, group, groupScratch);
    next = numberField(ISTR, next, reported);

    // The fields are read: from here on the values go straight into their row. A line whose
    // number has no row is still read to the end, for its messages.
    bool stored = alarmNr >= 1 && alarmNr <= model::DSET_MAX;
    if (tally && !stored && tally->outOfRange++ == 0) tally->outOfRangeLine = ZEILE;
    // A bit before the tag's first bit does not exist; taken, it would move the numbering of
    // the whole block. Counted by the reader, and not stored.
    if (tally && stored && (triggerNr < 0 || ackHmiBit < 0 || ackPlcBit < 0)) {
        stored = false;
        if (tally->negativeBit++ == 0) tally->negativeBitLine = ZEILE;
    }
    std::optional<TWCCIN_ROW> unstored;
    TWCCIN_ROW& r = stored ? W.B[alarmNr] : unstored.emplace();
    if (tally && stored) {
        if (r.ALARM_NR >= 0) {
            if (tally->duplicates++ == 0) tally->duplicateNr = alarmNr;
        } else {
            ++tally->stored;
        }
    }
    r.ALARM_CLASS_STR.assign(alarmClass);
    r.ALARM_NR = alarmNr;
    r.TRIGGER_STR.assign(trigger);
    r.TRIGGER_NR = triggerNr;
    r.ACK_HMI_STR.assign(ackHmi);
    r.ACK_HMI_BIT = ackHmiBit;
    r.ACK_PLC_STR.assign(ackPlc);
    r.ACK_PLC_BIT = ackPlcBit;
    r.ALARM_GROUP_STR.assign(group);
    r.REPORTED_STR.assign(reported);

    std::int32_t landCnt = 0;
    if (columns && columns->namesTexts()) {
        // The column line says which column holds which language: every text column is read,
        // an empty cell as an empty text; what the other columns hold has no place in a row.
        for (const Columns::Column& c : columns->after) {
            if (next == 0) break;
            next = textField(ISTR, next, f, scratch);
            if (c.kind == ColumnKind::Text) {
                auto& t = r.TXT[++landCnt];
                if (isLanguageText(f)) {
                    t.LAND.assign(f.substr(0, 5));
                    t.TXT.assign(f.substr(6));
                } else {
                    t.LAND.assign(c.language);
                    t.TXT.assign(f);
                }
                continue;
            }
            // A text column beyond the languages a row holds is reported as a column.
            if (c.kind == ColumnKind::Other && !c.language.empty()) continue;
            // A help text column holds at least its language code and "=".
            const std::string_view content = c.kind == ColumnKind::HelpText && isLanguageText(f) ? f.substr(6) : f;
            if (tally && stored && !content.empty() && tally->ignoredTexts++ == 0) tally->ignoredTextsLine = ZEILE;
        }
        // Fields beyond the named columns have no name to be read by.
        while (next > 0) {
            next = textField(ISTR, next, f, scratch);
            if (tally && stored && !f.empty() && tally->ignoredTexts++ == 0) tally->ignoredTextsLine = ZEILE;
        }
        // A line that ends early still has every language of the column line.
        while (landCnt < columns->texts) {
            const Columns::Column* c = nullptr;
            std::int32_t seen = 0;
            for (const auto& k : columns->after)
                if (k.kind == ColumnKind::Text && ++seen == landCnt + 1) c = &k;
            auto& t = r.TXT[++landCnt];
            t.LAND.assign(c ? c->language : std::string());
            t.TXT.clear();
        }
    } else {
        // The language texts directly follow "Protokolliert"; the first field of another kind
        // ends them (an empty one silently).
        while (next > 0) {
            next = textField(ISTR, next, f, scratch);
            if (f.empty()) break;
            if (isLanguageText(f)) {
                if (landCnt == model::LANG_MAX) {
                    report.ERROR_MSG("Anzahl der zulässigen Sprachen überschritten");
                    break;
                }
                ++landCnt;
                auto& t = r.TXT[landCnt];
                t.LAND.assign(f.substr(0, 5));
                t.TXT.assign(f.substr(6));
            } else {
                report.ERROR_MSG("Formatfehler: kein Text");
                break;
            }
        }
    }
    r.LAND_CNT = landCnt;
    // A later line with the same number replaces the whole row, texts included.
    for (std::size_t j = static_cast<std::size_t>(landCnt) + 1; j < r.TXT.size(); ++j) {
        r.TXT[j].LAND.clear();
        r.TXT[j].TXT.clear();
    }
    return true;
}

}  // namespace exportfile
