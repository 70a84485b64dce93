// SPDX-License-Identifier: GPL-3.0-or-later
// The workbook's small parts: where the worksheet DiscreteAlarms is, the shared texts and
// which cell formats are dates.

#include <algorithm>
#include <cstring>

#include "workbook/reading.h"

namespace workbook::detail {

std::string partName(std::string_view target) {
    std::string path =
        target.empty() || target.front() != '/' ? "xl/" + std::string(target) : std::string(target.substr(1));
    std::vector<std::string> segments;
    std::size_t from = 0;
    while (from <= path.size()) {
        const std::size_t slash = std::min(path.find('/', from), path.size());
        const std::string seg = path.substr(from, slash - from);
        if (seg == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!seg.empty() && seg != ".") {
            segments.push_back(seg);
        }
        from = slash + 1;
    }
    std::string name;
    for (const std::string& seg : segments) name += (name.empty() ? "" : "/") + seg;
    return name;
}

// ---- xl/_rels/workbook.xml.rels and xl/workbook.xml

void Relations::start(std::string_view name, const char** attrs) {
    if (name != "Relationship") return;
    const char* id = attribute(attrs, "Id");
    const char* type = attribute(attrs, "Type");
    const char* target = attribute(attrs, "Target");
    if (target == nullptr) return;
    if (id != nullptr) targetById.emplace(id, target);
    const std::string_view t = type != nullptr ? type : "";
    if (t.size() >= 14 && t.substr(t.size() - 14) == "/sharedStrings") sharedStrings = target;
    if (t.size() >= 7 && t.substr(t.size() - 7) == "/styles") styles = target;
}

void SheetList::start(std::string_view name, const char** attrs) {
    if (name != "sheet" || relation) return;
    const char* sheetName = attribute(attrs, "name");
    const char* id = attribute(attrs, "id");
    if (sheetName != nullptr && sheetName == SHEET_NAME) relation = id != nullptr ? id : "";
}

// ---- xl/sharedStrings.xml

void SharedStrings::start(std::string_view name, const char**) {
    if (name == "si") {
        inSi_ = true;
        current_.clear();
    } else if (name == "rPh") {
        ++phonetic_;  // the reading aid of East Asian texts is no part of the text
    } else if (name == "t") {
        inT_ = inSi_ && phonetic_ == 0;
    }
}

void SharedStrings::end(std::string_view name) {
    if (name == "t") {
        inT_ = false;
    } else if (name == "rPh") {
        if (phonetic_ > 0) --phonetic_;
    } else if (name == "si" && inSi_) {
        inSi_ = false;
        if (strings.size() >= max_) {
            tooMany = true;
            stop();
            return;
        }
        Unreadable lost;
        strings.push_back(decodeEscapes(current_, &lost));
        if (lost.any()) unreadable.emplace(strings.size() - 1, lost);
    }
}

void SharedStrings::text(std::string_view s) {
    if (inT_) current_ += s;
}

// ---- xl/styles.xml

bool isDateCode(std::string_view code) {
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            quoted = c != '"';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;  // the next character is shown or padded, not interpreted
        } else if (c == '[') {
            const std::size_t close = code.find(']', i);
            if (close == std::string_view::npos) return false;
            const std::string_view inside = code.substr(i + 1, close - i - 1);
            // [h], [mm], [ss]: elapsed time; colours and conditions are not
            if (!inside.empty() && std::strchr("hHmMsS", inside.front()) != nullptr &&
                inside.find_first_not_of(inside.front()) == std::string_view::npos)
                return true;
            i = close;
        } else if (std::strchr("dDmMyYhHsSeEgGbB", c) != nullptr) {
            // "General" is the one format word with such letters that is no date
            if ((c == 'G' || c == 'g') && code.substr(i, 7).size() == 7) {
                std::string word(code.substr(i, 7));
                std::transform(word.begin(), word.end(), word.begin(),
                               [](char ch) { return static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch); });
                if (word == "general") {
                    i += 6;
                    continue;
                }
            }
            if (c == 'e' || c == 'E') {
                // the exponent of a scientific format, "E+" or "E-"
                if (i + 1 < code.size() && (code[i + 1] == '+' || code[i + 1] == '-')) continue;
            }
            return true;
        }
    }
    return false;
}

void Styles::start(std::string_view name, const char** attrs) {
    if (name == "numFmt") {
        const char* id = attribute(attrs, "numFmtId");
        const char* code = attribute(attrs, "formatCode");
        if (id != nullptr && code != nullptr)
            if (const auto n = unsignedNumber(id)) customIsDate[*n] = isDateCode(code);
    } else if (name == "cellXfs") {
        inCellXfs_ = true;
    } else if (name == "xf" && inCellXfs_) {
        const char* id = attribute(attrs, "numFmtId");
        cellFormats.push_back(id != nullptr ? unsignedNumber(id).value_or(0) : 0);
    }
}

void Styles::end(std::string_view name) {
    if (name == "cellXfs") inCellXfs_ = false;
}

bool Styles::isDate(std::int64_t style) const {
    if (style < 0 || static_cast<std::size_t>(style) >= cellFormats.size()) return false;
    const std::int64_t id = cellFormats[static_cast<std::size_t>(style)];
    const auto custom = customIsDate.find(id);
    if (custom != customIsDate.end()) return custom->second;
    // Excel's built-in date and time formats
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

}  // namespace workbook::detail
