// SPDX-License-Identifier: GPL-3.0-or-later
// The whole road, as a property over random exports: export file -> STL source per language
// (export window) -> alarm list (main window, one source per language) -> import file.
// Every text arrives as the code tables say: the export reader reads units up to U+00FF as
// Windows-1252 codes and every other unit as its character, the source is Windows-1252 (or
// UTF-8, which keeps every character), the import file UTF-16, and the source reader trims a
// comment's ends. The expected text is derived from those tables here, independently of the
// program's conversions.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/application.h"
#include "exportfixture.h"
#include "testutil.h"

namespace {

using exportfixture::Alarm;
using U32 = std::u32string;

std::string utf8(const U32& s) {
    std::string out;
    for (const char32_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

/// Well-formed UTF-8 to code points.
U32 codePoints(const std::string& s) {
    U32 out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += c;
        i += n;
    }
    return out;
}

std::vector<char16_t> utf16(const U32& s) {
    std::vector<char16_t> u;
    for (const char32_t c : s) {
        if (c < 0x10000) {
            u.push_back(static_cast<char16_t>(c));
        } else {
            u.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            u.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    return u;
}

/// An export file as WinCC flexible writes it: real UTF-16LE, byte-order mark, CR LF.
std::string utf16File(const std::vector<std::string>& lines) {
    std::string out = "\xFF\xFE";
    for (const auto& l : lines) {
        for (const char16_t unit : utf16(codePoints(l) + U"\r\n")) {
            out += static_cast<char>(unit & 0xFF);
            out += static_cast<char>(unit >> 8);
        }
    }
    return out;
}

// The code tables: 0x80..0xFF of Windows-1252 as published (five codes without a character),
// but 0xA0 a plain space and no soft hyphen; ISO 8859-1 likewise from 0xA1.
std::optional<char32_t> cp1252(unsigned b) {
    static constexpr char32_t low[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                         0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (b >= 0x80 && b < 0xA0) {
        if (low[b - 0x80] == 0) return std::nullopt;
        return low[b - 0x80];
    }
    if (b == 0xA0) return U' ';
    if (b == 0xAD) return std::nullopt;
    return static_cast<char32_t>(b);
}

/// Windows-1252 bytes of a text: the code whose table entry is the character, else "?".
std::string cp1252Bytes(const U32& s) {
    std::string out;
    for (const char32_t c : s) {
        char b = '?';
        if (c < 0x80) b = static_cast<char>(c);
        for (unsigned code = 0x80; c >= 0x80 && code <= 0xFF && b == '?'; ++code)
            if (cp1252(code) == c) b = static_cast<char>(code);
        out += b;
    }
    return out;
}

U32 fromCp1252(const std::string& bytes) {
    U32 out;
    for (const char b : bytes)
        if (const auto c = cp1252(static_cast<unsigned char>(b))) out += *c;
    return out;
}

/// A text of the export file as the export reader stores it: a character up to U+00FF as
/// the Windows-1252 code of its unit, any other as itself; a double quote ends the field's text.
U32 viaExport(const U32& s) {
    U32 out;
    for (const char32_t c : s) {
        const auto r = c <= 0xFF ? cp1252(c) : std::optional<char32_t>(c);
        if (r == U'"') break;
        if (r) out += *r;
    }
    return out;
}

/// The source reader's trimming of a comment: characters up to code 32 off both ends.
U32 trimmed(const U32& s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && s[b] <= 32) ++b;
    while (e > b && s[e - 1] <= 32) --e;
    return s.substr(b, e - b);
}

std::string four(int n) {
    const std::string d = std::to_string(n);
    return std::string(d.size() < 4 ? 4 - d.size() : 0, '0') + d;
}

// Characters of the random texts, by kind. Left out: the double quote, which ends a quoted
// field of the export and the quoted values of the source header.
const std::vector<U32> EXPORT_KINDS = {
    [] {
        U32 s;
        for (char32_t c = 0x20; c < 0x7F; ++c)
            if (c != U'"') s += c;
        return s;
    }(),
    [] {
        U32 s;
        for (char32_t c = 0xA0; c <= 0xFF; ++c) s += c;
        return s;
    }(),
    // Windows-1252 codes written as units, as some tools write them: the euro sign and the
    // seven letters, and the codes that the table leaves empty.
    [] {
        U32 s;
        for (char32_t c = 0x80; c < 0xA0; ++c) s += c;
        return s;
    }(),
    U"€ŠŒŽšœžŸ„“”–…™",      // Windows-1252 beyond Latin-1 as Unicode
    U"„“”–—…•™‘’†‡‰‹›ˆ˜ƒ",  // the Windows-1252 gaps as Unicode
    U"Ω日ĀЖĳ\U0001F600",    // outside both (Ā and the second surrogate end in 0x00)
    U"‚ĉĊčĚĢ",              // low bytes 0x1A, TAB, LF, CR, 0x1A and the double quote
};

const std::vector<U32> TYPED_KINDS = {EXPORT_KINDS[0], EXPORT_KINDS[1], EXPORT_KINDS[3],
                                      EXPORT_KINDS[4], EXPORT_KINDS[5], EXPORT_KINDS[6]};

struct Random {
    std::mt19937 rng{20240611};  // fixed: the same exports every run
    std::size_t below(std::size_t n) { return rng() % n; }
    U32 text(const std::vector<U32>& kinds, std::size_t maxLen) {
        U32 s;
        for (std::size_t n = below(maxLen + 1); n > 0; --n) {
            const U32& kind = kinds[below(kinds.size())];
            s += kind[below(kind.size())];
        }
        return s;
    }
};

/// The import file as code points, line by line, field by field.
std::vector<std::vector<std::string>> readImportFile(const std::string& bytes) {
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(bytes.size() % 2, 0u);
    U32 all;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const auto unit = [&bytes](std::size_t at) -> char32_t {
            return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
        };
        const char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            all += 0x10000 + ((u - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else {
            EXPECT_FALSE(u >= 0xDC00 && u <= 0xDFFF) << "a lone surrogate at byte " << i;
            all += u;
        }
    }
    std::vector<std::vector<std::string>> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = all.find(U"\r\n", from)) != U32::npos; from = at + 2) {
        std::vector<std::string> fields;
        const U32 line = all.substr(from, at - from);
        std::size_t f = 0;
        for (std::size_t tab; (tab = line.find(U'\t', f)) != U32::npos; f = tab + 1)
            fields.push_back(utf8(line.substr(f, tab - f)));
        fields.push_back(utf8(line.substr(f)));
        lines.push_back(fields);
    }
    EXPECT_EQ(from, all.size()) << "the file ends with CR LF";
    return lines;
}

std::vector<std::string> lines(const std::string& file) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t at; (at = file.find("\r\n", from)) != std::string::npos; from = at + 2)
        out.push_back(file.substr(from, at - from));
    return out;
}

std::string quoted(const std::string& s) { return '"' + s + '"'; }

struct Shape {
    int alarms;
    int firstAlarm;
    int firstBit;
    int languages;
    bool utf8Source = false;  ///< the sources written in UTF-8 rather than Windows-1252
};

}  // namespace

