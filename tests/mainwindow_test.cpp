// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's field events: file choice, the count and acknowledge-write checks,
// the DB-number check, the compatibility display and the import file's name.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "readsheet.h"
#include "testutil.h"

namespace {

using model::FieldColour;

TEST(MainWindow, StartsAsDesigned) {
    app::Application a;
    const auto& w = a.main;
    EXPECT_EQ(w.Feedback_1.text, " ");
    EXPECT_EQ(w.Feedback_1.colour, FieldColour::TooltipBackground);
    EXPECT_TRUE(w.ListBox1.lines().empty());
    EXPECT_FALSE(w.Ack_hmi_Checkbox);
    EXPECT_FALSE(w.Ack_plc_Checkbox);
    EXPECT_EQ(w.Edit_Triggervariable.text(), "PT_Störmeldungen  1");
    EXPECT_FALSE(a.shared.AWL_FINAME_DEFINED);
    EXPECT_FALSE(a.shared.WCC_FINAME_DEFINED);
    EXPECT_FALSE(a.shared.RAM_VALID);
    EXPECT_FALSE(a.shared.UNFUG_EIN);
    EXPECT_EQ(a.shared.AWLFI_NAME_LEN, 564);
    EXPECT_EQ(a.shared.WCC_NAME_LEN, 564);
    EXPECT_EQ(a.shared.VAR_NAME_LEN, 145);
    EXPECT_EQ(a.shared.DB_NAME_LEN, 225);
    EXPECT_EQ(a.shared.LISTBOX_LEN, 729);
    EXPECT_EQ(a.shared.FEEDBACK_LEN, 729);
    EXPECT_FALSE(a.exportWindow.ComboBox1.visible);
    EXPECT_FALSE(a.exportWindow.Land_ComboBox.visible);
}

TEST(MainWindow, FileChoice) {
    model::SharedData d;
    app::Velkamorin w(d);
    w.Hole_AWL_DateiName_ButtonClick(std::nullopt);
    EXPECT_EQ(w.AWL_Quelle_Name_Edit.text(), "<Datei>.AWL");
    EXPECT_FALSE(d.AWL_FINAME_DEFINED);
    EXPECT_EQ(w.Feedback_1.colour, FieldColour::TooltipBackground);

    w.Hole_AWL_DateiName_ButtonClick("/tmp/a.AWL");
    EXPECT_EQ(w.Feedback_1.text, "/tmp/a.AWL");
    EXPECT_EQ(w.Feedback_1.colour, FieldColour::Aqua);
    EXPECT_TRUE(d.AWL_FINAME_DEFINED);

    // The same file again: no change event, the feedback keeps its text but turns aqua.
    w.Feedback_1.text = "other";
    w.Feedback_1.colour = FieldColour::Red;
    w.Hole_AWL_DateiName_ButtonClick("/tmp/a.AWL");
    EXPECT_EQ(w.Feedback_1.text, "other");
    EXPECT_EQ(w.Feedback_1.colour, FieldColour::Aqua);

    w.WinFlex_AlarmsName_OnDblClick("/tmp/b.csv");
    EXPECT_TRUE(d.WCC_FINAME_DEFINED);
    EXPECT_EQ(w.Feedback_1.text, "/tmp/b.csv");
}

struct CountCase {
    const char* entered;
    bool plc;
    const char* ackWrite;  // acknowledge-write field before
    std::vector<std::string> messages;
    const char* count;  // field after
    FieldColour countColour;
    const char* ackWriteAfter;
    std::int32_t MELDEANZAHL;
};

TEST(MainWindow, CountCheck) {
    const char* divisible = "Anzahl der Meldungen muss durch 16 teilbar sein : korrigiert";
    const char* capped = "Die Anzahl der Meldungen ist auf 10000 beschränkt: korrigiert";
    const char* overlap = "Quittierbit Schreiben überlappt Trigger-Variablen: korrigiert";
    const CountCase cases[] = {
        {"32", false, "16", {}, "32", FieldColour::Aqua, "16", 32},
        {"20", false, "16", {divisible}, "16", FieldColour::Red, "16", 16},
        {"7", false, "16", {divisible}, "0", FieldColour::Red, "16", 0},
        {"20000", false, "16", {capped}, "10000", FieldColour::Red, "16", 10000},
        {"10020", false, "16", {divisible, capped}, "10000", FieldColour::Red, "16", 10000},
        {"abc", true, "0", {"Integer-Zahl erforderlich"}, "16", FieldColour::Aqua, "0", 0},
        {"-5", true, "16", {}, "-5", FieldColour::Aqua, "16", -5},
        {"32", true, "16", {overlap}, "32", FieldColour::Aqua, "32", 32},
        {"$10", true, "16", {}, "$10", FieldColour::Aqua, "16", 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entered);
        model::SharedData d;
        app::Velkamorin w(d);
        w.Ack_plc_Checkbox = c.plc;
        w.QuittierbitSchreiben_Edit.setText(c.ackWrite);
        w.MeldeAnzahl_Edit.setText(c.entered);
        w.MeldeAnzahl_EditChange();
        EXPECT_EQ(w.ListBox1.lines(), c.messages);
        EXPECT_EQ(w.MeldeAnzahl_Edit.text(), c.count);
        EXPECT_EQ(w.MeldeAnzahl_Edit.colour, c.countColour);
        EXPECT_EQ(w.QuittierbitSchreiben_Edit.text(), c.ackWriteAfter);
        EXPECT_EQ(d.MELDEANZAHL, c.MELDEANZAHL);
        EXPECT_EQ(w.Feedback_1.text, c.messages.empty() ? "" : c.messages.back());
        EXPECT_EQ(w.Feedback_1.colour, c.messages.empty() ? FieldColour::TooltipBackground : FieldColour::Red);
    }
}

TEST(MainWindow, AckWriteCheck) {
    struct Case {
        const char* entered;
        bool plc;
        const char* count;
        std::vector<std::string> messages;
        const char* after;
        FieldColour colour;
        bool ok;
    };
    const char* divisible = "Bit-Nummer muss durch 16 teilbar sein : korrigiert";
    const char* overlap = "Quittierbit Schreiben überlappt Trigger-Variablen: korrigiert";
    const Case cases[] = {
        {"20", true, "16", {divisible}, "32", FieldColour::Yellow, true},
        {"30", true, "16", {divisible}, "48", FieldColour::Yellow, true},
        {"47", true, "16", {divisible}, "64", FieldColour::Yellow, true},
        {"100", true, "16", {divisible}, "112", FieldColour::Yellow, true},
        {"8", true, "16", {divisible}, "16", FieldColour::Yellow, true},
        {"16", true, "16", {}, "16", FieldColour::Yellow, true},
        {"x", true, "16", {"Integer-Zahl erforderlich"}, "16", FieldColour::Aqua, false},
        {"30000",
         true,
         "16",
         {"Die Anzahl der Meldungen ist auf 20000 beschränkt: korrigiert"},
         "20000",
         FieldColour::Red,
         false},
        {"19999",
         true,
         "16",
         {divisible, "Die Anzahl der Meldungen ist auf 20000 beschränkt: korrigiert"},
         "20000",
         FieldColour::Red,
         false},
        {"16", true, "32", {overlap}, "32", FieldColour::Red, false},
        {"0", true, "16", {overlap}, "16", FieldColour::Red, false},
        {"x", false, "16", {}, "x", FieldColour::WindowBackground, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entered);
        model::SharedData d;
        app::Velkamorin w(d);
        w.Ack_plc_Checkbox = c.plc;
        w.MeldeAnzahl_Edit.setText(c.count);
        w.QuittierbitSchreiben_Edit.setText(c.entered);
        EXPECT_EQ(w.CHECK_ACK_PLC_BOUNDS_OK(), c.ok);
        EXPECT_EQ(w.ListBox1.lines(), c.messages);
        EXPECT_EQ(w.QuittierbitSchreiben_Edit.text(), c.after);
        EXPECT_EQ(w.QuittierbitSchreiben_Edit.colour, c.colour);
        if (!c.plc) {
            EXPECT_EQ(w.Feedback_1.text, " ");
        }
    }
}

TEST(MainWindow, OtherEditingDoneHandlers) {
    model::SharedData d;
    app::Velkamorin w(d);
    w.Feedback_1.text = "x";
    w.Edit_Meldenummer.setText("abc");
    w.Edit_MeldenummerChange();
    EXPECT_EQ(w.Edit_Meldenummer.colour, FieldColour::Aqua);
    EXPECT_EQ(w.Feedback_1.text, "");
    EXPECT_EQ(w.Feedback_1.colour, FieldColour::TooltipBackground);
    w.TriggerBitNr_EditChange();
    EXPECT_EQ(w.Feedback_1.colour, FieldColour::Aqua);
    EXPECT_TRUE(w.ListBox1.lines().empty());
}

TEST(MainWindow, DbNumberCheck) {
    model::SharedData d;
    app::Velkamorin w(d);
    w.TriggerDB_Nr_Edit.setText("");
    EXPECT_EQ(w.TriggerDB_Nr_Edit.text(), "92");
    EXPECT_EQ(w.Feedback_1.text, "Integer-Zahl erforderlich");
    EXPECT_EQ(w.Feedback_1.colour, FieldColour::TooltipBackground);
    w.Feedback_1.text = " ";
    w.QuittierDB_Nr_Edit.setText("93a");
    EXPECT_EQ(w.QuittierDB_Nr_Edit.text(), "93");
    EXPECT_EQ(w.Feedback_1.text, "Integer-Zahl erforderlich");
    w.Feedback_1.text = " ";
    w.TriggerDB_Nr_Edit.setText("120");
    EXPECT_EQ(w.TriggerDB_Nr_Edit.text(), "120");
    EXPECT_EQ(w.Feedback_1.text, " ");
    EXPECT_TRUE(w.ListBox1.lines().empty());

    // The trigger DB field names the block to read of several: by number, as "DB n" or by its
    // symbolic name, quoted or bare, each typed a character at a time.
    const struct {
        const char* typed;
        const char* kept;
    } texts[] = {{"DB 11", "DB 11"},
                 {"db11", "db11"},
                 {"\"DB_Alarme\"", "\"DB_Alarme\""},
                 {"Alarme_Halle2", "Alarme_Halle2"},
                 {"Störungen", "Störungen"},
                 {"DB x", "92"},
                 {"Band-", "92"},
                 {"11a", "92"}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.typed);
        // The whole text selected, then typed over.
        const std::string_view typed = t.typed;
        w.TriggerDB_Nr_Edit.setText(std::string(1, typed.front()));
        for (const char c : typed.substr(1)) w.TriggerDB_Nr_Edit.setText(w.TriggerDB_Nr_Edit.text() + c);
        EXPECT_EQ(w.TriggerDB_Nr_Edit.text(), t.kept);
    }
    w.QuittierDB_Nr_Edit.setText("DB 12");
    EXPECT_EQ(w.QuittierDB_Nr_Edit.text(), "93");
}

