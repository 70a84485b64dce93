// SPDX-License-Identifier: GPL-3.0-or-later
#include "compare/compare.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

namespace compare {

namespace {

std::string num(std::int32_t n) { return std::to_string(n); }

/// The key of the binding: the tag's bytes, a zero byte no tag holds, the bit.
std::string bindingKey(std::string_view tag, std::int32_t bit) {
    std::string key;
    key.reserve(tag.size() + 12);
    key.append(tag);
    key += '\0';
    key += num(bit);
    return key;
}

/// The report's groups, in their order; the fields of an alarm make one group.
constexpr std::size_t Groups = 5;
std::size_t groupOf(Kind k) {
    switch (k) {
        case Kind::OnlyInSource:
            return 0;
        case Kind::OnlyInList:
            return 1;
        case Kind::Text:
            return 2;
        case Kind::Number:
        case Kind::Class:
        case Kind::AckRead:
        case Kind::AckWrite:
            return 3;
        case Kind::LanguageOnlyInSource:
        case Kind::LanguageOnlyInList:
            return 4;
    }
    return 3;
}

}  // namespace

Bindings::Bindings(const exportlist::List& list) {
    byBinding_.reserve(list.B.size());
    std::size_t at = 0;
    for (const exportlist::TWCCIN_ROW& r : list.B) {
        if (!byBinding_.emplace(bindingKey(r.TRIGGER_STR.str(), r.TRIGGER_NR), at++).second && duplicates++ == 0)
            firstDuplicate = r.ALARM_NR;
        blockClass_.emplace(r.TRIGGER_STR, r.ALARM_CLASS_STR);
        for (std::int32_t k = 1; k <= r.LAND_CNT && k <= model::LANG_MAX; ++k) {
            const std::string& L = r.TXT[k].LAND;
            if (std::find(languages.begin(), languages.end(), L) == languages.end()) languages.push_back(L);
        }
    }
}

const std::string& Bindings::blockClass(const std::string& tag) const {
    static const std::string none;
    const auto it = blockClass_.find(tag);
    return it != blockClass_.end() ? it->second : none;
}

std::optional<std::size_t> Bindings::find(std::string_view tag, std::int32_t bit) const {
    const auto found = byBinding_.find(bindingKey(tag, bit));
    if (found == byBinding_.end()) return std::nullopt;
    return found->second;
}

const std::string* listText(const exportlist::TWCCIN_ROW& r, std::string_view L) {
    for (std::int32_t k = 1; k <= r.LAND_CNT && k <= model::LANG_MAX; ++k)
        if (r.TXT[k].LAND == L) return &r.TXT[k].TXT;
    return nullptr;
}

std::string acknowledgement(std::string_view tag, std::int32_t bit) {
    if (tag.empty()) return {};
    return std::string(tag) + " Bit " + num(bit);
}

Result compareLists(const model::WCC_RAM_TYPE& R, std::int32_t count, const alarmline::RowParams& p,
                    const exportlist::List& list) {
    Result result;
    // A second alarm on one bit makes the list no panel's own.
    const Bindings bindings(list);
    result.duplicates = bindings.duplicates;
    result.firstDuplicate = bindings.firstDuplicate;
    if (result.duplicates > 0) return result;
    const std::vector<std::string>& listLanguages = bindings.languages;

    std::array<std::vector<Difference>, Groups> groups;
    const auto differ = [&](Difference d) { groups[groupOf(d.kind)].push_back(std::move(d)); };

    // Texts are compared in the languages both sides have; the others are one difference each.
    const std::int32_t languages = alarmline::languageCount(R);
    std::vector<std::int32_t> common;  // source language slots the list has too
    for (std::int32_t J = 1; J <= languages; ++J) {
        const std::string& L = alarmline::languageCode(R, J);
        if (std::find(listLanguages.begin(), listLanguages.end(), L) != listLanguages.end())
            common.push_back(J);
        else
            differ({Kind::LanguageOnlyInSource, {}, 0, 0, 0, L, L, {}});
    }
    for (const std::string& L : listLanguages) {
        bool inSource = false;
        for (std::int32_t J = 1; J <= languages && !inSource; ++J) inSource = alarmline::languageCode(R, J) == L;
        if (!inSource) differ({Kind::LanguageOnlyInList, {}, 0, 0, 0, L, {}, L});
    }

    std::vector<bool> paired(list.B.size(), false);
    const std::int32_t N = std::clamp(count, 0, model::DSET_MAX);
    for (std::int32_t I = 1; I <= N; ++I) {
        if (!alarmline::isAlarm(R, I)) continue;  // a bit that is no alarm has no line
        const alarmline::AlarmLine a = alarmline::lineOf(R, I, p);
        const std::string tag(a.triggerTag);
        const std::optional<std::size_t> found = bindings.find(a.triggerTag, a.triggerBit);
        if (!found) {
            differ({Kind::OnlyInSource, tag, a.triggerBit, a.number, 0, {}, {}, {}});
            continue;
        }
        const exportlist::TWCCIN_ROW& r = *(list.B.begin() + static_cast<std::ptrdiff_t>(*found));
        paired[*found] = true;
        ++result.paired;
        const auto field = [&](Kind k, std::string source, std::string inList) {
            if (source != inList)
                differ({k, tag, a.triggerBit, a.number, r.ALARM_NR, {}, std::move(source), std::move(inList)});
        };
        for (const std::int32_t J : common) {
            const std::string& L = alarmline::languageCode(R, J);
            const std::string& sourceText = a.language(J).TXT;
            const std::string* text = listText(r, L);
            const std::string& inList = text != nullptr ? *text : std::string();
            if (sourceText != inList)
                differ({Kind::Text, tag, a.triggerBit, a.number, r.ALARM_NR, L, sourceText, inList});
        }
        if (a.number != r.ALARM_NR) field(Kind::Number, num(a.number), num(r.ALARM_NR));
        // A class of the alarm's own is the panel's: the source carries its block's class.
        if (r.ALARM_CLASS_STR == bindings.blockClass(r.TRIGGER_STR))
            field(Kind::Class, std::string(a.alarmClass), r.ALARM_CLASS_STR);
        field(Kind::AckRead, acknowledgement(a.ackReadTag, a.ackReadBit),
              acknowledgement(r.ACK_HMI_STR.str(), r.ACK_HMI_BIT));
        field(Kind::AckWrite, acknowledgement(a.ackWriteTag, a.ackWriteBit),
              acknowledgement(r.ACK_PLC_STR.str(), r.ACK_PLC_BIT));
    }
    std::size_t at = 0;
    for (const exportlist::TWCCIN_ROW& r : list.B)
        if (!paired[at++]) differ({Kind::OnlyInList, r.TRIGGER_STR, r.TRIGGER_NR, 0, r.ALARM_NR, {}, {}, {}});
    for (auto& g : groups)
        for (Difference& d : g) result.differences.push_back(std::move(d));
    return result;
}

std::vector<std::string> reportLines(const Result& r) {
    std::vector<std::string> lines;
    if (r.duplicates > 0) return lines;
    if (r.inStep()) {
        lines.push_back("Abgleich: in Übereinstimmung (" + num(r.paired) + " Meldungen)");
        return lines;
    }
    std::array<std::int32_t, Groups> counts{};
    for (const Difference& d : r.differences) ++counts[groupOf(d.kind)];
    // Only the groups that differ, the texts first: one line that fits the feedback line.
    struct Said {
        std::size_t group;
        const char* one;
        const char* many;
    };
    static constexpr Said said[] = {
        {2, " Text verschieden", " Texte verschieden"},
        {3, " Meldenummer, Klasse oder Quittierung verschieden", " Meldenummer, Klasse oder Quittierung verschieden"},
        {0, " nur in den AWL-Quellen", " nur in den AWL-Quellen"},
        {1, " nur in der Alarmliste", " nur in der Alarmliste"},
        {4, " Sprache nur auf einer Seite", " Sprachen nur auf einer Seite"},
    };
    std::string summary = "Abgleich: ";
    bool first = true;
    for (const Said& s : said) {
        const std::int32_t n = counts[s.group];
        if (n == 0) continue;
        summary += (first ? "" : ", ") + num(n) + (n == 1 ? s.one : s.many);
        first = false;
    }
    lines.push_back(summary + " (" + num(r.paired) + " Meldungen auf beiden Seiten)");
    static const std::array<const char*, Groups> titles = {
        "Nur in den AWL-Quellen", "Nur in der Alarmliste", "Text verschieden",
        "Meldenummer, Klasse oder Quittierung verschieden", "Sprachen nur auf einer Seite"};
    const auto quoted = [](const std::string& s) { return "»" + s + "«"; };
    const auto shown = [&](const std::string& s) { return s.empty() ? std::string("keine") : quoted(s); };
    std::size_t group = Groups;
    for (const Difference& d : r.differences) {
        if (groupOf(d.kind) != group) {
            group = groupOf(d.kind);
            lines.push_back(std::string(titles[group]) + " (" + num(counts[group]) + "):");
        }
        const std::string binding = d.triggerTag + " Bit " + num(d.triggerBit);
        const std::string alarm = "Meldung " + num(d.sourceNumber != 0 ? d.sourceNumber : d.listNumber);
        switch (d.kind) {
            case Kind::OnlyInSource:
            case Kind::OnlyInList:
                lines.push_back("  " + alarm + ": " + binding);
                break;
            case Kind::Text:
                lines.push_back("  " + alarm + " (" + binding + "), " + d.language + ": AWL " + quoted(d.sourceValue) +
                                " / Alarmliste " + quoted(d.listValue));
                break;
            case Kind::Number:
                lines.push_back("  " + binding + ", Meldenummer: AWL " + d.sourceValue + " / Alarmliste " +
                                d.listValue);
                break;
            case Kind::Class:
                lines.push_back("  " + alarm + " (" + binding + "), Meldeklasse: AWL " + quoted(d.sourceValue) +
                                " / Alarmliste " + quoted(d.listValue));
                break;
            case Kind::AckRead:
            case Kind::AckWrite:
                lines.push_back("  " + alarm + " (" + binding + "), " +
                                (d.kind == Kind::AckRead ? "Quittiervariable lesen" : "Quittiervariable schreiben") +
                                ": AWL " + shown(d.sourceValue) + " / Alarmliste " + shown(d.listValue));
                break;
            case Kind::LanguageOnlyInSource:
                lines.push_back("  " + d.language + ": nur in den AWL-Quellen");
                break;
            case Kind::LanguageOnlyInList:
                lines.push_back("  " + d.language + ": nur in der Alarmliste");
                break;
        }
    }
    return lines;
}

namespace {

const char* kindName(Kind k) {
    switch (k) {
        case Kind::OnlyInSource:
            return "nur AWL-Quelle";
        case Kind::OnlyInList:
            return "nur Alarmliste";
        case Kind::Text:
            return "Text";
        case Kind::Number:
            return "Meldenummer";
        case Kind::Class:
            return "Meldeklasse";
        case Kind::AckRead:
            return "Quittiervariable lesen";
        case Kind::AckWrite:
            return "Quittiervariable schreiben";
        case Kind::LanguageOnlyInSource:
            return "Sprache nur AWL-Quelle";
        case Kind::LanguageOnlyInList:
            return "Sprache nur Alarmliste";
    }
    return "";
}

/// One cell: quoted when it holds the separator, a quote or a line break. A text a
/// spreadsheet would take for a formula (=, +, -, @ first) gets an apostrophe before it, which
/// the spreadsheet shows as plain text.
void appendCell(std::string& row, std::string_view v) {
    std::string cell;
    if (!v.empty() && (v[0] == '=' || v[0] == '+' || v[0] == '-' || v[0] == '@' || v[0] == '\t' || v[0] == '\r'))
        cell += '\'';
    cell.append(v);
    if (cell.find_first_of(";\"\r\n") != std::string::npos) {
        row += '"';
        for (const char c : cell) {
            if (c == '"') row += '"';
            row += c;
        }
        row += '"';
    } else {
        row += cell;
    }
}

}  // namespace

void saveReport(text::FileSystem& fs, const std::string& path, const Result& r) {
    text::BufferedWriter out(fs.create(path));
    out.write("\xEF\xBB\xBF");
    out.write("Art;Triggervariable;Bit;Meldenummer AWL;Meldenummer Alarmliste;Sprache;Wert AWL;Wert Alarmliste\r\n");
    std::string row;
    for (const Difference& d : r.differences) {
        row.clear();
        const bool language = d.kind == Kind::LanguageOnlyInSource || d.kind == Kind::LanguageOnlyInList;
        const auto number = [](std::int32_t n) { return n != 0 ? num(n) : std::string(); };
        for (const std::string& cell :
             {std::string(kindName(d.kind)), d.triggerTag, language ? std::string() : num(d.triggerBit),
              number(d.sourceNumber), number(d.listNumber), d.language, d.sourceValue, d.listValue}) {
            appendCell(row, cell);
            row += ';';
        }
        row.back() = '\r';
        row += '\n';
        out.write(row);
    }
    out.close();
}

}  // namespace compare
