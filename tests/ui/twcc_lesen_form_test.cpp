// SPDX-License-Identifier: GPL-3.0-or-later
// The export window through its real widgets: read, pick a trigger tag and a language in
// the lists, generate.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <initializer_list>

#include "app/mainfields.h"
#include "exportfixture.h"
#include "guiharness.h"
#include "platform/files.h"
#include "readsheet.h"
#include "stlsource/construction.h"
#include "stlsource/writer.h"
#include "testutil.h"
#include "workbook/workbook.h"

namespace {

using exportfixture::Alarm;

using guitest::AQUA;
using guitest::RED;
using guitest::YELLOW;

/// The export window, shown.
struct Window : guitest::Windows, guitest::Controls {
    ui::TWCC_lesen_Form& win = exportWindow();
    Window() : Controls(exportWindow()) { guitest::expose(exportWindow()); }
    /// Opens a list with its "..." button; the list's rows, dropped down.
    QAbstractItemView* open(const char* button, const char* list) {
        click(button);
        auto* c = get<QComboBox>(list);
        EXPECT_TRUE(c->isVisible());
        EXPECT_TRUE(c->view()->isVisible());
        return c->view();
    }
    /// Opens a list and clicks on the row of the given entry, as a person does.
    void pick(const char* button, const char* list, int entry) {
        QAbstractItemView* view = open(button, list);
        ASSERT_TRUE(view->isVisible());
        const QPoint row = view->visualRect(view->model()->index(entry, 0)).center();
        QTest::mouseMove(view->viewport(), row);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, row);
        guitest::settle();
        EXPECT_FALSE(view->isVisible());
        EXPECT_FALSE(get<QComboBox>(list)->isVisible());
    }
    /// Opens a list and types the keys into it: the dropped-down list holds the keyboard, so
    /// the keyboard's presses go to its window (the display grabs them for it).
    void keys(const char* button, const char* list, std::initializer_list<Qt::Key> presses) {
        QAbstractItemView* view = open(button, list);
        ASSERT_TRUE(view->isVisible());
        ASSERT_EQ(QApplication::activePopupWidget(), view->window());
        for (const Qt::Key k : presses) QTest::keyClick(view->window()->windowHandle(), k);
        guitest::settle();
        EXPECT_FALSE(view->isVisible());
        EXPECT_FALSE(get<QComboBox>(list)->isVisible());
    }
};

/// An export with two trigger tags (alarms 1-16 and 17-32) in two languages.
std::string twoTagsTwoLanguages(testutil::TempDir& dir) {
    std::vector<Alarm> alarms;
    for (int i = 1; i <= 16; ++i)
        alarms.push_back(Alarm(i, "Erste", i - 1)
                             .write("Erste", i + 15)
                             .text("de-DE=Alarm " + std::to_string(i))
                             .text("en-US=alarm " + std::to_string(i)));
    for (int i = 17; i <= 32; ++i)
        alarms.push_back(Alarm(i, "Zweite", i - 17)
                             .write("Zweite", i - 1)
                             .text("de-DE=Störung " + std::to_string(i))
                             .text("en-US=fault " + std::to_string(i)));
    const std::string path = dir.file("Export.txt");
    testutil::writeFile(path, exportfixture::utf16File(exportfixture::exportLines(alarms, {"de-DE", "en-US"})));
    return path;
}

