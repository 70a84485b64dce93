// SPDX-License-Identifier: GPL-3.0-or-later
// The main window through its real widgets, found by objectName.

#include <gtest/gtest.h>

#include <filesystem>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "guiharness.h"
#include "readsheet.h"
#include "stlsource/writer.h"
#include "testutil.h"
#include "text/stringc.h"
#include "workbook/workbook.h"

namespace {

using guitest::AQUA;
using guitest::RED;
using guitest::YELLOW;

/// The main window, shown.
struct Windows : guitest::Windows, guitest::Controls {
    Windows() : Controls(main) { guitest::expose(main); }
};

TEST(MainWindowGui, StartsWithEveryControlAndDefault) {
    Windows w;
    EXPECT_EQ(w.main.windowTitle(), "Velkamorin");
    const std::pair<const char*, const char*> edits[] = {{"AWL_Quelle_Name_Edit", "<Datei>.AWL"},
                                                         {"Edit_Meldenummer", "1"},
                                                         {"MeldeAnzahl_Edit", "16"},
                                                         {"Meldeklasse_Edit", "Alarms"},
                                                         {"Sprache_Edit", "de-DE"},
                                                         {"Edit_Triggervariable", "PT_Störmeldungen  1"},
                                                         {"TriggerBitNr_Edit", "0"},
                                                         {"TriggerDB_Nr_Edit", "92"},
                                                         {"QuittiervariableLesen_Edit", "PT_Quittierung-OP  1"},
                                                         {"QuittierbitLesenNr_Edit", "0"},
                                                         {"QuittierDB_Nr_Edit", "93"},
                                                         {"QuittierbitSchreiben_Edit", "16"},
                                                         {"WinFlex_AlarmsName_Edit", "<Alarms>.csv"}};
    for (const auto& [name, text] : edits) {
        auto* e = w.get<QLineEdit>(name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->text(), QString::fromUtf8(text)) << name;
    }
    // Each caption with the letter Alt presses it with, marked "&".
    const std::pair<const char*, const char*> buttons[] = {{"WinccCompatMode", "WinCC Flex- &kompatibel"},
                                                           {"LeseAWLQuelle_Button", "&Lese AWLQuelle"},
                                                           {"Schreibe_WinCCF_Button", "&Import-Datei schreiben"},
                                                           {"TIA_Tabelle_Button", "&TIA-Tabelle schreiben"},
                                                           {"Listbox_Reset", "Melde-&Reset"},
                                                           {"Ende_Button", "&ENDE"},
                                                           {"Erzeuge_neue_AWLQuelle_Button", "Erzeuge &neue AWLQuelle"},
                                                           {"Wcc_zu_AWL", "Erzeuge A&WL-Quelle aus WinCCFlex"}};
    for (const auto& [name, caption] : buttons) EXPECT_EQ(w.get<QPushButton>(name)->text(), QString::fromUtf8(caption));
    EXPECT_EQ(w.get<QLabel>("Label1")->text(), QString::fromUtf8("Velkam für WinCCFlex"));
    EXPECT_EQ(w.get<QLabel>("Label3")->text(), "V 1.1 vom 20.09.2010");
    EXPECT_EQ(w.get<QLineEdit>("MeldeAnzahl_Edit")->toolTip(),
              QString::fromUtf8("Die Zahl muß Vielfaches von 16 sein"));
    EXPECT_FALSE(w.get<QCheckBox>("Ack_hmi_Checkbox")->isChecked());
    EXPECT_FALSE(w.get<QCheckBox>("Ack_plc_Checkbox")->isChecked());
    EXPECT_EQ(w.feedback(), " ");
    EXPECT_EQ(w.feedbackColour(), QApplication::palette().color(QPalette::ToolTipBase));
    EXPECT_TRUE(w.listLines().isEmpty());
    // The main window is the only one on the screen.
    QWidgetList shown;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible()) shown << top;
    EXPECT_EQ(shown, QWidgetList{&w.main});
    EXPECT_EQ(w.get<QLineEdit>("AWL_Quelle_Name_Edit")->width(), 564);
}

