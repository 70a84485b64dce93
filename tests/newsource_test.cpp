// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsource/neueawlquelleerzeugen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/application.h"
#include "sourcefixture.h"
#include "testutil.h"
#include "text/textfile.h"

namespace {

using model::FieldColour;
using newsource::NeueAwlQuelleErzeugen;
namespace fs = std::filesystem;

/// A UTF-8 listing with LF line ends as the Windows-1252 file with CR LF it stands for
/// (the listings hold no character other than ö outside ASCII).
std::string asSourceFile(std::string_view listing) {
    std::string s;
    for (std::size_t i = 0; i < listing.size(); ++i) {
        if (listing[i] == '\n') {
            s += "\r\n";
        } else if (listing.substr(i, 2) == "ö") {
            s += '\xF6';
            ++i;
        } else {
            s += listing[i];
        }
    }
    return s;
}

// Generated from the default fields with both acknowledge boxes ticked.
constexpr std::string_view BOTH_ACKS = R"(DATA_BLOCK DB 92
TITLE = Stoermeldungen
//Velkamorin_BEGIN
//  Meldeklasse "Alarms"
//  Meldungsanzahl 16
//  Sprache "de-DE"
//  Meldenummer-Start 1
//  Trigger_Var_Name "PT_Störmeldungen  1"
//  Triggerbit-Start 0
//  QuitLesen_Var_Name "PT_Quittierung-OP  1"
//  QuitLesen-Start 0
//  QuitSchreiben-Start 16
//Velkamorin_END
//
//
//
//
VERSION : 0.1


STRUCT
   stoer_0009 : BOOL ; // stoertext 0009
   stoer_0010 : BOOL ; // stoertext 0010
   stoer_0011 : BOOL ; // stoertext 0011
   stoer_0012 : BOOL ; // stoertext 0012
   stoer_0013 : BOOL ; // stoertext 0013
   stoer_0014 : BOOL ; // stoertext 0014
   stoer_0015 : BOOL ; // stoertext 0015
   stoer_0016 : BOOL ; // stoertext 0016
   stoer_0001 : BOOL ; // stoertext 0001
   stoer_0002 : BOOL ; // stoertext 0002
   stoer_0003 : BOOL ; // stoertext 0003
   stoer_0004 : BOOL ; // stoertext 0004
   stoer_0005 : BOOL ; // stoertext 0005
   stoer_0006 : BOOL ; // stoertext 0006
   stoer_0007 : BOOL ; // stoertext 0007
   stoer_0008 : BOOL ; // stoertext 0008
   Qt_0009 : BOOL ; // Quittierung 0009
   Qt_0010 : BOOL ; // Quittierung 0010
   Qt_0011 : BOOL ; // Quittierung 0011
   Qt_0012 : BOOL ; // Quittierung 0012
   Qt_0013 : BOOL ; // Quittierung 0013
   Qt_0014 : BOOL ; // Quittierung 0014
   Qt_0015 : BOOL ; // Quittierung 0015
   Qt_0016 : BOOL ; // Quittierung 0016
   Qt_0001 : BOOL ; // Quittierung 0001
   Qt_0002 : BOOL ; // Quittierung 0002
   Qt_0003 : BOOL ; // Quittierung 0003
   Qt_0004 : BOOL ; // Quittierung 0004
   Qt_0005 : BOOL ; // Quittierung 0005
   Qt_0006 : BOOL ; // Quittierung 0006
   Qt_0007 : BOOL ; // Quittierung 0007
   Qt_0008 : BOOL ; // Quittierung 0008
  END_STRUCT ;


BEGIN
END_DATA_BLOCK


)";

std::string stoertext(int n) { return " stoertext " + sourcefixture::fourDigits(n); }
std::string quittierung(int n) { return " Quittierung " + sourcefixture::fourDigits(n); }

// Generated from the default fields, no acknowledge box ticked.
const std::string DEFAULTS_NO_ACK = sourcefixture::source({}, sourcefixture::sixteenAsWritten("stoer_", stoertext));

const std::string TITLE = "---------- Erzeuge neue AWL-Quelle ------- ";
const std::string CREATED = "AWL-Quelle erzeugt";

