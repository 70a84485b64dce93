// SPDX-License-Identifier: GPL-3.0-or-later
#include "compare/update.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "compare/compare.h"

namespace compare {

namespace {

std::string num(std::int32_t n) { return std::to_string(n); }

/// Where a kept column's values go in the updated list.
struct Placement {
    enum class Kind { FieldInfo, HelpText, Name, Further } kind = Kind::Further;
    std::string language;  ///< of a field info or help text; empty: every language's
    std::size_t further = 0;
};

/// The language a field info column belongs to: "Feldinfo[02]" is the second text column's,
/// as WinCC flexible numbers them; a sheet's "FieldInfo [Alarm text]" is every language's.
std::string fieldInfoLanguage(const exportlist::List& list, std::string_view header) {
    const std::size_t open = header.find('[');
    const std::size_t close = header.find(']', open == std::string_view::npos ? 0 : open);
    if (open == std::string_view::npos || close == std::string_view::npos || close == open + 1) return {};
    std::size_t nr = 0;
    for (std::size_t i = open + 1; i < close; ++i) {
        const char c = header[i];
        if (c < '0' || c > '9' || nr > 1000) return {};
        nr = nr * 10 + static_cast<std::size_t>(c - '0');
    }
    return nr >= 1 && nr <= list.languages.size() ? list.languages[nr - 1] : std::string();
}

std::vector<Placement> placements(const exportlist::List& list, std::vector<std::string>& further) {
    std::vector<Placement> out;
    for (const exportlist::Column& c : list.kept) {
        Placement p;
        switch (c.kind) {
            case exportlist::ColumnKind::FieldInfo:
                p.kind = Placement::Kind::FieldInfo;
                p.language = fieldInfoLanguage(list, c.name);
                break;
            case exportlist::ColumnKind::HelpText:
            case exportlist::ColumnKind::InfoText:
                // WinCC flexible's help text is what TIA Portal calls the info text.
                p.kind = Placement::Kind::HelpText;
                p.language = c.language;
                break;
            case exportlist::ColumnKind::Name:
                p.kind = Placement::Kind::Name;
                break;
            case exportlist::ColumnKind::Text:
            case exportlist::ColumnKind::Other:
                p.kind = Placement::Kind::Further;
                p.further = further.size();
                further.push_back(c.name);
                break;
        }
        out.push_back(std::move(p));
    }
    return out;
}

/// The slot of language L among the first `count` of R, 0 when none.
std::int32_t slotOf(const model::WCC_RAM_TYPE& R, std::int32_t count, std::string_view L) {
    for (std::int32_t J = 1; J <= count; ++J)
        if (R.HEADLINE[J].SPRACHE == L) return J;
    return 0;
}

/// A kind of value the target has no place for: counted, said once with the first alarm.
struct Unplaced {
    // Made by a constructor: GCC 12 at -O3 takes a braced Tally for one read uninitialised.
    explicit Unplaced(std::string message) : what(std::move(message)) {}
    Tally tally;
    std::string what;  ///< the message before the first alarm
};

}  // namespace

Update updateList(const model::WCC_RAM_TYPE& R, std::int32_t count, const alarmline::RowParams& p,
                  const exportlist::List& list, Target target, bool keepClasses) {
    Update u;
    const Bindings bindings(list);
    u.duplicates = bindings.duplicates;
    u.firstDuplicate = bindings.firstDuplicate;
    if (u.duplicates > 0) return u;

    // The sources' languages first, in their slots; then the list's that no source carries.
    const std::int32_t sourceLanguages = alarmline::languageCount(R);
    std::int32_t languages = 0;
    for (std::int32_t J = 1; J <= sourceLanguages; ++J) {
        u.R.HEADLINE[++languages].SPRACHE = R.HEADLINE[J].SPRACHE;
        if (std::find(bindings.languages.begin(), bindings.languages.end(), R.HEADLINE[J].SPRACHE.str()) ==
            bindings.languages.end())
            u.newLanguages.push_back(R.HEADLINE[J].SPRACHE);
    }
    std::vector<std::string> overLanguages;
    for (const std::string& L : bindings.languages) {
        if (slotOf(u.R, languages, L) != 0) continue;
        if (languages == model::LANG_MAX) {
            overLanguages.push_back(L);
            continue;
        }
        u.R.HEADLINE[++languages].SPRACHE = L;
        u.keptLanguages.push_back(L);
    }
    u.R.SPRACHE_CNT = languages;

    std::vector<Placement> placed = placements(list, u.R.further);
    const std::string lost = target == Target::Sheet ? " ohne Platz in der TIA-Tabelle nicht geschrieben"
                                                     : " ohne Spalte in der Importdatei nicht geschrieben";
    std::string furtherHeaders;
    for (const std::string& h : u.R.further) furtherHeaders += (furtherHeaders.empty() ? "" : ", ") + h;
    Unplaced names(" Namen (TIA-Tabelle)" + lost);
    Unplaced further(" Werte weiterer Spalten (" + furtherHeaders + ")" + lost);
    Unplaced unknownLanguage(" Feldinfo- oder Hilfetexte einer Sprache ohne Textspalte nicht geschrieben");
    Unplaced overCapacity(" Texte von Sprachen über " + num(model::LANG_MAX) + " nicht geschrieben");
    Unplaced fieldInfos(" Meldungen mit verschiedenen Feldinfos je Sprache: in der TIA-Tabelle nur die erste");
    if (target == Target::ImportFile) u.R.further.clear();

    std::vector<bool> paired(list.B.size(), false);
    const std::int32_t N = std::clamp(count, 0, model::DSET_MAX);
    for (std::int32_t I = 1; I <= N; ++I) {
        if (!alarmline::isAlarm(R, I)) continue;
        u.R.Z_CNT = I;
        model::DSET_TYPE& z = u.R.Z[I];
        const model::DSET_TYPE& from = R.Z[I];
        z.MELDENR = from.MELDENR;
        z.TRIGGERVAR = from.TRIGGERVAR;
        z.TRIGGER_BIT_NR = from.TRIGGER_BIT_NR;
        z.QUITTIERVAR_LESEN = from.QUITTIERVAR_LESEN;
        z.QUITTIERBITLESEN_BIT_NR = from.QUITTIERBITLESEN_BIT_NR;
        z.QUITTIERVAR_SCHREIBEN = from.QUITTIERVAR_SCHREIBEN;
        z.QUITTIERBITSCHREIBEN_BIT_NR = from.QUITTIERBITSCHREIBEN_BIT_NR;
        z.MELDEKLASSE = from.MELDEKLASSE;
        z.PROTOKOLLIERT = from.PROTOKOLLIERT;
        z.name = from.name;
        for (std::int32_t J = 1; J <= sourceLanguages; ++J) z.SPRACHE[J].TXT = from.SPRACHE[J].TXT;

        const alarmline::AlarmLine a = alarmline::lineOf(R, I, p);
        const std::string at = std::string(a.triggerTag) + " Bit " + num(a.triggerBit);
        const std::optional<std::size_t> found = bindings.find(a.triggerTag, a.triggerBit);
        if (!found) {
            u.fresh.add(a.number, at);
            continue;
        }
        paired[*found] = true;
        const exportlist::TWCCIN_ROW& r = *(list.B.begin() + static_cast<std::ptrdiff_t>(*found));

        // What changes: the sources' texts, number and acknowledgement, and the class where
        // the window's is taken.
        bool textDiffers = false;
        for (std::int32_t J = 1; J <= sourceLanguages; ++J) {
            const std::string& L = R.HEADLINE[J].SPRACHE;
            if (std::find(bindings.languages.begin(), bindings.languages.end(), L) == bindings.languages.end())
                continue;
            const std::string* inList = listText(r, L);
            if (a.language(J).TXT != (inList ? *inList : std::string())) textDiffers = true;
        }
        const bool numberDiffers = a.number != r.ALARM_NR;
        const bool classDiffers = !keepClasses && a.alarmClass != r.ALARM_CLASS_STR;
        const bool ackDiffers =
            acknowledgement(a.ackReadTag, a.ackReadBit) != acknowledgement(r.ACK_HMI_STR.str(), r.ACK_HMI_BIT) ||
            acknowledgement(a.ackWriteTag, a.ackWriteBit) != acknowledgement(r.ACK_PLC_STR.str(), r.ACK_PLC_BIT);
        u.textChanged += textDiffers;
        u.numberChanged += numberDiffers;
        u.classChanged += classDiffers;
        u.ackChanged += ackDiffers;
        if (textDiffers || numberDiffers || classDiffers || ackDiffers)
            u.changed.add(a.number, at);
        else
            u.unchanged.add(a.number, at);

        // What only the panel has.
        // Named where the list keeps them, no copy: the rows are written while the list lives.
        if (keepClasses) z.ownClass = r.ALARM_CLASS_STR;
        z.group = r.ALARM_GROUP_STR;
        z.logging = r.REPORTED_STR;
        for (std::int32_t J = sourceLanguages + 1; J <= languages; ++J)
            if (const std::string* t = listText(r, u.R.HEADLINE[J].SPRACHE.str())) z.SPRACHE[J].TXT = *t;
        for (const std::string& L : overLanguages)
            if (const std::string* t = listText(r, L); t && !t->empty()) overCapacity.tally.add(a.number, at);
        for (const exportlist::KeptValue& v : r.kept) {
            const Placement& where = placed[static_cast<std::size_t>(v.column)];
            switch (where.kind) {
                case Placement::Kind::Name:
                    if (target == Target::Sheet)
                        z.name = v.value;
                    else if (v.value != alarmline::defaultName(r.ALARM_NR))
                        names.tally.add(a.number, at);
                    break;
                case Placement::Kind::Further:
                    if (target == Target::Sheet) {
                        z.further.resize(u.R.further.size());
                        z.further[where.further] = v.value;
                    } else {
                        further.tally.add(a.number, at);
                    }
                    break;
                case Placement::Kind::FieldInfo:
                case Placement::Kind::HelpText: {
                    const bool help = where.kind == Placement::Kind::HelpText;
                    if (!help && where.language.empty()) {
                        z.fieldInfo = model::SharedName::of(v.value);
                        break;
                    }
                    const std::int32_t J = slotOf(u.R, languages, where.language);
                    if (J == 0) {
                        if (std::find(overLanguages.begin(), overLanguages.end(), where.language) !=
                            overLanguages.end())
                            overCapacity.tally.add(a.number, at);
                        else
                            unknownLanguage.tally.add(a.number, at);
                        break;
                    }
                    (help ? z.SPRACHE[J].HILFETEXT : z.SPRACHE[J].FELDINFO) = model::SharedName::of(v.value);
                    break;
                }
            }
        }
        if (target == Target::Sheet && z.fieldInfo.empty()) {
            // A sheet has one field info for all languages: the first language's, when the
            // others' are none or the same.
            for (std::int32_t J = 1; J <= languages; ++J) {
                const std::string& f = z.SPRACHE[J].FELDINFO;
                if (f.empty()) continue;
                if (z.fieldInfo.empty()) {
                    z.fieldInfo = f;
                } else if (f != z.fieldInfo) {
                    fieldInfos.tally.add(a.number, at);
                    break;
                }
            }
        }
    }
    std::size_t k = 0;
    for (const exportlist::TWCCIN_ROW& r : list.B)
        if (!paired[k++]) u.onlyInList.add(r.ALARM_NR, r.TRIGGER_STR.str() + " Bit " + num(r.TRIGGER_NR));

    for (const Unplaced* kind : {&names, &further, &unknownLanguage, &overCapacity, &fieldInfos})
        if (kind->tally.count > 0)
            u.losses.push_back(num(kind->tally.count) + kind->what + ", zuerst Meldung " + num(kind->tally.first) +
                               " (" + kind->tally.where + ")");
    if (!overLanguages.empty())
        u.losses.push_back(num(static_cast<std::int32_t>(overLanguages.size())) + " Sprachen der Alarmliste über " +
                           num(model::LANG_MAX) + " nicht geschrieben, zuerst " + overLanguages.front());
    return u;
}

std::string updateSummary(const Update& u) {
    std::string s =
        num(u.fresh.count) + " neu, " + num(u.changed.count) + " geändert, " + num(u.unchanged.count) + " unverändert";
    if (u.onlyInList.count > 0) s += ", " + num(u.onlyInList.count) + " nur in der Alarmliste";
    return s;
}

std::vector<std::string> updateLines(const Update& u) {
    std::vector<std::string> lines;
    const auto first = [](const Tally& t) { return "zuerst Meldung " + num(t.first) + " (" + t.where + ")"; };
    if (u.fresh.count > 0) lines.push_back("Neu: " + num(u.fresh.count) + " Meldungen, " + first(u.fresh));
    if (u.changed.count > 0) {
        std::string kinds;
        for (const auto& [n, what] : {std::pair{u.textChanged, "Text"}, std::pair{u.numberChanged, "Meldenummer"},
                                      std::pair{u.classChanged, "Meldeklasse"}, std::pair{u.ackChanged, "Quittierung"}})
            if (n > 0) kinds += (kinds.empty() ? "" : ", ") + num(n) + " " + what;
        lines.push_back("Geändert: " + num(u.changed.count) + " Meldungen (" + kinds + "), " + first(u.changed));
    }
    if (u.onlyInList.count > 0)
        lines.push_back("Nur in der Alarmliste, nicht geschrieben: " + num(u.onlyInList.count) + " Meldungen, " +
                        first(u.onlyInList));
    const auto joined = [](const std::vector<std::string>& v) {
        std::string s;
        for (const std::string& L : v) s += (s.empty() ? "" : ", ") + L;
        return s;
    };
    if (!u.newLanguages.empty()) lines.push_back("Sprachen neu in der Alarmliste: " + joined(u.newLanguages));
    if (!u.keptLanguages.empty())
        lines.push_back("Sprachen nur in der Alarmliste, mit ihren Texten behalten: " + joined(u.keptLanguages));
    return lines;
}

}  // namespace compare