TEST(MainWindowGui, FileChoiceCancelTwiceAndTyping) {
    Windows w;
    w.fake.file.answers = {QString()};
    w.doubleClick("AWL_Quelle_Name_Edit");
    EXPECT_EQ(w.fake.file.asked, 1);
    EXPECT_EQ(w.get<QLineEdit>("AWL_Quelle_Name_Edit")->text(), "<Datei>.AWL");
    EXPECT_EQ(w.feedback(), " ");
    EXPECT_FALSE(w.a.shared.AWL_FINAME_DEFINED);

    w.fake.file.answers = {QString("/tmp/x.AWL"), QString("/tmp/x.AWL")};
    w.doubleClick("AWL_Quelle_Name_Edit");
    EXPECT_EQ(w.get<QLineEdit>("AWL_Quelle_Name_Edit")->text(), "/tmp/x.AWL");
    EXPECT_EQ(w.feedback(), "/tmp/x.AWL");
    EXPECT_EQ(w.feedbackColour(), AQUA);
    EXPECT_TRUE(w.a.shared.AWL_FINAME_DEFINED);

    w.click("Listbox_Reset");  // leaves the feedback line alone
    w.doubleClick("AWL_Quelle_Name_Edit");
    EXPECT_EQ(w.feedback(), "/tmp/x.AWL");
    EXPECT_EQ(w.feedbackColour(), AQUA);

    auto* e = w.get<QLineEdit>("WinFlex_AlarmsName_Edit");
    QTest::mouseClick(e, Qt::LeftButton);
    QTest::keyClick(e, Qt::Key_End);
    QTest::keyClicks(e, "q");
    EXPECT_EQ(w.feedback(), "<Alarms>.csvq");
    EXPECT_TRUE(w.a.shared.WCC_FINAME_DEFINED);
}

TEST(MainWindowGui, EditingDoneOnEnterAndOnUnchangedFocusOut) {
    Windows w;
    w.main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.main));
    w.type("MeldeAnzahl_Edit", "20");
    auto* count = w.get<QLineEdit>("MeldeAnzahl_Edit");
    EXPECT_EQ(count->text(), "16");
    EXPECT_EQ(w.base("MeldeAnzahl_Edit"), RED);
    EXPECT_EQ(w.feedback(), "Anzahl der Meldungen muss durch 16 teilbar sein : korrigiert");
    EXPECT_EQ(w.feedbackColour(), RED);

    // Leaving a field without changing it is editing done too.
    QTest::mouseClick(w.get<QLineEdit>("Edit_Meldenummer"), Qt::LeftButton);
    QTest::mouseClick(w.get<QLineEdit>("Meldeklasse_Edit"), Qt::LeftButton);
    EXPECT_EQ(w.base("Edit_Meldenummer"), AQUA);
    EXPECT_EQ(w.feedback(), "");

    auto* db = w.get<QLineEdit>("TriggerDB_Nr_Edit");
    QTest::mouseClick(db, Qt::LeftButton);
    QTest::keyClick(db, Qt::Key_End);
    QTest::keyClicks(db, "a");
    EXPECT_EQ(db->text(), "92");
    EXPECT_EQ(w.feedback(), "Integer-Zahl erforderlich");
}

TEST(MainWindowGui, LeavingAFieldForAnotherWindowOfTheProgramIsEditingDone) {
    Windows w;
    w.newSource().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.newSource()));
    w.main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.main));
    auto* count = w.overtype("MeldeAnzahl_Edit", "40");
    // The person clicks into the new-source window beside it.
    w.newSource().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.newSource()));
    EXPECT_EQ(count->text(), "32");
    EXPECT_EQ(w.base("MeldeAnzahl_Edit"), RED);
    EXPECT_EQ(w.feedback(), "Anzahl der Meldungen muss durch 16 teilbar sein : korrigiert");

    // A window that is not one of the program's own (a dialog, a message box) only borrows
    // the keyboard: the field has not been left.
    w.main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.main));
    w.overtype("MeldeAnzahl_Edit", "20");
    QWidget dialog;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(count->text(), "20");
    dialog.hide();
    w.main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.main));
    EXPECT_TRUE(count->hasFocus());
    QTest::keyClick(count, Qt::Key_Return);
    EXPECT_EQ(count->text(), "16");
}

