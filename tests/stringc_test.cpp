// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/stringc.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace text;

namespace {

// UTF-8 of a code point below U+0800, written out by hand so the tables are checked
// against something other than themselves.
std::string utf8Of(char32_t cp) {
    if (cp < 0x80) return std::string(1, static_cast<char>(cp));
    if (cp < 0x800) return {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
    return {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
            static_cast<char>(0x80 | (cp & 0x3F))};
}

std::string ms16Of(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

TRAWWIDESTRING wide(const std::vector<std::uint16_t>& units) {
    TRAWWIDESTRING w;
    for (const auto u : units) RWIDESTR_ADD(w, u);
    return w;
}

}  // namespace

TEST(CodeTables, LatinUpperHalfWithTheDeliberateGaps) {
    for (unsigned c = 0xA1; c <= 0xFF; ++c) {
        SCOPED_TRACE(c);
        const std::string expected = c == 0xAD ? "" : utf8Of(c);
        EXPECT_EQ(ISO8859_1[c - 0x80], expected);
        EXPECT_EQ(CP1252[c - 0x80], expected);
    }
    EXPECT_EQ(ISO8859_1[0xA0 - 0x80], " ");
    EXPECT_EQ(CP1252[0xA0 - 0x80], " ");
}

TEST(CodeTables, Windows1252BelowA0) {
    // Windows-1252 as published; five codes have no character.
    const char32_t published[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    for (unsigned c = 0x80; c <= 0x9F; ++c) {
        SCOPED_TRACE(c);
        const char32_t cp = published[c - 0x80];
        EXPECT_EQ(CP1252[c - 0x80], cp == 0 ? std::string() : utf8Of(cp));
        EXPECT_EQ(ISO8859_1[c - 0x80], "");
    }
}

TEST(Utf8Char, StepsThroughCharactersOfEveryLength) {
    // ASCII, two and three bytes, a stray 0x85 (alone, also before another continuation
    // byte), a stray 0xB6 (a lead byte here), then a lead byte with nine continuation bytes:
    // cut after eight. A lead byte takes the stray bytes that follow it.
    const std::string s = "aö€x\x85\xB6x\xE2\x80\x80\x80\x80\x80\x80\x80\x80\xC3\xB6\x85";
    const std::vector<std::size_t> lengths = {1, 2, 3, 1, 1, 1, 1, 8, 1, 3};
    std::size_t idx = 0;
    std::size_t len = 0;
    std::string joined;
    for (const std::size_t expected : lengths) {
        const std::size_t before = idx;
        const std::string ch = UTF8CHAR(s, idx, len);
        EXPECT_EQ(len, expected) << "at " << before;
        EXPECT_EQ(idx, before + expected);
        EXPECT_EQ(ch, s.substr(before, expected));
        joined += ch;
    }
    EXPECT_EQ(joined, s);
    EXPECT_EQ(UTF8CHAR(s, idx, len), "");
    EXPECT_EQ(len, 0u);
}

TEST(Char8, ToUtf8) {
    EXPECT_EQ(CHAR8TOUTF8('A', CP1252), "A");
    EXPECT_EQ(CHAR8TOUTF8(0x80, CP1252), "€");
    EXPECT_EQ(CHAR8TOUTF8(0x80, ISO8859_1), "");
    EXPECT_EQ(CHAR8TOUTF8(0x84, CP1252), "„");
    EXPECT_EQ(CHAR8TOUTF8(0x84, ISO8859_1), "");
    for (const unsigned char gap : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(CHAR8TOUTF8(gap, CP1252), "") << +gap;
}

TEST(Utf8To8Bit, Windows1252) {
    struct Case {
        std::string utf8, cp1252;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"Störung", "St\xF6rung"},
        {"€ 5", "\x80 5"},
        {"ŠŒŽšœžŸ", "\x8A\x8C\x8E\x9A\x9C\x9E\x9F"},
        {"\xE2\x80\x9E", "\x84"},  // U+201E low double quote
        {"„Not-Aus“ – 3… ‚x‘ ’ ” • — ™ ƒ ˆ ‰ ‹ › ˜ † ‡",
         "\x84Not-Aus\x93 \x96 3\x85 \x82x\x91 \x92 \x94 \x95 \x97 \x99 \x83 \x88 \x89 \x8B \x9B \x98 \x86 \x87"},
        {"\xC2\xA0|\xC2\xAD|\xC2\x80", "?|?|?"},  // no-break space, soft hyphen, U+0080
        {"日x", "?x"},                            // three bytes, one "?"
        {"\xF0\x9F\x98\x80", "?"},                // four bytes
        {"ÿĀ", "\xFF?"},                          // U+00FF, U+0100
        {"a\r\n\t", "a\r\n\t"},
        {"\x85\xB6", "\x85\xB6"},                           // stray bytes pass through
        {"\xC3\xB6\xB6", "?"},                              // ö with a stray extra byte
        {"\xE2\x80\x80\x80\x80\x80\x80\x80\x80", "?\x80"},  // cut after eight bytes
        // Runs of eight ASCII bytes and more around the others.
        {"Motorschutz Störung Antrieb 12 € Ende der Meldung",
         "Motorschutz St\xF6rung Antrieb 12 \x80 Ende der Meldung"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(UTF8TOCP1252STRING(c.utf8), c.cp1252);
        // Written in place after what a buffer holds already, as the writers do.
        std::string buffer = "vorher" + std::string(c.utf8.size(), '#');
        buffer.resize(static_cast<std::size_t>(putUtf8AsCp1252(c.utf8, buffer.data() + 6) - buffer.data()));
        EXPECT_EQ(buffer, "vorher" + c.cp1252);
    }
}

TEST(Utf8ToMs16, EveryCharacterAsItsUnitOrPairAndQuestionMarksForBytesWithoutOne) {
    // The expected units are the compiler's UTF-16 of the literal, or written out where the
    // input is no UTF-8.
    struct Case {
        std::string utf8;
        std::u16string units;
        std::size_t malformed;
        std::string asUtf8;  ///< what the UTF-8 writer puts down
    };
    const std::vector<Case> cases = {
        {"", u"", 0, ""},
        {"Störung", u"Störung", 0, "Störung"},
        {"€ 5 „Not-Aus“ – 3… ‚x‘ ’ ” • — ™", u"€ 5 „Not-Aus“ – 3… ‚x‘ ’ ” • — ™", 0,
         "€ 5 „Not-Aus“ – 3… ‚x‘ ’ ” • — ™"},
        {"\xC2\xA0|\xC2\xAD|\xC2\x80", u"\u00A0|\u00AD|\u0080", 0, "\xC2\xA0|\xC2\xAD|\xC2\x80"},
        {"Błąd, chyba że Žluťoučký 日本語", u"Błąd, chyba że Žluťoučký 日本語", 0, "Błąd, chyba że Žluťoučký 日本語"},
        {"\xF0\x9F\x98\x80|\xF4\x8F\xBF\xBF", u"\U0001F600|\U0010FFFF", 0, "\xF0\x9F\x98\x80|\xF4\x8F\xBF\xBF"},
        {"ÿĀ\uFFFF", u"ÿĀ\uFFFF", 0, "ÿĀ\uFFFF"},
        {"a\r\n\t", u"a\r\n\t", 0, "a\r\n\t"},
        // No UTF-8: stray continuation bytes, a character with a stray byte after it, one cut
        // short, a surrogate, an overlong form, a value past U+10FFFF, a lone lead byte.
        {"\x85\xB6", u"??", 2, "??"},
        {"\xC3\xB6\xB6", u"ö?", 1, "ö?"},
        {"x\xE2\x80", u"x??", 2, "x??"},
        {"\xED\xA0\x80", u"???", 3, "???"},
        {"\xC0\xAF.", u"??.", 2, "??."},
        {"\xF4\x90\x80\x80", u"????", 4, "????"},
        {"Gr\xFC\xDF"
         "e",
         u"Gr??e", 2, "Gr??e"},
        // Runs of eight ASCII bytes and more around the others.
        {"Motorschutz Störung Antrieb 12 € Ende der Meldung 𝄞 Schluss",
         u"Motorschutz Störung Antrieb 12 € Ende der Meldung 𝄞 Schluss", 0,
         "Motorschutz Störung Antrieb 12 € Ende der Meldung 𝄞 Schluss"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::string le;
        for (const char16_t u : c.units) le += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
        EXPECT_EQ(UTF8TOMS16STRING(c.utf8), le);
        EXPECT_EQ(malformedUtf8Count(c.utf8), c.malformed);
        // Written in place after what a buffer holds already, as the writers do.
        std::string buffer = "vorher" + std::string(2 * c.utf8.size(), '#');
        std::size_t missing = 5;
        buffer.resize(static_cast<std::size_t>(putUtf8AsMs16(c.utf8, buffer.data() + 6, &missing) - buffer.data()));
        EXPECT_EQ(buffer, "vorher" + le);
        EXPECT_EQ(missing, 5 + c.malformed);
        std::string eight = "vorher" + std::string(c.utf8.size(), '#');
        missing = 0;
        eight.resize(static_cast<std::size_t>(putUtf8AsUtf8(c.utf8, eight.data() + 6, &missing) - eight.data()));
        EXPECT_EQ(eight, "vorher" + c.asUtf8);
        EXPECT_EQ(missing, c.malformed);
    }
    EXPECT_EQ(UTF8TOMS16STRING("Störung"), std::string("S\0t\0\xF6\0r\0u\0n\0g\0", 14));
    EXPECT_EQ(UTF8TOMS16STRING("€"), std::string("\xAC\x20", 2));
    EXPECT_EQ(UTF8TOMS16STRING("😀"), std::string("\x3D\xD8\x00\xDE", 4));
    EXPECT_EQ(UTF8TOMS16BOM(), "\xFF\xFE");
}

TEST(Utf8ToMs16, FirstCharacterLost) {
    EXPECT_EQ(firstUnwritable("Preis 5 € łódź Ω", CP1252), "ł");
    EXPECT_EQ(firstUnwritable("Störung „Not-Aus“ ‰", CP1252), "");
    EXPECT_EQ(firstUnwritable("日本", CP1252), "日");
    EXPECT_EQ(firstMalformedUtf8("ab\xFC\xDF"), std::optional<unsigned char>(0xFC));
    EXPECT_EQ(firstMalformedUtf8("łódź 😀"), std::nullopt);
}

TEST(Cp1252ToUtf8, FullTableGapsDroppedA0IsASpace) {
    struct Case {
        std::string bytes, utf8;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"St\xF6rung", "Störung"},
        {"\x80 5", "€ 5"},
        {"a\204b", "a„b"},  // octal: a hex escape would take the b into the code
        {"a\240b", "a b"},
        {"a\255b", "ab"},
        {"\x85\x91\x92\x93\x94\x96\x97\x99", "…‘’“”–—™"},
        {"a\x81\x8D\x8F\x90\x9D"
         "b",
         "ab"},  // the five codes without a character
        {"\x8A\x9F\xFF", "ŠŸÿ"},
        {"x\r\n", "x\r\n"},
        {"Motorschutzschalter St\xF6rung Antrieb 12 \x80", "Motorschutzschalter Störung Antrieb 12 €"},
    };
    // One buffer through all cases, as the STL reader reuses its line buffer.
    std::string reused = "a longer text left from an earlier line, longer than any case here";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(CP1252TOUTF8STRING(c.bytes), c.utf8);
        assignCp1252AsUtf8(reused, c.bytes);
        EXPECT_EQ(reused, c.utf8);
    }
}

TEST(Cp1252ToUtf8, EveryCodeWithACharacterReadsBack) {
    for (unsigned c = 1; c <= 0xFF; ++c) {
        const std::string utf8 = CP1252TOUTF8STRING(std::string(1, static_cast<char>(c)));
        if (utf8.empty()) continue;
        SCOPED_TRACE(c);
        EXPECT_EQ(static_cast<unsigned char>(UTF8TOCP1252STRING(utf8).at(0)), c == 0xA0 ? 0x20u : c);
    }
}

TEST(Win16ToUtf8, UnitsUpToFFThroughTheCp1252TableOthersAsTheyAre) {
    struct Case {
        std::vector<std::uint16_t> units;
        std::string utf8;
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {{0xFEFF}, ""},
        {{0xFEFF, 0x0041}, "A"},
        {{0x0041, 0xFEFF}, "A\uFEFF"},  // only a leading mark is skipped
        {{0x0080}, "€"},
        {{0x00F6, 0x00A0, 0x00AD, 0x0084, 0x0009}, "ö „\t"},
        {{0x20AC, 0x0160, 0x2022, 0x0152}, "€Š•Œ"},
        // Units whose low byte is a quote, TAB, CR, LF or 0x1A stay the characters they are.
        {{0x0122, 0x0109, 0x010D, 0x010A, 0x201A}, "ĢĉčĊ‚"},
        {{0x0100, 0x07FF, 0x0800, 0xFFFD, 0xFFFF}, "Ā\u07FF\u0800\uFFFD\uFFFF"},
        {{0xD83D, 0xDE42, 0x0041}, "\U0001F642A"},
        {{0xDBFF, 0xDFFF}, "\U0010FFFF"},
        {{0xD800, 0xDC00}, "\U00010000"},
        // A surrogate without its partner.
        {{0xD83D, 0x0041}, "?A"},
        {{0xDE42, 0xD83D}, "??"},
        {{0x0041, 0xD800}, "A?"},
        {{0xD800, 0xD800, 0xDC00}, "?\U00010000"},
        // Runs of four ASCII units and the characters between them.
        {{'M', 'o', 't', 'o', 'r', ' ', 0x00F6, 'l', 'd', 'r', 'u', 'c', 'k', 0x20AC, 'A', 'B', 'C', 'D', 0x0080},
         "Motor öldruck€ABCD€"},
        {{0xFEFF, 'a', 'b', 'c', 'd', 0x0000, 'e'}, std::string("abcd\0e", 6)},
        // Four units up to U+00FF, and a block that holds one beyond.
        {{'S', 't', 0x00F6, 'r', 0x00E4, 0x00F6, 0x00FC, 0x0080, 0x00DF}, "Störäöü€ß"},
        {{0x00E4, 0x00F6, 0x20AC, 0x00FC, 'x'}, "äö€üx"},
    };
    // One buffer through all cases, as the export reader reuses its line buffer.
    std::string reused = "a longer text left from an earlier line, longer than any case here";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(WIN16TOUTF8STRING(wide(c.units)), c.utf8);
        assignWin16AsUtf8(reused, wide(c.units));
        EXPECT_EQ(reused, c.utf8);
    }
}

TEST(Win16ToUtf8, EveryUnitUpToFFReadsAsTheCp1252ByteOfItsCode) {
    std::vector<std::uint16_t> all;
    std::string bytes;
    for (std::uint16_t u = 1; u <= 0xFF; ++u) {
        SCOPED_TRACE(u);
        EXPECT_EQ(WIN16TOUTF8STRING(wide({0x0041, u, 0x0042})),
                  "A" + CP1252TOUTF8STRING(std::string(1, static_cast<char>(u))) + "B");
        all.push_back(u);
        bytes += static_cast<char>(u);
    }
    // All of them in one line: read four at a time.
    EXPECT_EQ(WIN16TOUTF8STRING(wide(all)), CP1252TOUTF8STRING(bytes));
}

TEST(Win16ToUtf8, TextBeyondLatin1ToCp1252KeepsTheTableCharacters) {
    // As an export text goes into an STL source: the table's characters keep their code.
    const std::u16string line = u"Preis 5 € Škoda • PunktĉEndečA Œ Ž š œ ž Ÿ \U0001F642";
    const std::string cp =
        UTF8TOCP1252STRING(WIN16TOUTF8STRING(wide(std::vector<std::uint16_t>(line.begin(), line.end()))));
    EXPECT_EQ(cp, "Preis 5 \x80 \x8Akoda \x95 Punkt?Ende?A \x8C \x8E \x9A \x9C \x9E \x9F ?");
}

TEST(Conversions, ALetterBeyondAsciiAtEveryPlaceOfALine) {
    // The conversions pass ASCII over in words: a letter in any place of one must come out
    // where it stood, with the ASCII before and after it.
    for (std::size_t at = 0; at < 20; ++at) {
        SCOPED_TRACE(at);
        const std::string before(at, 'a');
        const std::string after(19 - at, 'z');
        const std::string utf8 = before + "ö" + after;
        const std::string cp1252 = before + "\xF6" + after;
        EXPECT_EQ(UTF8TOCP1252STRING(utf8), cp1252);
        EXPECT_EQ(UTF8TOMS16STRING(utf8), ms16Of(cp1252));
        // A pair among the words: its four bytes where the character stood.
        EXPECT_EQ(UTF8TOMS16STRING(before + "😀" + after),
                  ms16Of(before) + std::string("\x3D\xD8\x00\xDE", 4) + ms16Of(after));
        EXPECT_EQ(CP1252TOUTF8STRING(cp1252), utf8);
        std::vector<std::uint16_t> units(cp1252.begin(), cp1252.end());
        for (auto& u : units) u &= 0xFF;
        EXPECT_EQ(WIN16TOUTF8STRING(wide(units)), utf8);
        units[at] = 0x20AC;  // beyond U+00FF among the four
        EXPECT_EQ(WIN16TOUTF8STRING(wide(units)), before + "€" + after);
    }
}

TEST(Strlnullint, PadsWithZerosInFrontOfTheSign) {
    struct Case {
        std::int32_t i, width;
        std::string text;
    };
    const std::vector<Case> cases = {
        {1, 2, "01"},
        {10, 2, "10"},
        {123, 2, "123"},
        {7, 4, "0007"},
        {-5, 3, "0-5"},
        {0, 2, "00"},
        {5, 0, "5"},
        {5, -3, "5"},
        {INT32_MIN, 12, "0-2147483648"},
        {INT32_MAX, 12, "002147483647"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(STRLNULLINT(c.i, c.width), c.text);
    }
}

TEST(Possucc, PositionAfterTheFirstCharacterOfTheMatch) {
    struct Case {
        std::string needle, haystack;
        std::int32_t strt, result;
    };
    const std::vector<Case> cases = {
        {"\"", "ab\"cd\"", 1, 4},
        {"\"", "ab\"cd\"", 4, 7},
        {"\"", "ab\"cd\"", 7, 0},
        {"\t", "abc\t", 1, 5},
        {"\t", "abc", 1, 0},
        {"DB", "DATA_BLOCK DB 92", 1, 13},
        {"DB", "DATA_BLOCK DB 92", 13, 0},
        {"", "abc", 1, 0},
        {"a", "", 1, 0},
        {"a", "aaa", 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.needle + " in " + c.haystack + " from " + std::to_string(c.strt));
        EXPECT_EQ(POSSUCC(c.needle, c.haystack, c.strt), c.result);
    }
}

TEST(FindNumber, FirstCandidateDecides) {
    struct Case {
        std::string text;
        std::int32_t strt, max;
        bool found;
        std::string number;
    };
    const std::int32_t all = 1000;
    const std::vector<Case> cases = {
        {"DATA_BLOCK DB 92", 1, all, true, "92"},
        {"x = -12;", 1, all, true, "-12"},
        {"   +7 ", 1, all, true, "+7"},
        {"abc", 1, all, false, ""},
        {"a-b 12", 1, all, false, ""},
        {"x -", 1, all, false, ""},
        {".5", 1, all, true, "5"},
        {"12.", 1, all, true, "12."},
        {"12.a", 1, all, true, "12."},
        {"1.5", 1, all, true, "1.5"},
        {"1.5.2", 1, all, false, ""},
        {"1..5", 1, all, false, ""},
        {"", 1, all, false, ""},
        {"-.5", 1, all, false, ""},
        {"MELDEANZAHL:=16", 13, all, true, "16"},  // value ending the line, started after the key
        {"12 abc", 3, all, false, ""},             // the only digits lie before the start
        {"ab 34", 0, all, true, "34"},             // positions below 1 count as 1
        {"123456", 1, 3, true, "123"},             // MAX cuts the number
        {"x +5", 1, 3, false, ""},                 // the sign's digit lies beyond MAX
        {"7", 1, -1, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " from " + std::to_string(c.strt));
        std::int32_t pos = -1;
        std::int32_t len = -1;
        ASSERT_EQ(FIND_NUMBER(c.text, c.strt, c.max, pos, len), c.found);
        if (c.found) {
            EXPECT_EQ(c.text.substr(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(len)), c.number);
        }
    }
    std::int32_t pos = 0;
    std::int32_t len = 0;
    ASSERT_TRUE(FIND_NUMBER("x = -12;", 1, all, pos, len));
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(len, 3);
}

TEST(FindQuotestring, FirstPairOfQuotes) {
    struct Case {
        std::string text;
        std::int32_t spos;
        std::string without, with;
    };
    const std::vector<Case> cases = {
        {"a \"b\" \"c\"", 1, "b", "\"b\""},
        {"a \"b\" \"c\"", 5, " ", "\" \""},  // the quote after b opens
        {"a \"b\" \"c\"", 6, "c", "\"c\""},
        {"\"\"", 1, "", "\"\""},
        {"ab\"cd", 1, "", ""},
        {"abc", 1, "", ""},
        {"", 1, "", ""},
        {"\"x\"", 4, "", ""},
        {"K:=\"Störung ö\";", 1, "Störung ö", "\"Störung ö\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " from " + std::to_string(c.spos));
        EXPECT_EQ(FIND_QUOTESTRING(c.text, c.spos, false), c.without);
        EXPECT_EQ(FIND_QUOTESTRING(c.text, c.spos, true), c.with);
    }
}

TEST(ToInteger, WholeTextWithPrefixesAndRange) {
    struct Case {
        std::string text;
        std::optional<std::int32_t> value;
    };
    const std::vector<Case> cases = {
        {"12", 12},
        {" 12", 12},
        {"\t \t12", 12},
        {"12 ", std::nullopt},
        {"+12", 12},
        {"-12", -12},
        {"007", 7},
        {"0", 0},
        {"$1F", 31},
        {"x1f", 31},
        {"X1F", 31},
        {"0x10", 16},
        {"0X10", 16},
        {"%101", 5},
        {"&17", 15},
        {"-$10", -16},
        {"+%11", 3},
        {"-2147483648", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"$7FFFFFFF", INT32_MAX},
        {"-$80000000", INT32_MIN},
        {"$80000000", std::nullopt},
        {"$FFFFFFFF", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"%", std::nullopt},
        {"1.5", std::nullopt},
        {"abc", std::nullopt},
        {"1F", std::nullopt},
        {"%102", std::nullopt},
        {"&8", std::nullopt},
        {"- 5", std::nullopt},
        {"+-5", std::nullopt},
        {"$-5", std::nullopt},
        {"0x0x1", std::nullopt},
        {"\n5", std::nullopt},
        {"5\r", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("[" + c.text + "]");
        EXPECT_EQ(toInteger(c.text), c.value);
        EXPECT_EQ(integerValue(c.text), c.value.value_or(0));
    }
}

TEST(FirstOfThree, FirstPositionOfAnyOfTheThreeBytes) {
    // Positions counted by hand; the scan goes 16 bytes at a time, so the cases put the byte
    // at the edges of such blocks, and beyond ASCII.
    struct Case {
        std::string text;
        std::size_t at;
    };
    const std::string sixteen(16, 'x');
    const std::vector<Case> cases = {
        {"", 0},
        {"xyz", 3},
        {"/", 0},
        {"ab'cd/ef", 2},
        {"a\"b", 1},
        {sixteen, 16},
        {sixteen + "/", 16},
        {std::string(15, 'x') + "\"/", 15},
        {sixteen + std::string(16, 'y') + "'", 32},
        {sixteen + std::string(15, 'y') + "/'", 31},
        {std::string(40, 'x'), 40},
        {"St\xF6rung \xE4\xF6\xFC xxxxxxxxxxxxxxxxxxxxx/", 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(firstOfThree(c.text, '/', '\'', '"'), c.at);
    }
    // Bytes beyond ASCII are sought as such.
    EXPECT_EQ(firstOfThree(sixteen + "ab\xFC", '\xFC', '\xE4', '\xF6'), 18u);
    EXPECT_EQ(firstOfThree("Stau\x00Riss", '\0', '\r', '\n'), 4u);
}

TEST(Substr1, OneBasedAndClipped) {
    EXPECT_EQ(substr1("abcdef", 2, 3), "bcd");
    EXPECT_EQ(substr1("abcdef", 5, 10), "ef");
    EXPECT_EQ(substr1("abcdef", 7, 1), "");
    EXPECT_EQ(substr1("abcdef", 1, 0), "");
}

TEST(Char8, CountsWhatATableCannotTake) {
    struct Case {
        std::string text;
        std::size_t cp1252, iso;
    };
    const std::vector<Case> cases = {
        {"", 0, 0}, {"Störung ?", 0, 0}, {"€ „x“", 0, 3}, {"日本 ?", 2, 2}, {"\xC2\xA0", 1, 1}, {"Ā € ?", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(unwritableCount(c.text, CP1252), c.cp1252);
        EXPECT_EQ(unwritableCount(c.text, ISO8859_1), c.iso);
    }
    std::string read;
    EXPECT_EQ(assignCp1252AsUtf8(read, "a\x81\x84\x8D\x8F\x90\x9D\xAD\xF6"), 6u);  // dropped, counted
    EXPECT_EQ(read, "a„ö");
    EXPECT_EQ(assignCp1252AsUtf8(read, "plain"), 0u);
}
