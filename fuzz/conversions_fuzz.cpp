// SPDX-License-Identifier: GPL-3.0-or-later
// The conversions between UTF-8 and the file encodings, and the 8-bit and UTF-16 line
// readers, on arbitrary bytes: the bytes are taken as UTF-8, as Windows-1252, as UTF-16LE
// units and as a file.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzzutil.h"
#include "text/rawwidestr.h"
#include "text/stringc.h"
#include "text/textfile.h"

namespace {

using fuzzutil::check;

/// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no
/// surrogates, nothing above U+10FFFF.
bool validUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07u;
        } else {
            return false;
        }
        if (s.size() - i <= n) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0u) != 0x80u) return false;
            cp = (cp << 6) | (b & 0x3Fu);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

/// The characters of well-formed UTF-8: the bytes that are no continuation byte.
std::size_t codePointsOf(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u; }));
}

/// The codes 0x80..0x9F that have a character in the Windows-1252 table: all but five.
bool cp1252Only(unsigned char b) { return b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D; }

/// An 8-bit text after the trip through UTF-8 and back to Windows-1252: codes without a
/// character are gone, 0xA0 is a plain space.
std::string afterRoundTrip(std::string_view x) {
    std::string out;
    for (const char ch : x) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b <= 0x9F) {
            if (cp1252Only(b)) out.push_back(ch);
        } else if (b == 0xA0) {
            out.push_back(' ');
        } else if (b != 0xAD) {
            out.push_back(ch);
        }
    }
    return out;
}

/// Whether a character of more than one byte has an entry in the table.
bool inTable(std::string_view ch, const text::TCODETRATAB& T) {
    for (const std::string_view e : T)
        if (e == ch) return true;
    return false;
}

/// UTF-8 to Windows-1252: one byte per character, ASCII and lone bytes unchanged, every other
/// character its table code or "?" when the table does not hold it.
void checkToEightBit(std::string_view s) {
    const std::string cp = text::UTF8TOCP1252STRING(s);
    std::size_t idx = 0;
    std::size_t n = 0;
    std::size_t missing = 0;
    while (idx < s.size()) {
        const std::size_t before = idx;
        std::size_t len = 0;
        const std::string ch = text::UTF8CHAR(s, idx, len);
        check(idx > before && len >= 1 && len <= 8 && idx - before == len, "UTF8CHAR advances by LEN, 1..8 bytes");
        check(ch == s.substr(before, len), "UTF8CHAR returns the bytes it passed");
        check(n < cp.size(), "one 8-bit byte per character");
        const auto code = static_cast<unsigned char>(cp[n]);
        if (len == 1) {
            check(cp[n] == ch[0], "a one-byte character stays as it is");
        } else if (code == '?') {
            check(!inTable(ch, text::CP1252), "only a character outside the table becomes ?");
            if (missing++ == 0)
                check(text::firstUnwritable(s, text::CP1252) == ch, "the first character lost is named");
        } else {
            check(code >= 0x80 && text::CP1252[static_cast<std::size_t>(code - 0x80)] == ch,
                  "a character becomes its table code");
        }
        ++n;
    }
    check(n == cp.size(), "one 8-bit byte per character");
    check(text::unwritableCount(s, text::CP1252) == missing, "unwritableCount counts the characters lost");
    if (missing == 0) check(text::firstUnwritable(s, text::CP1252).empty(), "nothing lost, nothing named");
}