TEST(MainWindowGui, WholeRoadFromSourceToImportFile) {
    testutil::TempDir dir;
    const std::string src = dir.file("Alarme.AWL");
    {
        stlsource::SourceValues v{
            "92", "Alarms", "16", "de-DE", "1", "PT_Störmeldungen  1", "0", true, "PT_Quittierung-OP  1",
            "0",  true,     "16", true};
        text::BufferedWriter out(platform::systemFileSystem().create(src));
        stlsource::writeSource(out, v, stlsource::placeholderComment);
        out.close();
    }
    Windows w;
    w.fake.file.answers = {QString::fromStdString(src), QString::fromStdString(dir.file("Alarme.csv"))};
    w.doubleClick("AWL_Quelle_Name_Edit");
    w.click("LeseAWLQuelle_Button");
    EXPECT_EQ(w.feedback(), "AWL-Quelle gelesen : 16 Meldungen");
    EXPECT_EQ(w.feedbackColour(), AQUA);
    EXPECT_EQ(w.base("Meldeklasse_Edit"), YELLOW);
    EXPECT_EQ(w.base("QuittierbitSchreiben_Edit"), YELLOW);
    EXPECT_TRUE(w.get<QCheckBox>("Ack_hmi_Checkbox")->isChecked());
    EXPECT_TRUE(w.get<QCheckBox>("Ack_plc_Checkbox")->isChecked());
    EXPECT_EQ(w.get<QLineEdit>("TriggerDB_Nr_Edit")->text(), "DB 92");

    w.doubleClick("WinFlex_AlarmsName_Edit");
    EXPECT_TRUE(w.fake.file.lastAllowNew);  // the import file is new, usually
    w.click("Schreibe_WinCCF_Button");
    EXPECT_EQ(w.feedback(), "WinCCflexible Import-Datei: 16 Meldungen geschrieben");
    EXPECT_EQ(w.listLines(), (QStringList{"---------- AWL-Quelle lesen ------- ", "AWL-Quelle gelesen : 16 Meldungen",
                                          "---------- WinCC Flexible Importdatei Schreiben ------- ",
                                          "WinCCflexible Import-Datei: 16 Meldungen geschrieben"}));
    EXPECT_EQ(testutil::readFile(dir.file("Alarme.csv")).substr(0, 2), "\xFF\xFE");

    // The TIA sheet: the dialog proposes the import file's name as .xlsx; a cancel writes nothing.
    w.fake.file.answers = {QString(), QString::fromStdString(dir.file("TIA.xlsx"))};
    w.click("TIA_Tabelle_Button");
    w.click("TIA_Tabelle_Button");
    EXPECT_EQ(w.fake.file.proposals, (QStringList{QString::fromStdString(dir.file("Alarme.xlsx")),
                                                  QString::fromStdString(dir.file("Alarme.xlsx"))}));
    EXPECT_EQ(w.feedback(), "TIA-Tabelle: 16 Meldungen geschrieben");
    EXPECT_EQ(w.listLines().mid(4),
              (QStringList{"---------- TIA-Tabelle Schreiben ------- ", "---------- TIA-Tabelle Schreiben ------- ",
                           "TIA-Tabelle: 16 Meldungen geschrieben"}));
    EXPECT_EQ(testutil::readFile(dir.file("TIA.xlsx")).substr(0, 2), "PK");
    EXPECT_FALSE(std::filesystem::exists(dir.file("Alarme.xlsx")));

    // The dialog's second file type writes the text columns as older exports have them; the
    // first (the dialog's default) as TIA Portal's current help documents them.
    const QStringList types{"TIA-Tabelle, Spalten »Event text« (*.xlsx)",
                            "TIA-Tabelle bis V15.1, Spalten »Alarm text« (*.xlsx)"};
    EXPECT_EQ(w.fake.file.offeredTypes, (QList<QStringList>{types, types}));
    w.fake.file.answers = {QString::fromStdString(dir.file("Alt.xlsx"))};
    w.fake.file.typeAnswers = {1};
    w.click("TIA_Tabelle_Button");
    EXPECT_EQ(w.feedback(), "TIA-Tabelle: 16 Meldungen geschrieben");
    const struct {
        const char* file;
        const char* textHeader;
    } written[] = {{"TIA.xlsx", "Event text [de-DE], Alarm text"}, {"Alt.xlsx", "Alarm text [de-DE], Alarm text"}};
    for (const auto& c : written) {
        SCOPED_TRACE(c.file);
        const testutil::ReadSheet s = testutil::readSheet(testutil::readFile(dir.file(c.file)));
        EXPECT_EQ(s.messages, std::vector<std::string>{});
        EXPECT_EQ(s.textHeaders, std::vector<std::string>{c.textHeader});
        EXPECT_EQ(s.alarms.size(), 16u);
    }

    w.click("Listbox_Reset");
    EXPECT_TRUE(w.listLines().isEmpty());
    EXPECT_EQ(w.feedback(), "TIA-Tabelle: 16 Meldungen geschrieben");

    // A mistyped source name cannot be opened: the list read before can still be written.
    auto* name = w.get<QLineEdit>("AWL_Quelle_Name_Edit");
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, "x");
    w.click("LeseAWLQuelle_Button");
    ASSERT_EQ(w.fake.box.texts.size(), 1);
    EXPECT_EQ(w.fake.box.texts[0], QString::fromStdString(src) + "x: Datei oder Ordner nicht gefunden");
    w.click("Schreibe_WinCCF_Button");
    EXPECT_EQ(w.feedback(), "WinCCflexible Import-Datei: 16 Meldungen geschrieben");
}