TEST(MainWindow, CompatibilityDisplayNarrowsAndRestores) {
    model::SharedData d;
    app::Velkamorin w(d);
    w.WinccCompatModeClick();
    EXPECT_TRUE(w.WinccCompatMode());
    EXPECT_EQ(w.AWL_Quelle_Name_Edit.width, 56);
    EXPECT_EQ(w.QuittiervariableLesen_Edit.width, 56);
    EXPECT_EQ(w.QuittierDB_Nr_Edit.width, 23);
    EXPECT_EQ(w.ListBox1.width, 50);
    EXPECT_EQ(w.Feedback_1.width, 50);
    w.WinccCompatModeClick();
    EXPECT_FALSE(w.WinccCompatMode());
    EXPECT_EQ(w.AWL_Quelle_Name_Edit.width, 564);
    EXPECT_EQ(w.WinFlex_AlarmsName_Edit.width, 564);
    EXPECT_EQ(w.Edit_Triggervariable.width, 145);
    EXPECT_EQ(w.TriggerDB_Nr_Edit.width, 225);
    EXPECT_EQ(w.QuittierDB_Nr_Edit.width, 225);  // takes the trigger DB field's width
    EXPECT_EQ(w.ListBox1.width, 729);
    EXPECT_EQ(w.Feedback_1.width, 729);
}

