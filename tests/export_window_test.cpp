// SPDX-License-Identifier: GPL-3.0-or-later
// The export window's form model: reading an export file, the suggestions and pick lists,
// and generating an STL alarm source from the export.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "exportfile/wcclesenform.h"
#include "exportfixture.h"
#include "sourcefixture.h"
#include "testutil.h"

using namespace exportfile;
using exportfixture::Alarm;
using model::FieldColour;

namespace {

/// Every line the message list was given, also those a later clearing removed.
struct Recorder : model::MessageList::Observer {
    std::vector<std::string> all;
    void appended(const std::string& line) override { all.push_back(line); }
    void cleared() override { all.push_back("<clear>"); }
    bool saw(const std::string& line) const { return std::find(all.begin(), all.end(), line) != all.end(); }
};

std::vector<std::string> split(const std::string& s, const std::string& sep) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t at; (at = s.find(sep, from)) != std::string::npos; from = at + sep.size())
        out.push_back(s.substr(from, at - from));
    out.push_back(s.substr(from));
    return out;
}

/// Alarms 1..16 on trigger bits 0..15, acknowledge-write bits 16..31 in the trigger tag.
std::vector<Alarm> sixteenAlarms() {
    std::vector<Alarm> v;
    for (int n = 1; n <= 16; ++n) {
        Alarm a(n, "DB_Stoer", n - 1);
        a.write("DB_Stoer", n + 15).text(n == 9 ? "de-DE=Störung Nr. 9" : "de-DE=Meldung " + std::to_string(n));
        a.cls = "Warnung";
        v.push_back(a);
    }
    return v;
}

class ExportWindow : public ::testing::Test {
protected:
    ExportWindow() { w.ListBox1.addObserver(&rec); }
    ~ExportWindow() override { w.ListBox1.removeObserver(&rec); }

    void read(const std::string& bytes) {
        const std::string path = dir.file("export.txt");
        testutil::writeFile(path, bytes);
        w.WinFlex_AlarmsName_Edit.setText(path);
        w.WinFlex_lesen_ButtonClick();
    }
    void read(const std::vector<Alarm>& alarms, const std::vector<std::string>& langs = {"de-DE"}) {
        read(exportfixture::utf16File(exportfixture::exportLines(alarms, langs)));
    }
    /// Generates into out.awl; the file's bytes, or nullopt when none was written.
    std::optional<std::string> generate() {
        const std::string path = dir.file("out.awl");
        w.AWL_Name_Edit.setText(path);
        w.AWL_Gen_Strt_ButtonClick();
        if (!std::filesystem::exists(path)) return std::nullopt;
        return testutil::readFile(path);
    }
    std::vector<std::string> lines(const std::optional<std::string>& file) {
        return file ? split(*file, "\r\n") : std::vector<std::string>{};
    }
    bool hasLine(const std::optional<std::string>& file, const std::string& line) {
        const auto l = lines(file);
        return std::find(l.begin(), l.end(), line) != l.end();
    }

    testutil::TempDir dir;
    model::SharedData shared;
    WccLesenForm w{shared};
    Recorder rec;
};

}  // namespace

TEST_F(ExportWindow, StartsWithItsDefaults) {
    EXPECT_EQ(w.WinFlex_AlarmsName_Edit.text(), "<Alarms>.csv");
    EXPECT_EQ(w.Edit_Triggervariable.text(), "PT_Störmeldungen  1");
    EXPECT_EQ(w.QuittiervariableLesen_Edit.text(), "PT_Quittierung-OP  1");
    EXPECT_EQ(w.AWL_Name_Edit.text(), "<Datei>.AWL");
    EXPECT_EQ(w.Feedback_1.text, "");
    EXPECT_EQ(w.Feedback_1.colour, FieldColour::TooltipBackground);
    EXPECT_EQ(w.ComboBox1.text, "ComboBox1");
    EXPECT_TRUE(w.ComboBox1.items.empty());
    EXPECT_EQ(w.Land_ComboBox.items, std::vector<std::string>{"-"});
    EXPECT_EQ(w.Land_ComboBox.itemIndex, 0);
    EXPECT_FALSE(w.ComboBox1.visible || w.Land_ComboBox.visible);
    EXPECT_FALSE(w.WCC_DEFINED || w.AWL_DEFINED);
}

TEST_F(ExportWindow, FileNamesCountAsChosenOnceChanged) {
    w.WinFlex_AlarmsName_OnDblClick(std::nullopt);
    EXPECT_FALSE(w.WCC_DEFINED);
    w.WinFlex_AlarmsName_OnDblClick("/x/Alarme.txt");
    EXPECT_EQ(w.WinFlex_AlarmsName_Edit.text(), "/x/Alarme.txt");
    EXPECT_EQ(w.Feedback_1.text, "/x/Alarme.txt");
    EXPECT_EQ(w.Feedback_1.colour, FieldColour::Aqua);
    w.WinFlex_AlarmsName_Edit.setText("");
    EXPECT_TRUE(w.WCC_DEFINED);
    EXPECT_FALSE(w.AWL_DEFINED);
    w.Hole_AWL_DateiName_OnDblClick("/x/Q.AWL");
    EXPECT_TRUE(w.AWL_DEFINED);
    EXPECT_EQ(w.Feedback_1.text, "/x/Q.AWL");
}

TEST_F(ExportWindow, ReadingBeforeChoosingAFileStops) {
    w.WinFlex_lesen_ButtonClick();
    EXPECT_EQ(w.Feedback_1.text, "WinCC-Flex Export-Datei: zuerst Datei-Auswahl");
    EXPECT_EQ(w.Feedback_1.colour, FieldColour::Red);
    EXPECT_EQ(rec.all, (std::vector<std::string>{"---------- WinCC-Exportdatei lesen ------- ",
                                                 "Fehler: noch keine Datei ausgewählt : Abbruch"}));
}

TEST_F(ExportWindow, ReadsAnalysesAndSuggests) {
    read(sixteenAlarms());
    ASSERT_GE(rec.all.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(rec.all.begin(), rec.all.begin() + 5),
              (std::vector<std::string>{"---------- WinCC-Exportdatei lesen ------- ", "Start ..",
                                        "WinCC flexible Exportdatei gelesen : 16 Meldungen", "<clear>", "Analyse .."}));
    EXPECT_EQ(w.ListBox1.lines().front(), "Analyse ..");
    EXPECT_EQ(w.ListBox1.lines().back(), "Plausibilitätscheck fertig ----");
    EXPECT_EQ(w.Feedback_1.text, "WinCC flexible Exportdatei gelesen : 16 Meldungen");
    EXPECT_EQ(w.Feedback_1.colour, FieldColour::Aqua);
    EXPECT_EQ(w.winccin().B[9].TXT[1].TXT, "Störung Nr. 9");
    EXPECT_EQ(w.SELECTED_TRIGGER, 1);
    EXPECT_EQ(w.SELECTED_LANG, 1);
    EXPECT_EQ(w.ComboBox1.items, (std::vector<std::string>{"-", "DB_Stoer"}));
    EXPECT_EQ(w.ComboBox1.itemIndex, 1);
}

TEST_F(ExportWindow, ASecondReadKeepsNothingOfTheFirst) {
    // The first export fills what the second leaves empty: a second tag with an acknowledge
    // read, the acknowledge write, a second language, seventeen rows.
    std::vector<Alarm> first = sixteenAlarms();
    first.push_back(Alarm(17, "Zweite", 0).read("Lesen", 0).text("de-DE=x").text("en-US=y"));
    read(first, {"de-DE", "en-US"});
    ASSERT_EQ(w.winccin().B[9].TXT[1].TXT, "Störung Nr. 9");

    rec.all.clear();
    read({Alarm(1, "T", 0).text("de-DE=Eins")});
    EXPECT_EQ(
        rec.all,
        (std::vector<std::string>{
            "---------- WinCC-Exportdatei lesen ------- ", "Start ..",
            "WinCC flexible Exportdatei gelesen : 1 Meldungen", "<clear>", "Analyse ..", "1 unterschiedliche Sprachen",
            "de-DE: 1 Meldetexte", "Ergebnis: --------------------------",
            "1 Triggervariablen     :", " \"T\" bei Meldenummern [1 ..1] und Bits [0 ..0]", "Fazit: ----",
            "Block 1: Triggervariable keine Quittierung aus AG," + std::string(11, ' ') + "keine Quittierung aus HMI",
            "Trigger: \"T\" Länge Bereich 16 Gesamt 16 Quittier.Lesen \"\"  Bereich 0",
            "Plausibilitätscheck fertig ----"}));
    const auto& W = w.winccin();
    EXPECT_EQ(std::count_if(W.B.begin(), W.B.end(), [](const auto& r) { return r.ALARM_NR >= 0; }), 1);
    EXPECT_EQ(W.B[1].TXT[1].TXT, "Eins");
    EXPECT_EQ(W.B[9].TXT[1].TXT + W.B[17].TXT[2].TXT + W.B[17].TRIGGER_STR.str() + W.B[17].ACK_HMI_STR.str(), "");
    EXPECT_EQ(W.LANG_CNT, 1);
    EXPECT_EQ(W.LANG[2].NAME, "");
    EXPECT_EQ(W.TRIGGER.CNT, 1);
    EXPECT_EQ(W.ACK_HMI.CNT + W.ACK_PLC.CNT, 0);
    EXPECT_EQ(w.ComboBox1.items, (std::vector<std::string>{"-", "T"}));
}