/// Types the file's name into the source field and reads it with the button.
void readSource(Windows& w, const std::string& path) {
    w.overtype("AWL_Quelle_Name_Edit", QString::fromStdString(path));
    w.click("LeseAWLQuelle_Button");
}

/// Types the import file's name into its field and writes it with the button; the file's bytes.
std::string writeImport(Windows& w, const std::string& path) {
    w.overtype("WinFlex_AlarmsName_Edit", QString::fromStdString(path));
    w.click("Schreibe_WinCCF_Button");
    return testutil::readFile(path);
}

/// The import file's line of an alarm without acknowledgements, in the file's 16-bit units.
std::string importLine(int number, int bit, const std::string& text) {
    return text::UTF8TOMS16STRING("\"D\"\t\"" + std::to_string(number) +
                                  "\"\t\"Alarms\"\t\"PT_St\xC3\xB6rmeldungen  1\"\t\"" + std::to_string(bit) +
                                  "\"\t\t\t\t\t\t\"0\"\t\"de-DE=" + text + "\"\t\t\"de-DE=\"\r\n");
}

TEST(MainWindowGui, ReadsADataBlockWithoutTheProgramsHeader) {
    testutil::TempDir dir;
    // As STEP 7 exports an existing alarm block: Windows-1252, a blank and a comment line among
    // the elements.
    std::string s7 = "DATA_BLOCK DB 100\r\nTITLE =\r\nVERSION : 0.1\r\n\r\n\r\n  STRUCT \t\r\n";
    for (int k = 0; k < 16; ++k) {
        if (k == 4) s7 += "\r\n   // Antriebe\r\n";
        s7 += "   Stoerung_" + std::to_string(k) + " : BOOL ;\t//Gr\xF6\xDF" + "e " + std::to_string(k) + "\r\n";
    }
    s7 += "  END_STRUCT ;\t\r\nBEGIN\r\nEND_DATA_BLOCK\r\n";
    const std::string path = dir.file("DB100.AWL");
    testutil::writeFile(path, s7);

    Windows w;
    readSource(w, path);
    EXPECT_EQ(
        w.listLines(),
        (QStringList{"---------- AWL-Quelle lesen ------- ",
                     "Kein VELKAMORIN-Kopf in der AWL-Quelle: gelesen mit den Werten der Felder (Meldenummer ab 1, "
                     "Sprache de-DE), Anzahl = gelesene Elemente",
                     "AWL-Quelle gelesen : 16 Meldungen"}));
    EXPECT_EQ(w.feedback(), "AWL-Quelle gelesen : 16 Meldungen");
    EXPECT_EQ(w.feedbackColour(), AQUA);
    EXPECT_EQ(w.text("MeldeAnzahl_Edit"), "16");
    EXPECT_EQ(w.base("MeldeAnzahl_Edit"), YELLOW);
    EXPECT_EQ(w.text("TriggerDB_Nr_Edit"), "DB 100");

    const std::string import = writeImport(w, dir.file("DB100.csv"));
    EXPECT_EQ(w.feedback(), "WinCCflexible Import-Datei: 16 Meldungen geschrieben");
    // The first element is bit 0 of the data block's first byte: alarm 9, as the panel counts.
    EXPECT_NE(import.find(importLine(9, 8,
                                     "Gr\xC3\xB6\xC3\x9F"
                                     "e 0")),
              std::string::npos);
    EXPECT_NE(import.find(importLine(1, 0,
                                     "Gr\xC3\xB6\xC3\x9F"
                                     "e 8")),
              std::string::npos);
    for (int k = 0; k < 16; ++k)
        EXPECT_NE(import.find(text::UTF8TOMS16STRING("\"de-DE=Gr\xC3\xB6\xC3\x9F"
                                                     "e " +
                                                     std::to_string(k) + "\"")),
                  std::string::npos)
            << k;
}

