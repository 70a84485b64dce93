// SPDX-License-Identifier: GPL-3.0-or-later
// "Abgleich mit AWL-Quellen" as the export window runs it: the list read there against the
// sources read in the main window, what the window says and in which colour.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "exportfixture.h"
#include "readsheet.h"
#include "sourcefixture.h"
#include "testutil.h"

namespace {

using exportfixture::Alarm;
using model::FieldColour;

const std::string TAG = "PT_Störmeldungen  1";

struct Abgleich : ::testing::Test {
    testutil::TempDir dir;
    app::Application a;

    /// The sixteen alarms of a generated source, alarm n on bit n - 1 with the text "Text n"
    /// (or `text(n)`).
    void readSource(std::string (*text)(int) = nullptr) {
        const std::string path = dir.file("de.AWL");
        testutil::writeFile(path, sourcefixture::source({}, sourcefixture::sixteenAsWritten("stoer_", [text](int n) {
                                                            return text ? text(n) : "Text " + std::to_string(n);
                                                        })));
        a.main.AWL_Quelle_Name_Edit.setText(path);
        a.shared.AWL_FINAME_DEFINED = true;
        ASSERT_TRUE(a.main.LeseAWLQuelle_ButtonClick());
    }
    /// The panel's list: the same sixteen alarms, changed by `edit`.
    void readList(void (*edit)(std::vector<Alarm>&) = nullptr) {
        std::vector<Alarm> alarms;
        for (int n = 1; n <= 16; ++n) alarms.push_back(Alarm(n, TAG, n - 1).text("de-DE=Text " + std::to_string(n)));
        if (edit) edit(alarms);
        const std::string path = dir.file("export.txt");
        testutil::writeFile(path, exportfixture::utf16File(exportfixture::exportLines(alarms, {"de-DE"})));
        a.exportWindow.WinFlex_AlarmsName_Edit.setText(path);
        a.exportWindow.WCC_DEFINED = true;
        a.exportWindow.WinFlex_lesen_ButtonClick();
        ASSERT_TRUE(a.exportWindow.listRead());
    }
    /// Reads `lines` as the panel's list, in UTF-16LE.
    void readListLines(const std::vector<std::string>& lines) {
        testutil::writeFile(dir.file("export.txt"), exportfixture::utf16File(lines));
        a.exportWindow.WinFlex_AlarmsName_Edit.setText(dir.file("export.txt"));
        a.exportWindow.WCC_DEFINED = true;
        a.exportWindow.WinFlex_lesen_ButtonClick();
    }
    /// The lines the comparison (or the update, after `title`) added to the export window's list.
    std::vector<std::string> report(const std::string& title = "---------- Abgleich mit AWL-Quellen ------- ") {
        const auto& lines = a.exportWindow.ListBox1.lines();
        std::vector<std::string> out;
        bool seen = false;
        for (const std::string& l : lines) {
            if (seen) out.push_back(l);
            if (l == title) seen = true;
        }
        return out;
    }
};

const std::string UPDATE_TITLE = "---------- Liste aktualisieren ------- ";

/// The column line of a list as WinCC flexible exports it, in German and English.
const std::string COLUMNS =
    "//Meldetyp\tMeldenummer\tMeldeklasse\tTrigger-Variable\tBitnummer Trigger-Variable\tQuittiervariable "
    "Lesen\tBit Quittiervariable Lesen\tQuittiervariable Schreiben\tBit Quittiervariable "
    "Schreiben\tMeldegruppe\tProtokolliert\tText[de-DE]\tFeldinfo[01]\tHilfetext[de-DE]\tText[en-US]\tFeldinfo[02]"
    "\tHilfetext[en-US]";

/// The alarm line of alarm n on `bit` as the panel's list has it: its group, its logging, its
/// field info and help texts in both languages, its class.
std::string panelLine(int n, int bit, const std::string& cls = "Alarms") {
    const std::string nr = std::to_string(n);
    return "\"D\"\t\"" + nr + "\"\t\"" + cls + "\"\t\"" + TAG + "\"\t\"" + std::to_string(bit) +
           "\"\t\t\t\t\t\"Halle 3\"\t\"1\"\t\"de-DE=Text " + nr + "\"\t\"@1%s@\"\t\"de-DE=Hilfe " + nr +
           "\"\t\"en-US=text " + nr + "\"\t\"@2%s@\"\t\"en-US=help " + nr + "\"";
}

/// The bytes of an import file's text in UTF-16LE, written apart from the program's conversion
/// (the texts here are ASCII and Latin-1 only).
std::string latin1Units(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c == 0xC3) c = static_cast<unsigned char>(0x40 + static_cast<unsigned char>(utf8[++i]));
        out += static_cast<char>(c);
        out += '\0';
    }
    return out;
}

