// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportfile/wccin.h"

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

}  // namespace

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
    TWCCIN_VAR& v = R.V[static_cast<std::size_t>(IDX)];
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

bool WCC_MELDEZEILE_EINSORTIEREN(WINCCIN& W, std::string_view ISTR, std::int32_t ZEILE, const ErrorReport& ERROR_MSG) {
    const auto missing = [&](const char* what) {
        ERROR_MSG("Zeile " + std::to_string(ZEILE) + what);
        return false;
    };

    // Fields start after the first TAB behind the opening quote of the "D" marker.
    std::int32_t next = 0;
    const std::int32_t marker = text::POSSUCC("\"D\"", ISTR, 1);
    if (marker > 0) next = text::POSSUCC("\t", ISTR, marker);

    std::string_view f;
    next = numberField(ISTR, next, f);
    if (f.empty()) return missing("Meldenummer nicht gefunden ");
    const std::int32_t alarmNr = text::integerValue(f);
    std::string_view alarmClass;
    next = quotedField(ISTR, next, false, alarmClass);
    if (alarmClass.empty()) return missing("Alarmklasse nicht gefunden ");
    std::string_view trigger;
    next = quotedField(ISTR, next, false, trigger);
    if (trigger.empty()) return missing("TriggerVariable nicht gefunden ");
    next = numberField(ISTR, next, f);
    if (f.empty()) return missing("Trigger-Bit-Nummer nicht gefunden ");
    const std::int32_t triggerNr = text::integerValue(f);

    // The mandatory fields are there: from here on the values go straight into their row.
    // A line whose number has no row is still read to the end, for its messages.
    std::optional<TWCCIN_ROW> unstored;
    const bool stored = alarmNr >= 1 && alarmNr <= model::DSET_MAX;
    TWCCIN_ROW& r = stored ? W.B[static_cast<std::size_t>(alarmNr)] : unstored.emplace();
    r.ALARM_CLASS_STR.assign(alarmClass);
    r.ALARM_NR = alarmNr;
    r.TRIGGER_STR.assign(trigger);
    r.TRIGGER_NR = triggerNr;

    const auto bitOf = [](std::string_view v) { return v.empty() ? 0 : text::integerValue(v); };
    next = quotedField(ISTR, next, false, f);
    r.ACK_HMI_STR.assign(f);
    next = numberField(ISTR, next, f);
    r.ACK_HMI_BIT = bitOf(f);
    next = quotedField(ISTR, next, false, f);
    r.ACK_PLC_STR.assign(f);
    next = numberField(ISTR, next, f);
    r.ACK_PLC_BIT = bitOf(f);
    next = quotedField(ISTR, next, false, f);
    r.ALARM_GROUP_STR.assign(f);
    next = numberField(ISTR, next, f);
    r.REPORTED_STR.assign(f);

    // The language texts directly follow "Protokolliert"; the first field of another kind
    // ends them (an empty one silently).
    std::int32_t landCnt = 0;
    while (next > 0) {
        next = quotedField(ISTR, next, false, f);
        if (f.empty()) break;
        if (f.size() >= 6 && f[2] == '-' && f[5] == '=') {
            if (landCnt == model::LANG_MAX) {
                ERROR_MSG("Anzahl der zulässigen Sprachen überschritten");
                break;
            }
            ++landCnt;
            auto& t = r.TXT[static_cast<std::size_t>(landCnt)];
            t.LAND.assign(f.substr(0, 5));
            t.TXT.assign(f.substr(6));
        } else {
            ERROR_MSG("Formatfehler: kein Text");
            break;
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