/// UTF-16LE of UTF-8 by the encodings' definitions: each well-formed character as its unit or
/// surrogate pair, each byte that starts none as "?"; and the same cut as well-formed UTF-8.
void checkToUtf16(std::string_view s) {
    std::string utf16;
    std::string utf8;
    std::size_t malformed = 0;
    std::optional<unsigned char> firstMalformed;
    const auto unit = [&utf16](std::uint32_t u) {
        utf16 += static_cast<char>(u & 0xFF);
        utf16 += static_cast<char>(u >> 8);
    };
    for (std::size_t i = 0; i < s.size();) {
        // The longest prefix that validUtf8 takes is the character, when it is one.
        std::size_t len = 0;
        for (std::size_t k = 1; k <= 4 && i + k <= s.size(); ++k)
            if (validUtf8(s.substr(i, k))) {
                len = k;
                break;
            }
        if (len == 0) {
            unit('?');
            utf8 += '?';
            if (malformed++ == 0) firstMalformed = static_cast<unsigned char>(s[i]);
            ++i;
            continue;
        }
        const std::string_view ch = s.substr(i, len);
        std::uint32_t cp =
            len == 1 ? static_cast<unsigned char>(ch[0]) : static_cast<unsigned char>(ch[0]) & (0x7Fu >> len);
        for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(ch[k]) & 0x3Fu);
        if (cp < 0x10000) {
            unit(cp);
        } else {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        utf8 += ch;
        i += len;
    }
    check(text::UTF8TOMS16STRING(s) == utf16, "UTF-16 holds each character, ? for each byte without one");
    check(utf16.size() <= 2 * s.size(), "UTF-16 takes at most two bytes per UTF-8 byte");
    std::string out(s.size(), '\0');
    std::size_t missing = 0;
    out.resize(static_cast<std::size_t>(text::putUtf8AsUtf8(s, out.data(), &missing) - out.data()));
    check(out == utf8 && validUtf8(out), "UTF-8 keeps each character, ? for each byte without one");
    check(missing == malformed && text::malformedUtf8Count(s) == malformed, "the bytes without a character counted");
    check(text::firstMalformedUtf8(s) == firstMalformed, "the first byte without a character named");
}

void checkFromEightBit(std::string_view x) {
    const std::string u = text::CP1252TOUTF8STRING(x);
    check(validUtf8(u), "CP1252TOUTF8STRING gives well-formed UTF-8");
    check(text::UTF8TOCP1252STRING(u) == afterRoundTrip(x), "Windows-1252 survives the trip through UTF-8");
    check(text::UTF8TOMS16STRING(u).size() == 2 * codePointsOf(u),
          "a text read from a source has every character in UTF-16");
}