TEST_F(Abgleich, SaysWhichSideIsMissing) {
    const auto expectMissing = [&](const std::string& message) {
        a.exportWindow.Abgleich_ButtonClick();
        EXPECT_EQ(a.exportWindow.Feedback_1.text, message);
        EXPECT_EQ(a.exportWindow.Feedback_1.colour, FieldColour::Red);
        EXPECT_EQ(report(), std::vector<std::string>{message});
        a.exportWindow.ListBox1.clear();
    };
    expectMissing("Abgleich: zuerst Export-Datei lesen und im Hauptfenster AWL-Quellen lesen");
    readList();
    expectMissing("Abgleich: zuerst im Hauptfenster AWL-Quellen lesen");
    readSource();
    // A reading that gave no alarms leaves no list to compare with.
    testutil::writeFile(dir.file("export.txt"), "kein Export\r\n");
    EXPECT_FALSE(a.exportWindow.WinFlex_lesen_ButtonClick());
    expectMissing("Abgleich: zuerst Export-Datei lesen");
}

TEST_F(Abgleich, InStepIsAquaAndADifferenceYellow) {
    readSource();
    readList();
    EXPECT_EQ(a.Abgleich_ButtonClick(), app::Comparison::InStep);
    EXPECT_EQ(report(), std::vector<std::string>{"Abgleich: in Übereinstimmung (16 Meldungen)"});
    EXPECT_EQ(a.exportWindow.Feedback_1.text, "Abgleich: in Übereinstimmung (16 Meldungen)");
    EXPECT_EQ(a.exportWindow.Feedback_1.colour, FieldColour::Aqua);

    readList([](std::vector<Alarm>& alarms) { alarms[4].texts = {"de-DE=Lüfter"}; });
    a.exportWindow.ListBox1.clear();
    EXPECT_EQ(a.Abgleich_ButtonClick(), app::Comparison::Differs);
    const std::vector<std::string> lines = report();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "Text verschieden (1):");
    EXPECT_EQ(lines[2], "  Meldung 5 (" + TAG + " Bit 4), de-DE: AWL »Text 5« / Alarmliste »Lüfter«");
    EXPECT_EQ(a.exportWindow.Feedback_1.text, lines[0]);
    EXPECT_EQ(a.exportWindow.Feedback_1.colour, FieldColour::Yellow);
}