TEST(ExportWindowGui, ReadPickAndGenerate) {
    testutil::TempDir dir;
    const std::string exportPath = twoTagsTwoLanguages(dir);

    Window w;
    EXPECT_EQ(w.win.windowTitle(), "WCC lesen");
    EXPECT_TRUE(w.get<QPushButton>("WinFlex_lesen")->hasFocus());
    EXPECT_FALSE(w.get<QComboBox>("ComboBox1")->isVisible());
    EXPECT_FALSE(w.get<QComboBox>("Land_ComboBox")->isVisible());

    // Generating before anything was read names what is missing.
    w.fake.file.answers = {QString::fromStdString(dir.file("Neu.AWL"))};
    QTest::mouseDClick(w.get<QLineEdit>("AWL_Name_Edit"), Qt::LeftButton);
    w.click("AWL_Gen_Strt_Button");
    EXPECT_EQ(w.feedback(), QString::fromUtf8("Triggervariable noch nicht ausgewählt: zuerst Triggervariable wählen"));
    EXPECT_EQ(w.button("Trigger_OpenCombo"), RED);

    w.fake.file.answers = {QString::fromStdString(exportPath)};
    QTest::mouseDClick(w.get<QLineEdit>("WinFlex_AlarmsName_Edit"), Qt::LeftButton);
    w.click("WinFlex_lesen");
    EXPECT_EQ(w.feedback(), "WinCC flexible Exportdatei gelesen : 32 Meldungen");
    EXPECT_EQ(w.button("Trigger_OpenCombo"), YELLOW);
    EXPECT_EQ(w.text("Edit_Triggervariable"), QString::fromUtf8("PT_Störmeldungen  1"));  // nothing filled yet
    auto* list = w.get<QListWidget>("ListBox1");
    ASSERT_GT(list->count(), 0);
    EXPECT_EQ(list->item(0)->text(), "Analyse ..");

    w.pick("Trigger_OpenCombo", "ComboBox1", 2);
    EXPECT_EQ(w.get<QComboBox>("ComboBox1")->itemText(0), "-");
    EXPECT_EQ(w.text("Edit_Triggervariable"), "Zweite");
    EXPECT_EQ(w.base("Edit_Triggervariable"), AQUA);
    EXPECT_EQ(w.text("Edit_Meldenummer"), "17");
    EXPECT_EQ(w.text("MeldeAnzahl_Edit"), "16");
    EXPECT_EQ(w.text("QuittierbitSchreiben_Edit"), "16");
    EXPECT_TRUE(w.get<QCheckBox>("Ack_plc_Checkbox")->isChecked());
    EXPECT_FALSE(w.get<QCheckBox>("Ack_hmi_Checkbox")->isChecked());
    EXPECT_NE(w.button("Trigger_OpenCombo"), YELLOW);
    EXPECT_EQ(w.button("Sprache_OpenCombo"), YELLOW);

    w.click("AWL_Gen_Strt_Button");
    EXPECT_EQ(w.feedback(), QString::fromUtf8("Sprache noch nicht ausgewählt: zuerst Sprache wählen"));
    EXPECT_EQ(w.button("Sprache_OpenCombo"), RED);

    w.pick("Sprache_OpenCombo", "Land_ComboBox", 2);
    EXPECT_EQ(w.text("Sprache_Edit"), "en-US");
    EXPECT_EQ(w.base("Sprache_Edit"), AQUA);

    w.click("AWL_Gen_Strt_Button");
    // Written whole, in aqua; the first tag's alarms belong to a source of their own: a note in
    // the list, and the trigger list's button yellow for the choice still open.
    EXPECT_EQ(w.feedback(), "AWL-Quelle erzeugt");
    EXPECT_EQ(w.feedbackColour(), AQUA);
    EXPECT_EQ(w.listLines().mid(w.listLines().size() - 2),
              (QStringList{"AWL-Quelle erzeugt",
                           "16 Meldungen anderer Triggervariablen nicht in der Quelle, zuerst Meldung 1"}));
    EXPECT_EQ(w.button("Trigger_OpenCombo"), YELLOW);
    const std::string src = testutil::readFile(dir.file("Neu.AWL"));
    EXPECT_NE(src.find("//  Sprache \"en-US\"\r\n"), std::string::npos);
    EXPECT_NE(src.find("   stoer_0025 : BOOL ; //fault 25\r\n"), std::string::npos);
    EXPECT_NE(src.find("   Qt_0025 : BOOL ; // Quittierung 0025\r\n"), std::string::npos);

    // "ZURÜCK" hides the window; fields and list stay.
    w.click("Ende_Button");
    EXPECT_FALSE(w.win.isVisible());
    w.win.show();
    EXPECT_EQ(w.text("Edit_Triggervariable"), "Zweite");
    EXPECT_GT(list->count(), 0);
}