TEST(RoundTrip, ExportToImportFileKeepsWhatTheCodeTablesHold) {
    const std::vector<std::string> LANGS = {"de-DE", "en-US", "fr-FR"};
    const Shape shapes[] = {
        {16, 1, 0, 1},    {37, 101, 0, 2},     {200, 517, 16, 3},       {2, 9999, 0, 3},
        {10000, 1, 0, 2}, {16, 1, 0, 1, true}, {200, 517, 16, 3, true}, {10000, 1, 0, 2, true},
    };
    Random rnd;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.alarms) + " alarms from " + std::to_string(shape.firstAlarm) + ", " +
                     std::to_string(shape.languages) + " languages" + (shape.utf8Source ? ", UTF-8" : ""));
        testutil::TempDir dir;
        const auto a = std::make_unique<app::Application>();
        auto& ex = a->exportWindow;
        auto& main = a->main;

        // The export: one trigger tag, random class and tag (with a fixed start, so neither
        // can come out empty), a random text per alarm and language.
        const U32 cls = U"K_" + rnd.text(EXPORT_KINDS, 8);
        const U32 tag = U"T_" + rnd.text(EXPORT_KINDS, 8);
        std::vector<std::vector<U32>> texts(static_cast<std::size_t>(shape.alarms));
        std::vector<Alarm> alarms;
        for (int i = 0; i < shape.alarms; ++i) {
            Alarm al(shape.firstAlarm + i, utf8(tag), shape.firstBit + i);
            al.cls = utf8(cls);
            for (int j = 0; j < shape.languages; ++j) {
                texts[i].push_back(rnd.text(EXPORT_KINDS, 30));
                al.text(LANGS[j] + "=" + utf8(texts[i].back()));
            }
            alarms.push_back(al);
        }
        const std::vector<std::string> langs(LANGS.begin(), LANGS.begin() + shape.languages);
        // The units up to U+00FF the code table has no character for are dropped, and said
        // once with their count and first line (the alarm lines start in line 6).
        std::size_t dropped = 0;
        int firstDropLine = 0;
        const auto countDropped = [](const U32& t) {
            return static_cast<std::size_t>(
                std::count_if(t.begin(), t.end(), [](char32_t c) { return c <= 0xFF && !cp1252(c); }));
        };
        for (int i = 0; i < shape.alarms; ++i) {
            std::size_t n = countDropped(cls) + countDropped(tag);
            for (const U32& t : texts[static_cast<std::size_t>(i)]) n += countDropped(t);
            if (n > 0 && dropped == 0) firstDropLine = 6 + i;
            dropped += n;
        }
        const std::string generated = dropped == 0
                                          ? "AWL-Quelle erzeugt"
                                          : "Export-Datei nicht vollständig gelesen: " + std::to_string(dropped) +
                                                " Zeichen ohne Entsprechung nicht gelesen, zuerst Zeile " +
                                                std::to_string(firstDropLine);
        const std::string exportPath = dir.file("export.txt");
        testutil::writeFile(exportPath, utf16File(exportfixture::exportLines(alarms, langs)));

        ex.WinFlex_AlarmsName_Edit.setText(exportPath);
        ex.WinFlex_lesen_ButtonClick();
        ASSERT_TRUE(ex.winccin().VORSCHLAG_MOEGLICH) << ex.Feedback_1.text;
        const int S = shape.firstAlarm - shape.firstBit;
        const int count = (shape.firstBit + shape.alarms + 15) / 16 * 16;
        ASSERT_EQ(ex.Edit_Meldenummer.text(), std::to_string(S));
        ASSERT_EQ(ex.MeldeAnzahl_Edit.text(), std::to_string(count));
        EXPECT_EQ(ex.Meldeklasse_Edit.text(), utf8(viaExport(cls)));
        EXPECT_EQ(ex.Edit_Triggervariable.text(), utf8(viaExport(tag)));

        // Class and tag typed over the suggestion: UTF-8 from the window, Windows-1252 or UTF-8 in
        // the source.
        const U32 typedCls = U"K_" + rnd.text(TYPED_KINDS, 12);
        const U32 typedTag = U"T_" + rnd.text(TYPED_KINDS, 12);
        ex.Meldeklasse_Edit.setText(utf8(typedCls));
        ex.Edit_Triggervariable.setText(utf8(typedTag));
        if (shape.utf8Source) {
            ex.Kodierung_ComboBox.itemIndex = 1;
            ex.Kodierung_ComboBox_OnCloseUp();
        }
        // A text as the source holds it, and as the source reader takes it back.
        const auto inSource = [&shape](const U32& t) { return shape.utf8Source ? utf8(t) : cp1252Bytes(t); };
        const auto readBack = [&shape](const U32& t) { return shape.utf8Source ? t : fromCp1252(cp1252Bytes(t)); };

        // The alarm number of import row I (and of element k ^ 8 + 1) is S + I - 1; its export
        // text in the model, or nothing when the export has no such alarm.
        const auto model = [&](int E, int j) -> std::optional<U32> {
            const int i = E - shape.firstAlarm;
            if (i < 0 || i >= shape.alarms) return std::nullopt;
            return viaExport(texts[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
        };
        const auto comment = [&](int E, int j) -> U32 {
            const auto m = model(E, j);
            if (m && !m->empty()) return *m;
            return codePoints("stoertext " + four(E));
        };

        for (int j = 0; j < shape.languages; ++j) {
            SCOPED_TRACE(LANGS[j]);
            if (shape.languages > 1) {
                ex.Land_openCombo_OnClick();
                ex.Land_ComboBox.itemIndex = j + 1;
                ex.Land_ComboBox_OnCloseUp();
            }
            ASSERT_EQ(ex.SELECTED_LANG, j + 1);
            const std::string source = dir.file("quelle_" + LANGS[j] + ".AWL");
            ex.AWL_Name_Edit.setText(source);
            ex.AWL_Gen_Strt_ButtonClick();
            ASSERT_EQ(ex.Feedback_1.text, generated);
            const auto& said = ex.ListBox1.lines();
            ASSERT_NE(std::find(said.begin(), said.end(), "AWL-Quelle erzeugt"), said.end());

            const std::vector<std::string> src = lines(testutil::readFile(source));
            ASSERT_GE(src.size(), 21u + count);
            EXPECT_EQ(src[0], (shape.utf8Source ? "\xEF\xBB\xBF" : "") + std::string("DATA_BLOCK DB 92"));
            EXPECT_EQ(src[3], "//  Meldeklasse \"" + inSource(typedCls) + "\"");
            EXPECT_EQ(src[7], "//  Trigger_Var_Name \"" + inSource(typedTag) + "\"");
            for (int k = 0; k < count; ++k) {
                const int E = S + (k ^ 8);
                ASSERT_EQ(src[21 + k], "   stoer_" + four(E) + " : BOOL ; //" + inSource(comment(E, j))) << "E " << E;
            }

            main.AWL_Quelle_Name_Edit.setText(source);
            main.LeseAWLQuelle_ButtonClick();
            ASSERT_EQ(main.Feedback_1.text, "AWL-Quelle gelesen : " + std::to_string(count) + " Meldungen");
        }

        const std::string importPath = dir.file("import.csv");
        main.WinFlex_AlarmsName_Edit.setText(importPath);
        main.Schreibe_WinCCF_ButtonClick();
        ASSERT_EQ(main.Feedback_1.text,
                  "WinCCflexible Import-Datei: " + std::to_string(count) + " Meldungen geschrieben");

        const auto file = readImportFile(testutil::readFile(importPath));
        ASSERT_EQ(file.size(), 5u + count);
        std::vector<std::string> columns = {"//Meldetyp",
                                            "Meldenummer",
                                            "Meldeklasse",
                                            "Trigger-Variable",
                                            "Bitnummer Trigger-Variable",
                                            "Quittiervariable Lesen",
                                            "Bit Quittiervariable Lesen",
                                            "Quittiervariable Schreiben",
                                            "Bit Quittiervariable Schreiben",
                                            "Meldegruppe",
                                            "Protokolliert"};
        for (int j = 0; j < shape.languages; ++j)
            columns.insert(columns.end(), {"Text[" + LANGS[j] + "]", "Feldinfo[0" + std::to_string(j + 1) + "]",
                                           "Hilfetext[" + LANGS[j] + "]"});
        EXPECT_EQ(file[4], columns);

        const std::string cell3 = quoted(utf8(readBack(typedCls)));
        const std::string cell4 = quoted(utf8(readBack(typedTag)));
        for (int I = 1; I <= count; ++I) {
            const int E = S + I - 1;
            std::vector<std::string> expected = {
                quoted("D"), quoted(std::to_string(E)), cell3, cell4, quoted(std::to_string(I - 1)), "", "", "", "", "",
                quoted("0")};
            for (int j = 0; j < shape.languages; ++j) {
                const U32 read = trimmed(readBack(comment(E, j)));
                expected.insert(expected.end(), {quoted(LANGS[j] + "=" + utf8(read)), "", quoted(LANGS[j] + "=")});
            }
            ASSERT_EQ(file[4 + I], expected) << "row " << I << ", alarm " << E;
        }
    }
}