TEST(MainWindowGui, ReadsATiaPortalSourceInUtf8) {
    testutil::TempDir dir;
    std::string tia =
        "\xEF\xBB\xBF"
        "DATA_BLOCK \"DB_Alarme\"\r\nTITLE = 'Meldungen'\r\n{ S7_Optimized_Access := 'FALSE' }\r\n"
        "VERSION : 0.1\r\nNON_RETAIN\r\n   STRUCT \r\n";
    for (int k = 0; k < 16; ++k)
        tia +=
            "      L\xC3\xBC"
            "fter_" +
            std::to_string(k) +
            " : Bool;   // \xC3\x9C"
            "bertemperatur L\xC3\xBC"
            "fter " +
            std::to_string(k) + "\r\n";
    tia += "   END_STRUCT;\r\n\r\nBEGIN\r\n\r\nEND_DATA_BLOCK\r\n";
    const std::string path = dir.file("DB_Alarme.awl");
    testutil::writeFile(path, tia);

    Windows w;
    readSource(w, path);
    EXPECT_EQ(w.feedback(), "AWL-Quelle gelesen : 16 Meldungen");
    EXPECT_EQ(w.feedbackColour(), AQUA);
    EXPECT_EQ(w.listLines().size(), 3);
    const std::string import = writeImport(w, dir.file("DB_Alarme.csv"));
    EXPECT_EQ(w.feedback(), "WinCCflexible Import-Datei: 16 Meldungen geschrieben");
    EXPECT_NE(import.find(importLine(9, 8,
                                     "\xC3\x9C"
                                     "bertemperatur L\xC3\xBC"
                                     "fter 0")),
              std::string::npos);
    EXPECT_NE(import.find(importLine(16, 15,
                                     "\xC3\x9C"
                                     "bertemperatur L\xC3\xBC"
                                     "fter 7")),
              std::string::npos);
}

/// The alarm lines of an import file: number, trigger bit and text of each, in file order.
std::vector<std::string> importAlarms(const std::string& file) {
    std::string latin1;
    for (std::size_t i = 2; i + 1 < file.size(); i += 2) latin1 += file[i];
    std::vector<std::string> alarms;
    std::size_t at = 0;
    while ((at = latin1.find("\r\n\"D\"\t\"", at)) != std::string::npos) {
        at += 6;  // CR LF, "D", TAB
        const std::string line = latin1.substr(at, latin1.find("\r\n", at) - at);
        std::vector<std::string> fields;
        for (std::size_t p = 0, q; p <= line.size(); p = q + 1) {
            q = std::min(line.find('\t', p), line.size());
            fields.push_back(line.substr(p, q - p));
        }
        alarms.push_back(fields[0] + " " + fields[3] + " " + text::CP1252TOUTF8STRING(fields[10]));
    }
    return alarms;
}