TEST(ExportWindowGui, KeyboardPicksAndEscapeLeavesThePickAlone) {
    testutil::TempDir dir;
    Window w;
    w.fake.file.answers = {QString::fromStdString(twoTagsTwoLanguages(dir))};
    QTest::mouseDClick(w.get<QLineEdit>("WinFlex_AlarmsName_Edit"), Qt::LeftButton);
    w.click("WinFlex_lesen");
    ASSERT_EQ(w.button("Trigger_OpenCombo"), YELLOW);

    // Escape closes the list on its preselected first tag without taking it.
    w.keys("Trigger_OpenCombo", "ComboBox1", {Qt::Key_Escape});
    EXPECT_EQ(w.text("Edit_Triggervariable"), QString::fromUtf8("PT_Störmeldungen  1"));
    EXPECT_EQ(w.button("Trigger_OpenCombo"), YELLOW);
    EXPECT_TRUE(w.win.isVisible());  // the list took the Escape, not the window

    w.keys("Trigger_OpenCombo", "ComboBox1", {Qt::Key_Down, Qt::Key_Return});
    EXPECT_EQ(w.text("Edit_Triggervariable"), "Zweite");
    EXPECT_EQ(w.text("Edit_Meldenummer"), "17");
    EXPECT_EQ(w.button("Sprache_OpenCombo"), YELLOW);

    // A pick after an Escape: the list closes on what the keys chose, not on what it showed.
    w.keys("Sprache_OpenCombo", "Land_ComboBox", {Qt::Key_Down, Qt::Key_Escape});
    EXPECT_EQ(w.text("Sprache_Edit"), "de-DE");
    EXPECT_EQ(w.button("Sprache_OpenCombo"), YELLOW);
    w.keys("Sprache_OpenCombo", "Land_ComboBox", {Qt::Key_Down, Qt::Key_Enter});
    EXPECT_EQ(w.text("Sprache_Edit"), "en-US");
    EXPECT_EQ(w.a.exportWindow.SELECTED_LANG, 2);

    // Clicking the first tag after the second brings the first one's values back.
    w.pick("Trigger_OpenCombo", "ComboBox1", 1);
    EXPECT_EQ(w.text("Edit_Triggervariable"), "Erste");
    EXPECT_EQ(w.text("Edit_Meldenummer"), "1");
    w.pick("Trigger_OpenCombo", "ComboBox1", 0);  // "-" changes nothing
    EXPECT_EQ(w.text("Edit_Triggervariable"), "Erste");

    w.fake.file.answers = {QString::fromStdString(dir.file("Neu.AWL"))};
    QTest::mouseDClick(w.get<QLineEdit>("AWL_Name_Edit"), Qt::LeftButton);
    w.click("AWL_Gen_Strt_Button");
    EXPECT_EQ(w.feedback(), "AWL-Quelle erzeugt");
    EXPECT_EQ(w.listLines().back(), "16 Meldungen anderer Triggervariablen nicht in der Quelle, zuerst Meldung 17");
    const std::string src = testutil::readFile(dir.file("Neu.AWL"));
    EXPECT_NE(src.find("//  Sprache \"en-US\"\r\n"), std::string::npos);
    EXPECT_NE(src.find("   stoer_0009 : BOOL ; //alarm 9\r\n"), std::string::npos);
}

