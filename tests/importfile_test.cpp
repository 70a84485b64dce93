// SPDX-License-Identifier: GPL-3.0-or-later
// The alarm import file: the layout byte for byte, the writing run's preconditions and
// messages, and that a failure never destroys an earlier file.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/application.h"
#include "app/velkamorin.h"
#include "importfile/importfile.h"
#include "testutil.h"
#include "text/stringc.h"

namespace {

using model::FieldColour;

/// Well-formed UTF-8 text as the file holds it, in UTF-16LE: decoded and encoded here, apart
/// from the writer's own conversion.
std::string ms16(const std::string& utf8) {
    std::string out;
    const auto unit = [&out](char32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += static_cast<std::size_t>(n);
        if (c < 0x10000) {
            unit(c);
        } else {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

const std::string HEADER_COMMENTS =
    "// WinCC flexible 2008 SP1 Advanced K 1.3 SP 1 HF 3 (1.02.03)\r\n"
    "// Von Velkamorin automatisch generierte Importdatei für Meldungen.\r\n"
    "// (Datum)\r\n"
    "// @V1.0.0\r\n";
const std::string FIXED_COLUMNS =
    "//Meldetyp\tMeldenummer\tMeldeklasse\tTrigger-Variable\tBitnummer Trigger-Variable\tQuittiervariable Lesen\t"
    "Bit Quittiervariable Lesen\tQuittiervariable Schreiben\tBit Quittiervariable Schreiben\tMeldegruppe\tProtokolliert";

struct Fixture : ::testing::Test {
    testutil::TempDir dir;
    model::SharedData shared;
    app::Velkamorin w{shared};

    /// Puts alarms into the list as a successful reading would.
    void fill(int count, const std::vector<std::string>& langs) {
        for (std::size_t j = 0; j < langs.size(); ++j) shared.RAM.HEADLINE[j + 1].SPRACHE = langs[j];
        shared.RAM.SPRACHE_CNT = static_cast<int>(langs.size());
        for (int i = 1; i <= count; ++i) {
            shared.RAM.Z[i].MELDENR = i;
            for (std::size_t j = 0; j < langs.size(); ++j) {
                std::string& t = shared.RAM.Z[i].SPRACHE[j + 1].TXT;
                t = std::to_string(i);
                t.insert(0, 1, 'T');  // no "literal" + temporary: gcc 12 -O3 warns -Wrestrict falsely there
                t += langs[j];
            }
        }
        shared.RAM_VALID = true;
    }
    std::string target(const std::string& name = "out.csv") {
        const std::string p = dir.file(name);
        w.WinFlex_AlarmsName_Edit.setText(p);
        return p;
    }
};

TEST_F(Fixture, DefaultSourceByteForByte) {
    shared.RAM.HEADLINE[1].SPRACHE = "de-DE";
    shared.RAM.SPRACHE_CNT = 1;
    shared.RAM.Z[1].MELDENR = 1;
    shared.RAM.Z[1].SPRACHE[1].TXT = "Motor 1 Störung";
    shared.RAM.Z[2].MELDENR = 2;
    shared.RAM.Z[2].SPRACHE[1].TXT = "Not-Aus";
    shared.RAM_VALID = true;
    w.MeldeAnzahl_Edit.setText("2");
    w.Edit_Triggervariable.setText("AlarmBits");
    w.Ack_hmi_Checkbox = true;
    w.QuittiervariableLesen_Edit.setText("AckFromHMI");
    w.Ack_plc_Checkbox = true;
    w.QuittierbitSchreiben_Edit.setText("16");
    const std::string path = target();
    w.Schreibe_WinCCF_ButtonClick();

    const std::string expected =
        "\xFF\xFE" +
        ms16(HEADER_COMMENTS + FIXED_COLUMNS + "\tText[de-DE]\tFeldinfo[01]\tHilfetext[de-DE]\r\n" +
             "\"D\"\t\"1\"\t\"Alarms\"\t\"AlarmBits\"\t\"0\"\t\"AckFromHMI\"\t\"0\"\t\"AlarmBits\"\t\"16\"\t\t\"0\"\t"
             "\"de-DE=Motor 1 Störung\"\t\t\"de-DE=\"\r\n"
             "\"D\"\t\"2\"\t\"Alarms\"\t\"AlarmBits\"\t\"1\"\t\"AckFromHMI\"\t\"1\"\t\"AlarmBits\"\t\"17\"\t\t\"0\"\t"
             "\"de-DE=Not-Aus\"\t\t\"de-DE=\"\r\n");
    const std::string file = testutil::readFile(path);
    EXPECT_EQ(file, expected);
    EXPECT_EQ(file.substr(0, 14), std::string("\xFF\xFE\x2F\x00\x2F\x00\x20\x00\x57\x00\x69\x00\x6E\x00", 14));
    EXPECT_NE(file.find(std::string("\xF6\x00r\x00u\x00n\x00g\x00", 10)), std::string::npos);

    EXPECT_EQ(w.Feedback_1.text, "WinCCflexible Import-Datei: 2 Meldungen geschrieben");
    EXPECT_EQ(w.ListBox1.lines(), (std::vector<std::string>{"---------- WinCC Flexible Importdatei Schreiben ------- ",
                                                            "WinCCflexible Import-Datei: 2 Meldungen geschrieben"}));
    EXPECT_EQ(shared.MELDEANZAHL, 2);
}

TEST_F(Fixture, LanguagesAcknowledgesAndOddTexts) {
    fill(16, {"de-DE", "en-US"});
    shared.RAM.Z[3].SPRACHE[1].TXT = "5 \"quoted\"";
    w.Meldeklasse_Edit.setText("");
    w.TriggerBitNr_Edit.setText("16");
    const std::string path = target();
    w.Schreibe_WinCCF_ButtonClick();
    const std::string file = testutil::readFile(path);
    EXPECT_NE(file.find(ms16(FIXED_COLUMNS + "\tText[de-DE]\tFeldinfo[01]\tHilfetext[de-DE]\tText[en-US]\tFeldinfo[02]"
                                             "\tHilfetext[en-US]\r\n")),
              std::string::npos);
    // Both acknowledges off: six TABs between the trigger bit and Protokolliert; the bit
    // numbers count from the start bit whatever the alarm numbers.
    EXPECT_NE(file.find(ms16(
                  "\"D\"\t\"3\"\t\"\"\t\"PT_Störmeldungen  1\"\t\"18\"\t\t\t\t\t\t\"0\"\t\"de-DE=5 \"quoted\"\"\t\t"
                  "\"de-DE=\"\t\"en-US=T3en-US\"\t\t\"en-US=\"\r\n")),
              std::string::npos);
    // 4 comments + column line + 16 alarms
    int lines = 0;
    for (std::size_t i = 0; i + 1 < file.size(); i += 2) lines += file[i] == '\n' && file[i + 1] == '\0';
    EXPECT_EQ(lines, 21);
}

// What a panel's list carries and an update keeps fills its columns: the alarm's own class, its
// group and logging (a sheet's "True" as 1), its field info and help texts; a row without
// them is written as before.
TEST_F(Fixture, ThePanelsFieldsFillTheirColumns) {
    fill(2, {"de-DE", "en-US"});
    model::DSET_TYPE& z = shared.RAM.Z[1];
    z.ownClass = "Warnings";
    z.group = "Halle 3";
    z.logging = "True";
    z.SPRACHE[1].FELDINFO = "@1%s@";
    z.SPRACHE[1].HILFETEXT = "Ventil prüfen";
    z.SPRACHE[2].HILFETEXT = "check valve";
    // A sheet's one field info stands in every language that has none of its own.
    z.fieldInfo = "@2%d@";
    shared.RAM.Z[2].logging = "2";
    w.MeldeAnzahl_Edit.setText("2");
    const std::string path = target();
    ASSERT_TRUE(w.Schreibe_WinCCF_ButtonClick());
    const std::string file = testutil::readFile(path);
    const std::string lines[] = {
        "\"D\"\t\"1\"\t\"Warnings\"\t\"PT_Störmeldungen  1\"\t\"0\"\t\t\t\t\t\"Halle 3\"\t\"1\"\t\"de-DE=T1de-DE\"\t"
        "\"@1%s@\"\t\"de-DE=Ventil prüfen\"\t\"en-US=T1en-US\"\t\"@2%d@\"\t\"en-US=check valve\"\r\n",
        "\"D\"\t\"2\"\t\"Alarms\"\t\"PT_Störmeldungen  1\"\t\"1\"\t\t\t\t\t\t\"2\"\t\"de-DE=T2de-DE\"\t\t\"de-DE=\"\t"
        "\"en-US=T2en-US\"\t\t\"en-US=\"\r\n"};
    for (const std::string& line : lines) EXPECT_NE(file.find(ms16(line)), std::string::npos) << line;
}

TEST_F(Fixture, NoLanguageEndsAfterProtokolliert) {
    fill(1, {});
    w.MeldeAnzahl_Edit.setText("1");
    const std::string path = target();
    w.Schreibe_WinCCF_ButtonClick();
    const std::string file = testutil::readFile(path);
    EXPECT_NE(file.find(ms16(FIXED_COLUMNS + "\r\n\"D\"")), std::string::npos);
    EXPECT_EQ(file.substr(file.size() - 10), ms16("\"0\"\r\n"));
}

TEST_F(Fixture, PreconditionsInOrder) {
    struct Case {
        const char* name;
        bool chosen;
        bool valid;
        std::string count;
        std::string message;
    };
    const Case cases[] = {
        {"nothing chosen", false, true, "16", "WinCCFlex-Import-Datei: zuerst Datei-Auswahl"},
        {"nothing read", true, false, "16", "keine gültigen Daten in Velkamorin : Abbruch"},
        {"count beyond the table", true, true, "10016", "Anzahl der Meldungen über 10000: Abbruch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model::SharedData d;
        app::Velkamorin win(d);
        d.WCC_FINAME_DEFINED = c.chosen;
        d.RAM_VALID = c.valid;
        win.MeldeAnzahl_Edit.setText(c.count);
        if (c.chosen) win.WinFlex_AlarmsName_Edit.setText(dir.file("never.csv"));
        d.WCC_FINAME_DEFINED = c.chosen;
        win.Schreibe_WinCCF_ButtonClick();
        EXPECT_EQ(win.ListBox1.lines(),
                  (std::vector<std::string>{"---------- WinCC Flexible Importdatei Schreiben ------- ", c.message}));
        EXPECT_EQ(win.Feedback_1.text, c.message);
        EXPECT_EQ(win.Feedback_1.colour, FieldColour::Red);
        EXPECT_EQ(testutil::countEntries(dir.path()), 0);
    }
}

TEST_F(Fixture, CountThatIsNoIntegerWritesTheHeaderOnly) {
    fill(16, {"de-DE"});
    w.MeldeAnzahl_Edit.setText("16 ");
    const std::string path = target();
    w.Schreibe_WinCCF_ButtonClick();
    EXPECT_EQ(w.MeldeAnzahl_Edit.text(), "0");
    EXPECT_EQ(w.Feedback_1.text, "WinCCflexible Import-Datei: 0 Meldungen geschrieben");
    const std::string file = testutil::readFile(path);
    EXPECT_EQ(file.substr(file.size() - ms16("Hilfetext[de-DE]\r\n").size()), ms16("Hilfetext[de-DE]\r\n"));
}

TEST_F(Fixture, AckWriteCheckStopsTheRunFirst) {
    fill(16, {"de-DE"});
    w.Ack_plc_Checkbox = true;
    w.MeldeAnzahl_Edit.setText("32");
    w.QuittierbitSchreiben_Edit.setText("8");
    target();
    w.Schreibe_WinCCF_ButtonClick();
    EXPECT_EQ(w.ListBox1.lines(),
              (std::vector<std::string>{"Bit-Nummer muss durch 16 teilbar sein : korrigiert",
                                        "Quittierbit Schreiben überlappt Trigger-Variablen: korrigiert"}));
    EXPECT_EQ(testutil::countEntries(dir.path()), 0);
}

TEST_F(Fixture, FailuresKeepTheEarlierFile) {
    fill(16, {"de-DE"});
    const std::string path = target();
    testutil::writeFile(path, "earlier");
    w.Schreibe_WinCCF_ButtonClick();
    const std::string first = testutil::readFile(path);
    EXPECT_NE(first, "earlier");

    // A second run replaces the file completely.
    w.MeldeAnzahl_Edit.setText("1");
    w.Schreibe_WinCCF_ButtonClick();
    const std::string second = testutil::readFile(path);
    EXPECT_LT(second.size(), first.size());

    // A read-only target is refused before anything is written.
    ::chmod(path.c_str(), 0444);
    w.ListBox1.clear();
    w.MeldeAnzahl_Edit.setText("16");
    EXPECT_THROW(w.Schreibe_WinCCF_ButtonClick(), text::FileError);
    EXPECT_EQ(testutil::readFile(path), second);
    EXPECT_EQ(w.MeldeAnzahl_Edit.text(), "16");
    EXPECT_EQ(testutil::countEntries(dir.path()), 1);

    w.WinFlex_AlarmsName_Edit.setText(dir.file("no/such/folder.csv"));
    EXPECT_THROW(w.Schreibe_WinCCF_ButtonClick(), text::FileError);
}

}  // namespace

TEST_F(Fixture, NothingIsWrittenThatWouldLoseAlarmsOrWrapBits) {
    struct Case {
        const char* what;
        std::function<void(app::Velkamorin&)> change;
        std::string message;
    };
    const Case cases[] = {
        {"a count below the rows read", [](app::Velkamorin& v) { v.MeldeAnzahl_Edit.setText("16"); },
         "Die gelesenen Quellen enthalten 32 Meldungen, die Anzahl ist 16: Abbruch"},
        {"a count above the rows read", [](app::Velkamorin& v) { v.MeldeAnzahl_Edit.setText("48"); },
         "Die gelesenen Quellen enthalten 32 Meldungen, die Anzahl 48 ginge darüber hinaus (Zeilen ohne Meldung): "
         "Abbruch"},
        {"alarm numbers past 32 bits", [](app::Velkamorin& v) { v.Edit_Meldenummer.setText("2147483620"); },
         "Meldenummer (Anfang) »2147483620« mit 32 Meldungen außerhalb 1 .. 2147483647: Abbruch"},
        {"a first number that is no number", [](app::Velkamorin& v) { v.Edit_Meldenummer.setText("eins"); },
         "Meldenummer (Anfang) »eins« mit 32 Meldungen außerhalb 1 .. 2147483647: Abbruch"},
        {"trigger bits past 32 bits", [](app::Velkamorin& v) { v.TriggerBitNr_Edit.setText("2147483640"); },
         "Bitnummer (Start) der Triggervariablen »2147483640« mit 32 Meldungen außerhalb 0 .. 2147483647: Abbruch"},
        {"a negative trigger bit", [](app::Velkamorin& v) { v.TriggerBitNr_Edit.setText("-1"); },
         "Bitnummer (Start) der Triggervariablen »-1« mit 32 Meldungen außerhalb 0 .. 2147483647: Abbruch"},
        {"acknowledge-read bits past 32 bits",
         [](app::Velkamorin& v) {
             v.Ack_hmi_Checkbox = true;
             v.QuittierbitLesenNr_Edit.setText("$7FFFFFFF");
         },
         "Bitnummer (Start) der Quittiervariablen lesen »$7FFFFFFF« mit 32 Meldungen außerhalb 0 .. 2147483647: "
         "Abbruch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testutil::TempDir d;
        model::SharedData s;
        app::Velkamorin v{s};
        for (int i = 1; i <= 32; ++i) s.RAM.Z[i].MELDENR = i;
        s.RAM.Z_CNT = 32;
        s.RAM_VALID = true;
        v.MeldeAnzahl_Edit.setText("32");
        c.change(v);
        v.WinFlex_AlarmsName_Edit.setText(d.file("out.csv"));
        EXPECT_FALSE(v.Schreibe_WinCCF_ButtonClick());
        EXPECT_EQ(v.Feedback_1.text, c.message);
        EXPECT_EQ(v.Feedback_1.colour, FieldColour::Red);
        EXPECT_EQ(testutil::countEntries(d.path()), 0);
    }
}

TEST_F(Fixture, EveryCharacterIsWrittenAndTheExportWindowReadsItBack) {
    // Windows-1252's typographic characters, Polish, Czech, Chinese, a character beyond U+FFFF.
    const std::string texts[] = {"„Not-Aus“ – 5 €", "Błąd łożyska", "Přehřátí čerpadla", "电机过热", "Ton 𝄞 Ende"};
    fill(16, {"pl-PL"});
    for (std::size_t i = 0; i < std::size(texts); ++i)
        shared.RAM.Z[static_cast<std::int32_t>(i) + 1].SPRACHE[1].TXT = texts[i];
    w.Meldeklasse_Edit.setText("Störungen – Łódź");
    const std::string path = target();
    EXPECT_TRUE(w.Schreibe_WinCCF_ButtonClick());
    EXPECT_EQ(w.losses, std::vector<std::string>{});
    const std::string file = testutil::readFile(path);
    // The units by hand: „ U+201E, – U+2013, € U+20AC, 𝄞 U+1D11E as the pair D834 DD1E.
    EXPECT_NE(file.find(std::string("\x1E\x20N\0o\0t\0-\0A\0u\0s\0\x1C\x20 \0\x13\x20 \0"
                                    "5\0 \0\xAC\x20",
                                    30)),
              std::string::npos);
    EXPECT_NE(file.find(std::string("T\0o\0n\0 \0\x34\xD8\x1E\xDD \0E\0", 16)), std::string::npos);
    EXPECT_NE(file.find(ms16("\"Störungen – Łódź\"")), std::string::npos);

    // Read back as a panel's list, every text is the one written.
    app::Application a;
    a.exportWindow.WinFlex_AlarmsName_Edit.setText(path);
    a.exportWindow.WinFlex_lesen_ButtonClick();
    EXPECT_EQ(a.exportWindow.readLosses(), 0);
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(a.exportWindow.winccin().B[static_cast<std::size_t>(i) + 1].TXT[1].TXT, texts[i]);
    }
    EXPECT_EQ(a.exportWindow.Meldeklasse_Edit.text(), "Störungen – Łódź");
}

TEST_F(Fixture, BytesThatAreNoUtf8AreWrittenAsQuestionMarksAndSaidOnce) {
    // A text in memory is UTF-8; a name given on the command line in another encoding is not.
    fill(16, {"de-DE"});
    shared.RAM.Z[3].SPRACHE[1].TXT =
        "Gr\xFC\xDF"
        "e";
    shared.RAM.Z[7].SPRACHE[1].TXT = "\xE4nderung";
    w.Meldeklasse_Edit.setText("Klasse \xE9");
    const std::string path = target();
    EXPECT_TRUE(w.Schreibe_WinCCF_ButtonClick());
    EXPECT_EQ(w.losses,
              (std::vector<std::string>{
                  "Meldeklasse oder Variablenname mit Bytes ohne Zeichen (kein UTF-8) als »?« geschrieben",
                  "2 Meldungen mit Bytes ohne Zeichen (kein UTF-8) im Text als »?« geschrieben, zuerst Meldung 3"}));
    const std::string file = testutil::readFile(path);
    EXPECT_NE(file.find(ms16("\"D\"\t\"3\"\t\"Klasse ?\"")), std::string::npos);
    EXPECT_NE(file.find(ms16("\"de-DE=Gr??e\"")), std::string::npos);
}