TEST(MainWindow, RefusesToWriteTheImportFileOverASourceRead) {
    app::Application a;
    testutil::TempDir dir;
    auto& w = a.main;
    // Two sources in two languages, both read: the list in memory holds parts of each.
    const std::string de = dir.file("de.AWL");
    const std::string en = dir.file("en.AWL");
    for (const std::string& path : {de, en}) {
        a.newSource.AWL_Name_Edit.setText(path);
        a.newSource.AWL_Gen_Strt_ButtonClick();
        ASSERT_EQ(a.newSource.Feedback_1.text, "AWL-Quelle erzeugt");
    }
    std::string english = testutil::readFile(en);
    english.replace(english.find("\"de-DE\""), 7, "\"en-US\"");
    testutil::writeFile(en, english);
    for (const std::string& path : {de, en}) {
        w.AWL_Quelle_Name_Edit.setText(path);
        w.LeseAWLQuelle_ButtonClick();
        ASSERT_TRUE(a.shared.RAM_VALID);
    }
    ASSERT_EQ(a.shared.RAM.SPRACHE_CNT, 2);
    const std::string german = testutil::readFile(de);
    std::filesystem::create_symlink(de, dir.file("link.AWL"));

    const std::string refused = "Import-Datei ist eine gelesene AWL-Quelle: Abbruch";
    for (const std::string& name : {de, dir.path().string() + "/./de.AWL", dir.file("link.AWL"), en}) {
        SCOPED_TRACE(name);
        w.Listbox1_Clear_ButtonClick();
        w.WinFlex_AlarmsName_Edit.setText(name);
        w.Schreibe_WinCCF_ButtonClick();
        EXPECT_EQ(w.ListBox1.lines(),
                  (std::vector<std::string>{"---------- WinCC Flexible Importdatei Schreiben ------- ", refused}));
        EXPECT_EQ(w.Feedback_1.text, refused);
        EXPECT_EQ(w.Feedback_1.colour, FieldColour::Red);
        EXPECT_EQ(testutil::readFile(de), german);
        EXPECT_EQ(testutil::readFile(en), english);
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.AWL")));
        EXPECT_EQ(testutil::countEntries(dir.path()), 3);
    }

    w.WinFlex_AlarmsName_Edit.setText(dir.file("Alarme.csv"));
    w.Schreibe_WinCCF_ButtonClick();
    EXPECT_EQ(w.Feedback_1.text, "WinCCflexible Import-Datei: 16 Meldungen geschrieben");
    EXPECT_EQ(testutil::countEntries(dir.path()), 4);
}

