// SPDX-License-Identifier: GPL-3.0-or-later
// The new-source window through its real widgets: name, fields, generate, and the file
// read back by the main window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "guiharness.h"
#include "testutil.h"

namespace {

/// The new-source window shown and holding the keyboard.
struct Window : guitest::Windows, guitest::Controls {
    ui::TNeue_AWL_Quelle_Erzeugen& win = newSource();
    Window() : Controls(newSource()) { guitest::activate(newSource()); }
};

TEST(NewSourceGui, GeneratesAFileTheMainWindowReads) {
    testutil::TempDir dir;
    Window w;
    EXPECT_EQ(w.win.windowTitle(), "Velkamorin AWL-Quelle Erzeugen");
    EXPECT_TRUE(w.get<QLineEdit>("AWL_Name_Edit")->hasFocus());
    EXPECT_EQ(w.get<QPushButton>("Ende_Button")->text(), QString::fromUtf8("&ZURÜCK"));

    // Before a name is chosen the generator refuses, whatever the field shows.
    QTest::mouseClick(w.get<QPushButton>("AWL_Gen_Strt_Button"), Qt::LeftButton);
    EXPECT_EQ(w.feedback(), "AWL-Quelle-Datei: zuerst Datei-Auswahl");
    EXPECT_EQ(w.feedbackColour(), QColor(255, 0, 0));

    const QString path = QString::fromStdString(dir.file("Neu.AWL"));
    w.fake.file.answers = {path};
    QTest::mouseDClick(w.get<QLineEdit>("AWL_Name_Edit"), Qt::LeftButton);
    EXPECT_TRUE(w.fake.file.lastAllowNew);
    EXPECT_EQ(w.feedback(), path);
    EXPECT_EQ(w.feedbackColour(), QColor(0, 255, 255));

    w.type("MeldeAnzahl_Edit", "40");
    EXPECT_EQ(w.get<QLineEdit>("MeldeAnzahl_Edit")->text(), "32");
    EXPECT_EQ(w.feedback(), "Anzahl der Meldungen muss durch 16 teilbar sein : korrigiert");
    w.type("TriggerBitNr_Edit", "8");
    EXPECT_EQ(w.feedback(), "Die Start-Bit-Nummer der Triggervariablen sollte durch 16 teilbar sein");
    EXPECT_EQ(w.feedbackColour(), QColor(255, 255, 0));
    w.type("TriggerBitNr_Edit", "0");
    w.type("QuittierbitSchreiben_Edit", "32");
    w.type("Edit_Meldenummer", "101");
    QTest::mouseClick(w.get<QCheckBox>("Ack_plc_Checkbox"), Qt::LeftButton);
    EXPECT_TRUE(w.a.newSource.Ack_plc_Checkbox);

    QTest::mouseClick(w.get<QPushButton>("AWL_Gen_Strt_Button"), Qt::LeftButton);
    EXPECT_EQ(w.feedback(), "AWL-Quelle erzeugt");
    const std::string bytes = testutil::readFile(path.toStdString());
    EXPECT_NE(bytes.find("//  Meldungsanzahl 32\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("   stoer_0109 : BOOL ; // stoertext 0109\r\n"), std::string::npos);

    // "ZURÜCK" only hides: the list and the fields are there when the window comes back.
    QTest::mouseClick(w.get<QPushButton>("Ende_Button"), Qt::LeftButton);
    EXPECT_FALSE(w.win.isVisible());
    w.win.show();
    EXPECT_EQ(w.get<QLineEdit>("MeldeAnzahl_Edit")->text(), "32");
    // Enter and then leaving the count field are two editing-done events: the second one
    // finds the overlap with the acknowledge-write bits.
    QStringList lines;
    for (int i = 0; i < w.get<QListWidget>("ListBox1")->count(); ++i)
        lines << w.get<QListWidget>("ListBox1")->item(i)->text();
    EXPECT_EQ(lines,
              (QStringList{"---------- Erzeuge neue AWL-Quelle ------- ", "AWL-Quelle-Datei: zuerst Datei-Auswahl",
                           "Anzahl der Meldungen muss durch 16 teilbar sein : korrigiert",
                           QString::fromUtf8("Quittierbit Schreiben überlappt Trigger-Variablen: korrigiert"),
                           "Die Start-Bit-Nummer der Triggervariablen sollte durch 16 teilbar sein",
                           "---------- Erzeuge neue AWL-Quelle ------- ", "AWL-Quelle erzeugt"}));

    // The main window reads the new source.
    w.a.main.AWL_Quelle_Name_Edit.setText(path.toStdString());
    w.a.main.LeseAWLQuelle_ButtonClick();
    EXPECT_EQ(w.a.main.Feedback_1.text, "AWL-Quelle gelesen : 32 Meldungen");
    EXPECT_TRUE(w.a.main.Ack_plc_Checkbox);
    EXPECT_EQ(w.a.shared.RAM.Z[1].MELDENR, 101);
    EXPECT_EQ(w.a.shared.RAM.Z[1].SPRACHE[1].TXT, "stoertext 0101");
}

TEST(NewSourceGui, TheEncodingChosenBesideTheNameIsTheSources) {
    testutil::TempDir dir;
    Window w;
    auto* choice = w.get<QComboBox>("Kodierung_ComboBox");
    ASSERT_TRUE(choice->isVisible());
    EXPECT_EQ(choice->currentText(), "Windows-1252 (STEP 7)");
    EXPECT_EQ(choice->itemText(1), "UTF-8 (TIA Portal)");

    const std::string path = dir.file("Neu.AWL");
    w.fake.file.answers = {QString::fromStdString(path)};
    QTest::mouseDClick(w.get<QLineEdit>("AWL_Name_Edit"), Qt::LeftButton);
    // Letters beyond ASCII come as key presses that carry their text, as a Polish keyboard sends them.
    auto* tag = w.overtype("Edit_Triggervariable", "PT_B");
    for (const QChar c : QString::fromUtf8("łędy"))
        QTest::sendKeyEvent(QTest::Click, tag, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(tag, Qt::Key_Return);
    EXPECT_EQ(w.a.newSource.Edit_Triggervariable.text(), "PT_Błędy");
    w.chooseRow("Kodierung_ComboBox", 1);
    EXPECT_EQ(choice->currentText(), "UTF-8 (TIA Portal)");
    EXPECT_EQ(w.feedback(), "Kodierung der AWL-Quelle: UTF-8 (TIA Portal)");
    EXPECT_EQ(w.feedbackColour(), guitest::AQUA);
    w.click("AWL_Gen_Strt_Button");
    EXPECT_EQ(w.feedback(), "AWL-Quelle erzeugt");
    std::string bytes = testutil::readFile(path);
    EXPECT_EQ(bytes.substr(0, 21),
              "\xEF\xBB\xBF"
              "DATA_BLOCK DB 92\r\n");
    EXPECT_NE(bytes.find("//  Trigger_Var_Name \"PT_B\xC5\x82\xC4\x99"
                         "dy\"\r\n"),
              std::string::npos);

    // Back to Windows-1252: the letters without a code are said, with the way to keep them.
    w.chooseRow("Kodierung_ComboBox", 0);
    EXPECT_EQ(w.feedback(), "Kodierung der AWL-Quelle: Windows-1252 (STEP 7)");
    w.click("AWL_Gen_Strt_Button");
    bytes = testutil::readFile(path);
    EXPECT_EQ(bytes.substr(0, 18), "DATA_BLOCK DB 92\r\n");
    EXPECT_NE(bytes.find("//  Trigger_Var_Name \"PT_B??dy\"\r\n"), std::string::npos);
    EXPECT_EQ(
        w.listLines().mid(w.listLines().size() - 2),
        (QStringList{QString::fromUtf8("1 Texte mit Zeichen ohne Windows-1252-Code als »?« geschrieben, zuerst »ł« "
                                       "in Triggervariable; die Kodierung »UTF-8 (TIA Portal)« "
                                       "(--encoding utf-8) behält jedes Zeichen"),
                     "AWL-Quelle erzeugt"}));

    // Dropped down and closed without a choice, the list keeps what it had.
    QTest::mouseClick(choice, Qt::LeftButton);
    ASSERT_TRUE(choice->view()->isVisible());
    QTest::keyClick(choice->view()->window()->windowHandle(), Qt::Key_Escape);
    guitest::settle();
    EXPECT_EQ(choice->currentText(), "Windows-1252 (STEP 7)");
    EXPECT_EQ(w.a.newSource.Kodierung_ComboBox.itemIndex, 0);
    EXPECT_EQ(w.feedback(), "AWL-Quelle erzeugt");
}

}  // namespace

namespace {

TEST(NewSourceGui, AFirstNumberTheGeneratorWouldRefuseTurnsRedOnLeaving) {
    Window w;
    w.overtype("Edit_Meldenummer", "0");
    QTest::mouseClick(w.get<QLineEdit>("Meldeklasse_Edit"), Qt::LeftButton);
    EXPECT_EQ(w.base("Edit_Meldenummer"), guitest::RED);
    EXPECT_EQ(w.feedback(), QString::fromUtf8("Meldenummer (Anfang) »0«: Integer-Zahl 1 .. 2147483647 erforderlich"));
    EXPECT_EQ(w.feedbackColour(), guitest::RED);
    EXPECT_EQ(w.text("Edit_Meldenummer"), "0");  // refused, not corrected

    w.overtype("Edit_Meldenummer", "101");
    QTest::mouseClick(w.get<QLineEdit>("Meldeklasse_Edit"), Qt::LeftButton);
    EXPECT_EQ(w.base("Edit_Meldenummer"), guitest::AQUA);
    EXPECT_EQ(w.feedback(), "");
}

TEST(NewSourceGui, ARefusedFieldTurnsNormalOnceItsValueIsAccepted) {
    testutil::TempDir dir;
    Window w;
    w.fake.file.answers = {QString::fromStdString(dir.file("Neu.AWL"))};
    QTest::mouseDClick(w.get<QLineEdit>("AWL_Name_Edit"), Qt::LeftButton);
    w.overtype("TriggerDB_Nr_Edit", "-1");
    w.click("AWL_Gen_Strt_Button");
    EXPECT_EQ(w.feedback(), QString::fromUtf8("DB-Nr »-1«: eine Zahl 1 .. 65535 erforderlich"));
    EXPECT_EQ(w.base("TriggerDB_Nr_Edit"), guitest::RED);

    w.overtype("TriggerDB_Nr_Edit", "120");
    w.click("AWL_Gen_Strt_Button");
    EXPECT_EQ(w.feedback(), "AWL-Quelle erzeugt");
    EXPECT_EQ(w.base("TriggerDB_Nr_Edit"), QApplication::palette().color(QPalette::Base));
    EXPECT_NE(testutil::readFile(dir.file("Neu.AWL")).find("DATA_BLOCK DB 120\r\n"), std::string::npos);
}

}  // namespace