/// A code point as UTF-8, by the encoding's definition.
std::string utf8Of(std::uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

/// A UTF-16 line converts after a leading byte-order mark: a unit up to U+00FF as that
/// code of the Windows-1252 table, a surrogate pair as its character, a lone surrogate as
/// "?", every other unit as its character. Back to Windows-1252 the table's characters
/// keep their code and every other character is one "?".
void checkFromUtf16(std::string_view x) {
    static text::TRAWWIDESTRING w;
    text::RWIDESTR_DELETE(w);
    for (std::size_t i = 0; i + 1 < x.size(); i += 2)
        text::RWIDESTR_ADD(w, static_cast<std::uint16_t>(static_cast<unsigned char>(x[i]) |
                                                         static_cast<unsigned char>(x[i + 1]) << 8));
    check(static_cast<std::size_t>(w.LEN) == std::min(x.size() / 2, static_cast<std::size_t>(text::RAW_WIDESTR_MAX)),
          "RWIDESTR_ADD keeps up to RAW_WIDESTR_MAX units");
    // Per code, built once: the Windows-1252 reading of a unit up to U+00FF, and the table.
    static const std::vector<std::string> low = [] {
        std::vector<std::string> t;
        for (int c = 0; c < 256; ++c) t.push_back(text::CP1252TOUTF8STRING(std::string(1, static_cast<char>(c))));
        return t;
    }();
    static const std::map<std::string, char, std::less<>> table = [] {
        std::map<std::string, char, std::less<>> t;
        for (int c = 0xFF; c >= 0x80; --c)  // downwards, so the lowest code wins
            if (!text::CP1252[static_cast<std::size_t>(c - 0x80)].empty())
                t[std::string(text::CP1252[static_cast<std::size_t>(c - 0x80)])] = static_cast<char>(c);
        return t;
    }();
    std::string expected;
    std::string cp1252;
    const auto isHigh = [](std::uint16_t u) { return u >= 0xD800 && u <= 0xDBFF; };
    const auto isLow = [](std::uint16_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
    for (std::int32_t i = w.LEN > 0 && w.W[0] == 0xFEFF ? 1 : 0; i < w.LEN; ++i) {
        const std::uint16_t u = w.W[static_cast<std::size_t>(i)];
        std::string ch;
        if (u <= 0xFF) {
            ch = low[u];
        } else if (isHigh(u) && i + 1 < w.LEN && isLow(w.W[static_cast<std::size_t>(i + 1)])) {
            ch = utf8Of(0x10000 + ((u - 0xD800u) << 10) + (w.W[static_cast<std::size_t>(++i)] - 0xDC00u));
        } else if (isHigh(u) || isLow(u)) {
            ch = "?";
        } else {
            ch = utf8Of(u);
        }
        expected += ch;
        if (ch.size() == 1) {
            cp1252 += ch;
        } else if (!ch.empty()) {
            const auto e = table.find(ch);
            cp1252 += e == table.end() ? '?' : e->second;
        }
    }
    const std::string u = text::WIN16TOUTF8STRING(w);
    check(u == expected, "WIN16TOUTF8STRING reads each unit or pair as its character");
    check(validUtf8(u), "WIN16TOUTF8STRING gives well-formed UTF-8");
    check(text::UTF8TOCP1252STRING(u) == cp1252, "an export text goes into a source by the Windows-1252 table");
}

/// 8-bit lines: CR LF, LF or a lone CR ends a line; 0x1A ends the file.
std::vector<std::string> linesOf8(std::string_view x) {
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < x.size()) {
        const std::size_t end = x.find_first_of("\r\n\x1a", i);
        if (end == std::string_view::npos) {
            lines.emplace_back(x.substr(i));
            break;
        }
        if (x[end] == '\x1a') {
            if (end > i) lines.emplace_back(x.substr(i, end - i));
            break;
        }
        lines.emplace_back(x.substr(i, end - i));
        i = end + 1;
        if (x[end] == '\r' && i < x.size() && x[i] == '\n') ++i;
    }
    return lines;
}

/// UTF-16LE lines: the unit CR ends a line and the unit after it is dropped unseen; the
/// unit LF ends a line; units past RAW_WIDESTR_MAX are dropped; a lone last byte is ignored.
std::vector<std::vector<std::uint16_t>> linesOf16(std::string_view x) {
    std::vector<std::vector<std::uint16_t>> lines;
    std::size_t i = 0;
    while (i < x.size()) {
        std::vector<std::uint16_t> line;
        while (i < x.size()) {
            if (x.size() - i == 1) {
                i = x.size();
                break;
            }
            const auto a = static_cast<unsigned char>(x[i]);
            const auto b = static_cast<unsigned char>(x[i + 1]);
            i += 2;
            if (a == 0x0D && b == 0) {
                i = std::min(i + 2, x.size());
                break;
            }
            if (a == 0x0A && b == 0) break;
            if (line.size() < static_cast<std::size_t>(text::RAW_WIDESTR_MAX))
                line.push_back(static_cast<std::uint16_t>(b << 8 | a));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

void checkLineReaders(std::string_view x) {
    {
        text::BufferedReader in(std::make_unique<fuzzutil::ChunkedInput>(x));
        std::vector<std::string> got;
        std::string line;
        while (in.readLine8(line)) got.push_back(line);
        check(got == linesOf8(x), "readLine8 splits the lines");
        check(in.eof(), "readLine8 reads to the end");
    }
    {
        static text::TRAWWIDESTRING w;
        text::BufferedReader in(std::make_unique<fuzzutil::ChunkedInput>(x));
        const auto expected = linesOf16(x);
        std::size_t n = 0;
        while (!in.eof()) {
            const std::int32_t len = text::MS16READLN(in, w);
            check(len == w.LEN && len >= 0 && len <= text::RAW_WIDESTR_MAX, "MS16READLN returns LEN");
            check(n < expected.size(), "MS16READLN reads no more lines than the file has");
            const auto& e = expected[n];
            check(std::equal(e.begin(), e.end(), w.W.begin(), w.W.begin() + len) &&
                      e.size() == static_cast<std::size_t>(len),
                  "MS16READLN reads the units of the line");
            ++n;
        }
        check(n == expected.size(), "MS16READLN reads every line");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view x = fuzzutil::bytesOf(data, size);
    checkToEightBit(x);
    checkToUtf16(x);
    checkFromEightBit(x);
    checkFromUtf16(x);
    checkLineReaders(x);
    return 0;
}