TEST_F(Abgleich, WhatCannotBeComparedIsAnError) {
    readSource();
    // Two alarms of the list on one bit: no panel's own list.
    readList([](std::vector<Alarm>& alarms) { alarms[5].bit = 4; });
    EXPECT_EQ(a.Abgleich_ButtonClick(), app::Comparison::Failed);
    EXPECT_EQ(a.exportWindow.Feedback_1.text,
              "Alarmliste: 1 Meldungen auf Triggervariable und Bit einer früheren Meldung, zuerst Meldung 6: kein "
              "Abgleich");
    EXPECT_EQ(a.exportWindow.Feedback_1.colour, FieldColour::Red);

    // Alarms the reading could not take were compared with nothing: the verdict says so.
    readList([](std::vector<Alarm>& alarms) { alarms.push_back(Alarm(0, TAG, 40).text("de-DE=x")); });
    EXPECT_EQ(a.Abgleich_ButtonClick(), app::Comparison::Failed);
    EXPECT_EQ(report().front(), "Abgleich: in Übereinstimmung (16 Meldungen)");
    EXPECT_EQ(a.exportWindow.Feedback_1.text,
              "Abgleich unvollständig, Export-Datei nicht vollständig gelesen: 1 Alarmzeilen mit Meldenummer "
              "außerhalb 1 .. 2147483647 nicht gelesen, zuerst Zeile 22");
    EXPECT_EQ(a.exportWindow.Feedback_1.colour, FieldColour::Red);

    // The main window's parameters are checked as for every output of its list.
    readList();
    a.main.TriggerBitNr_Edit.setText("-3");
    EXPECT_EQ(a.Abgleich_ButtonClick(), app::Comparison::Failed);
    EXPECT_EQ(a.exportWindow.Feedback_1.text,
              "Abgleich nicht möglich, Hauptfenster: Bitnummer (Start) der Triggervariablen »-3« mit 16 Meldungen "
              "außerhalb 0 .. 2147483647: Abbruch");
    EXPECT_EQ(a.exportWindow.Feedback_1.colour, FieldColour::Red);
    EXPECT_EQ(a.main.TriggerBitNr_Edit.colour, FieldColour::Red);
}

TEST_F(Abgleich, TheListsOwnFieldsAreNoLossAndNoDifference) {
    // A list as WinCC flexible exports it, with field info, help texts, a group and logging:
    // read whole, and in step with the sources that carry none of them.
    readSource();
    std::vector<std::string> lines = {
        "//Meldetyp\tMeldenummer\tMeldeklasse\tTrigger-Variable\tBitnummer Trigger-Variable\t"
        "Quittiervariable Lesen\tBit Quittiervariable Lesen\tQuittiervariable Schreiben\t"
        "Bit Quittiervariable Schreiben\tMeldegruppe\tProtokolliert\tText[de-DE]\tFeldinfo[01]\tHilfetext[de-DE]"};
    for (int n = 1; n <= 16; ++n)
        lines.push_back("\"D\"\t\"" + std::to_string(n) + "\"\t\"Alarms\"\t\"" + TAG + "\"\t\"" +
                        std::to_string(n - 1) + "\"\t\t\t\t\t\"Gruppe 1\"\t\"1\"\t\"de-DE=Text " + std::to_string(n) +
                        "\"\t\"@1%s@\"\t\"de-DE=Hilfe " + std::to_string(n) + "\"");
    testutil::writeFile(dir.file("export.txt"), exportfixture::utf16File(lines));
    a.exportWindow.WinFlex_AlarmsName_Edit.setText(dir.file("export.txt"));
    a.exportWindow.WCC_DEFINED = true;
    a.exportWindow.WinFlex_lesen_ButtonClick();
    const exportlist::List* list = a.exportWindow.list();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->whole()) << list->firstLoss();
    EXPECT_EQ(list->B[16].keptValue(1), "Hilfe 16");
    EXPECT_EQ(a.Abgleich_ButtonClick(), app::Comparison::InStep);
    EXPECT_EQ(report(), std::vector<std::string>{"Abgleich: in Übereinstimmung (16 Meldungen)"});

    // The comparison takes the list as data: the same list, changed, differs in that alarm.
    exportlist::List changed = *list;
    bool made = false;
    changed.B.take(9, made).TXT[1].TXT = "Lüfter";
    a.exportWindow.ListBox1.clear();
    EXPECT_EQ(a.compareWith(&changed), app::Comparison::Differs);
    EXPECT_EQ(report().at(2), "  Meldung 9 (" + TAG + " Bit 8), de-DE: AWL »Text 9« / Alarmliste »Lüfter«");
}