std::size_t occurrences(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

TEST(NeueAwlQuelleErzeugen, StartsWithDefaultsAndNoChosenName) {
    NeueAwlQuelleErzeugen w;
    EXPECT_FALSE(w.AWL_DEFINED);
    EXPECT_EQ(w.MELDEANZAHL, 0);
    EXPECT_EQ(w.Feedback_1.text, "");
    EXPECT_EQ(w.Feedback_1.colour, FieldColour::TooltipBackground);
    EXPECT_EQ(w.Edit_Triggervariable.text(), "PT_Störmeldungen  1");
    EXPECT_EQ(w.QuittiervariableLesen_Edit.text(), "PT_Quittierung-OP  1");

    w.Hole_AWL_DateiName_OnDblClick(std::nullopt);
    EXPECT_FALSE(w.AWL_DEFINED);
    EXPECT_EQ(w.AWL_Name_Edit.text(), "<Datei>.AWL");
    EXPECT_EQ(w.Feedback_1.colour, FieldColour::TooltipBackground);

    w.Hole_AWL_DateiName_OnDblClick("/tmp/neu.AWL");
    EXPECT_TRUE(w.AWL_DEFINED);
    EXPECT_EQ(w.Feedback_1.text, "/tmp/neu.AWL");
    EXPECT_EQ(w.Feedback_1.colour, FieldColour::Aqua);
}

TEST(NeueAwlQuelleErzeugen, GeneratesTheDefaultSourcesByteForByte) {
    const std::string plcOnly = [] {
        sourcefixture::Header h;
        h.ackWriteStart = "16";
        std::vector<std::string> elements = sourcefixture::sixteenAsWritten("stoer_", stoertext);
        for (const auto& q : sourcefixture::sixteenAsWritten("Qt_", quittierung)) elements.push_back(q);
        return sourcefixture::source(h, elements);
    }();
    struct Case {
        const char* name;
        bool hmi;
        bool plc;
        std::string expected;
        std::size_t size;
    };
    const Case cases[] = {
        {"no box", false, false, DEFAULTS_NO_ACK, 1092},
        {"both boxes", true, true, asSourceFile(BOTH_ACKS), 1759},
        {"PLC box only", false, true, plcOnly, 1746},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::TempDir dir;
        NeueAwlQuelleErzeugen w;
        w.Hole_AWL_DateiName_OnDblClick(dir.file("neu.AWL"));
        w.Ack_hmi_Checkbox = c.hmi;
        w.Ack_plc_Checkbox = c.plc;
        w.AWL_Gen_Strt_ButtonClick();

        const std::string got = testutil::readFile(dir.file("neu.AWL"));
        EXPECT_EQ(got.size(), c.size);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(w.MELDEANZAHL, 16);
        EXPECT_EQ(w.Feedback_1.text, CREATED);
        EXPECT_EQ(w.Feedback_1.colour, FieldColour::Aqua);  // left as the name choice set it
        EXPECT_EQ(w.ListBox1.lines(), (std::vector<std::string>{TITLE, CREATED}));
        EXPECT_EQ(testutil::countEntries(dir.path()), 1);
    }
}

/// A parameter field by its control name, as the user types into it (no check runs).
struct TypedField {
    model::EditField* field;
    void operator=(const char* t) const { field->setText(t); }
    model::EditField* operator->() const { return field; }
};
TypedField fieldNamed(model::ParameterForm& w, const std::string& name) {
    const std::pair<const char*, model::EditField*> fields[] = {
        {"MeldeAnzahl_Edit", &w.MeldeAnzahl_Edit},
        {"Edit_Meldenummer", &w.Edit_Meldenummer},
        {"Meldeklasse_Edit", &w.Meldeklasse_Edit},
        {"Edit_Triggervariable", &w.Edit_Triggervariable},
        {"Sprache_Edit", &w.Sprache_Edit},
        {"TriggerDB_Nr_Edit", &w.TriggerDB_Nr_Edit},
        {"TriggerBitNr_Edit", &w.TriggerBitNr_Edit},
        {"QuittierbitLesenNr_Edit", &w.QuittierbitLesenNr_Edit},
        {"QuittierbitSchreiben_Edit", &w.QuittierbitSchreiben_Edit},
    };
    for (const auto& [n, f] : fields)
        if (name == n) return {f};
    throw std::logic_error("no field " + name);
}

TEST(NeueAwlQuelleErzeugen, WritesTheFieldsAsTheyStand) {
    struct Case {
        const char* field;
        const char* text;
        std::vector<std::string> contains;
        std::size_t elements;  // trigger element lines
        const char* loss = nullptr;
    };
    const Case cases[] = {
        {"MeldeAnzahl_Edit",
         "$20",
         {"//  Meldungsanzahl 32\r\n", "   stoer_0024 : BOOL ; // stoertext 0024\r\n  END"},
         32},
        {"Edit_Meldenummer",
         "9993",
         {"STRUCT\r\n   stoer_10001 : BOOL ; // stoertext 10001\r\n", "   stoer_9993 : BOOL ; // stoertext 9993\r\n"},
         16},
        {"Meldeklasse_Edit", "", {"//  Meldeklasse \"\"\r\n"}, 16},
        {"Edit_Triggervariable",
         "Ω-€",
         {"//  Trigger_Var_Name \"?-\x80\"\r\n"},
         16,
         "1 Texte mit Zeichen ohne Windows-1252-Code als »?« geschrieben, zuerst »Ω« in Triggervariable; die "
         "Kodierung »UTF-8 (TIA Portal)« (--encoding utf-8) behält jedes Zeichen"},
        // A name of TIA Portal, quotes and all: doubled inside the quoted value.
        {"Edit_Triggervariable", "\"DB_HMI\".Alarme[0]", {"//  Trigger_Var_Name \"\"\"DB_HMI\"\".Alarme[0]\"\r\n"}, 16},
        // The language is the field's.
        {"Sprache_Edit", "en-US", {"//  Sprache \"en-US\"\r\n"}, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.text);
        testutil::TempDir dir;
        NeueAwlQuelleErzeugen w;
        fieldNamed(w, c.field) = c.text;
        w.Hole_AWL_DateiName_OnDblClick(dir.file("x.AWL"));
        ASSERT_TRUE(w.AWL_Gen_Strt_ButtonClick()) << w.Feedback_1.text;

        const std::string got = testutil::readFile(dir.file("x.AWL"));
        for (const auto& s : c.contains) EXPECT_NE(got.find(s), std::string::npos) << s;
        EXPECT_EQ(occurrences(got, "stoer_"), c.elements);
        EXPECT_EQ(occurrences(got, "Qt_"), 0u);
        EXPECT_EQ(w.MELDEANZAHL, static_cast<std::int32_t>(c.elements));
        EXPECT_EQ(w.Feedback_1.text, CREATED);
        EXPECT_EQ(w.losses, c.loss ? std::vector<std::string>{c.loss} : std::vector<std::string>{});
    }
}

TEST(NeueAwlQuelleErzeugen, NumbersAreWrittenInDecimalAndReadBackAsGiven) {
    // Each field takes a base prefix; the source holds the value in decimal, which is what the
    // main window then reads.
    struct Case {
        const char* field;
        const char* text;
        std::string line;
        const char* readBack;  ///< the main window's field after reading the source
        bool hmi = false;
        bool plc = false;
    };
    const Case cases[] = {
        {"Edit_Meldenummer", "%1010", "//  Meldenummer-Start 10\r\n", "10"},
        {"Edit_Meldenummer", " +0x65", "//  Meldenummer-Start 101\r\n", "101"},
        {"MeldeAnzahl_Edit", "0x20", "//  Meldungsanzahl 32\r\n", "32"},
        {"TriggerDB_Nr_Edit", "0x10", "DATA_BLOCK DB 16\r\n", "DB 16"},
        {"TriggerDB_Nr_Edit", "&777", "DATA_BLOCK DB 511\r\n", "DB 511"},
        {"TriggerBitNr_Edit", "x10", "//  Triggerbit-Start 16\r\n", "16"},
        {"QuittierbitLesenNr_Edit", "$20", "//  QuitLesen-Start 32\r\n", "32", true},
        {"QuittierbitSchreiben_Edit", "%100000", "//  QuitSchreiben-Start 32\r\n", "32", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.text);
        testutil::TempDir dir;
        app::Application a;
        auto& w = a.newSource;
        fieldNamed(w, c.field) = c.text;
        w.Ack_hmi_Checkbox = c.hmi;
        w.Ack_plc_Checkbox = c.plc;
        w.Hole_AWL_DateiName_OnDblClick(dir.file("x.AWL"));
        ASSERT_TRUE(w.AWL_Gen_Strt_ButtonClick()) << w.Feedback_1.text;
        const std::string got = testutil::readFile(dir.file("x.AWL"));
        EXPECT_NE(got.find(c.line), std::string::npos) << got.substr(0, 400);
        EXPECT_EQ(fieldNamed(w, c.field)->text(), c.text);  // the field keeps what was typed

        a.main.AWL_Quelle_Name_Edit.setText(dir.file("x.AWL"));
        ASSERT_TRUE(a.main.LeseAWLQuelle_ButtonClick()) << a.main.Feedback_1.text;
        EXPECT_EQ(fieldNamed(a.main, c.field)->text(), c.readBack);
    }
}

TEST(NeueAwlQuelleErzeugen, HeaderLinesTheReaderWouldRefuseAreRefusedInTheirField) {
    // The reader takes lines of up to 64 KiB; the class line's frame is 18 bytes.
    constexpr std::size_t MAX = 65536;
    constexpr std::size_t FRAME = std::string_view("//  Meldeklasse \"\"").size();
    struct Case {
        const char* what;
        const char* field;
        std::string text;
        bool utf8;
        std::string message;  ///< empty: written, and read back whole
    };
    std::string l40000;
    for (int k = 0; k < 40000; ++k) l40000 += "ł";
    const Case cases[] = {
        {"a class that fills the line", "Meldeklasse_Edit", std::string(MAX - FRAME, 'K'), false, ""},
        {"one byte more", "Meldeklasse_Edit", std::string(MAX - FRAME + 1, 'K'), false,
         "Meldeklasse: 65537 Bytes in der Zeile der AWL-Quelle, erlaubt sind höchstens 65536"},
        {"quotes count twice", "Meldeklasse_Edit", std::string(MAX - FRAME - 1, 'K') + "\"", false,
         "Meldeklasse: 65537 Bytes in der Zeile der AWL-Quelle, erlaubt sind höchstens 65536"},
        {"a trigger tag", "Edit_Triggervariable", std::string(70000, 'T'), false,
         "Triggervariable: 70023 Bytes in der Zeile der AWL-Quelle, erlaubt sind höchstens 65536"},
        {"a language", "Sprache_Edit", std::string(70000, 'd'), false,
         "Sprache: 70014 Bytes in der Zeile der AWL-Quelle, erlaubt sind höchstens 65536"},
        // 40000 letters: one byte each in Windows-1252 (as "?"), two in UTF-8.
        {"two bytes a letter in UTF-8", "Meldeklasse_Edit", l40000, true,
         "Meldeklasse: 80018 Bytes in der Zeile der AWL-Quelle, erlaubt sind höchstens 65536"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testutil::TempDir dir;
        app::Application a;
        auto& w = a.newSource;
        fieldNamed(w, c.field) = c.text.c_str();
        if (c.utf8) w.Kodierung_ComboBox.itemIndex = 1;
        w.Hole_AWL_DateiName_OnDblClick(dir.file("x.AWL"));
        const bool written = w.AWL_Gen_Strt_ButtonClick();
        if (!c.message.empty()) {
            EXPECT_FALSE(written);
            EXPECT_EQ(w.Feedback_1.text, c.message);
            EXPECT_EQ(fieldNamed(w, c.field)->colour, FieldColour::Red);
            EXPECT_FALSE(fs::exists(dir.file("x.AWL")));
            continue;
        }
        ASSERT_TRUE(written);
        a.main.AWL_Quelle_Name_Edit.setText(dir.file("x.AWL"));
        EXPECT_TRUE(a.main.LeseAWLQuelle_ButtonClick()) << a.main.Feedback_1.text;
        EXPECT_EQ(a.main.Meldeklasse_Edit.text(), c.text);
    }
}

TEST(NeueAwlQuelleErzeugen, Utf8KeepsWhatWindows1252Loses) {
    const std::string tag = "PT_Błędy_Čerpadlo_电机";
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "Windows-1252");
        testutil::TempDir dir;
        app::Application a;
        auto& w = a.newSource;
        EXPECT_EQ(w.Kodierung_ComboBox.items,
                  (std::vector<std::string>{"Windows-1252 (STEP 7)", "UTF-8 (TIA Portal)"}));
        EXPECT_EQ(w.Kodierung_ComboBox.itemIndex, 0);
        if (utf8) {
            w.Kodierung_ComboBox.itemIndex = 1;
            w.Kodierung_ComboBox_OnCloseUp();
            EXPECT_EQ(w.Feedback_1.text, "Kodierung der AWL-Quelle: UTF-8 (TIA Portal)");
            EXPECT_EQ(w.Feedback_1.colour, FieldColour::Aqua);
        }
        w.Edit_Triggervariable.setText(tag);
        w.Meldeklasse_Edit.setText("Störung „Antrieb“");
        w.Hole_AWL_DateiName_OnDblClick(dir.file("x.AWL"));
        ASSERT_TRUE(w.AWL_Gen_Strt_ButtonClick());
        const std::string got = testutil::readFile(dir.file("x.AWL"));
        if (utf8) {
            EXPECT_EQ(got.substr(0, 21),
                      "\xEF\xBB\xBF"
                      "DATA_BLOCK DB 92\r\n");
            EXPECT_NE(got.find("//  Trigger_Var_Name \"PT_B\xC5\x82\xC4\x99"
                               "dy_\xC4\x8C"
                               "erpadlo_\xE7\x94\xB5\xE6\x9C\xBA\"\r\n"),
                      std::string::npos);
            EXPECT_NE(got.find("//  Meldeklasse \"St\xC3\xB6rung \xE2\x80\x9E"
                               "Antrieb\xE2\x80\x9C\"\r\n"),
                      std::string::npos);
            EXPECT_EQ(w.losses, std::vector<std::string>{});
        } else {
            EXPECT_EQ(got.substr(0, 18), "DATA_BLOCK DB 92\r\n");
            EXPECT_NE(got.find("//  Trigger_Var_Name \"PT_B??dy_?erpadlo_??\"\r\n"), std::string::npos);
            EXPECT_NE(got.find("//  Meldeklasse \"St\xF6rung \x84"
                               "Antrieb\x93\"\r\n"),
                      std::string::npos);
            EXPECT_EQ(w.losses, std::vector<std::string>{
                                    "1 Texte mit Zeichen ohne Windows-1252-Code als »?« geschrieben, zuerst »ł« in "
                                    "Triggervariable; die Kodierung »UTF-8 (TIA Portal)« (--encoding utf-8) "
                                    "behält jedes Zeichen"});
        }
        a.main.AWL_Quelle_Name_Edit.setText(dir.file("x.AWL"));
        ASSERT_TRUE(a.main.LeseAWLQuelle_ButtonClick()) << a.main.Feedback_1.text;
        EXPECT_EQ(a.main.Edit_Triggervariable.text(), utf8 ? tag : "PT_B??dy_?erpadlo_??");
        EXPECT_EQ(a.main.Meldeklasse_Edit.text(), "Störung „Antrieb“");
        EXPECT_EQ(a.main.losses, std::vector<std::string>{});
    }
}