TEST(ExportWindowGui, ReadsAUtf8ListAndRefusesAnImage) {
    testutil::TempDir dir;
    std::vector<Alarm> alarms;
    for (int i = 1; i <= 16; ++i)
        alarms.push_back(Alarm(i, "PT_Stör", i - 1).text("de-DE=Öldruck " + std::to_string(i)));
    const std::string listPath = dir.file("Liste.txt");
    // As an editor saves it: UTF-8 with its byte-order mark, LF line ends.
    std::string utf8 = "\xEF\xBB\xBF";
    for (const auto& l : exportfixture::exportLines(alarms, {"de-DE"})) utf8 += l + "\n";
    testutil::writeFile(listPath, utf8);
    const std::string imagePath = dir.file("Bild.png");
    testutil::writeFile(imagePath, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20));

    Window w;
    w.fake.file.answers = {QString::fromStdString(imagePath)};
    QTest::mouseDClick(w.get<QLineEdit>("WinFlex_AlarmsName_Edit"), Qt::LeftButton);
    w.click("WinFlex_lesen");
    EXPECT_EQ(w.feedback(), "WinCC flexible Exportdatei lesen mit Fehler beendet: keine Alarmliste");
    auto* list = w.get<QListWidget>("ListBox1");
    EXPECT_FALSE(list->findItems("Keine Alarmliste: keine Textdatei", Qt::MatchExactly).isEmpty());

    w.fake.file.answers = {QString::fromStdString(listPath)};
    QTest::mouseDClick(w.get<QLineEdit>("WinFlex_AlarmsName_Edit"), Qt::LeftButton);
    w.click("WinFlex_lesen");
    EXPECT_EQ(w.feedback(), "WinCC flexible Exportdatei gelesen : 16 Meldungen");
    EXPECT_EQ(w.text("Edit_Triggervariable"), QString::fromUtf8("PT_Stör"));
    EXPECT_EQ(w.base("Edit_Triggervariable"), AQUA);
    EXPECT_EQ(w.text("MeldeAnzahl_Edit"), "16");
    EXPECT_EQ(w.text("Sprache_Edit"), "de-DE");

    w.fake.file.answers = {QString::fromStdString(dir.file("Neu.AWL"))};
    QTest::mouseDClick(w.get<QLineEdit>("AWL_Name_Edit"), Qt::LeftButton);
    w.click("AWL_Gen_Strt_Button");
    EXPECT_EQ(w.feedback(), "AWL-Quelle erzeugt");
    const std::string src = testutil::readFile(dir.file("Neu.AWL"));
    EXPECT_NE(src.find("   stoer_0009 : BOOL ; //\xD6ldruck 9\r\n"), std::string::npos);
}

TEST(ExportWindowGui, ReadsASheetWithEventTextHeadersAndPicksItsSecondLanguage) {
    testutil::TempDir dir;
    // A DiscreteAlarms sheet in the layout of TIA Portal's current help, German and English.
    model::SharedData d;
    app::MainFields f;
    for (const bool english : {false, true}) {
        f.Sprache_Edit.setText(english ? "en-US" : "de-DE");
        d.AWL_ANZ = 16;
        for (std::int32_t k = 1; k <= 16; ++k) {
            d.AWL[k].MNR = k;
            d.AWL[k].TEXT = (english ? "Overload "
                                     : "\xC3\x9C"
                                       "berlast ") +
                            std::to_string(k);
        }
        ASSERT_TRUE(stlsource::AWL_TO_WCC(f, d, f.Sprache_Edit.text(), text::integerValue(f.Edit_Meldenummer.text())));
    }
    d.RAM_VALID = true;
    const std::string sheet = dir.file("DiscreteAlarms.xlsx");
    workbook::saveSheet(platform::systemFileSystem(), sheet, d.RAM, 16,
                        {"Alarms", "AlarmBits", 0, false, "", 0, false, 16, {}}, workbook::TextHeader::Event);
    const testutil::ReadSheet written = testutil::readSheet(testutil::readFile(sheet));
    ASSERT_EQ(written.textHeaders,
              (std::vector<std::string>{"Event text [de-DE], Alarm text", "Event text [en-US], Alarm text"}));

    Window w;
    w.overtype("WinFlex_AlarmsName_Edit", QString::fromStdString(sheet));
    w.click("WinFlex_lesen");
    EXPECT_EQ(w.feedback(), "TIA-Tabelle gelesen : 16 Meldungen");
    auto* list = w.get<QListWidget>("ListBox1");
    EXPECT_FALSE(list->findItems("2 unterschiedliche Sprachen", Qt::MatchExactly).isEmpty());
    EXPECT_EQ(w.text("Edit_Triggervariable"), "AlarmBits");
    EXPECT_EQ(w.button("Sprache_OpenCombo"), YELLOW);

    w.pick("Sprache_OpenCombo", "Land_ComboBox", 2);
    EXPECT_EQ(w.get<QComboBox>("Land_ComboBox")->itemText(2), "en-US");
    EXPECT_EQ(w.text("Sprache_Edit"), "en-US");
    EXPECT_EQ(w.base("Sprache_Edit"), AQUA);

    w.overtype("AWL_Name_Edit", QString::fromStdString(dir.file("Neu.AWL")));
    w.click("AWL_Gen_Strt_Button");
    EXPECT_EQ(w.feedback(), "AWL-Quelle erzeugt");
    const std::string src = testutil::readFile(dir.file("Neu.AWL"));
    EXPECT_NE(src.find("//  Sprache \"en-US\"\r\n"), std::string::npos);
    EXPECT_NE(src.find("   stoer_0009 : BOOL ; //Overload 9\r\n"), std::string::npos);
    EXPECT_NE(src.find("   stoer_0016 : BOOL ; //Overload 16\r\n"), std::string::npos);
    EXPECT_EQ(src.find("berlast"), std::string::npos);
}