// "Liste aktualisieren": the sources' alarms, each paired one keeping what only the panel has
// (group, logging, field info, help texts, its own class, the texts of a language no source
// carries); the counts and the first of each kind named; the list's kind offered first.
TEST_F(Abgleich, UpdateKeepsWhatOnlyThePanelHas) {
    readSource([](int n) {
        return n == 5 ? std::string(
                            "L\xFC"
                            "fter")
                      : "Text " + std::to_string(n);
    });
    // Alarms 1 to 15 as the panel has them (alarm 7 with a class of its own), alarm 16 is new
    // in the source, and alarm 17 on bit 20 is no longer in it.
    std::vector<std::string> lines = {"// WinCC flexible 2008", COLUMNS};
    for (int n = 1; n <= 15; ++n) lines.push_back(panelLine(n, n - 1, n == 7 ? "Warnings" : "Alarms"));
    lines.push_back(panelLine(17, 20));
    readListLines(lines);
    ASSERT_TRUE(a.exportWindow.list());

    std::vector<std::string> offered;
    std::string proposed;
    const std::string out = dir.file("neu.csv");
    const auto ask = [&](const std::string& proposal, const std::vector<model::SaveType>& types) {
        proposed = proposal;
        for (const model::SaveType& t : types) offered.push_back(t.name + " " + t.patterns);
        return std::optional<model::SaveChoice>(model::SaveChoice{out, 0});
    };
    a.exportWindow.ListBox1.clear();
    ASSERT_TRUE(a.exportWindow.Aktualisieren_ButtonClick(ask));
    EXPECT_EQ(proposed, dir.file("export_aktualisiert.txt"));
    EXPECT_EQ(offered, (std::vector<std::string>{"Importdatei für WinCC flexible *.csv *.txt",
                                                 "TIA-Tabelle, Spalten »Event text« *.xlsx",
                                                 "TIA-Tabelle bis V15.1, Spalten »Alarm text« *.xlsx"}));
    const std::string done =
        "Alarmliste aktualisiert: 16 Meldungen geschrieben (1 neu, 1 geändert, 14 unverändert, 1 nur in der "
        "Alarmliste)";
    EXPECT_EQ(report(UPDATE_TITLE),
              (std::vector<std::string>{
                  "Neu: 1 Meldungen, zuerst Meldung 16 (" + TAG + " Bit 15)",
                  "Geändert: 1 Meldungen (1 Text), zuerst Meldung 5 (" + TAG + " Bit 4)",
                  "Nur in der Alarmliste, nicht geschrieben: 1 Meldungen, zuerst Meldung 17 (" + TAG + " Bit 20)",
                  "Sprachen nur in der Alarmliste, mit ihren Texten behalten: en-US", done}));
    EXPECT_EQ(a.exportWindow.Feedback_1.text, done);
    EXPECT_EQ(a.exportWindow.Feedback_1.colour, FieldColour::Aqua);

    const std::string file = testutil::readFile(out);
    const std::string written[] = {
        // Changed in the source: the new text, the panel's fields kept.
        "\"D\"\t\"5\"\t\"Alarms\"\t\"" + TAG +
            "\"\t\"4\"\t\t\t\t\t\"Halle 3\"\t\"1\"\t\"de-DE=Lüfter\"\t\"@1%s@\"\t\"de-DE=Hilfe 5\"\t\"en-US=text "
            "5\"\t\"@2%s@\"\t\"en-US=help 5\"\r\n",
        // Its own class kept.
        "\"D\"\t\"7\"\t\"Warnings\"\t\"" + TAG +
            "\"\t\"6\"\t\t\t\t\t\"Halle 3\"\t\"1\"\t\"de-DE=Text 7\"\t\"@1%s@\"\t\"de-DE=Hilfe 7\"\t\"en-US=text "
            "7\"\t\"@2%s@\"\t\"en-US=help 7\"\r\n",
        // New: as the import file writes it, without a text in the language no source carries.
        "\"D\"\t\"16\"\t\"Alarms\"\t\"" + TAG +
            "\"\t\"15\"\t\t\t\t\t\t\"0\"\t\"de-DE=Text 16\"\t\t\"de-DE=\"\t\"en-US=\"\t\t\"en-US=\"\r\n",
    };
    for (const std::string& line : written) EXPECT_NE(file.find(latin1Units(line)), std::string::npos) << line;
    EXPECT_EQ(file.find(latin1Units("\"D\"\t\"17\"")), std::string::npos);

    // The class given in the window replaces the list's: alarm 7 changed in its class.
    a.exportWindow.ListBox1.clear();
    ASSERT_TRUE(a.Aktualisieren_ButtonClick(ask, true));
    EXPECT_EQ(report(UPDATE_TITLE).at(1),
              "Geändert: 2 Meldungen (1 Text, 1 Meldeklasse), zuerst Meldung 5 (" + TAG + " Bit 4)");
    EXPECT_NE(testutil::readFile(out).find(latin1Units("\"D\"\t\"7\"\t\"Alarms\"")), std::string::npos);
}