// A data block as TIA Portal exports it, with a STRUCT holding a WORD among its BOOLs and a UDT
// used twice: each alarm on the bit STEP 7 gives its BOOL, worked out by hand (Band.Stau 0.0,
// Band.Riss 4.0, Station 6.0 to 6.2, Pumpe1 8.0 and 8.1, Pumpe2 12.0 and 12.1), written as the
// import file and as the sheet.
TEST(MainWindowGui, ReadsATiaBlockWithNestedStructsAndWritesBothOutputs) {
    testutil::TempDir dir;
    const std::string tia =
        "\xEF\xBB\xBF"
        "TYPE \"UDT_Pumpe\"\r\nVERSION : 0.1\r\n   STRUCT\r\n      Stoerung : Bool;   // St\xC3\xB6rung\r\n"
        "      Laeuft : Bool;   // l\xC3\xA4uft\r\n      Drehzahl : Int;\r\n   END_STRUCT;\r\n\r\nEND_TYPE\r\n\r\n"
        "DATA_BLOCK \"DB_Alarme\"\r\n{ S7_Optimized_Access := 'FALSE' }\r\nVERSION : 0.1\r\nNON_RETAIN\r\n   STRUCT \r\n"
        "      Band : Struct   // F\xC3\xB6rderband\r\n         Stau : Bool;   // Stau am Band\r\n"
        "         Zaehler : Word;\r\n         Tiefer : Struct\r\n            Riss : Bool;   // Bandriss\r\n"
        "         END_STRUCT;\r\n      END_STRUCT;\r\n      Station : Array[1..3] of Bool;   // Station\r\n"
        "      Pumpe1 : \"UDT_Pumpe\";   // Pumpe 1\r\n      Pumpe2 : \"UDT_Pumpe\";\r\n   END_STRUCT;\r\n\r\n\r\n"
        "BEGIN\r\n\r\nEND_DATA_BLOCK\r\n";
    const std::string path = dir.file("DB_Alarme.db");
    testutil::writeFile(path, tia);

    Windows w;
    readSource(w, path);
    EXPECT_EQ(w.feedback(), "AWL-Quelle gelesen : 9 Meldungen");
    EXPECT_EQ(w.feedbackColour(), AQUA);
    EXPECT_EQ(w.text("MeldeAnzahl_Edit"), "112");
    EXPECT_EQ(w.base("MeldeAnzahl_Edit"), YELLOW);
    EXPECT_EQ(w.text("TriggerDB_Nr_Edit"), "\"DB_Alarme\"");

    // Bits 8, 40, 56 to 58, 72, 73, 104, 105 of the trigger tag: the byte.bit with the bytes of
    // each word swapped; the alarm number one more. No line for the other bits.
    const std::vector<std::string> expected = {
        "9 8 de-DE=Stau am Band",    "41 40 de-DE=Bandriss",         "57 56 de-DE=Station 1",
        "58 57 de-DE=Station 2",     "59 58 de-DE=Station 3",        "73 72 de-DE=Pumpe 1 Störung",
        "74 73 de-DE=Pumpe 1 läuft", "105 104 de-DE=Pumpe2 Störung", "106 105 de-DE=Pumpe2 läuft"};
    std::vector<std::string> quoted;
    for (const std::string& e : expected) {
        const auto a = e.find(' ');
        const auto b = e.find(' ', a + 1);
        quoted.push_back("\"" + e.substr(0, a) + "\" \"" + e.substr(a + 1, b - a - 1) + "\" \"" + e.substr(b + 1) +
                         "\"");
    }
    EXPECT_EQ(importAlarms(writeImport(w, dir.file("DB_Alarme.csv"))), quoted);
    EXPECT_EQ(w.feedback(), "WinCCflexible Import-Datei: 9 Meldungen geschrieben");

    w.fake.file.answers = {QString::fromStdString(dir.file("DB_Alarme.xlsx"))};
    w.click("TIA_Tabelle_Button");
    EXPECT_EQ(w.feedback(), "TIA-Tabelle: 9 Meldungen geschrieben");
    const testutil::ReadSheet sheet = testutil::readSheet(testutil::readFile(dir.file("DB_Alarme.xlsx")));
    ASSERT_EQ(sheet.alarms.size(), 9u);
    EXPECT_EQ(sheet.alarms[1].id, 41);
    EXPECT_EQ(sheet.alarms[1].triggerBit, 40);
    EXPECT_EQ(sheet.alarms[8].id, 106);
    EXPECT_EQ(sheet.alarms[8].texts, std::vector<std::string>{"Pumpe2 läuft"});
    EXPECT_EQ(testutil::sheetColumn(dir.file("DB_Alarme.xlsx"), 1),
              (std::vector<std::string>{"Band.Stau", "Band.Tiefer.Riss", "Station_1", "Station_2", "Station_3",
                                        "Pumpe1.Stoerung", "Pumpe1.Laeuft", "Pumpe2.Stoerung", "Pumpe2.Laeuft"}));
}

