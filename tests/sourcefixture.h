// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// STL alarm sources for the tests, in the layout the program writes: the block head with
// its header comment, the element lines, the block's end. Text is 8-bit (Windows-1252), the
// lines end in CR LF.

#include <functional>
#include <string>
#include <vector>

namespace sourcefixture {

/// The header comment's values, as the new-source window's defaults give them.
struct Header {
    std::string count = "16";
    std::string language = "de-DE";
    std::string first = "1";
    std::string alarmClass = "Alarms";
    std::string trigger = "PT_St\xF6rmeldungen  1";
    std::string triggerStart = "0";
    std::string ackReadTag = "NONE";
    std::string ackReadStart = "NONE";
    std::string ackWriteStart = "NONE";
};

/// The lines from DATA_BLOCK to STRUCT.
inline std::vector<std::string> headLines(const Header& h = {}) {
    return {"DATA_BLOCK DB 92",
            "TITLE = Stoermeldungen",
            "//Velkamorin_BEGIN",
            "//  Meldeklasse \"" + h.alarmClass + "\"",
            "//  Meldungsanzahl " + h.count,
            "//  Sprache \"" + h.language + "\"",
            "//  Meldenummer-Start " + h.first,
            "//  Trigger_Var_Name \"" + h.trigger + "\"",
            "//  Triggerbit-Start " + h.triggerStart,
            "//  QuitLesen_Var_Name \"" + h.ackReadTag + "\"",
            "//  QuitLesen-Start " + h.ackReadStart,
            "//  QuitSchreiben-Start " + h.ackWriteStart,
            "//Velkamorin_END",
            "//",
            "//",
            "//",
            "//",
            "VERSION : 0.1",
            "",
            "",
            "STRUCT"};
}

/// The lines after the elements.
inline std::vector<std::string> tailLines() { return {"  END_STRUCT ;", "", "", "BEGIN", "END_DATA_BLOCK", "", ""}; }

/// One BOOL element with its comment.
inline std::string element(const std::string& name, const std::string& comment) {
    return "   " + name + " : BOOL ; //" + comment;
}

/// `n` elements, element k (from 1) named `name(k)` with the comment `comment(k)`.
inline std::vector<std::string> elements(int n, const std::function<std::string(int)>& name,
                                         const std::function<std::string(int)>& comment) {
    std::vector<std::string> v;
    for (int k = 1; k <= n; ++k) v.push_back(element(name(k), comment(k)));
    return v;
}

/// The sixteen element numbers in the order a generated source lists them: the two bytes of
/// each word swapped.
inline constexpr int SIXTEEN_AS_WRITTEN[16] = {9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8};

/// A number in four digits, as the element names carry it.
inline std::string fourDigits(int n) {
    std::string s = std::to_string(n);
    return s.size() < 4 ? std::string(4 - s.size(), '0') + s : s;
}

/// Sixteen elements in written order, named `prefix` and the number, with `comment(number)`.
inline std::vector<std::string> sixteenAsWritten(const std::string& prefix,
                                                 const std::function<std::string(int)>& comment) {
    std::vector<std::string> v;
    for (const int n : SIXTEEN_AS_WRITTEN) v.push_back(element(prefix + fourDigits(n), comment(n)));
    return v;
}

/// Each line followed by CR LF.
inline std::string crlf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) (s += l) += "\r\n";
    return s;
}

/// A whole source: head, the element lines, tail.
inline std::string source(const Header& h, const std::vector<std::string>& elementLines) {
    return crlf(headLines(h)) + crlf(elementLines) + crlf(tailLines());
}

}  // namespace sourcefixture