// A TIA sheet's list updated as a sheet keeps its names, its field info, info texts and further
// columns in the layout of its text columns; as an import file, what that has no place for is
// said once per kind.
TEST_F(Abgleich, UpdateOfASheetKeepsItsNamesAndFurtherColumns) {
    readSource();
    exportlist::List list;
    list.path = dir.file("TIA.xlsx");
    list.outcome = exportlist::List::Outcome::Read;
    list.languages = {"de-DE"};
    list.textHeaders = {"Alarm text [de-DE], Alarm text"};
    list.kept = {{exportlist::ColumnKind::Name, "Name", "", 2},
                 {exportlist::ColumnKind::FieldInfo, "FieldInfo [Alarm text]", "", 4},
                 {exportlist::ColumnKind::InfoText, "Info text [de-DE], Info text", "de-DE", 14},
                 {exportlist::ColumnKind::Other, "Priority", "", 15}};
    for (int n = 1; n <= 16; ++n) {
        bool made = false;
        exportlist::TWCCIN_ROW& r = list.B.take(n, made);
        r.ALARM_NR = n;
        r.ALARM_CLASS_STR = "Alarms";
        r.TRIGGER_STR = TAG;
        r.TRIGGER_NR = n - 1;
        r.REPORTED_STR = "True";
        r.LAND_CNT = 1;
        r.TXT[1] = {model::SharedName("de-DE"), "Text " + std::to_string(n)};
        r.kept = {{0, "Motor_" + std::to_string(n)},
                  {1, "<field ref=\"0\" />"},
                  {2, "Info " + std::to_string(n)},
                  {3, std::to_string(n % 3)}};
    }
    std::string target = dir.file("neu.xlsx");
    std::size_t type = 0;
    std::vector<std::string> offered;
    const auto ask = [&](const std::string&, const std::vector<model::SaveType>& types) {
        offered.clear();
        for (const model::SaveType& t : types) offered.push_back(t.name);
        return std::optional<model::SaveChoice>(model::SaveChoice{target, type});
    };
    ASSERT_TRUE(a.updateWith(&list, ask, false));
    // The sheet's own layout first, the import file last.
    EXPECT_EQ(offered,
              (std::vector<std::string>{"TIA-Tabelle bis V15.1, Spalten »Alarm text«",
                                        "TIA-Tabelle, Spalten »Event text«", "Importdatei für WinCC flexible"}));
    EXPECT_TRUE(a.exportWindow.losses.empty());
    const testutil::ReadSheet back = testutil::readSheet(testutil::readFile(target));
    EXPECT_EQ(back.textHeaders, std::vector<std::string>{"Alarm text [de-DE], Alarm text"});
    const struct {
        int column;  ///< from 0: ID, Name, the text, FieldInfo, Class, … Group, Report, the info text, Priority
        std::string first;
        std::string last;
    } columns[] = {{1, "Motor_1", "Motor_16"},
                   {3, "<field ref=\"0\" />", "<field ref=\"0\" />"},
                   {12, "True", "True"},
                   {13, "Info 1", "Info 16"},
                   {14, "1", "1"}};
    for (const auto& c : columns) {
        SCOPED_TRACE(c.column);
        const std::vector<std::string> values = testutil::sheetColumn(target, c.column);
        ASSERT_EQ(values.size(), 16u) << values.front();
        EXPECT_EQ(values.front(), c.first);
        EXPECT_EQ(values.back(), c.last);
    }

    target = dir.file("neu.csv");
    type = 2;
    a.exportWindow.ListBox1.clear();
    ASSERT_TRUE(a.updateWith(&list, ask, false));
    const std::vector<std::string> lost = {
        "16 Namen (TIA-Tabelle) ohne Spalte in der Importdatei nicht geschrieben, zuerst Meldung 1 (" + TAG + " Bit 0)",
        "16 Werte weiterer Spalten (Priority) ohne Spalte in der Importdatei nicht geschrieben, zuerst Meldung 1 (" +
            TAG + " Bit 0)"};
    EXPECT_EQ(a.exportWindow.losses, lost);
    EXPECT_EQ(a.exportWindow.Feedback_1.colour, FieldColour::Yellow);
    // The field info stands in its language's column, the info text is the help text, "True" is 1.
    EXPECT_NE(
        testutil::readFile(target).find(latin1Units("\"1\"\t\"de-DE=Text 1\"\t\"<field ref=\"0\" />\"\t\"de-DE=Info "
                                                    "1\"\r\n")),
        std::string::npos);
}