// Another project after the first, in the same run: the list starts anew; the first alarm
// number typed afterwards renumbers it.
TEST(MainWindowGui, ASecondProjectAfterTheFirst) {
    testutil::TempDir dir;
    const auto source = [&](const std::string& name, const char* count, const char* first) {
        const std::string path = dir.file(name);
        stlsource::SourceValues v{"92",   "Alarms", count, "de-DE", first, "PT_Störmeldungen  1", "0", false,
                                  "NONE", "NONE",   false, "NONE",  false};
        text::BufferedWriter out(platform::systemFileSystem().create(path));
        stlsource::writeSource(out, v, stlsource::placeholderComment);
        out.close();
        return path;
    };
    Windows w;
    readSource(w, source("Anlage1.AWL", "32", "1"));
    EXPECT_EQ(w.feedback(), "AWL-Quelle gelesen : 32 Meldungen");
    EXPECT_EQ(importAlarms(writeImport(w, dir.file("Anlage1.csv"))).size(), 32u);

    w.click("Listbox_Reset");
    readSource(w, source("Anlage2.AWL", "16", "501"));
    EXPECT_EQ(w.listLines(), (QStringList{"---------- AWL-Quelle lesen ------- ",
                                          "Andere Meldungen als die bisherige Liste in de-DE: die Liste beginnt neu "
                                          "mit dieser Quelle",
                                          "AWL-Quelle gelesen : 16 Meldungen"}));
    std::vector<std::string> alarms = importAlarms(writeImport(w, dir.file("Anlage2.csv")));
    ASSERT_EQ(alarms.size(), 16u);
    EXPECT_EQ(alarms.front(), "\"501\" \"0\" \"de-DE=stoertext 0501\"");
    EXPECT_EQ(alarms.back(), "\"516\" \"15\" \"de-DE=stoertext 0516\"");

    w.type("Edit_Meldenummer", "601");
    EXPECT_EQ(w.base("Edit_Meldenummer"), AQUA);
    alarms = importAlarms(writeImport(w, dir.file("Anlage2.csv")));
    ASSERT_EQ(alarms.size(), 16u);
    EXPECT_EQ(alarms.front(), "\"601\" \"0\" \"de-DE=stoertext 0501\"");
}

TEST(MainWindowGui, AFailedReadShowsItsCauseBeforeTheSummary) {
    testutil::TempDir dir;
    std::string unknown = "DATA_BLOCK DB 100\r\nVERSION : 0.1\r\nSTRUCT\r\n";
    for (int k = 0; k < 16; ++k) unknown += "   a" + std::to_string(k) + " : BOOL ; //Text\r\n";
    unknown += "   Pumpe : UDT 7 ; //Pumpe\r\nEND_STRUCT ;\r\n";
    const std::string path = dir.file("OhneUDT.AWL");
    testutil::writeFile(path, unknown);

    Windows w;
    readSource(w, path);
    EXPECT_EQ(w.listLines(), (QStringList{"---------- AWL-Quelle lesen ------- ",
                                          "Fehler Zeile 20: unbekannter Typ »UDT 7«: seine TYPE-Definition (TYPE UDT "
                                          "7 … END_TYPE) vor den Datenbaustein in die Quelle aufnehmen",
                                          "AWL-Quelle lesen mit Fehler beendet"}));
    EXPECT_EQ(w.feedback(), "AWL-Quelle lesen mit Fehler beendet");
    EXPECT_EQ(w.feedbackColour(), RED);
    EXPECT_TRUE(w.fake.box.texts.isEmpty());
}

TEST(MainWindowGui, FileErrorsGoToTheMessageBox) {
    Windows w;
    auto* e = w.get<QLineEdit>("AWL_Quelle_Name_Edit");
    QTest::mouseClick(e, Qt::LeftButton);
    QTest::keyClick(e, Qt::Key_End);
    QTest::keyClicks(e, "x");
    w.click("LeseAWLQuelle_Button");
    ASSERT_EQ(w.fake.box.texts.size(), 1);
    EXPECT_EQ(w.fake.box.titles[0], "Velkamorin");
    EXPECT_EQ(w.fake.box.texts[0], "<Datei>.AWLx: Datei oder Ordner nicht gefunden");
    EXPECT_EQ(w.listLines(), QStringList{"---------- AWL-Quelle lesen ------- "});
}