TEST(MainWindow, RefusesToWriteTheImportFileOverASourceNotRead) {
    app::Application a;
    testutil::TempDir dir;
    const std::string other = dir.file("other.AWL");
    a.newSource.AWL_Name_Edit.setText(other);
    a.newSource.AWL_Gen_Strt_ButtonClick();
    const std::string kept = testutil::readFile(other);
    auto& w = a.main;
    w.AWL_Quelle_Name_Edit.setText(dir.file("missing.AWL"));  // tried, not read: no guard by name
    EXPECT_THROW(w.LeseAWLQuelle_ButtonClick(), text::FileError);
    a.newSource.AWL_Name_Edit.setText(dir.file("de.AWL"));
    a.newSource.AWL_Gen_Strt_ButtonClick();
    w.AWL_Quelle_Name_Edit.setText(dir.file("de.AWL"));
    w.LeseAWLQuelle_ButtonClick();
    ASSERT_TRUE(a.shared.RAM_VALID);

    w.WinFlex_AlarmsName_Edit.setText(other);
    w.Schreibe_WinCCF_ButtonClick();
    EXPECT_EQ(w.Feedback_1.text, "Import-Datei ist eine AWL-Quelle: Abbruch");
    EXPECT_EQ(w.Feedback_1.colour, FieldColour::Red);
    EXPECT_EQ(testutil::readFile(other), kept);
}

