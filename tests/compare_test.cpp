// SPDX-License-Identifier: GPL-3.0-or-later
// "Abgleich mit AWL-Quellen" as the export window runs it: the list read there against the
// sources read in the main window, what the window says and in which colour.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "exportfixture.h"
#include "sourcefixture.h"
#include "testutil.h"

namespace {

using exportfixture::Alarm;
using model::FieldColour;

const std::string TAG = "PT_Störmeldungen  1";

struct Abgleich : ::testing::Test {
    testutil::TempDir dir;
    app::Application a;

    /// The sixteen alarms of a generated source, alarm n on bit n - 1 with the text "Text n".
    void readSource() {
        const std::string path = dir.file("de.AWL");
        testutil::writeFile(path, sourcefixture::source({}, sourcefixture::sixteenAsWritten("stoer_", [](int n) {
                                                            return "Text " + std::to_string(n);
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
    /// The lines the comparison added to the export window's list.
    std::vector<std::string> report() {
        const auto& lines = a.exportWindow.ListBox1.lines();
        std::vector<std::string> out;
        bool seen = false;
        for (const std::string& l : lines) {
            if (seen) out.push_back(l);
            if (l == "---------- Abgleich mit AWL-Quellen ------- ") seen = true;
        }
        return out;
    }
};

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

}  // namespace