TEST(MainWindowGui, CompatToggleOtherWindowsAndEnd) {
    Windows w;
    w.click("WinccCompatMode");
    EXPECT_TRUE(w.get<QPushButton>("WinccCompatMode")->isChecked());
    EXPECT_EQ(w.get<QLineEdit>("AWL_Quelle_Name_Edit")->width(), 56);
    EXPECT_EQ(w.get<QListWidget>("ListBox1")->width(), 50);
    w.click("WinccCompatMode");
    EXPECT_FALSE(w.get<QPushButton>("WinccCompatMode")->isChecked());
    EXPECT_EQ(w.get<QLineEdit>("QuittierDB_Nr_Edit")->width(), 225);

    w.click("Erzeuge_neue_AWLQuelle_Button");
    EXPECT_TRUE(w.newSource().isVisible());
    EXPECT_EQ(w.newSource().windowTitle(), "Velkamorin AWL-Quelle Erzeugen");
    w.click("Wcc_zu_AWL");
    EXPECT_TRUE(w.exportWindow().isVisible());
    EXPECT_EQ(w.exportWindow().windowTitle(), "WCC lesen");

    w.click("Ende_Button");
    EXPECT_FALSE(w.main.isVisible());
    EXPECT_FALSE(w.newSource().isVisible());
    EXPECT_FALSE(w.exportWindow().isVisible());
}

TEST(MainWindowGui, AWindowOpenedLateShowsItsFormAsItIsThen) {
    Windows w;
    // The two forms change before their windows are first opened.
    auto& ns = w.a.newSource;
    ns.Meldeklasse_Edit.setText("Warnungen");
    ns.Meldeklasse_Edit.colour = model::FieldColour::Yellow;
    ns.Ack_hmi_Checkbox = true;
    ns.Feedback_1 = {"schon gemeldet", model::FieldColour::Red, 0};
    ns.ListBox1.add("erste Zeile");
    ns.ListBox1.add("zweite Zeile");
    auto& ex = w.a.exportWindow;
    ex.Edit_Triggervariable.setText("Stoerung");
    ex.Edit_Triggervariable.colour = model::FieldColour::Aqua;
    ex.Land_ComboBox.items = {"-", "de-DE", "en-US"};
    ex.Land_ComboBox.itemIndex = 2;
    ex.Land_ComboBox.visible = true;
    ex.Sprache_OpenCombo.colour = model::FieldColour::Yellow;
    ex.ListBox1.add("Export-Zeile");

    w.click("Erzeuge_neue_AWLQuelle_Button");
    ASSERT_TRUE(w.newSource().isVisible());
    guitest::Controls n(w.newSource());
    EXPECT_EQ(n.text("Meldeklasse_Edit"), "Warnungen");
    EXPECT_EQ(n.base("Meldeklasse_Edit"), YELLOW);
    EXPECT_TRUE(n.get<QCheckBox>("Ack_hmi_Checkbox")->isChecked());
    EXPECT_FALSE(n.get<QCheckBox>("Ack_plc_Checkbox")->isChecked());
    EXPECT_EQ(n.feedback(), "schon gemeldet");
    EXPECT_EQ(n.feedbackColour(), RED);
    EXPECT_EQ(n.listLines(), (QStringList{"erste Zeile", "zweite Zeile"}));
    // Later lines follow as in a window made at start.
    QTest::mouseClick(n.get<QPushButton>("AWL_Gen_Strt_Button"), Qt::LeftButton);
    EXPECT_EQ(n.feedback(), "AWL-Quelle-Datei: zuerst Datei-Auswahl");
    const QStringList after = n.listLines();
    ASSERT_GT(after.size(), 3);
    EXPECT_EQ(after.mid(0, 2), (QStringList{"erste Zeile", "zweite Zeile"}));
    EXPECT_EQ(after.last(), "AWL-Quelle-Datei: zuerst Datei-Auswahl");

    w.click("Wcc_zu_AWL");
    ASSERT_TRUE(w.exportWindow().isVisible());
    guitest::Controls e(w.exportWindow());
    EXPECT_EQ(e.text("Edit_Triggervariable"), "Stoerung");
    EXPECT_EQ(e.base("Edit_Triggervariable"), AQUA);
    auto* land = e.get<QComboBox>("Land_ComboBox");
    EXPECT_TRUE(land->isVisible());
    EXPECT_EQ(land->count(), 3);
    EXPECT_EQ(land->currentText(), "en-US");
    EXPECT_EQ(e.button("Sprache_OpenCombo"), YELLOW);
    EXPECT_FALSE(e.get<QComboBox>("ComboBox1")->isVisible());
    EXPECT_EQ(e.listLines(), QStringList{"Export-Zeile"});
}

}  // namespace