TEST_F(ExportWindow, LineEndsAndLayoutsReadAlike) {
    const auto alarms = sixteenAlarms();
    std::vector<std::string> onlyAlarms;
    for (const auto& a : alarms) onlyAlarms.push_back(exportfixture::alarmLine(a));
    const std::string crlf = exportfixture::utf16File(exportfixture::exportLines(alarms, {"de-DE"}));
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"CR LF", crlf},
        {"LF only", exportfixture::utf16File(exportfixture::exportLines(alarms, {"de-DE"}), "\n")},
        {"no column line", exportfixture::utf16File(onlyAlarms)},
        {"last line without its end", crlf.substr(0, crlf.size() - 4)},
        {"last line ends with a lone CR", crlf.substr(0, crlf.size() - 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        read(c.bytes);
        EXPECT_EQ(w.Feedback_1.text, "WinCC flexible Exportdatei gelesen : 16 Meldungen");
        EXPECT_TRUE(w.winccin().VORSCHLAG_MOEGLICH);
        EXPECT_EQ(w.winccin().B[16].TXT[1].TXT, "Meldung 16");
        EXPECT_EQ(w.winccin().B[16].TXT[1].LAND, "de-DE");
        EXPECT_EQ(w.Edit_Meldenummer.text(), "1");
    }
}

TEST_F(ExportWindow, SkipsCommentLinesAndCountsEveryLine) {
    auto lines = exportfixture::exportLines({Alarm(1, "T", 0).text("de-DE=a")}, {"de-DE"});
    lines.push_back("// Kommentar mit \"D\" ohne TAB");  // line 7: looks like an alarm line
    lines.push_back("");
    lines.push_back("\"D\"\t\"2\"\t\t\"T\"\t\"1\"");  // line 9: no alarm class
    lines.push_back("// Ende");
    read(exportfixture::utf16File(lines));
    EXPECT_TRUE(rec.saw("Zeile 7Meldenummer nicht gefunden "));
    EXPECT_TRUE(rec.saw("Zeile 9Alarmklasse nicht gefunden "));
    EXPECT_EQ(w.Feedback_1.text, "WinCC flexible Exportdatei gelesen : 3 Meldungen");
    EXPECT_EQ(w.winccin().B[2].ALARM_NR, -1);
    EXPECT_EQ(w.winccin().B[1].ALARM_NR, 1);
}

TEST_F(ExportWindow, StopsAfterTenThousandAlarmLines) {
    std::vector<std::string> lines = exportfixture::headerLines({});
    for (int n = 1; n <= 10000; ++n) lines.push_back(exportfixture::alarmLine(Alarm(n, "T", n - 1)));
    const std::string full = exportfixture::utf16File(lines);
    lines.push_back(exportfixture::alarmLine(Alarm(1, "U", 0)));
    const std::string over = exportfixture::utf16File(lines);

    read(full);
    EXPECT_EQ(w.Feedback_1.text, "WinCC flexible Exportdatei gelesen : 10000 Meldungen");
    EXPECT_EQ(w.MeldeAnzahl_Edit.text(), "10000");

    for (const std::string& bytes : {over, over.substr(0, over.size() - 4)}) {
        SCOPED_TRACE(bytes.size());
        rec.all.clear();
        read(bytes);
        // One message for all the alarms over the capacity: how many, and the first not read.
        EXPECT_EQ(std::vector<std::string>(rec.all.end() - 2, rec.all.end()),
                  (std::vector<std::string>{"Maximale Anzahl der Meldungen erreicht: 10001 Meldungen in der Liste, "
                                            "10000 gelesen; zuerst nicht gelesen: Meldung 1 (Zeile 10006)",
                                            "WinCC flexible Exportdatei lesen mit Fehler beendet"}));
        EXPECT_FALSE(rec.saw("<clear>"));
        EXPECT_EQ(w.Feedback_1.colour, FieldColour::Red);
        EXPECT_FALSE(w.winccin().VORSCHLAG_MOEGLICH);
        EXPECT_EQ(w.winccin().B[1].TRIGGER_STR, "T");  // the line over the limit is not parsed
        EXPECT_EQ(w.SELECTED_TRIGGER, 0);
    }
}

TEST_F(ExportWindow, CutsLinesLongerThanTheBuffer) {
    const std::string filler(12000, 'x');
    std::vector<std::string> lines = {exportfixture::alarmLine(Alarm(1, "T", 0).text("de-DE=eins")) + "\t" + filler,
                                      exportfixture::alarmLine(Alarm(2, "T", 1).text("de-DE=zwei")), filler};
    read(exportfixture::utf16File(lines));
    EXPECT_TRUE(rec.saw("WinCC flexible Exportdatei gelesen : 2 Meldungen"));
    // What the buffer could not hold is not read: said once, with the first line.
    EXPECT_TRUE(rec.saw("2 Zeilen mit mehr als 10000 Zeichen gekürzt, zuerst Zeile 1"));
    // The filler after the first text is a field of its own, no language text; the filler
    // line is no alarm line.
    EXPECT_TRUE(rec.saw("Formatfehler: kein Text"));
    EXPECT_EQ(w.Feedback_1.text, "1 Zeilen ohne Meldetyp \"D\" übersprungen, zuerst Zeile 3");
    EXPECT_EQ(w.readLosses(), 3);
    EXPECT_EQ(w.winccin().B[1].TXT[1].TXT, "eins");
    EXPECT_EQ(w.winccin().B[2].TRIGGER_STR, "T");
    EXPECT_EQ(w.winccin().B[2].TXT[1].TXT, "zwei");
    EXPECT_EQ(shared.INBUF, std::string(10000, 'x'));  // the last line, cut to the buffer
}

TEST_F(ExportWindow, EightBitAndUtf8LinesAreCutAsUtf16OnesAre) {
    // A line of 50000 bytes: kept up to the units a UTF-16 line holds, the rest passed over,
    // said once; the next line is read as usual.
    const struct {
        exportfixture::Form form;
        std::string filler;
    } cases[] = {{exportfixture::Form::Cp1252, std::string(50000, 'x')}, {exportfixture::Form::Utf8, [] {
                                                                              std::string s;
                                                                              for (int i = 0; i < 25000; ++i) s += "ä";
                                                                              return s;
                                                                          }()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.form));
        rec.all.clear();
        const std::vector<Alarm> alarms = {Alarm(1, "T", 0).text("de-DE=" + c.filler),
                                           Alarm(2, "T", 1).text("de-DE=zwei")};
        read(exportfixture::encoded(exportfixture::exportLines(alarms, {"de-DE"}), c.form));
        EXPECT_TRUE(rec.saw("WinCC flexible Exportdatei gelesen : 2 Meldungen"));
        EXPECT_EQ(w.Feedback_1.text, "1 Zeilen mit mehr als 10000 Zeichen gekürzt, zuerst Zeile 6");
        EXPECT_EQ(w.winccin().B[2].TXT[1].TXT, "zwei");
        EXPECT_EQ(w.winccin().B[1].TRIGGER_STR, "T");
    }
}