TEST(ExportWindowGui, AListOfAnotherScriptGoesIntoAUtf8Source) {
    testutil::TempDir dir;
    std::vector<Alarm> alarms;
    for (int i = 1; i <= 16; ++i)
        alarms.push_back(Alarm(i, "PT_Błędy", i - 1).text("pl-PL=Błąd łożyska " + std::to_string(i)));
    const std::string listPath = dir.file("Lista.txt");
    testutil::writeFile(listPath, exportfixture::utf16File(exportfixture::exportLines(alarms, {"pl-PL"})));

    Window w;
    w.overtype("WinFlex_AlarmsName_Edit", QString::fromStdString(listPath));
    w.click("WinFlex_lesen");
    ASSERT_EQ(w.feedback(), "WinCC flexible Exportdatei gelesen : 16 Meldungen");
    w.overtype("AWL_Name_Edit", QString::fromStdString(dir.file("Nowy.AWL")));
    w.chooseRow("Kodierung_ComboBox", 1);
    EXPECT_EQ(w.get<QComboBox>("Kodierung_ComboBox")->currentText(), "UTF-8 (TIA Portal)");
    EXPECT_EQ(w.feedbackColour(), AQUA);
    w.click("AWL_Gen_Strt_Button");
    EXPECT_EQ(w.feedback(), "AWL-Quelle erzeugt");
    const std::string src = testutil::readFile(dir.file("Nowy.AWL"));
    EXPECT_EQ(src.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(src.find("//  Trigger_Var_Name \"PT_B\xC5\x82\xC4\x99"
                       "dy\"\r\n"),
              std::string::npos);
    EXPECT_NE(src.find("   stoer_0009 : BOOL ; //B\xC5\x82\xC4\x85"
                       "d \xC5\x82"
                       "o\xC5\xBC"
                       "yska 9\r\n"),
              std::string::npos);
}

TEST(ExportWindowGui, LanguageButtonDoesNothingBeforeARead) {
    Window w;
    w.click("Sprache_OpenCombo");
    EXPECT_FALSE(w.get<QComboBox>("Land_ComboBox")->isVisible());
    w.click("WinFlex_lesen");
    EXPECT_EQ(w.feedback(), "WinCC-Flex Export-Datei: zuerst Datei-Auswahl");
    EXPECT_EQ(w.get<QListWidget>("ListBox1")->item(1)->text(),
              QString::fromUtf8("Fehler: noch keine Datei ausgewählt : Abbruch"));
}

}  // namespace

