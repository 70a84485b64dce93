// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportfile/analyse.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/wrap.h"

namespace exportfile {

namespace {

std::string num(std::int32_t v) { return std::to_string(v); }

/// The rows' fields for one kind of tag.
struct TagKind {
    model::SharedName TWCCIN_ROW::*name;
    std::int32_t TWCCIN_ROW::*bit;
    std::int32_t TWCCIN_ROW::*idx;
    TWCCIN_VARBLOCK WINCCIN::*block;
    const char* tooMany;
    const char* heading;
};

const TagKind KINDS[] = {
    {&TWCCIN_ROW::TRIGGER_STR, &TWCCIN_ROW::TRIGGER_NR, &TWCCIN_ROW::TRIGGER_IDX, &WINCCIN::TRIGGER,
     "Zu viele Triggervariablen: maximal ", " Triggervariablen     :"},
    {&TWCCIN_ROW::ACK_HMI_STR, &TWCCIN_ROW::ACK_HMI_BIT, &TWCCIN_ROW::ACK_HMI_IDX, &WINCCIN::ACK_HMI,
     "Zu viele Quittiervariablen Lesen: maximal ", " Quittiervar.Lesen    :"},
    {&TWCCIN_ROW::ACK_PLC_STR, &TWCCIN_ROW::ACK_PLC_BIT, &TWCCIN_ROW::ACK_PLC_IDX, &WINCCIN::ACK_PLC,
     "Zu viele Quittiervariablen Schreiben: maximal ", " Quittiervar.Schreiben:"},
};

void collectTags(WINCCIN& W, const TagKind& kind, model::Report& report) {
    TWCCIN_VARBLOCK& blk = W.*kind.block;
    blk.CNT = 0;
    std::int32_t last = 0;  // the block of the previous row: rows of one tag usually come together
    // Rows of tags beyond the capacity: one message at the end, however many.
    std::int32_t over = 0;
    std::int32_t firstOver = 0;
    std::vector<std::string> namesOver;
    for (TWCCIN_ROW& r : W.B) {
        const std::string& name = r.*kind.name;
        if (name.empty()) continue;
        std::int32_t k = 0;
        if (last > 0 && blk.V[last].NAME == name) {
            k = last;
        } else {
            for (std::int32_t i = 1; i <= blk.CNT; ++i) {
                if (blk.V[i].NAME == name) {
                    k = i;
                    break;
                }
            }
        }
        if (k == 0) {
            if (blk.CNT < model::VAR_MAX) {
                k = ++blk.CNT;
                blk.V[k].NAME = name;
            } else {
                if (over++ == 0) firstOver = r.ALARM_NR;
                if (std::find(namesOver.begin(), namesOver.end(), name) == namesOver.end()) namesOver.push_back(name);
                continue;
            }
        }
        r.*kind.idx = k;
        last = k;
        MIN_MAX_BITS(blk, k, r.ALARM_NR, r.*kind.bit);
    }
    if (over > 0)
        report.ERROR_MSG(kind.tooMany + num(model::VAR_MAX) + " erfasst; " +
                         num(static_cast<std::int32_t>(namesOver.size())) + " weitere mit " + num(over) +
                         " Meldungen nicht erfasst, zuerst Meldung " + num(firstOver));
}

/// Up to the next multiple of 16 without wrapping: a block near the end of the 32-bit range
/// keeps the largest value, which every writer refuses as a count, instead of turning negative.
std::int32_t saturated(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

bool ANALYSE_WINCCIN(WINCCIN& W, std::int32_t& SELECTED_TRIGGER, model::Report& report) {
    report.clearLines();
    report.reportLine("Analyse ..");

    // The rows in ascending alarm number; FIRST is the lowest.
    const auto rowsInUse = [&](auto&& body) {
        for (TWCCIN_ROW& r : W.B) body(r);
    };

    bool langError = false;
    W.LANG_CNT = 0;
    std::array<std::int32_t, model::LANG_MAX + 1> textCnt{};

    std::int32_t langsOver = 0;
    std::string firstLangOver;
    rowsInUse([&](TWCCIN_ROW& r) {
        for (std::int32_t j = 1; j <= r.LAND_CNT; ++j) {
            const std::string& code = r.TXT[j].LAND;
            // Usually the language sits in its own column; look there first.
            bool known = j <= W.LANG_CNT && W.LANG[j].NAME == code;
            for (std::int32_t i = 1; i <= W.LANG_CNT && !known; ++i) known = W.LANG[i].NAME == code;
            if (known) continue;
            if (W.LANG_CNT < model::LANG_MAX) {
                W.LANG[++W.LANG_CNT].NAME = code;
            } else if (langsOver++ == 0) {
                firstLangOver = code;
            }
        }
    });
    if (langsOver > 0)
        report.ERROR_MSG("Anzahl der Sprachen überschritten: nur die ersten " + num(model::LANG_MAX) +
                         " registriert; " + num(langsOver) + " Texte weiterer Sprachen, zuerst " + firstLangOver);

    rowsInUse([&](TWCCIN_ROW& r) {
        if (r.LAND_CNT != W.LANG_CNT) langError = true;
    });
    if (langError) {
        report.ERROR_MSG("unterschiedliche Anzahl der Sprachen in den Zeilen");
    } else {
        report.reportLine(num(W.LANG_CNT) + " unterschiedliche Sprachen");
        for (std::int32_t j = 1; j <= W.LANG_CNT; ++j) {
            const auto col = static_cast<std::size_t>(j);
            const std::string& ref = W.B.front().TXT[col].LAND;
            rowsInUse([&](TWCCIN_ROW& r) {
                if (r.TXT[col].LAND != ref) langError = true;
                if (!r.TXT[col].TXT.empty()) ++textCnt[col];
            });
        }
    }
    if (langError) {
        report.ERROR_MSG("unterschiedliche Sprachen in gleichen Spalten");
        return false;
    }
    for (std::int32_t j = 1; j <= W.LANG_CNT; ++j) {
        const auto col = static_cast<std::size_t>(j);
        report.reportLine(W.B.front().TXT[col].LAND.str() + ": " + num(textCnt[col]) + " Meldetexte");
    }

    for (const TagKind& kind : KINDS) collectTags(W, kind, report);

    report.reportLine("Ergebnis: --------------------------");
    for (const TagKind& kind : KINDS) {
        const TWCCIN_VARBLOCK& blk = W.*kind.block;
        if (blk.CNT > 0) report.reportLine(num(blk.CNT) + kind.heading);
        for (std::int32_t k = 1; k <= blk.CNT; ++k) {
            const TWCCIN_VAR& v = blk.V[k];
            report.reportLine(" \"" + v.NAME + "\" bei Meldenummern [" + num(v.ALARM_NR_STRT) + " .." +
                              num(v.ALARM_NR_END) + "] und Bits [" + num(v.BIT_NR_STRT) + " .." + num(v.BIT_NR_END) +
                              "]");
        }
    }

    report.reportLine("Fazit: ----");
    for (std::int32_t k = 1; k <= W.TRIGGER.CNT; ++k) {
        const auto K = static_cast<std::size_t>(k);
        TWCCIN_VAR& T = W.TRIGGER.V[K];
        TWCCIN_VAR& H = W.ACK_HMI.V[K];
        TWCCIN_VAR& P = W.ACK_PLC.V[K];
        std::string line = "Block " + num(k) + ":" + " Triggervariable";
        std::int32_t B = 0;
        if (T.NAME == P.NAME) {
            line += " beinhaltet \"Quittierung Schreiben\",";
            B = P.BIT_NR_STRT;  // the acknowledge bits follow the alarm bits in the same tag
        } else {
            line += " keine Quittierung aus AG," + std::string(10, ' ');
            B = saturated(static_cast<std::int64_t>(T.BIT_NR_END) + 1);  // bits counted from bit 0
        }
        // Up to the next multiple of 16; like the integer division it rests on, a negative
        // value stays as it is.
        if (B % 16 > 0) B = saturated((static_cast<std::int64_t>(B) / 16 + 1) * 16);
        T.ASSUMED_BIT_CNT = B;
        T.ASSUMED_BITS_ALL = B;
        if (T.NAME == P.NAME) T.ASSUMED_BITS_ALL = saturated(2 * static_cast<std::int64_t>(B));
        P.ASSUMED_BIT_CNT = P.NAME.empty() ? 0 : B;
        if (!H.NAME.empty() && H.NAME == T.NAME) {
            H.ASSUMED_BIT_CNT = B;
            T.ASSUMED_BITS_ALL = saturated(static_cast<std::int64_t>(T.ASSUMED_BITS_ALL) + B);
            line += " beinhaltet \"Quittierung Lesen\",";
        } else if (!H.NAME.empty()) {
            H.ASSUMED_BIT_CNT = B;
            line += " " + H.NAME;
        } else {
            line += " keine Quittierung aus HMI";
        }
        report.reportLine(line);
        report.reportLine("Trigger: \"" + T.NAME + "\" Länge Bereich " + num(T.ASSUMED_BIT_CNT) + " Gesamt " +
                          num(T.ASSUMED_BITS_ALL) + " Quittier.Lesen \"" + H.NAME + "\"  Bereich " +
                          num(H.ASSUMED_BIT_CNT));
    }

    report.reportLine("Plausibilitätscheck fertig ----");
    W.VORSCHLAG_MOEGLICH = true;
    SELECTED_TRIGGER = 1;
    return true;
}

}  // namespace exportfile