TEST_F(ExportWindow, BytesWithoutACharacterAreCounted) {
    const std::vector<std::string> lines =
        exportfixture::exportLines({Alarm(1, "T", 0).text("de-DE=a"), Alarm(2, "T", 1).text("de-DE=b")}, {"de-DE"});
    // 0x81 and 0x8D have no character in Windows-1252; a lone high surrogate none in UTF-16.
    std::string eightBit = exportfixture::encoded(lines, exportfixture::Form::Cp1252);
    eightBit.insert(eightBit.find("de-DE=b") + 7, "\x81\x8D");
    std::string be = exportfixture::encoded(lines, exportfixture::Form::Utf16BeBom);
    const std::string b("\0=\0b", 4);
    be.insert(be.find(b) + 4, std::string("\xD8\x3D", 2));
    const struct {
        const char* what;
        std::string bytes;
        std::string message;
        std::string text;
    } cases[] = {{"Windows-1252", eightBit, "2 Zeichen ohne Entsprechung nicht gelesen, zuerst Zeile 7", "b"},
                 {"UTF-16BE", be, "1 UTF-16-Einheiten ohne Zeichen als ? gelesen, zuerst Zeile 7", "b?"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        read(c.bytes);
        EXPECT_EQ(w.Feedback_1.text, c.message);
        EXPECT_EQ(w.readLosses(), 1);
        EXPECT_EQ(w.winccin().B[2].TXT[1].TXT, c.text);
    }
}

TEST_F(ExportWindow, FileErrorsPropagateWithTheModelReset) {
    read(sixteenAlarms());
    ASSERT_TRUE(w.winccin().VORSCHLAG_MOEGLICH);
    for (const std::string& name : {dir.file("fehlt.txt"), dir.path().string()}) {
        SCOPED_TRACE(name);
        rec.all.clear();
        w.WinFlex_AlarmsName_Edit.setText(name);
        EXPECT_THROW(w.WinFlex_lesen_ButtonClick(), text::FileError);
        EXPECT_FALSE(w.winccin().VORSCHLAG_MOEGLICH);
        EXPECT_EQ(w.winccin().B[1].ALARM_NR, -1);
        EXPECT_EQ(w.winccin().TRIGGER.CNT, 0);
        EXPECT_EQ(w.SELECTED_TRIGGER + w.SELECTED_LANG, 0);
        EXPECT_EQ(rec.all, std::vector<std::string>{"---------- WinCC-Exportdatei lesen ------- "});
    }
}

TEST_F(ExportWindow, SuggestsFromOneTriggerTagAndOneLanguage) {
    std::vector<Alarm> alarms;
    for (int n = 17; n <= 32; ++n) {
        Alarm a(n, "Stoer", n - 17);
        a.read("Quitt", n - 1).text("en-GB=Text");
        a.cls = n == 17 ? "Fehler" : "Warnung";
        alarms.push_back(a);
    }
    w.Sprache_OpenCombo.colour = FieldColour::Red;
    read(alarms, {"en-GB"});
    const std::pair<const model::EditField*, const char*> filled[] = {
        {&w.Edit_Meldenummer, "17"},        {&w.Meldeklasse_Edit, "Fehler"}, {&w.MeldeAnzahl_Edit, "16"},
        {&w.Edit_Triggervariable, "Stoer"}, {&w.TriggerBitNr_Edit, "0"},     {&w.QuittiervariableLesen_Edit, "Quitt"},
        {&w.QuittierbitLesenNr_Edit, "16"}, {&w.Sprache_Edit, "en-GB"},
    };
    for (const auto& [field, textWanted] : filled) {
        SCOPED_TRACE(textWanted);
        EXPECT_EQ(field->text(), textWanted);
        EXPECT_EQ(field->colour, FieldColour::Aqua);
    }
    EXPECT_EQ(w.QuittierbitSchreiben_Edit.text(), "0");
    EXPECT_EQ(w.QuittierbitSchreiben_Edit.colour, FieldColour::WindowBackground);
    EXPECT_TRUE(w.Ack_hmi_Checkbox);
    EXPECT_FALSE(w.Ack_plc_Checkbox);
    EXPECT_EQ(w.Trigger_OpenCombo.colour, FieldColour::WindowBackground);
    EXPECT_EQ(w.Sprache_OpenCombo.colour, FieldColour::WindowBackground);
    EXPECT_EQ(w.TriggerDB_Nr_Edit.text(), "92");
    EXPECT_EQ(w.AWL_Name_Edit.text(), "<Datei>.AWL");
}

TEST_F(ExportWindow, StartNumberIsTheAlarmOfBitZero) {
    struct Case {
        int firstNr, firstBit;
        const char* start;
    };
    const Case cases[] = {{5, 8, "0"}, {101, 16, "85"}, {1, 0, "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        std::vector<Alarm> alarms;
        for (int i = 0; i < 16; ++i) alarms.emplace_back(c.firstNr + i, "T", c.firstBit + i);
        read(alarms);
        EXPECT_EQ(w.Edit_Meldenummer.text(), c.start);
    }
}

TEST_F(ExportWindow, TriggerAndLanguagePicks) {
    std::vector<Alarm> alarms;
    for (int n = 1; n <= 32; ++n) {
        Alarm a(n, n <= 16 ? "A" : "B", (n - 1) % 16);
        if (n > 16) a.read("HB", n + 15);
        a.text("de-DE=de " + std::to_string(n)).text("en-US=en " + std::to_string(n));
        alarms.push_back(a);
    }
    read(alarms, {"de-DE", "en-US"});
    EXPECT_EQ(w.Edit_Meldenummer.text(), "1");  // nothing filled yet
    EXPECT_EQ(w.Edit_Triggervariable.text(), "PT_Störmeldungen  1");
    EXPECT_EQ(w.Trigger_OpenCombo.colour, FieldColour::Yellow);
    EXPECT_EQ(w.ComboBox1.items, (std::vector<std::string>{"-", "A", "B"}));
    EXPECT_EQ(w.ComboBox1.itemIndex, 1);

    w.Trigger_openCombo_OnClick();
    EXPECT_TRUE(w.ComboBox1.visible);
    w.ComboBox1.itemIndex = 0;
    w.ComboBox1_OnCloseUp();
    EXPECT_FALSE(w.ComboBox1.visible);
    EXPECT_EQ(w.Edit_Triggervariable.text(), "PT_Störmeldungen  1");
    EXPECT_EQ(w.Trigger_OpenCombo.colour, FieldColour::Yellow);

    w.Trigger_openCombo_OnClick();
    w.ComboBox1.itemIndex = 2;
    w.ComboBox1_OnCloseUp();
    EXPECT_EQ(w.SELECTED_TRIGGER, 2);
    EXPECT_EQ(w.Edit_Meldenummer.text(), "17");
    EXPECT_EQ(w.Edit_Triggervariable.text(), "B");
    EXPECT_EQ(w.QuittiervariableLesen_Edit.text(), "");  // HB is acknowledge-read block 1: it pairs with A
    EXPECT_FALSE(w.Ack_hmi_Checkbox);
    EXPECT_EQ(w.Trigger_OpenCombo.colour, FieldColour::WindowBackground);
    EXPECT_EQ(w.Sprache_OpenCombo.colour, FieldColour::Yellow);
    EXPECT_EQ(w.Sprache_Edit.text(), "de-DE");
    EXPECT_EQ(w.SELECTED_LANG, 0);

    w.Land_openCombo_OnClick();
    EXPECT_TRUE(w.Land_ComboBox.visible);
    EXPECT_EQ(w.Land_ComboBox.items, (std::vector<std::string>{"-", "de-DE", "en-US"}));
    EXPECT_EQ(w.Land_ComboBox.itemIndex, 1);
    w.Land_ComboBox.itemIndex = 2;
    w.Land_ComboBox_OnCloseUp();
    EXPECT_FALSE(w.Land_ComboBox.visible);
    EXPECT_EQ(w.SELECTED_LANG, 2);
    EXPECT_EQ(w.Sprache_Edit.text(), "en-US");
    EXPECT_EQ(w.Sprache_Edit.colour, FieldColour::Aqua);
    EXPECT_EQ(w.Sprache_OpenCombo.colour, FieldColour::WindowBackground);

    const auto src = generate();
    EXPECT_TRUE(hasLine(src, "//  Sprache \"en-US\""));
    EXPECT_TRUE(hasLine(src, "   stoer_0025 : BOOL ; //en 25"));
}

TEST_F(ExportWindow, PickListsWithoutASuggestion) {
    w.Land_openCombo_OnClick();  // before any read
    EXPECT_FALSE(w.Land_ComboBox.visible);
    EXPECT_EQ(w.Land_ComboBox.items, std::vector<std::string>{"-"});

    // Under the column Text[de-DE] a row whose cell says en-US: the languages do not agree.
    std::vector<Alarm> alarms = {Alarm(1, "T", 0).text("de-DE=a"), Alarm(2, "T", 1).text("en-US=b")};
    read(alarms);
    EXPECT_EQ(w.Feedback_1.text, " die Erstellung eines Vorschlags ist nicht möglich");
    EXPECT_EQ(w.Feedback_1.colour, FieldColour::Red);
    w.Trigger_openCombo_OnClick();
    EXPECT_EQ(w.ComboBox1.items, std::vector<std::string>{"-"});
    w.Land_openCombo_OnClick();
    EXPECT_FALSE(w.Land_ComboBox.visible);
}

TEST_F(ExportWindow, GeneratesTheSourceWithTheExportTexts) {
    read(sixteenAlarms());
    rec.all.clear();
    const auto src = generate();
    sourcefixture::Header h;
    h.alarmClass = "Warnung";
    h.trigger = "DB_Stoer";
    h.ackWriteStart = "16";
    std::vector<std::string> elements = sourcefixture::sixteenAsWritten(
        "stoer_", [](int n) { return n == 9 ? std::string("St\xF6rung Nr. 9") : "Meldung " + std::to_string(n); });
    for (const auto& q :
         sourcefixture::sixteenAsWritten("Qt_", [](int n) { return " Quittierung " + sourcefixture::fourDigits(n); }))
        elements.push_back(q);
    const std::string bytes = sourcefixture::source(h, elements);
    ASSERT_TRUE(src);
    EXPECT_EQ(*src, bytes);
    EXPECT_EQ(rec.all, (std::vector<std::string>{"---------- Erzeuge neue AWL-Quelle ------- ", "AWL-Quelle erzeugt"}));
    EXPECT_EQ(w.Feedback_1.text, "AWL-Quelle erzeugt");
    EXPECT_EQ(w.Feedback_1.colour, FieldColour::Aqua);  // from choosing the name; not changed
    EXPECT_EQ(w.MELDEANZAHL, 16);
}

TEST_F(ExportWindow, GeneratorTakesTheFieldsAsTheyStand) {
    auto alarms = sixteenAlarms();
    alarms[11].texts = {"de-DE="};  // alarm 12 without text
    read(alarms);

    w.Ack_plc_Checkbox = false;
    auto src = generate();
    EXPECT_TRUE(hasLine(src, "//  QuitSchreiben-Start NONE"));
    EXPECT_TRUE(hasLine(src, "   Qt_0001 : BOOL ; // Quittierung 0001"));  // the PLC still has the bits
    EXPECT_TRUE(hasLine(src, "   stoer_0012 : BOOL ; //stoertext 0012"));

    w.MeldeAnzahl_Edit.setText("32");
    w.Ack_hmi_Checkbox = true;  // the export has no acknowledge-read tag
    src = generate();
    EXPECT_EQ(w.MELDEANZAHL, 32);
    EXPECT_TRUE(hasLine(src, "//  QuitLesen-Start NONE"));
    EXPECT_TRUE(hasLine(src, "   stoer_0025 : BOOL ; //stoertext 0025"));
    EXPECT_TRUE(hasLine(src, "   Qt_0032 : BOOL ; // Quittierung 0032"));
}

TEST_F(ExportWindow, FirstAlarmNumberZeroIsRefused) {
    // Alarm numbers start at 1: a suggestion that reaches below (bit 0 of the tag would be
    // alarm 0) generates nothing until the first number is set.
    std::vector<Alarm> alarms;
    for (int n = 5; n <= 20; ++n) alarms.push_back(Alarm(n, "T", n + 3).text("de-DE=Text " + std::to_string(n)));
    read(alarms);
    ASSERT_EQ(w.Edit_Meldenummer.text(), "0");
    w.AWL_Name_Edit.setText(dir.file("gen.AWL"));
    EXPECT_FALSE(w.AWL_Gen_Strt_ButtonClick());
    EXPECT_EQ(w.Feedback_1.text, "Meldenummer (Anfang) »0«: Integer-Zahl 1 .. 2147483647 erforderlich");
    EXPECT_EQ(w.Edit_Meldenummer.colour, FieldColour::Red);
    EXPECT_FALSE(std::filesystem::exists(dir.file("gen.AWL")));
}

TEST_F(ExportWindow, GeneratorPreconditionsInOrder) {
    const std::string afterRead = "---------- Erzeuge neue AWL-Quelle ------- ";
    w.AWL_Gen_Strt_ButtonClick();
    EXPECT_EQ(rec.all, (std::vector<std::string>{afterRead, "AWL-Quelle-Datei: zuerst Datei-Auswahl"}));
    EXPECT_EQ(w.Feedback_1.colour, FieldColour::Red);

    rec.all.clear();
    EXPECT_FALSE(generate());
    EXPECT_EQ(rec.all, (std::vector<std::string>{
                           afterRead, "Triggervariable noch nicht ausgewählt: zuerst Triggervariable wählen"}));
    EXPECT_EQ(w.Trigger_OpenCombo.colour, FieldColour::Red);

    std::vector<Alarm> alarms;
    for (int n = 1; n <= 16; ++n) alarms.push_back(Alarm(n, "T", n - 1).text("de-DE=a").text("en-US=b"));
    read(alarms, {"de-DE", "en-US"});
    EXPECT_EQ(w.Trigger_OpenCombo.colour, FieldColour::WindowBackground);
    rec.all.clear();
    EXPECT_FALSE(generate());
    EXPECT_EQ(rec.all, (std::vector<std::string>{afterRead, "Sprache noch nicht ausgewählt: zuerst Sprache wählen"}));
    EXPECT_EQ(w.Sprache_OpenCombo.colour, FieldColour::Red);
    EXPECT_EQ(w.Feedback_1.text, "Sprache noch nicht ausgewählt: zuerst Sprache wählen");
}

TEST_F(ExportWindow, TextsBeyondLatin1KeepTheirCharactersUpToTheSource) {
    // Real UTF-16: units above U+00FF whose low byte is a quote, TAB or CR, a pair and a
    // lone surrogate.
    const std::vector<std::u16string> lines = {
        u"\"D\"\t\"1\"\t\"Alarms\"\t\"Stör€\"\t\"0\"\t\t\t\t\t\t\"0\"\t\"de-DE=Preis 5 € Škoda • PunktĉEndečA\"",
        u"\"D\"\t\"2\"\t\"Alarms\"\t\"Stör€\"\t\"1\"\t\t\t\t\t\t\"0\"\t\"de-DE=Ģ \U0001F642 \xD83D Ende\"",
    };
    std::string bytes = "\xFF\xFE";
    for (const std::u16string& l : lines)
        for (const char16_t u : l + u"\r\n") bytes += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    read(bytes);

    const auto& B = w.winccin().B;
    EXPECT_EQ(B[1].TXT[1].TXT, "Preis 5 € Škoda • PunktĉEndečA");
    EXPECT_EQ(B[2].TXT[1].TXT, "Ģ \U0001F642 ? Ende");
    EXPECT_EQ(w.Edit_Triggervariable.text(), "Stör€");
    EXPECT_TRUE(std::any_of(rec.all.begin(), rec.all.end(),
                            [](const std::string& l) { return l.starts_with(" \"Stör€\" bei Meldenummern"); }));
    ASSERT_EQ(w.SELECTED_LANG, 1);

    const auto src = generate();
    EXPECT_TRUE(hasLine(src, "//  Trigger_Var_Name \"St\xF6r\x80\""));
    EXPECT_TRUE(hasLine(src, "   stoer_0001 : BOOL ; //Preis 5 \x80 \x8Akoda \x95 Punkt?Ende?A"));
    EXPECT_TRUE(hasLine(src, "   stoer_0002 : BOOL ; //? ? ? Ende"));
}

TEST_F(ExportWindow, GeneratorRefusesCountsAboveTheCapacity) {
    const std::string refusal = "Anzahl der Meldungen über 10000: Abbruch";
    const std::string title = "---------- Erzeuge neue AWL-Quelle ------- ";
    read(sixteenAlarms());
    testutil::writeFile(dir.file("out.awl"), "fruehere Quelle\r\n");
    for (const char* count : {"10001", "20000", "2147483647"}) {
        SCOPED_TRACE(count);
        w.MeldeAnzahl_Edit.setText(count);
        rec.all.clear();
        EXPECT_EQ(generate(), "fruehere Quelle\r\n");
        EXPECT_EQ(rec.all, (std::vector<std::string>{title, refusal}));
        EXPECT_EQ(w.Feedback_1.text, refusal);
        EXPECT_EQ(w.Feedback_1.colour, FieldColour::Red);
    }

    // Bit numbers far apart make the suggestion itself too large.
    std::filesystem::remove(dir.file("out.awl"));
    read(std::vector<Alarm>{Alarm(1, "T", 0).text("de-DE=a"), Alarm(2, "T", 2000000000).text("de-DE=b")});
    ASSERT_GT(text::integerValue(w.MeldeAnzahl_Edit.text()), 10000) << w.MeldeAnzahl_Edit.text();
    ASSERT_EQ(w.SELECTED_LANG, 1);
    rec.all.clear();
    EXPECT_FALSE(generate());
    EXPECT_EQ(rec.all, (std::vector<std::string>{title, refusal}));

    w.MeldeAnzahl_Edit.setText("10000");
    const auto l = lines(generate());
    ASSERT_GT(l.size(), 21u + 10000u);
    EXPECT_EQ(l[21 + 10000], "  END_STRUCT ;");
}

TEST_F(ExportWindow, CreateFailurePropagates) {
    read(sixteenAlarms());
    w.AWL_Name_Edit.setText(dir.file("fehlt/out.awl"));
    rec.all.clear();
    EXPECT_THROW(w.AWL_Gen_Strt_ButtonClick(), text::FileError);
    EXPECT_FALSE(rec.saw("AWL-Quelle erzeugt"));
    EXPECT_EQ(testutil::countEntries(dir.path()), 1);  // the export only
}

TEST_F(ExportWindow, RefusesToWriteTheSourceOverTheExportRead) {
    read(sixteenAlarms());
    const std::string path = dir.file("export.txt");
    const std::string bytes = testutil::readFile(path);
    std::filesystem::create_symlink(path, dir.file("link.txt"));
    std::filesystem::create_hard_link(path, dir.file("hard.txt"));
    const std::string refused = "AWL-Quelle ist die gelesene Export-Datei: Abbruch";
    const std::string folder = dir.path().string();
    const std::string viaParent = folder + "/../" + dir.path().filename().string() + "/export.txt";
    for (const std::string& name :
         {path, folder + "/./export.txt", viaParent, dir.file("link.txt"), dir.file("hard.txt")}) {
        SCOPED_TRACE(name);
        rec.all.clear();
        w.Feedback_1.colour = FieldColour::Aqua;
        w.AWL_Name_Edit.setText(name);
        w.AWL_Gen_Strt_ButtonClick();
        EXPECT_EQ(rec.all, (std::vector<std::string>{"---------- Erzeuge neue AWL-Quelle ------- ", refused}));
        EXPECT_EQ(w.Feedback_1.text, refused);
        EXPECT_EQ(w.Feedback_1.colour, FieldColour::Red);
        EXPECT_EQ(testutil::readFile(path), bytes);
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.txt")));
        EXPECT_EQ(testutil::countEntries(dir.path()), 3);
    }
    // Another name is written as usual, and the export may be named again once another one was read.
    EXPECT_TRUE(generate());
    const std::string other = dir.file("other.txt");
    std::filesystem::copy_file(path, other);
    w.WinFlex_AlarmsName_Edit.setText(other);
    w.WinFlex_lesen_ButtonClick();
    w.AWL_Name_Edit.setText(path);
    w.AWL_Gen_Strt_ButtonClick();
    EXPECT_EQ(w.Feedback_1.text, "AWL-Quelle erzeugt");
    EXPECT_NE(testutil::readFile(path), bytes);
}

namespace {

using exportfixture::Form;

/// Sixteen alarms with umlauts and a euro sign in their texts, in two languages.
std::vector<std::string> listWithUmlauts() {
    std::vector<Alarm> alarms;
    for (int n = 1; n <= 16; ++n)
        alarms.push_back(Alarm(n, "PT_Stör", n - 1)
                             .text("de-DE=Störung " + std::to_string(n) + " Öl 5 €")
                             .text("en-US=fault " + std::to_string(n)));
    return exportfixture::exportLines(alarms, {"de-DE", "en-US"});
}

TEST_F(ExportWindow, EveryEncodingReadsAlike) {
    const struct {
        Form form;
        const char* what;
    } cases[] = {{Form::Utf16LeBom, "UTF-16LE with BOM"}, {Form::Utf16Le, "UTF-16LE"},
                 {Form::Utf16BeBom, "UTF-16BE with BOM"}, {Form::Utf16Be, "UTF-16BE"},
                 {Form::Utf8Bom, "UTF-8 with BOM"},       {Form::Utf8, "UTF-8"},
                 {Form::Cp1252, "Windows-1252"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        read(exportfixture::encoded(listWithUmlauts(), c.form));
        EXPECT_EQ(w.Feedback_1.text, "WinCC flexible Exportdatei gelesen : 16 Meldungen");
        EXPECT_EQ(w.readLosses(), 0);
        EXPECT_EQ(w.winccin().LANG_CNT, 2);
        EXPECT_EQ(w.Edit_Triggervariable.text(), "PT_Stör");
        const auto& r = w.winccin().B[7];
        EXPECT_EQ(r.ALARM_NR, 7);
        EXPECT_EQ(r.TRIGGER_NR, 6);
        EXPECT_EQ(r.TXT[1].TXT, "Störung 7 Öl 5 €");
        EXPECT_EQ(r.TXT[2].LAND, "en-US");
        EXPECT_EQ(r.TXT[2].TXT, "fault 7");
    }
}

TEST_F(ExportWindow, UnquotedAndDoubledQuoteFieldsAreTaken) {
    const std::string head = exportfixture::headerLines({"de-DE"})[4];
    const struct {
        const char* what;
        std::string line;
        std::string text;
    } cases[] = {
        {"a spreadsheet's unquoted fields", "D\t3\tAlarms\tPT\t2\t\t\t\t\t\t0\tde-DE=Motor 3", "Motor 3"},
        {"a quoted text with doubled quotes", "D\t3\tAlarms\tPT\t2\t\t\t\t\t\t0\t\"de-DE=Motor \"\"A\"\"\"",
         "Motor \"A\""},
        {"a quote written unchanged", "\"D\"\t\"3\"\t\"Alarms\"\t\"PT\"\t\"2\"\t\t\t\t\t\t\"0\"\t\"de-DE=5\" Rohr\"",
         "5\" Rohr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        read(exportfixture::encoded({head, c.line}, Form::Utf8));
        EXPECT_EQ(w.Feedback_1.text, "WinCC flexible Exportdatei gelesen : 1 Meldungen");
        const auto& r = w.winccin().B[3];
        EXPECT_EQ(r.ALARM_CLASS_STR, "Alarms");
        EXPECT_EQ(r.TRIGGER_STR, "PT");
        EXPECT_EQ(r.TRIGGER_NR, 2);
        EXPECT_EQ(r.TXT[1].LAND, "de-DE");
        EXPECT_EQ(r.TXT[1].TXT, c.text);
    }
}

TEST_F(ExportWindow, ColumnLineNamesEveryLanguagesColumn) {
    // The layout of this program's own import file and of WinCC flexible: a triple of text,
    // field info and help text per language, German or English column names.
    const std::string fixed =
        "\tMeldenummer\tMeldeklasse\tTrigger-Variable\tBitnummer Trigger-Variable\tQuittiervariable Lesen\t"
        "Bit Quittiervariable Lesen\tQuittiervariable Schreiben\tBit Quittiervariable Schreiben\tMeldegruppe\t"
        "Protokolliert";
    const struct {
        const char* what;
        std::string columns;
        std::string help;  ///< the help text of alarm 2 in German
        std::string loss;  ///< the message for what was not taken, or empty
    } cases[] = {
        {"German names, empty help texts",
         "//Meldetyp" + fixed +
             "\tText[de-DE]\tFeldinfo[01]\tHilfetext[de-DE]\tText[en-US]\tFeldinfo[02]\tHilfetext[en-US]",
         "de-DE=", ""},
        {"English names",
         "//Alarm type" + fixed +
             "\tText[de-DE]\tField info[01]\tInfotext[de-DE]\tText[en-US]\tField info[02]\tInfotext[en-US]",
         "de-DE=", ""},
        {"a help text, kept under its column",
         "//Meldetyp" + fixed +
             "\tText[de-DE]\tFeldinfo[01]\tHilfetext[de-DE]\tText[en-US]\tFeldinfo[02]\tHilfetext[en-US]",
         "de-DE=Ventil prüfen", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = {"// Kopf", c.columns};
        for (int n = 1; n <= 3; ++n) {
            const std::string nr = std::to_string(n);
            lines.push_back("\"D\"\t\"" + nr + "\"\t\"Alarms\"\t\"T\"\t\"" + std::to_string(n - 1) +
                            "\"\t\t\t\t\t\t\"0\"\t\"de-DE=Text " + nr + "\"\t\t\"" + (n == 2 ? c.help : "de-DE=") +
                            "\"\t\"en-US=text " + nr + "\"\t\t\"en-US=\"");
        }
        read(exportfixture::utf16File(lines));
        EXPECT_EQ(w.winccin().LANG_CNT, 2);
        EXPECT_EQ(w.winccin().B[2].TXT[1].TXT, "Text 2");
        EXPECT_EQ(w.winccin().B[2].TXT[2].LAND, "en-US");
        EXPECT_EQ(w.winccin().B[2].TXT[2].TXT, "text 2");
        EXPECT_TRUE(rec.saw("en-US: 3 Meldetexte"));
        EXPECT_FALSE(rec.saw("Formatfehler: kein Text"));
        EXPECT_EQ(w.readLosses(), c.loss.empty() ? 0 : 1);
        EXPECT_TRUE(c.loss.empty() || rec.saw(c.loss)) << c.loss;
        // The help text is the alarm's, under its column: German in the column of German.
        const exportlist::List& L = *w.list();
        ASSERT_EQ(L.kept.size(), 4u);
        EXPECT_EQ(L.kept[1].language, "de-DE");
        EXPECT_EQ(w.winccin().B[2].keptValue(1), c.help.substr(6));
        rec.all.clear();
    }
}

TEST_F(ExportWindow, AListWithoutAlarmsIsAnErrorWithItsReason) {
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0", 29);
    const std::string elf(
        "\x7F"
        "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3E\0\x01\0\0\0",
        24);
    const struct {
        const char* what;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"an empty file", "", "Keine Alarmliste: keine Zeile mit Meldetyp \"D\" (gelesen als Windows-1252)"},
        {"a UTF-8 text", "Einkaufsliste\r\nÄpfel\r\n",
         "Keine Alarmliste: keine Zeile mit Meldetyp \"D\" (gelesen als UTF-8)"},
        {"a PNG image", png, "Keine Alarmliste: keine Textdatei"},
        {"a program", elf + std::string(200, '\0'), "Keine Alarmliste: keine Textdatei"},
        {"alarm lines without their fields", "\"D\";\"1\";\"Alarms\"\r\n\"D\";\"2\";\"Alarms\"\r\n",
         "Keine Alarmliste: 2 Zeilen mit Meldetyp \"D\", keine davon mit gültiger Meldung"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rec.all.clear();
        read(c.bytes);
        EXPECT_TRUE(rec.saw(c.reason));
        EXPECT_EQ(w.Feedback_1.text, "WinCC flexible Exportdatei lesen mit Fehler beendet: keine Alarmliste");
        EXPECT_EQ(w.Feedback_1.colour, FieldColour::Red);
        EXPECT_FALSE(w.winccin().VORSCHLAG_MOEGLICH);
        EXPECT_GT(w.readLosses(), 0);
    }
}

TEST_F(ExportWindow, DroppedLinesAreCountedOnce) {
    // Line numbers: five header lines, then the alarms from line 6.
    std::vector<Alarm> alarms = sixteenAlarms();
    const struct {
        const char* what;
        std::vector<Alarm> extra;
        std::string message;
    } cases[] = {
        {"numbers below 1",
         {Alarm(0, "DB_Stoer", 1), Alarm(-4, "DB_Stoer", 2)},
         "2 Alarmzeilen mit Meldenummer außerhalb 1 .. 2147483647 nicht gelesen, zuerst Zeile 22"},
        {"a number given twice",
         {Alarm(3, "DB_Stoer", 2), Alarm(5, "DB_Stoer", 4)},
         "2 Alarmzeilen mit schon gelesener Meldenummer ersetzen die frühere, zuerst Meldung 3"},
        {"a negative bit",
         {Alarm(17, "DB_Stoer", -1)},
         "1 Alarmzeilen mit negativer Bitnummer nicht gelesen, zuerst Zeile 22"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Alarm> all = alarms;
        for (Alarm a : c.extra) {
            a.write("DB_Stoer", a.bit + 16).text("de-DE=extra " + std::to_string(a.nr));
            a.cls = "Warnung";
            all.push_back(a);
        }
        rec.all.clear();
        read(all);
        EXPECT_EQ(std::count(rec.all.begin(), rec.all.end(), c.message), 1);
        EXPECT_EQ(w.Feedback_1.text, c.message);
        EXPECT_EQ(w.Feedback_1.colour, FieldColour::Red);
        EXPECT_EQ(w.readLosses(), 1);
        // The other alarms keep their numbers and bits: the suggestion is the one of the sixteen.
        EXPECT_EQ(w.Edit_Meldenummer.text(), "1");
        EXPECT_EQ(w.MeldeAnzahl_Edit.text(), "16");
        // The source is written, and says that the list was not read whole.
        const auto src = generate();
        EXPECT_TRUE(hasLine(src, "   stoer_0001 : BOOL ; //Meldung 1"));
        EXPECT_EQ(w.Feedback_1.text, "Export-Datei nicht vollständig gelesen: " + c.message);
    }
}

TEST_F(ExportWindow, TextsGoToTheElementOfTheirBit) {
    // Alarms 1-8 on bits 8-15 and 17-24 on bits 0-7 of one word, as a common generator numbers
    // them: the source numbers the bits 1-16, and every text stands on its bit's element.
    std::vector<Alarm> alarms;
    for (int n = 1; n <= 8; ++n) alarms.push_back(Alarm(n, "W", n + 7).text("de-DE=Bit " + std::to_string(n + 7)));
    for (int n = 17; n <= 24; ++n) alarms.push_back(Alarm(n, "W", n - 17).text("de-DE=Bit " + std::to_string(n - 17)));
    read(alarms);
    ASSERT_EQ(w.Edit_Meldenummer.text(), "1");
    ASSERT_EQ(w.MeldeAnzahl_Edit.text(), "16");
    rec.all.clear();
    const auto src = generate();
    ASSERT_TRUE(src);
    // Element E of a source starting at 1 stands for bit E - 1.
    for (int e = 1; e <= 16; ++e)
        EXPECT_TRUE(
            hasLine(src, "   stoer_" + sourcefixture::fourDigits(e) + " : BOOL ; //Bit " + std::to_string(e - 1)))
            << e;
    EXPECT_TRUE(
        rec.saw("Meldenummern der Quelle weichen von der Liste ab: 16 Meldungen, zuerst Meldung 1 (in der "
                "Quelle 9)"));
    EXPECT_EQ(w.Feedback_1.text, "AWL-Quelle erzeugt");  // every text placed
    // A class typed over the suggestion is the user's: every alarm gets it, nothing is mixed.
    w.Meldeklasse_Edit.setText("Warnung");
    EXPECT_TRUE(w.AWL_Gen_Strt_ButtonClick());

    const struct {
        const char* what;
        std::function<void()> change;
        std::string message;
    } lost[] = {
        {"bits before a later start bit", [this] { w.TriggerBitNr_Edit.setText("16"); },
         "16 Meldungen mit Bit außerhalb der Quelle nicht übernommen, zuerst Meldung 1"},
        {"bits before the start bit", [this] { w.TriggerBitNr_Edit.setText("4"); },
         "4 Meldungen mit Bit außerhalb der Quelle nicht übernommen, zuerst Meldung 17"},
    };
    for (const auto& c : lost) {
        SCOPED_TRACE(c.what);
        read(alarms);
        c.change();
        rec.all.clear();
        EXPECT_FALSE(w.AWL_Gen_Strt_ButtonClick());
        EXPECT_TRUE(rec.saw("AWL-Quelle erzeugt"));
        EXPECT_EQ(w.Feedback_1.text, c.message);
        EXPECT_EQ(w.Feedback_1.colour, FieldColour::Red);
    }
}

TEST_F(ExportWindow, TwoTriggerTagsWaitForThePick) {
    std::vector<Alarm> alarms;
    for (int n = 1; n <= 16; ++n) alarms.push_back(Alarm(n, "Erste", n - 1).text("de-DE=a" + std::to_string(n)));
    for (int n = 17; n <= 32; ++n) alarms.push_back(Alarm(n, "Zweite", n - 17).text("de-DE=b" + std::to_string(n)));
    read(alarms);
    EXPECT_EQ(w.SELECTED_LANG, 0);
    w.Land_openCombo_OnClick();
    w.Land_ComboBox.itemIndex = 1;
    w.Land_ComboBox_OnCloseUp();
    ASSERT_EQ(w.SELECTED_LANG, 1);
    EXPECT_FALSE(generate());
    EXPECT_EQ(w.Feedback_1.text,
              "Triggervariable noch nicht ausgewählt: zuerst Triggervariable wählen (2 in der "
              "Liste: »Erste«, »Zweite«)");
    EXPECT_EQ(w.Trigger_OpenCombo.colour, FieldColour::Red);

    // Picked, the source is written whole: the other tag's alarms belong to a source of their
    // own, which is noted, and the trigger list is marked for them, not refused.
    w.Trigger_openCombo_OnClick();
    w.ComboBox1.itemIndex = 2;
    w.ComboBox1_OnCloseUp();
    const auto src = generate();
    EXPECT_TRUE(hasLine(src, "   stoer_0017 : BOOL ; //b17"));
    EXPECT_EQ(w.Feedback_1.text, "AWL-Quelle erzeugt");
    EXPECT_EQ(w.Feedback_1.colour, FieldColour::Aqua);
    EXPECT_EQ(w.ListBox1.lines().back(), "16 Meldungen anderer Triggervariablen nicht in der Quelle, zuerst Meldung 1");
    EXPECT_EQ(w.Trigger_OpenCombo.colour, FieldColour::Yellow);
    EXPECT_TRUE(w.losses.empty());
    EXPECT_TRUE(w.AWL_Gen_Strt_ButtonClick());
}

TEST_F(ExportWindow, BitsAtTheEndOfTheRangeGiveNoSource) {
    // Bit 2147483647: the block would be longer than any count; nothing negative, no empty STRUCT.
    read({Alarm(1, "T", 0).text("de-DE=a"), Alarm(2, "T", 2147483647).text("de-DE=b")});
    EXPECT_EQ(w.MeldeAnzahl_Edit.text(), "2147483647");
    EXPECT_FALSE(w.AWL_Gen_Strt_ButtonClick());
    EXPECT_FALSE(generate());
    EXPECT_EQ(w.Feedback_1.text, "Anzahl der Meldungen über 10000: Abbruch");

    w.MeldeAnzahl_Edit.setText("-16");
    EXPECT_FALSE(generate());
    EXPECT_EQ(w.Feedback_1.text, "Anzahl Meldungen »-16«: 16 .. 10000 erforderlich, ein Vielfaches von 16");
}

}  // namespace

namespace {

// What the source has no place for stays in the list: one note, no loss. The update keeps it.
TEST_F(ExportWindow, WhatTheSourceHasNoPlaceForIsOneNote) {
    std::vector<Alarm> alarms = sixteenAlarms();
    alarms[4].cls = "Alarms";
    alarms[9].cls = "Alarms";
    read(alarms);
    ASSERT_EQ(w.Meldeklasse_Edit.text(), "Warnung");
    EXPECT_TRUE(generate());
    EXPECT_EQ(w.Feedback_1.text, "AWL-Quelle erzeugt");
    EXPECT_EQ(w.ListBox1.lines().back(),
              "Ohne Platz in der AWL-Quelle, bleibt in der Alarmliste (»Liste aktualisieren« behält es): eigene "
              "Meldeklasse (die Quelle trägt »Warnung«) bei 2 Meldungen, zuerst Meldung 5");
    EXPECT_TRUE(w.losses.empty());
}

}  // namespace

namespace {

/// A list's bytes with the UTF-16LE units `units` put in after the first `after` (ASCII).
std::string withUnits(std::string bytes, const std::string& after, const std::u16string& units) {
    const std::string at = text::UTF8TOMS16STRING(after);
    std::string raw;
    for (const char16_t u : units) {
        raw += static_cast<char>(u & 0xFF);
        raw += static_cast<char>(u >> 8);
    }
    return bytes.insert(bytes.find(at) + at.size(), raw);
}

TEST_F(ExportWindow, WhatHasNoCharacterIsSaidOnceWithItsLine) {
    // Alarm 1 in line 6, alarm 2 in line 7.
    const std::vector<std::string> lines =
        exportfixture::exportLines({Alarm(1, "T", 0).text("de-DE=a"), Alarm(2, "T", 1).text("de-DE=b")}, {"de-DE"});
    const std::string le = exportfixture::utf16File(lines);
    std::string eightBit = exportfixture::encoded(lines, Form::Cp1252);
    std::string utf8 = exportfixture::encoded(lines, Form::Utf8);
    utf8.insert(utf8.find("de-DE=b") + 7, "\x1A");
    const std::string alarm3 = exportfixture::alarmLine(Alarm(3, "T", 2).text("de-DE=c")) + "\r\n";
    const struct {
        const char* what;
        std::string bytes;
        std::string message;  ///< empty: read whole
        std::string text;     ///< alarm 2's text
    } cases[] = {
        {"a lone high surrogate", withUnits(le, "de-DE=b", u"\xD83D"),
         "1 UTF-16-Einheiten ohne Zeichen als ? gelesen, zuerst Zeile 7", "b?"},
        {"a lone low surrogate", withUnits(le, "de-DE=b", u"\xDE00"),
         "1 UTF-16-Einheiten ohne Zeichen als ? gelesen, zuerst Zeile 7", "b?"},
        {"a surrogate pair is one character", withUnits(le, "de-DE=b", u"\xD83D\xDE00"), "", "b😀"},
        {"the soft hyphen and the five codes Windows-1252 leaves empty",
         withUnits(le, "de-DE=b", u"\x00AD\x0081\x008D\x008F\x0090\x009D"),
         "6 Zeichen ohne Entsprechung nicht gelesen, zuerst Zeile 7", "b"},
        {"U+001A in a UTF-16 text", withUnits(le, "de-DE=b", u"\x001A"),
         "1 Steuerzeichen U+0000 oder U+001A nicht übernommen, zuerst Zeile 7", "b"},
        {"U+001A in a UTF-8 text", utf8, "1 Steuerzeichen U+0000 oder U+001A nicht übernommen, zuerst Zeile 7", "b"},
        {"a lone last byte", le + "x", "1 einzelnes Byte am Dateiende (ungerade Länge) nicht gelesen, Zeile 8", "b"},
        {"0x1A ending a Windows-1252 list early", eightBit + "\x1A" + alarm3,
         "1 Zeilen nach dem Dateiende-Zeichen 0x1A nicht gelesen, Zeichen in Zeile 8", "b"},
        {"0x1A as the last byte of a Windows-1252 list", eightBit + "\x1A\r\n", "", "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rec.all.clear();
        read(c.bytes);
        EXPECT_EQ(w.Feedback_1.text,
                  c.message.empty() ? "WinCC flexible Exportdatei gelesen : 2 Meldungen" : c.message);
        EXPECT_EQ(w.readLosses(), c.message.empty() ? 0 : 1);
        EXPECT_EQ(w.winccin().B.size(), 2u);
        EXPECT_EQ(w.winccin().B[2].TXT[1].TXT, c.text);
    }
}

TEST_F(ExportWindow, ALineOfTenThousandUnitsIsWhole) {
    const std::string base = exportfixture::alarmLine(Alarm(2, "T", 1).text("de-DE="));
    for (const std::size_t units : {std::size_t{10000}, std::size_t{10002}}) {
        SCOPED_TRACE(units);
        const std::string text(units - base.size(), 'x');
        read({Alarm(1, "T", 0).text("de-DE=a"), Alarm(2, "T", 1).text("de-DE=" + text)});
        const bool whole = units == 10000;
        EXPECT_EQ(w.readLosses(), whole ? 0 : 1);
        EXPECT_EQ(w.Feedback_1.text, whole ? "WinCC flexible Exportdatei gelesen : 2 Meldungen"
                                           : "1 Zeilen mit mehr als 10000 Zeichen gekürzt, zuerst Zeile 7");
        // Cut, the line lost its last two units, a letter and the closing quote: the text is
        // what the line kept.
        const std::string& kept = w.winccin().B[2].TXT[1].TXT;
        EXPECT_EQ(kept.size(), whole ? text.size() : text.size() - 1);
        EXPECT_EQ(kept.find_first_not_of('x'), std::string::npos);
    }
}

TEST_F(ExportWindow, AQuotedCellWithTabsAndLineBreaksIsReadWhole) {
    // A spreadsheet's multi-line cell saved as "Unicode text": quoted, its quotes doubled, the
    // line breaks and TABs inside; a line that is no alarm line is counted.
    const std::string head = exportfixture::headerLines({"de-DE", "en-US"})[4];
    const std::vector<std::string> lines = {
        head,
        "D\t1\tAlarms\tT\t0\t\t\t\t\t\t0\t\"de-DE=Motor\tlinks\"\t\"en-US=motor \"\"left\"\"\nsecond line\"",
        "D\t2\tAlarms\tT\t1\t\t\t\t\t\t0\tde-DE=zwei\ten-US=two",
        "Summe: 2 Meldungen",
        "D\t3\tAlarms\tT\t2\t\t\t\t\t\t0\t\"de-DE=drei\tmit TAB\"\t\"en-US=three\r\nCR LF\r\nthird\"",
    };
    read(exportfixture::encoded(lines, Form::Utf16LeBom));
    const auto& B = w.winccin().B;
    ASSERT_EQ(B.size(), 3u);
    EXPECT_EQ(B[1].TXT[1].TXT, "Motor\tlinks");
    EXPECT_EQ(B[1].TXT[2].TXT, "motor \"left\"\nsecond line");
    EXPECT_EQ(B[2].TXT[2].TXT, "two");
    EXPECT_EQ(B[3].TXT[1].TXT, "drei\tmit TAB");
    EXPECT_EQ(B[3].TXT[2].TXT, "three\nCR LF\nthird");
    EXPECT_TRUE(rec.saw("WinCC flexible Exportdatei gelesen : 3 Meldungen"));
    EXPECT_EQ(w.readLosses(), 1);
    EXPECT_EQ(w.Feedback_1.text, "1 Zeilen ohne Meldetyp \"D\" übersprungen, zuerst Zeile 5");

    // A quote that never closes takes the text to the line's end, up to the next alarm line,
    // and says so.
    read(exportfixture::encoded({head, "D\t1\tAlarms\tT\t0\t\t\t\t\t\t0\t\"de-DE=offen\ten-US=x",
                                 "D\t2\tAlarms\tT\t1\t\t\t\t\t\t0\tde-DE=zwei\ten-US=two"},
                                Form::Utf8));
    EXPECT_EQ(w.winccin().B[1].TXT[1].TXT, "offen\ten-US=x");
    EXPECT_EQ(w.winccin().B[2].TXT[1].TXT, "zwei");
    EXPECT_EQ(w.Feedback_1.text,
              "1 Felder ohne schließendes Anführungszeichen bis zum Zeilenende gelesen, zuerst Zeile 2");
}

TEST_F(ExportWindow, ASpreadsheetsCsvIsReadWhereItsColumnsAreTheLists) {
    // German Excel saves "CSV (Trennzeichen-getrennt)" with ";" in Windows-1252; others "," in
    // UTF-8. Fields are quoted where they hold the separator or a quote.
    std::vector<std::string> lines = {"// WinCC flexible 2008 SP1;;;;;",
                                      exportfixture::headerLines({"de-DE"})[4] + "\tHilfetext[de-DE]"};
    for (int n = 1; n <= 16; ++n)
        lines.push_back("D\t" + std::to_string(n) + "\tAlarms\tPT_Stör\t" + std::to_string(n - 1) +
                        "\t\t\t\t\t\t0\t\"de-DE=Öl; \"\"heiß\"\"\"\tde-DE=Hilfe " + std::to_string(n));
    const auto separated = [&](char sep) {
        std::vector<std::string> out = lines;
        for (std::string& l : out)
            for (std::size_t i = 0; i < l.size(); ++i)
                if (l[i] == '\t') l[i] = sep;
        return out;
    };
    // Without the column line the texts are the run after "Protokolliert": no help text there.
    std::vector<std::string> noColumnLine = separated(';');
    noColumnLine.erase(noColumnLine.begin() + 1);
    for (std::string& l : noColumnLine) l = l.substr(0, l.rfind(';'));
    const struct {
        const char* what;
        std::string bytes;
        std::int32_t languages;
    } cases[] = {
        {"\";\" in Windows-1252", exportfixture::encoded(separated(';'), Form::Cp1252), 1},
        {"\",\" in UTF-8 with byte-order mark", exportfixture::encoded(separated(','), Form::Utf8Bom), 1},
        {"\";\" without the column line", exportfixture::encoded(noColumnLine, Form::Cp1252), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        read(c.bytes);
        EXPECT_EQ(w.Feedback_1.text, "WinCC flexible Exportdatei gelesen : 16 Meldungen");
        EXPECT_EQ(w.readLosses(), 0);
        EXPECT_EQ(w.winccin().LANG_CNT, c.languages);
        EXPECT_EQ(w.winccin().B[7].TRIGGER_STR, "PT_Stör");
        EXPECT_EQ(w.winccin().B[7].TRIGGER_NR, 6);
        EXPECT_EQ(w.winccin().B[7].TXT[1].TXT, "Öl; \"heiß\"");
    }
    EXPECT_EQ(w.winccin().B[7].TXT[1].TXT, "Öl; \"heiß\"");

    // Columns that are not the list's (a TIA sheet saved as CSV): refused with the way on.
    read(exportfixture::encoded(
        {"ID;Name;Event text [de-DE], Alarm text;Class;Trigger tag;Trigger bit", "1;Alarm_1;Motor;Errors;DB_Stoer;0"},
        Form::Cp1252));
    EXPECT_TRUE(
        rec.saw("Keine Alarmliste: keine Zeile mit Meldetyp \"D\" (gelesen als Windows-1252, Felder durch "
                "»;« getrennt, Spalten einer TIA-Tabelle): in der Tabellenkalkulation als Arbeitsmappe (.xlsx) "
                "speichern"));
    // Any other columns: the list as the spreadsheet saves it for the panel reads.
    read(exportfixture::encoded({"Nr,Text,Bit", "1,Motor,0"}, Form::Utf8));
    EXPECT_TRUE(
        rec.saw("Keine Alarmliste: keine Zeile mit Meldetyp \"D\" (gelesen als Windows-1252, Felder durch "
                "»,« getrennt): in der Tabellenkalkulation als Unicode-Text speichern"));
    EXPECT_EQ(w.Feedback_1.text, "WinCC flexible Exportdatei lesen mit Fehler beendet: keine Alarmliste");
}

TEST_F(ExportWindow, AlarmNumbersUpToTheLargestTheCapacityCountsAlarms) {
    // This program's import file numbers alarms from any first number: 20001 on.
    std::vector<Alarm> alarms;
    for (int n = 20001; n <= 20016; ++n) alarms.push_back(Alarm(n, "T", n - 20001).text("de-DE=Text"));
    read(alarms);
    EXPECT_EQ(w.readLosses(), 0);
    EXPECT_EQ(w.Edit_Meldenummer.text(), "20001");
    EXPECT_EQ(w.MeldeAnzahl_Edit.text(), "16");
    EXPECT_TRUE(generate());
    EXPECT_EQ(w.Feedback_1.text, "AWL-Quelle erzeugt");

    // More than 10000 alarms: read no further, say once how many and which was the first not read.
    std::vector<std::string> lines = exportfixture::headerLines({});
    for (int n = 1; n <= 15082; ++n) lines.push_back(exportfixture::alarmLine(Alarm(n + 100, "T", n - 1)));
    rec.all.clear();
    read(exportfixture::utf16File(lines));
    EXPECT_EQ(w.Feedback_1.text, "WinCC flexible Exportdatei lesen mit Fehler beendet");
    EXPECT_TRUE(
        rec.saw("Maximale Anzahl der Meldungen erreicht: 15082 Meldungen in der Liste, 10000 gelesen; zuerst "
                "nicht gelesen: Meldung 10101 (Zeile 10006)"));
    EXPECT_LT(rec.all.size(), 10u);  // nothing per line
    EXPECT_EQ(w.winccin().B.size(), 10000u);
}

}  // namespace

namespace {

TEST_F(ExportWindow, AQuoteNeverClosedTakesABoundedPart) {
    // A quote opened and never closed, a hundred lines after it: the cell takes 64 of them and
    // is said to be cut; the other lines are read as lines, the next alarm as an alarm.
    std::vector<std::string> lines = {exportfixture::headerLines({"de-DE"})[4],
                                      "D\t1\tAlarms\tT\t0\t\t\t\t\t\t0\t\"de-DE=offen"};
    for (int k = 0; k < 100; ++k) lines.push_back("Zeile " + std::to_string(k));
    lines.push_back("D\t2\tAlarms\tT\t1\t\t\t\t\t\t0\tde-DE=zwei");
    read(exportfixture::encoded(lines, Form::Utf8));
    const auto& B = w.winccin().B;
    ASSERT_EQ(B.size(), 2u);
    EXPECT_TRUE(B[1].TXT[1].TXT.starts_with("offen\nZeile 0\n"));
    EXPECT_TRUE(B[1].TXT[1].TXT.ends_with("\nZeile 63"));
    EXPECT_EQ(B[2].TXT[1].TXT, "zwei");
    EXPECT_TRUE(rec.saw("1 Felder über mehr als 64 Zeilen oder 40000 Bytes gekürzt, zuerst Zeile 2"));
    EXPECT_TRUE(rec.saw("36 Zeilen ohne Meldetyp \"D\" übersprungen, zuerst Zeile 67"));
}

}  // namespace