namespace {

/// A generated source of sixteen alarms, the new-source window's defaults, with `comment`.
void writeSixteen(const std::string& path, const stlsource::CommentRule& comment) {
    stlsource::SourceValues v{"92", "Alarms", "16",  "de-DE", "1",  "PT_Störmeldungen  1", "0", false,
                              "",   "0",      false, "0",     false};
    text::BufferedWriter out(platform::systemFileSystem().create(path));
    stlsource::writeSource(out, v, comment);
    out.close();
}

/// The bytes of `text` in UTF-16LE, as an import file holds them (ASCII only).
std::string utf16(const std::string& text) {
    std::string out;
    for (const char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

}  // namespace

// The comparison through the windows: the source read and the import file written in the main
// window, the file read back in the export window as the panel's list; "Abgleich mit
// AWL-Quellen" finds them in step, and one text changed in the list as one difference.
TEST(ExportWindowGui, AbgleichComparesTheListWithTheSourcesOfTheMainWindow) {
    testutil::TempDir dir;
    const std::string src = dir.file("Alarme.AWL");
    writeSixteen(src, stlsource::placeholderComment);
    const std::string list = dir.file("Alarme.csv");

    Window w;
    // Nothing read on either side: the message names both.
    w.click("Abgleich_Button");
    EXPECT_EQ(w.feedback(), "Abgleich: zuerst Export-Datei lesen und im Hauptfenster AWL-Quellen lesen");
    EXPECT_EQ(w.feedbackColour(), RED);

    guitest::expose(w.main);
    guitest::Controls main(w.main);
    main.type("AWL_Quelle_Name_Edit", QString::fromStdString(src));
    main.click("LeseAWLQuelle_Button");
    ASSERT_EQ(main.feedback(), "AWL-Quelle gelesen : 16 Meldungen");
    main.type("WinFlex_AlarmsName_Edit", QString::fromStdString(list));
    main.click("Schreibe_WinCCF_Button");
    ASSERT_EQ(main.feedback(), "WinCCflexible Import-Datei: 16 Meldungen geschrieben");

    guitest::activate(w.win);
    w.type("WinFlex_AlarmsName_Edit", QString::fromStdString(list));
    w.click("WinFlex_lesen");
    w.click("Abgleich_Button");
    EXPECT_EQ(w.feedback(), QString::fromUtf8("Abgleich: in Übereinstimmung (16 Meldungen)"));
    EXPECT_EQ(w.feedbackColour(), AQUA);
    EXPECT_EQ(w.listLines().back(), QString::fromUtf8("Abgleich: in Übereinstimmung (16 Meldungen)"));

    // On the panel, alarm 3's text was corrected since.
    std::string bytes = testutil::readFile(list);
    const std::string before = utf16("de-DE=stoertext 0003\"");
    const std::size_t at = bytes.find(before);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, before.size(), utf16("de-DE=Motor warm\""));
    const std::string panel = dir.file("Panel.csv");
    testutil::writeFile(panel, bytes);
    w.type("WinFlex_AlarmsName_Edit", QString::fromStdString(panel));
    w.click("WinFlex_lesen");
    w.click("Abgleich_Button");
    EXPECT_EQ(w.feedbackColour(), YELLOW);
    // The summary names only what differs: short enough for the feedback line.
    EXPECT_EQ(w.feedback(), "Abgleich: 1 Text verschieden (16 Meldungen auf beiden Seiten)");
    EXPECT_EQ(w.listLines().mid(w.listLines().size() - 2),
              (QStringList{"Text verschieden (1):",
                           QString::fromUtf8("  Meldung 3 (PT_Störmeldungen  1 Bit 2), de-DE: AWL »stoertext 0003« / "
                                             "Alarmliste »Motor warm«")}));
}

// "Liste aktualisieren" through the windows: the panel's list with its help texts read in the
// export window, the changed source read in the main window; the button, the save dialog's
// answer, and the file read back holds the help texts and the new text.
TEST(ExportWindowGui, AktualisierenKeepsTheHelpTextsAndTakesTheNewText) {
    testutil::TempDir dir;
    const std::string src = dir.file("Alarme.AWL");
    writeSixteen(src,
                 [](std::int32_t E) { return E == 3 ? std::string(" Motor warm") : stlsource::placeholderComment(E); });
    std::vector<std::string> lines = {
        "//Meldetyp\tMeldenummer\tMeldeklasse\tTrigger-Variable\tBitnummer Trigger-Variable\tQuittiervariable "
        "Lesen\tBit Quittiervariable Lesen\tQuittiervariable Schreiben\tBit Quittiervariable "
        "Schreiben\tMeldegruppe\tProtokolliert\tText[de-DE]\tFeldinfo[01]\tHilfetext[de-DE]"};
    for (int n = 1; n <= 16; ++n) {
        const std::string nr = std::to_string(n);
        lines.push_back("\"D\"\t\"" + nr + "\"\t\"Alarms\"\t\"PT_Störmeldungen  1\"\t\"" + std::to_string(n - 1) +
                        "\"\t\t\t\t\t\t\"0\"\t\"de-DE=stoertext " + std::string(n < 10 ? "000" : "00") + nr +
                        "\"\t\t\"de-DE=Hilfe " + nr + "\"");
    }
    const std::string list = dir.file("Panel.csv");
    testutil::writeFile(list, exportfixture::utf16File(lines));
    const std::string updated = dir.file("Neu.csv");

    Window w;
    w.type("WinFlex_AlarmsName_Edit", QString::fromStdString(list));
    w.click("WinFlex_lesen");
    ASSERT_EQ(w.feedback(), "WinCC flexible Exportdatei gelesen : 16 Meldungen");
    guitest::expose(w.main);
    guitest::Controls main(w.main);
    main.type("AWL_Quelle_Name_Edit", QString::fromStdString(src));
    main.click("LeseAWLQuelle_Button");
    ASSERT_EQ(main.feedback(), "AWL-Quelle gelesen : 16 Meldungen");

    guitest::activate(w.win);
    w.fake.file.answers = {QString::fromStdString(updated)};
    w.click("Aktualisieren_Button");
    EXPECT_EQ(w.fake.file.proposals, QStringList{QString::fromStdString(dir.file("Panel_aktualisiert.csv"))});
    ASSERT_EQ(w.fake.file.offeredTypes.size(), 1);
    EXPECT_EQ(w.fake.file.offeredTypes[0],
              (QStringList{QString::fromUtf8("Importdatei für WinCC flexible (*.csv *.txt)"),
                           QString::fromUtf8("TIA-Tabelle, Spalten »Event text« (*.xlsx)"),
                           QString::fromUtf8("TIA-Tabelle bis V15.1, Spalten »Alarm text« (*.xlsx)")}));
    EXPECT_EQ(w.feedback(), QString::fromUtf8("Alarmliste aktualisiert: 16 Meldungen geschrieben (0 neu, 1 geändert, "
                                              "15 unverändert)"));
    EXPECT_EQ(w.feedbackColour(), AQUA);
    const std::string file = testutil::readFile(updated);
    EXPECT_NE(file.find(utf16("\"de-DE=Motor warm\"\t\t\"de-DE=Hilfe 3\"")), std::string::npos);
    EXPECT_NE(file.find(utf16("\"de-DE=stoertext 0016\"\t\t\"de-DE=Hilfe 16\"")), std::string::npos);
}

namespace {

TEST(ExportWindowGui, LongTagNamesAreReadableInTheDroppedList) {
    testutil::TempDir dir;
    const std::string first = "PT_Stoermeldungen_der_Foerderanlage_Halle_Nord_Linie_3_Station_17";
    const std::string second = "PT_Warnungen_der_Foerderanlage_Halle_Nord_Linie_3_Station_17_und_18";
    std::vector<Alarm> alarms;
    for (int i = 1; i <= 16; ++i) alarms.push_back(Alarm(i, first, i - 1).text("de-DE=a"));
    for (int i = 17; i <= 32; ++i) alarms.push_back(Alarm(i, second, i - 17).text("de-DE=b"));
    const std::string path = dir.file("Lang.txt");
    testutil::writeFile(path, exportfixture::utf16File(exportfixture::exportLines(alarms, {"de-DE"})));

    Window w;
    w.type("WinFlex_AlarmsName_Edit", QString::fromStdString(path));
    w.click("WinFlex_lesen");
    ASSERT_EQ(w.button("Trigger_OpenCombo"), YELLOW);
    QAbstractItemView* rows = w.open("Trigger_OpenCombo", "ComboBox1");
    ASSERT_TRUE(rows->isVisible());
    // Resting the pointer on a row shows its whole entry, however narrow the list.
    for (const std::string& tag : {first, second}) {
        SCOPED_TRACE(tag);
        const int row = tag == first ? 1 : 2;
        QToolTip::hideText();
        ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));
        QTest::mouseMove(rows->viewport(), rows->visualRect(rows->model()->index(row, 0)).center());
        EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000));
        EXPECT_EQ(QToolTip::text(), QString::fromStdString(tag));
    }
    QTest::keyClick(rows->window()->windowHandle(), Qt::Key_Escape);
    guitest::settle();
}

}  // namespace