TEST(MainWindow, WritesTheTiaSheetAfterTheImportFilesChecks) {
    app::Application a;
    testutil::TempDir dir;
    auto& w = a.main;
    std::vector<std::string> asked;
    std::optional<model::SaveChoice> answer;
    const auto ask = [&](const std::string& proposal, const std::vector<model::SaveType>& types) {
        asked.push_back(proposal);
        // The current layout first, the older one second, both workbooks.
        std::vector<std::string> offered;
        for (const model::SaveType& t : types) offered.push_back(t.name + " " + t.patterns);
        EXPECT_EQ(offered, (std::vector<std::string>{"TIA-Tabelle, Spalten »Event text« *.xlsx",
                                                     "TIA-Tabelle bis V15.1, Spalten »Alarm text« *.xlsx"}));
        return answer;
    };
    const std::string title = "---------- TIA-Tabelle Schreiben ------- ";

    // Nothing read yet: refused before the dialog.
    w.TIA_Tabelle_ButtonClick(ask);
    EXPECT_EQ(w.ListBox1.lines(), (std::vector<std::string>{title, "keine gültigen Daten in Velkamorin : Abbruch"}));
    EXPECT_TRUE(asked.empty());

    const std::string de = dir.file("de.AWL");
    a.newSource.AWL_Name_Edit.setText(de);
    a.newSource.AWL_Gen_Strt_ButtonClick();
    w.AWL_Quelle_Name_Edit.setText(de);
    w.LeseAWLQuelle_ButtonClick();
    ASSERT_TRUE(a.shared.RAM_VALID);

    // The proposal is the import file's name with .xlsx; a cancel writes nothing.
    w.WinFlex_AlarmsName_Edit.setText(dir.file("Anlage.v2/Alarme"));
    w.Listbox1_Clear_ButtonClick();
    w.TIA_Tabelle_ButtonClick(ask);
    w.WinFlex_AlarmsName_Edit.setText(dir.file("Alarme.csv"));
    w.TIA_Tabelle_ButtonClick(ask);
    EXPECT_EQ(asked, (std::vector<std::string>{dir.file("Anlage.v2/Alarme.xlsx"), dir.file("Alarme.xlsx")}));
    EXPECT_EQ(w.ListBox1.lines(), (std::vector<std::string>{title, title}));
    EXPECT_EQ(testutil::countEntries(dir.path()), 1);

    const struct {
        std::string name;
        std::size_t type;
        const char* message;
        std::vector<std::string> textHeaders;  ///< as the written sheet has them
    } cases[] = {
        {de, 0, "TIA-Tabelle ist eine gelesene AWL-Quelle: Abbruch", {}},
        {dir.file("Alarme.xlsx"), 0, "TIA-Tabelle: 16 Meldungen geschrieben", {"Event text [de-DE], Alarm text"}},
        {dir.file("Alt.xlsx"), 1, "TIA-Tabelle: 16 Meldungen geschrieben", {"Alarm text [de-DE], Alarm text"}},
        {dir.file("Fremd.xlsx"), 7, "TIA-Tabelle: 16 Meldungen geschrieben", {"Event text [de-DE], Alarm text"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer = model::SaveChoice{c.name, c.type};
        w.TIA_Tabelle_ButtonClick(ask);
        EXPECT_EQ(w.ListBox1.lines().back(), c.message);
        EXPECT_EQ(w.Feedback_1.text, c.message);
        if (c.textHeaders.empty()) continue;
        const std::string bytes = testutil::readFile(c.name);
        EXPECT_EQ(bytes.substr(0, 4), std::string("PK\3\4", 4));
        const testutil::ReadSheet s = testutil::readSheet(bytes);
        EXPECT_EQ(s.messages, std::vector<std::string>{});
        EXPECT_EQ(s.textHeaders, c.textHeaders);
        EXPECT_EQ(s.alarms.size(), 16u);
    }
    EXPECT_EQ(testutil::countEntries(dir.path()), 4);
}

}  // namespace