TEST(NeueAwlQuelleErzeugen, RefusesWhatItsReaderWouldRefuse) {
    struct Case {
        const char* field;
        const char* text;
        std::string message;
        bool plcAck = false;
    };
    const Case cases[] = {
        {"MeldeAnzahl_Edit", "abc", "Anzahl Meldungen »abc«: Integer-Zahl erforderlich"},
        {"MeldeAnzahl_Edit", "0", "Anzahl Meldungen »0«: 16 .. 10000 erforderlich, ein Vielfaches von 16"},
        {"MeldeAnzahl_Edit", "-16", "Anzahl Meldungen »-16«: 16 .. 10000 erforderlich, ein Vielfaches von 16"},
        {"MeldeAnzahl_Edit", "20", "Anzahl Meldungen »20«: 16 .. 10000 erforderlich, ein Vielfaches von 16"},
        {"Edit_Meldenummer", "eins", "Meldenummer (Anfang) »eins«: Integer-Zahl 1 .. 2147483647 erforderlich"},
        {"Edit_Meldenummer", "", "Meldenummer (Anfang) »«: Integer-Zahl 1 .. 2147483647 erforderlich"},
        {"Edit_Meldenummer", "5x", "Meldenummer (Anfang) »5x«: Integer-Zahl 1 .. 2147483647 erforderlich"},
        {"Edit_Meldenummer", "-1", "Meldenummer (Anfang) »-1«: Integer-Zahl 1 .. 2147483647 erforderlich"},
        {"Edit_Meldenummer", "2147483647",
         "Meldenummer (Anfang) »2147483647« mit 16 Meldungen: die letzte Meldenummer läge über 2147483647"},
        {"TriggerDB_Nr_Edit", "-1", "DB-Nr »-1«: eine Zahl 1 .. 65535 erforderlich"},
        {"TriggerDB_Nr_Edit", "99999999999", "DB-Nr »99999999999«: eine Zahl 1 .. 65535 erforderlich"},
        {"TriggerBitNr_Edit", "2147483640",
         "Bitnummer (Start) der Triggervariablen »2147483640«: Integer-Zahl 0 .. 2147483632 erforderlich"},
        {"QuittierbitSchreiben_Edit", "-16",
         "Bitnummer (Start) der Quittiervariablen schreiben »-16«: Integer-Zahl 0 .. 2147483632 erforderlich", true},
        {"Edit_Triggervariable", "a\nb",
         "Triggervariable »a\nb«: Steuerzeichen (Zeilenumbruch, Tabulator) nicht erlaubt"},
        {"Sprache_Edit", "", "Sprache fehlt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.text);
        testutil::TempDir dir;
        NeueAwlQuelleErzeugen w;
        fieldNamed(w, c.field) = c.text;
        w.Ack_plc_Checkbox = c.plcAck;
        w.Hole_AWL_DateiName_OnDblClick(dir.file("x.AWL"));
        EXPECT_FALSE(w.AWL_Gen_Strt_ButtonClick());
        EXPECT_FALSE(std::filesystem::exists(dir.file("x.AWL")));
        EXPECT_EQ(w.Feedback_1.text, c.message);
        EXPECT_EQ(w.Feedback_1.colour, FieldColour::Red);
        EXPECT_EQ(fieldNamed(w, c.field)->colour, FieldColour::Red);
    }
}

TEST(NeueAwlQuelleErzeugen, RefusesToGenerateBeforeANameWasChosen) {
    struct CountingFs : text::FileSystem {
        int creates = 0;
        std::unique_ptr<text::InputFile> openRead(const std::string& p) override {
            return platform::systemFileSystem().openRead(p);
        }
        std::unique_ptr<text::OutputFile> create(const std::string& p) override {
            ++creates;
            return platform::systemFileSystem().create(p);
        }
        std::unique_ptr<text::TemporaryFile> createTemporary(const std::string& suffix) override {
            return platform::systemFileSystem().createTemporary(suffix);
        }
    } counting;
    NeueAwlQuelleErzeugen w(counting);
    w.AWL_Gen_Strt_ButtonClick();
    EXPECT_EQ(counting.creates, 0);
    EXPECT_EQ(w.Feedback_1.text, "AWL-Quelle-Datei: zuerst Datei-Auswahl");
    EXPECT_EQ(w.Feedback_1.colour, FieldColour::Red);
    EXPECT_EQ(w.ListBox1.lines(), (std::vector<std::string>{TITLE, "AWL-Quelle-Datei: zuerst Datei-Auswahl"}));
    EXPECT_EQ(w.MELDEANZAHL, 0);
}

TEST(NeueAwlQuelleErzeugen, RefusesCountsAboveTheCapacityAndWritesNothing) {
    const std::string refusal = "Anzahl der Meldungen über 10000: Abbruch";
    for (const char* count : {"10001", "10016", "2000000000", "$7FFFFFFF"}) {
        SCOPED_TRACE(count);
        testutil::TempDir dir;
        const std::string earlier = dir.file("alt.AWL");
        testutil::writeFile(earlier, "fruehere Quelle\r\n");
        for (const std::string& target : {earlier, dir.file("neu.AWL")}) {
            NeueAwlQuelleErzeugen w;
            w.Hole_AWL_DateiName_OnDblClick(target);
            w.MeldeAnzahl_Edit.setText(count);
            w.AWL_Gen_Strt_ButtonClick();
            EXPECT_EQ(w.ListBox1.lines(), (std::vector<std::string>{TITLE, refusal}));
            EXPECT_EQ(w.Feedback_1.text, refusal);
            EXPECT_EQ(w.Feedback_1.colour, FieldColour::Red);
        }
        EXPECT_EQ(testutil::readFile(earlier), "fruehere Quelle\r\n");
        EXPECT_EQ(testutil::countEntries(dir.path()), 1);
    }

    // The capacity itself is written in full.
    testutil::TempDir dir;
    NeueAwlQuelleErzeugen w;
    w.Hole_AWL_DateiName_OnDblClick(dir.file("neu.AWL"));
    w.MeldeAnzahl_Edit.setText("10000");
    w.AWL_Gen_Strt_ButtonClick();
    EXPECT_EQ(w.Feedback_1.text, "AWL-Quelle erzeugt");
    const std::string src = testutil::readFile(dir.file("neu.AWL"));
    EXPECT_NE(src.find("   stoer_10000 : BOOL ; // stoertext 10000\r\n"), std::string::npos);
    EXPECT_EQ(std::count(src.begin(), src.end(), '\n'), 10000 + 28);
}

TEST(NeueAwlQuelleErzeugen, UnwritableTargetRaisesAndKeepsTheEarlierFile) {
    testutil::TempDir dir;
    const std::string readOnly = dir.file("alt.AWL");
    testutil::writeFile(readOnly, "fruehere Quelle\r\n");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    struct Case {
        const char* name;
        std::string path;
        int err;
    };
    const Case cases[] = {
        {"folder does not exist", dir.file("fehlt/neu.AWL"), ENOENT},
        {"read-only file", readOnly, EACCES},
        {"name of 300 characters", dir.file(std::string(300, 'n') + ".AWL"), ENAMETOOLONG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NeueAwlQuelleErzeugen w;
        w.Hole_AWL_DateiName_OnDblClick(c.path);
        w.MeldeAnzahl_Edit.setText("32");
        const std::string error = testutil::fileErrorOf([&] { w.AWL_Gen_Strt_ButtonClick(); });
        EXPECT_NE(error.find(testutil::systemText(c.err)), std::string::npos) << error;
        EXPECT_EQ(testutil::readFile(readOnly), "fruehere Quelle\r\n");
        EXPECT_EQ(testutil::countEntries(dir.path()), 1);
        EXPECT_EQ(w.ListBox1.lines(), std::vector<std::string>{TITLE});
        EXPECT_EQ(w.Feedback_1.text, c.path);  // no success report
        EXPECT_EQ(w.MELDEANZAHL, 0);           // failed before the count was taken
    }
}

// Leaving the first number marks it as edited; one the generator would refuse is refused at once,
// with the generator's message, and never corrected.
TEST(NeueAwlQuelleErzeugen, StartNumberFieldIsMarkedOrRefusedAsTheGeneratorWould) {
    struct Case {
        const char* first;
        const char* count;
        const char* refusal;  ///< nullptr: only marked
    };
    const Case cases[] = {
        {"101", "16", nullptr},
        {"2147483632", "16", nullptr},
        {"2147483647", "zwei", nullptr},  // with no count to judge its end by
        {"abc", "16", "Meldenummer (Anfang) »abc«: Integer-Zahl 1 .. 2147483647 erforderlich"},
        {"0", "16", "Meldenummer (Anfang) »0«: Integer-Zahl 1 .. 2147483647 erforderlich"},
        {"", "16", "Meldenummer (Anfang) »«: Integer-Zahl 1 .. 2147483647 erforderlich"},
        {"2147483633", "16",
         "Meldenummer (Anfang) »2147483633« mit 16 Meldungen: die letzte Meldenummer läge über 2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        NeueAwlQuelleErzeugen w;
        w.MeldeAnzahl_Edit.setText(c.count);
        w.Edit_Meldenummer.setText(c.first);
        w.ERROR_MSG("vorher");
        w.Edit_MeldenummerChange();
        EXPECT_EQ(w.Edit_Meldenummer.text(), c.first);
        if (c.refusal == nullptr) {
            EXPECT_EQ(w.Edit_Meldenummer.colour, FieldColour::Aqua);
            EXPECT_EQ(w.Feedback_1.text, "");
            EXPECT_EQ(w.Feedback_1.colour, FieldColour::TooltipBackground);
            EXPECT_EQ(w.ListBox1.lines(), std::vector<std::string>{"vorher"});
        } else {
            EXPECT_EQ(w.Edit_Meldenummer.colour, FieldColour::Red);
            EXPECT_EQ(w.Feedback_1.text, c.refusal);
            EXPECT_EQ(w.Feedback_1.colour, FieldColour::Red);
            EXPECT_EQ(w.ListBox1.lines(), (std::vector<std::string>{"vorher", c.refusal}));
        }
    }
}

TEST(NeueAwlQuelleErzeugen, FieldChecksCorrectAndReport) {
    const std::string INT = "Integer-Zahl erforderlich";
    const std::string DIV = "Anzahl der Meldungen muss durch 16 teilbar sein : korrigiert";
    const std::string BIT = "Bit-Nummer muss durch 16 teilbar sein : korrigiert";
    const std::string MAX10000 = "Die Anzahl der Meldungen ist auf 10000 beschränkt: korrigiert";
    const std::string MAX20000 = "Die Anzahl der Meldungen ist auf 20000 beschränkt: korrigiert";
    const std::string OVER = "Quittierbit Schreiben überlappt Trigger-Variablen: korrigiert";
    const std::string WARN = "Die Start-Bit-Nummer der Triggervariablen sollte durch 16 teilbar sein";
    constexpr auto W = FieldColour::WindowBackground, A = FieldColour::Aqua, R = FieldColour::Red,
                   Y = FieldColour::Yellow, TT = FieldColour::TooltipBackground;
    using Handler = void (NeueAwlQuelleErzeugen::*)();
    const Handler COUNT = &NeueAwlQuelleErzeugen::MeldeAnzahl_EditChange;
    const Handler ACKW = &NeueAwlQuelleErzeugen::QuittierbitSchreiben_EditEditingDone;
    const Handler TRIG = &NeueAwlQuelleErzeugen::TriggerBitNr_EditChange;

    struct Fields {
        const char* count;
        const char* trig;
        const char* ackRead;
        const char* ackWrite;
        std::int32_t meldeanzahl;
    };
    struct Expect {
        const char* count;
        FieldColour countColour;
        const char* ackWrite;
        FieldColour ackWriteColour;
        FieldColour trigColour;
        std::int32_t meldeanzahl;
        FieldColour feedbackColour;
        std::vector<std::string> messages;  // the feedback line shows the last one
    };
    struct Case {
        const char* name;
        Handler handler;
        Fields in;
        Expect out;
    };
    const Case cases[] = {
        // Count: rounded down, capped, then checked for overlap with the PLC acknowledge bits.
        {"count 16 fits", COUNT, {"16", "0", "0", "16", 0}, {"16", A, "16", W, W, 16, TT, {}}},
        {"count 40 rounds down, no overlap test",
         COUNT,
         {"40", "0", "0", "16", 0},
         {"32", R, "16", W, W, 32, R, {DIV}}},
        {"count 7 rounds down to 0", COUNT, {"7", "0", "0", "16", 0}, {"0", R, "16", W, W, 0, R, {DIV}}},
        {"count 20000 capped", COUNT, {"20000", "0", "0", "16", 0}, {"10000", R, "16", W, W, 10000, R, {MAX10000}}},
        {"count 10020 rounded and capped",
         COUNT,
         {"10020", "0", "0", "16", 0},
         {"10000", R, "16", W, W, 10000, R, {DIV, MAX10000}}},
        {"count not an integer, no overlap test",
         COUNT,
         {"abc", "0", "0", "-16", 5},
         {"16", A, "-16", W, W, 0, R, {INT}}},
        {"count 32 overlaps without the PLC box",
         COUNT,
         {"32", "0", "0", "16", 0},
         {"32", A, "32", R, W, 32, R, {OVER}}},
        {"count 16 overlaps from start bit 8", COUNT, {"16", "8", "0", "16", 0}, {"16", A, "24", R, W, 16, R, {OVER}}},
        {"count overlap sum wraps at 32 bits",
         COUNT,
         {"16", "2147483647", "0", "16", 0},
         {"16", A, "16", W, W, 16, TT, {}}},
        {"negative count passes", COUNT, {"-16", "0", "0", "16", 0}, {"-16", A, "16", W, W, -16, TT, {}}},
        // Acknowledge-write start: three checks one after the other; passing leaves it aqua.
        {"ack-write 32 passes and stays aqua", ACKW, {"16", "0", "0", "32", 16}, {"16", W, "32", A, W, 16, TT, {}}},
        {"ack-write 20 becomes 32", ACKW, {"16", "0", "0", "20", 16}, {"16", W, "32", R, W, 16, R, {BIT}}},
        {"ack-write 1 becomes 16", ACKW, {"16", "0", "0", "1", 0}, {"16", W, "16", R, W, 0, R, {BIT}}},
        {"ack-write 15 becomes 32", ACKW, {"16", "0", "0", "15", 0}, {"16", W, "32", R, W, 0, R, {BIT}}},
        {"ack-write 30 becomes 48", ACKW, {"16", "0", "0", "30", 0}, {"16", W, "48", R, W, 0, R, {BIT}}},
        {"ack-write 47 becomes 64", ACKW, {"16", "0", "0", "47", 0}, {"16", W, "64", R, W, 0, R, {BIT}}},
        {"ack-write 100 becomes 112", ACKW, {"16", "0", "0", "100", 0}, {"16", W, "112", R, W, 0, R, {BIT}}},
        {"ack-write not an integer takes the count text",
         ACKW,
         {"48", "0", "0", "x", 0},
         {"48", W, "48", A, W, 0, R, {INT}}},
        {"ack-write not an integer, count neither",
         ACKW,
         {"abc", "0", "0", "x", 16},
         {"abc", W, "0", R, W, 16, R, {INT, OVER}}},
        {"ack-write 20016 capped", ACKW, {"16", "0", "0", "20016", 16}, {"16", W, "20000", R, W, 16, R, {MAX20000}}},
        {"ack-write 20010 rounded then capped",
         ACKW,
         {"16", "0", "0", "20010", 16},
         {"16", W, "20000", R, W, 16, R, {BIT, MAX20000}}},
        {"ack-write three corrections",
         ACKW,
         {"30000", "0", "0", "20010", 30000},
         {"30000", W, "30000", R, W, 30000, R, {BIT, MAX20000, OVER}}},
        {"ack-write overlap measured by the last taken count, fixed with the field's",
         ACKW,
         {"16", "16", "0", "48", 48},
         {"16", W, "32", R, W, 48, R, {OVER}}},
        {"ack-write negative passes divisibility, then overlaps",
         ACKW,
         {"16", "0", "0", "-8", 0},
         {"16", W, "16", R, W, 0, R, {OVER}}},
        {"ack-write correction wraps at 32 bits",
         ACKW,
         {"16", "0", "0", "2147483647", 0},
         {"16", W, "16", R, W, 0, R, {BIT, OVER}}},
        // Start bits: a warning only, always about the trigger start bit.
        {"trigger start 8 warns", TRIG, {"16", "8", "0", "16", 0}, {"16", W, "16", W, A, 0, Y, {WARN}}},
        {"trigger start 16 is quiet", TRIG, {"16", "16", "0", "16", 0}, {"16", W, "16", W, A, 0, TT, {}}},
        {"trigger start -8 is quiet", TRIG, {"16", "-8", "0", "16", 0}, {"16", W, "16", W, A, 0, TT, {}}},
        {"ack-read start 8 with trigger start 0 is quiet",
         TRIG,
         {"16", "0", "8", "16", 0},
         {"16", W, "16", W, A, 0, TT, {}}},
        {"ack-read start 8 with trigger start 8 warns",
         TRIG,
         {"16", "8", "8", "16", 0},
         {"16", W, "16", W, A, 0, Y, {WARN}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NeueAwlQuelleErzeugen w;
        w.MeldeAnzahl_Edit.setText(c.in.count);
        w.TriggerBitNr_Edit.setText(c.in.trig);
        w.QuittierbitLesenNr_Edit.setText(c.in.ackRead);
        w.QuittierbitSchreiben_Edit.setText(c.in.ackWrite);
        w.MELDEANZAHL = c.in.meldeanzahl;
        w.Feedback_1 = {"vorher", FieldColour::Aqua, 0};

        (w.*c.handler)();

        EXPECT_EQ(w.MeldeAnzahl_Edit.text(), c.out.count);
        EXPECT_EQ(w.MeldeAnzahl_Edit.colour, c.out.countColour);
        EXPECT_EQ(w.QuittierbitSchreiben_Edit.text(), c.out.ackWrite);
        EXPECT_EQ(w.QuittierbitSchreiben_Edit.colour, c.out.ackWriteColour);
        EXPECT_EQ(w.TriggerBitNr_Edit.colour, c.out.trigColour);
        EXPECT_EQ(w.MELDEANZAHL, c.out.meldeanzahl);
        EXPECT_EQ(w.ListBox1.lines(), c.out.messages);
        EXPECT_EQ(w.Feedback_1.text, c.out.messages.empty() ? "" : c.out.messages.back());
        EXPECT_EQ(w.Feedback_1.colour, c.out.feedbackColour);
        EXPECT_EQ(w.TriggerDB_Nr_Edit.text(), "92");
        EXPECT_EQ(w.QuittierDB_Nr_Edit.text(), "93");
    }
}

}  // namespace