TEST_F(Abgleich, UpdateRefusesWhatWouldLoseThePanelsWork) {
    const auto never = [](const std::string&, const std::vector<model::SaveType>&) -> std::optional<model::SaveChoice> {
        ADD_FAILURE() << "no dialog expected";
        return std::nullopt;
    };
    const auto expectRefused = [&](const std::string& message) {
        a.exportWindow.ListBox1.clear();
        EXPECT_FALSE(a.exportWindow.Aktualisieren_ButtonClick(never));
        EXPECT_EQ(a.exportWindow.Feedback_1.text, message);
        EXPECT_EQ(a.exportWindow.Feedback_1.colour, FieldColour::Red);
        EXPECT_EQ(report(UPDATE_TITLE), std::vector<std::string>{message});
    };
    expectRefused("Aktualisieren: zuerst Export-Datei lesen und im Hauptfenster AWL-Quellen lesen");
    readSource();
    expectRefused("Aktualisieren: zuerst Export-Datei lesen");
    // A list read in part would lose what the reading left out.
    readList([](std::vector<Alarm>& alarms) { alarms.push_back(Alarm(0, TAG, 40).text("de-DE=x")); });
    expectRefused(
        "Aktualisieren nicht möglich, Export-Datei nicht vollständig gelesen: 1 Alarmzeilen mit Meldenummer außerhalb "
        "1 .. 2147483647 nicht gelesen, zuerst Zeile 22");
    readList([](std::vector<Alarm>& alarms) { alarms[5].bit = 4; });
    expectRefused(
        "Alarmliste: 1 Meldungen auf Triggervariable und Bit einer früheren Meldung, zuerst Meldung 6: nicht "
        "aktualisiert");

    // Never over the list or a source it was made from; a cancel writes nothing.
    readList();
    const std::string before = testutil::readFile(dir.file("export.txt"));
    for (const auto& [target, kind] : {std::pair{dir.file("export.txt"), "die gelesene Alarmliste"},
                                       std::pair{dir.file("de.AWL"), "eine gelesene AWL-Quelle"}}) {
        SCOPED_TRACE(target);
        const auto into = [&target](const std::string&, const std::vector<model::SaveType>&) {
            return std::optional<model::SaveChoice>(model::SaveChoice{target, 0});
        };
        EXPECT_FALSE(a.exportWindow.Aktualisieren_ButtonClick(into));
        EXPECT_EQ(a.exportWindow.Feedback_1.text, "Aktualisierte Alarmliste ist " + std::string(kind) + ": Abbruch");
    }
    EXPECT_EQ(testutil::readFile(dir.file("export.txt")), before);
    a.exportWindow.ListBox1.clear();
    const auto cancel = [](const std::string&, const std::vector<model::SaveType>&) {
        return std::optional<model::SaveChoice>();
    };
    EXPECT_FALSE(a.exportWindow.Aktualisieren_ButtonClick(cancel));
    EXPECT_EQ(report(UPDATE_TITLE), std::vector<std::string>{});
}

}  // namespace
