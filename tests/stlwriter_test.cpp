// SPDX-License-Identifier: GPL-3.0-or-later
// The STL source writer's encodings: UTF-8 with byte-order mark keeps every character and the
// main window reads it back; what an encoding cannot hold is said once, with the first
// character and place; no line is longer than the reader takes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "stlsource/writer.h"
#include "testutil.h"

namespace {

using stlsource::SourceEncoding;

/// The main window's reading of a source: the fields it fills and the alarm texts, by row.
struct ReadBack {
    app::Application a;
    bool read(const std::string& path) {
        a.main.AWL_Quelle_Name_Edit.setText(path);
        return a.main.LeseAWLQuelle_ButtonClick();
    }
    const std::string& text(std::int32_t row) const { return a.shared.RAM.Z[row].SPRACHE[1].TXT; }
};

/// Writes a source of 16 alarms from the new-source window's fields, with `comment` for each
/// element, in the encoding given.
bool generate(model::ParameterForm& f, const std::string& path, SourceEncoding e,
              const stlsource::CommentRule& comment) {
    stlsource::SourceValues v = stlsource::sourceValuesOf(f);
    v.encoding = e;
    std::int32_t taken = 0;
    return stlsource::writeSourceFile(f, platform::systemFileSystem(), path, v, comment, taken);
}

TEST(StlWriterEncoding, Utf8SourceReadsBackWithEveryCharacter) {
    // Polish, Czech, Chinese, Windows-1252's typographic characters and one beyond U+FFFF, on the
    // elements of alarms 1 to 5 (rows 1 to 5 of the list).
    const std::string texts[] = {"Błąd łożyska – wał", "Přehřátí čerpadla", "电机过热", "„Not-Aus“ 5 €", "Ton 𝄞"};
    testutil::TempDir dir;
    app::Application a;
    auto& w = a.newSource;
    w.Meldeklasse_Edit.setText("Poruchy");
    w.Sprache_Edit.setText("pl-PL");
    const auto comment = [&texts](std::int32_t E) {
        return E >= 1 && E <= 5 ? texts[E - 1] : stlsource::placeholderComment(E);
    };
    const std::string path = dir.file("pl.AWL");
    ASSERT_TRUE(generate(w, path, SourceEncoding::Utf8, comment));
    EXPECT_EQ(w.losses, std::vector<std::string>{});
    const std::string bytes = testutil::readFile(path);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    // Element 1 stands ninth; its comment in UTF-8 bytes written out by hand.
    EXPECT_NE(bytes.find("   stoer_0001 : BOOL ; //B\xC5\x82\xC4\x85"
                         "d \xC5\x82"
                         "o\xC5\xBC"
                         "yska \xE2\x80\x93 wa\xC5\x82\r\n"),
              std::string::npos);
    EXPECT_NE(bytes.find("   stoer_0005 : BOOL ; //Ton \xF0\x9D\x84\x9E\r\n"), std::string::npos);

    ReadBack back;
    ASSERT_TRUE(back.read(path)) << back.a.main.Feedback_1.text;
    EXPECT_EQ(back.a.main.losses, std::vector<std::string>{});
    EXPECT_EQ(back.a.main.Sprache_Edit.text(), "pl-PL");
    for (std::int32_t row = 1; row <= 5; ++row) EXPECT_EQ(back.text(row), texts[row - 1]) << "row " << row;
}

TEST(StlWriterEncoding, WhatAnEncodingLosesIsSaidOnceWithTheFirstCharacterAndPlace) {
    struct Case {
        const char* what;
        SourceEncoding encoding;
        std::string alarmClass;
        std::vector<std::string> losses;
    };
    const Case cases[] = {
        {"Windows-1252: a letter without a code in a text",
         SourceEncoding::Windows1252,
         "Alarms",
         {"2 Texte mit Zeichen ohne Windows-1252-Code als »?« geschrieben, zuerst »ł« in Meldung 2; die Kodierung "
          "»UTF-8 (TIA Portal)« (--encoding utf-8) behält jedes Zeichen"}},
        {"Windows-1252: the class first",
         SourceEncoding::Windows1252,
         "Třída",
         {"3 Texte mit Zeichen ohne Windows-1252-Code als »?« geschrieben, zuerst »ř« in Meldeklasse; die Kodierung "
          "»UTF-8 (TIA Portal)« (--encoding utf-8) behält jedes Zeichen"}},
        {"UTF-8: nothing lost", SourceEncoding::Utf8, "Třída", {}},
        {"UTF-8: a byte that is no character",
         SourceEncoding::Utf8,
         "Klasse \xE9",
         {"1 Texte mit Bytes ohne Zeichen (kein UTF-8) als »?« geschrieben, zuerst Byte 0xE9 in Meldeklasse"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testutil::TempDir dir;
        app::Application a;
        auto& w = a.newSource;
        w.Meldeklasse_Edit.setText(c.alarmClass);
        // Alarm 2 stands at position 9, alarm 7 at position 14; alarm 5's "€" has a code.
        const auto comment = [](std::int32_t E) -> std::string {
            if (E == 2) return "łożysko";
            if (E == 5) return "5 €";
            if (E == 7) return "电机";
            return "Text";
        };
        ASSERT_TRUE(generate(w, dir.file("x.AWL"), c.encoding, comment));
        EXPECT_EQ(w.losses, c.losses);
    }
}

TEST(StlWriterEncoding, AnElementLineLongerThanTheReaderTakesIsCutAtACharacter) {
    // The element line's frame "   stoer_0009 : BOOL ; //" is 25 bytes: 65511 are left.
    struct Case {
        const char* what;
        SourceEncoding encoding;
        std::string text;
        std::string readBack;  ///< the text of alarm 9 in the list
        std::vector<std::string> losses;
    };
    std::string cjk;
    for (int k = 0; k < 30000; ++k) cjk += "电";
    std::string cjkCut;
    for (int k = 0; k < 65511 / 3; ++k) cjkCut += "电";
    std::string mixed = "ä";  // two bytes first: the cut falls inside a character
    for (int k = 0; k < 30000; ++k) mixed += "电";
    std::string mixedCut = "ä";
    for (int k = 0; k < (65511 - 2) / 3; ++k) mixedCut += "电";
    const std::string CUT = "1 Texte länger als eine Zeile der AWL-Quelle (64 KiB) gekürzt, zuerst Meldung 9";
    const Case cases[] = {
        {"UTF-8, three bytes a character", SourceEncoding::Utf8, cjk, cjkCut, {CUT}},
        {"UTF-8, the end inside a character", SourceEncoding::Utf8, mixed, mixedCut, {CUT}},
        {"Windows-1252, one byte a character",
         SourceEncoding::Windows1252,
         std::string(70000, 'x'),
         std::string(65511, 'x'),
         {CUT}},
        // 30000 characters are 30000 bytes here: nothing cut, but none has a code.
        {"Windows-1252, short enough",
         SourceEncoding::Windows1252,
         cjk,
         std::string(30000, '?'),
         {"1 Texte mit Zeichen ohne Windows-1252-Code als »?« geschrieben, zuerst »电« in Meldung 9; die Kodierung "
          "»UTF-8 (TIA Portal)« (--encoding utf-8) behält jedes Zeichen"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testutil::TempDir dir;
        app::Application a;
        const auto comment = [&c](std::int32_t E) { return E == 9 ? c.text : stlsource::placeholderComment(E); };
        const std::string path = dir.file("x.AWL");
        ASSERT_TRUE(generate(a.newSource, path, c.encoding, comment));
        EXPECT_EQ(a.newSource.losses, c.losses);
        ReadBack back;
        ASSERT_TRUE(back.read(path)) << back.a.main.Feedback_1.text;
        EXPECT_EQ(back.text(9), c.readBack);
    }
}

}  // namespace
