// SPDX-License-Identifier: GPL-3.0-or-later
// The STL road: writer numbering, the reader's state machine and messages, and the
// construction of the alarm list from one or several readings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/velkamorin.h"
#include "sourcefixture.h"
#include "stlsource/reader.h"
#include "stlsource/writer.h"
#include "testutil.h"
#include "text/stringc.h"

namespace {

using model::FieldColour;

/// The defaults of the new-source window, both acknowledges.
stlsource::SourceValues exampleValues() {
    stlsource::SourceValues v;
    v.triggerDb = "92";
    v.alarmClass = "Alarms";
    v.alarmCount = "16";
    v.language = "de-DE";
    v.firstNumber = "1";
    v.triggerTag = "PT_Störmeldungen  1";
    v.triggerStartBit = "0";
    v.hmiAck = true;
    v.ackReadTag = "PT_Quittierung-OP  1";
    v.ackReadStartBit = "0";
    v.plcAckLine = true;
    v.ackWriteStartBit = "16";
    v.ackElements = true;
    return v;
}

std::string writeToFile(const std::string& path, const stlsource::SourceValues& v, const stlsource::CommentRule& rule) {
    text::BufferedWriter out(platform::systemFileSystem().create(path));
    stlsource::writeSource(out, v, rule);
    out.close();
    return testutil::readFile(path);
}

using sourcefixture::crlf;

/// A source with the given element lines; the header values in UTF-8.
std::string source(const std::string& count, const std::vector<std::string>& elements,
                   const std::string& lang = "de-DE", const std::string& first = "1") {
    sourcefixture::Header h;
    h.count = count;
    h.language = lang;
    h.first = first;
    std::vector<std::string> lines = sourcefixture::headLines(h);
    lines.insert(lines.end(), elements.begin(), elements.end());
    lines.push_back("  END_STRUCT ;");
    return crlf(lines);
}

/// `n` elements stoer_0 ... commented `prefix` and their number.
std::vector<std::string> elementLines(int n, const std::string& prefix = "Text ") {
    return sourcefixture::elements(
        n, [](int k) { return "stoer_" + std::to_string(k - 1); },
        [&](int k) { return prefix + std::to_string(k - 1); });
}

struct Fixture : ::testing::Test {
    testutil::TempDir dir;
    model::SharedData shared;
    app::Velkamorin w{shared};

    void read(const std::string& bytes, const std::string& name = "a.AWL") {
        const std::string path = dir.file(name);
        testutil::writeFile(path, bytes);
        w.AWL_Quelle_Name_Edit.setText(path);
        w.LeseAWLQuelle_ButtonClick();
    }
};

TEST(StlWriter, ElementNumbersSwapTheBytesOfEveryWord) {
    struct Case {
        std::int32_t S, k, E;
    };
    const Case cases[] = {{1, 0, 9},
                          {1, 7, 16},
                          {1, 8, 1},
                          {1, 15, 8},
                          {1, 16, 25},
                          {1, 24, 17},
                          {101, 0, 109},
                          {101, 8, 101},
                          {9993, 0, 10001},
                          {9993, 8, 9993},
                          {2147483647, 0, -2147483641}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.S) + "/" + std::to_string(c.k));
        EXPECT_EQ(stlsource::elementNumber(c.S, c.k), c.E);
    }
}

TEST(StlWriter, DefaultSourceAndItsVariants) {
    testutil::TempDir dir;
    const std::string both = writeToFile(dir.file("a.AWL"), exampleValues(), stlsource::placeholderComment);
    EXPECT_EQ(both.size(), 1759u);
    EXPECT_EQ(both.substr(0, 42), "DATA_BLOCK DB 92\r\nTITLE = Stoermeldungen\r\n");
    EXPECT_NE(both.find("//  Trigger_Var_Name \"PT_St\xF6rmeldungen  1\"\r\n"), std::string::npos);
    EXPECT_NE(both.find("STRUCT\r\n   stoer_0009 : BOOL ; // stoertext 0009\r\n"), std::string::npos);
    EXPECT_NE(both.find("   stoer_0008 : BOOL ; // stoertext 0008\r\n   Qt_0009 : BOOL ; // Quittierung 0009\r\n"),
              std::string::npos);
    const std::string tail =
        "   Qt_0008 : BOOL ; // Quittierung 0008\r\n  END_STRUCT ;\r\n\r\n\r\nBEGIN\r\nEND_DATA_BLOCK\r\n\r\n\r\n";
    EXPECT_EQ(both.substr(both.size() - tail.size()), tail);

    auto v = exampleValues();
    v.plcAckLine = false;
    v.ackElements = false;
    const std::string noPlc = writeToFile(dir.file("b.AWL"), v, stlsource::placeholderComment);
    EXPECT_EQ(noPlc.size(), 1105u);
    EXPECT_NE(noPlc.find("//  QuitSchreiben-Start NONE\r\n"), std::string::npos);
    EXPECT_NE(noPlc.find("   stoer_0008 : BOOL ; // stoertext 0008\r\n  END_STRUCT ;\r\n"), std::string::npos);

    v.alarmCount = "sechzehn";
    const std::string empty = writeToFile(dir.file("c.AWL"), v, stlsource::placeholderComment);
    EXPECT_NE(empty.find("//  Meldungsanzahl sechzehn\r\n"), std::string::npos);
    EXPECT_NE(empty.find("STRUCT\r\n  END_STRUCT ;\r\n"), std::string::npos);

    v.alarmCount = "16";
    v.firstNumber = "9993";
    const std::string big = writeToFile(dir.file("d.AWL"), v, stlsource::placeholderComment);
    EXPECT_NE(big.find("STRUCT\r\n   stoer_10001 : BOOL ;"), std::string::npos);
    EXPECT_NE(big.find("   stoer_9993 : BOOL ; // stoertext 9993\r\n"), std::string::npos);
}

TEST(StlWriter, LineBreaksInsideValuesStayInTheirLine) {
    testutil::TempDir dir;
    auto v = exampleValues();
    v.alarmClass = "A\rB";
    const std::string s = writeToFile(dir.file("a.AWL"), v, [](std::int32_t E) {
        return E == 9 ? std::string("Pumpe\n\x1a") + "Ende" : stlsource::placeholderComment(E);
    });
    EXPECT_NE(s.find("//  Meldeklasse \"A?B\"\r\n"), std::string::npos);
    EXPECT_NE(s.find("   stoer_0009 : BOOL ; //Pumpe??Ende\r\n"), std::string::npos);
    EXPECT_EQ(s.size(), 1752u);  // the default source less 3 + 4 characters, no extra line end
}

TEST(SetAwlSet, FillsByteBitAndSwappedNumber) {
    struct Case {
        std::int32_t BIT, byte, bit, mnr;
    };
    const Case cases[] = {{0, 0, 0, 9},  {7, 0, 7, 16},  {8, 1, 0, 1},   {10, 1, 2, 3},
                          {15, 1, 7, 8}, {16, 2, 0, 25}, {17, 2, 1, 26}, {24, 3, 0, 17}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.BIT);
        model::AWL_SET_TYPE a;
        stlsource::SET_AWL_SET(a, c.BIT, 1, "t");
        EXPECT_EQ(a.BYTE_NR, c.byte);
        EXPECT_EQ(a.BIT_NR, c.bit);
        EXPECT_EQ(a.MNR, c.mnr);
        EXPECT_EQ(a.TEXT, "t");
    }
}

TEST_F(Fixture, DefaultSourceReadsBackCompletely) {
    const std::string path = dir.file("ex.AWL");
    writeToFile(path, exampleValues(), stlsource::placeholderComment);
    w.AWL_Quelle_Name_Edit.setText(path);
    w.LeseAWLQuelle_ButtonClick();

    EXPECT_EQ(w.Feedback_1.text, "AWL-Quelle gelesen : 16 Meldungen");
    EXPECT_EQ(w.Feedback_1.colour, FieldColour::Aqua);
    EXPECT_EQ(w.ListBox1.lines(),
              (std::vector<std::string>{"---------- AWL-Quelle lesen ------- ", "AWL-Quelle gelesen : 16 Meldungen"}));
    EXPECT_TRUE(shared.RAM_VALID);
    ASSERT_EQ(shared.AWL_ANZ, 16);
    for (int k = 0; k < 16; ++k) {
        const int E = k < 8 ? k + 9 : k - 7;
        EXPECT_EQ(shared.AWL[k + 1].MNR, E);
        EXPECT_EQ(shared.AWL[k + 1].TEXT, "stoertext " + text::STRLNULLINT(E, 4));
    }
    for (const model::EditField* f : {&w.Meldeklasse_Edit, &w.MeldeAnzahl_Edit, &w.Sprache_Edit, &w.Edit_Meldenummer,
                                      &w.Edit_Triggervariable, &w.TriggerBitNr_Edit, &w.QuittiervariableLesen_Edit,
                                      &w.QuittierbitLesenNr_Edit, &w.QuittierbitSchreiben_Edit})
        EXPECT_EQ(f->colour, FieldColour::Yellow);
    EXPECT_TRUE(w.Ack_hmi_Checkbox);
    EXPECT_TRUE(w.Ack_plc_Checkbox);
    EXPECT_EQ(w.QuittierbitSchreiben_Edit.text(), "16");
    EXPECT_EQ(w.TriggerDB_Nr_Edit.text(), "DB 92");  // shown as read, not checked as a number
    EXPECT_EQ(w.Edit_Triggervariable.text(), "PT_Störmeldungen  1");

    // The alarm list holds the alarms in number order.
    EXPECT_EQ(shared.RAM.SPRACHE_CNT, 1);
    EXPECT_EQ(shared.RAM.HEADLINE[1].SPRACHE, "de-DE");
    EXPECT_EQ(shared.RAM.Z_CNT, 16);
    for (int i = 1; i <= 16; ++i) {
        EXPECT_EQ(shared.RAM.Z[i].MELDENR, i);
        EXPECT_EQ(shared.RAM.Z[i].TRIGGER_BIT_NR, i - 1);
        EXPECT_EQ(shared.RAM.Z[i].QUITTIERBITSCHREIBEN_BIT_NR, i + 15);
        EXPECT_EQ(shared.RAM.Z[i].SPRACHE[1].TXT, "stoertext " + text::STRLNULLINT(i, 4));
        EXPECT_EQ(shared.RAM.Z[i].PROTOKOLLIERT, 0);
    }

    // Reading the same file again changes nothing in the list.
    w.LeseAWLQuelle_ButtonClick();
    EXPECT_EQ(shared.RAM.SPRACHE_CNT, 1);
    EXPECT_EQ(shared.RAM.Z[9].SPRACHE[1].TXT, "stoertext 0009");
}

TEST_F(Fixture, SourceWithoutAcknowledgeLeavesTheBoxesOff) {
    auto v = exampleValues();
    v.hmiAck = false;
    v.plcAckLine = false;
    v.ackElements = false;
    const std::string path = dir.file("n.AWL");
    writeToFile(path, v, stlsource::placeholderComment);
    w.QuittierbitSchreiben_Edit.setText("48");
    w.AWL_Quelle_Name_Edit.setText(path);
    w.LeseAWLQuelle_ButtonClick();
    EXPECT_TRUE(shared.RAM_VALID);
    EXPECT_EQ(w.QuittiervariableLesen_Edit.text(), "NONE");
    EXPECT_EQ(w.QuittiervariableLesen_Edit.colour, FieldColour::Yellow);
    EXPECT_EQ(w.QuittierbitLesenNr_Edit.text(), "0");
    EXPECT_EQ(w.QuittierbitLesenNr_Edit.colour, FieldColour::WindowBackground);
    EXPECT_FALSE(w.Ack_hmi_Checkbox);
    EXPECT_EQ(w.QuittierbitSchreiben_Edit.text(), "0");
    EXPECT_FALSE(w.Ack_plc_Checkbox);
}

TEST_F(Fixture, NothingChosenYet) {
    shared.AWL_FINAME_DEFINED = false;
    w.LeseAWLQuelle_ButtonClick();
    EXPECT_EQ(w.Feedback_1.text, "AWL-Quelle: zuerst Datei-Auswahl");
    EXPECT_EQ(w.Feedback_1.colour, FieldColour::Red);
    EXPECT_EQ(w.ListBox1.lines(), (std::vector<std::string>{"---------- AWL-Quelle lesen ------- ",
                                                            "Fehler: noch keine Datei ausgewählt : Abbruch"}));
}

TEST_F(Fixture, FailuresReportTheirLineAndLeaveNoValidList) {
    const std::string head = "DATA_BLOCK DB 92\r\nTITLE = x\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> messages;  // between the title line and the final failure line
    };
    auto withElements = [](const std::string& count, std::vector<std::string> els) { return source(count, els); };
    std::vector<std::string> gap = elementLines(16);
    gap.insert(gap.begin() + 5, "");
    std::vector<std::string> shortList = elementLines(16);
    std::string noEnd = withElements("32", elementLines(16));
    noEnd = noEnd.substr(0, noEnd.rfind("  END_STRUCT ;"));
    const Case cases[] = {
        {"DB without number", "DATA_BLOCK DB x\r\n", {"FEHLER Zeile 1 : keine DB-Nummer"}},
        {"no header",
         head + "VERSION : 0.1\r\nSTRUCT\r\n",
         {"Fehler: VELKAMORIN- Header fehlt in der AWL-Quelle, Lesen nicht möglich"}},
        {"END_STRUCT too early", withElements("32", shortList), {"Fehler: gelesen = 16 erwartet 32"}},
        {"empty line among elements",
         withElements("16", gap),
         {"Fehler Zeile 27: Zeile nicht interpretierbar: BOOL fehlt"}},
        {"file ends among elements", noEnd, {"Fehler: gelesen = 16 erwartet 32"}},
        {"empty file", "", {}},
        {"no elements at all", head, {}},
        {"binary bytes", std::string("\x00\xff\xfe\x01\x1a\x02", 6), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.Listbox1_Clear_ButtonClick();
        shared.RAM_VALID = true;
        read(c.bytes);
        std::vector<std::string> expected = {"---------- AWL-Quelle lesen ------- "};
        expected.insert(expected.end(), c.messages.begin(), c.messages.end());
        expected.push_back("AWL-Quelle lesen mit Fehler beendet");
        EXPECT_EQ(w.ListBox1.lines(), expected);
        EXPECT_EQ(w.Feedback_1.text, "AWL-Quelle lesen mit Fehler beendet");
        EXPECT_EQ(w.Feedback_1.colour, FieldColour::Red);
        EXPECT_FALSE(shared.RAM_VALID);
        EXPECT_EQ(shared.AWL_ANZ, 0);
    }
}

TEST_F(Fixture, TooManyElements) {
    read(source("10001", elementLines(10001)));
    const auto& l = w.ListBox1.lines();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[1], "Fehler: Maximal 10000 Meldungen zulässig");
    EXPECT_FALSE(shared.RAM_VALID);
}

TEST_F(Fixture, HandEditedSourcesThatStillRead) {
    // A symbolic block name, comments without a blank, no comment at all, tolerated lines
    // between waiting keys, a Sprache line out of place, LF and lone CR line ends.
    const std::string bytes =
        "// leading comment\nDATA_BLOCK \"A\"\rTITLE = t\r\n//Velkamorin_BEGIN\r\n// other\r\n//  Meldeklasse \"K\"\r\n"
        "//  Meldungsanzahl 16\r\n// not the language\r\n//  Sprache \"en-US\"\r\n//  Meldenummer-Start 101\r\n"
        "//  Trigger_Var_Name \"T\"\r\n//  Triggerbit-Start 0\r\n//  QuitLesen_Var_Name \"\"\r\n//  QuitLesen-Start 3\r\n"
        "//  QuitSchreiben-Start NONE\r\n//Velkamorin_END\r\nVERSION : 0.1\r\nSTRUCT\r\n"
        "   a : BOOL ;\r\n   b : BOOL ; //  \t  text with blanks \t \r\n" +
        crlf(elementLines(14)) + "  END_STRUCT ;\r\n";
    w.Sprache_Edit.setText("de-DE");
    read(bytes);
    EXPECT_TRUE(shared.RAM_VALID) << w.ListBox1.lines().back();
    EXPECT_EQ(w.TriggerDB_Nr_Edit.text(), "\"A\"");
    EXPECT_EQ(w.Meldeklasse_Edit.text(), "K");
    EXPECT_EQ(w.Sprache_Edit.text(), "de-DE");
    EXPECT_EQ(w.Sprache_Edit.colour, FieldColour::WindowBackground);
    EXPECT_EQ(w.QuittiervariableLesen_Edit.text(), "PT_Quittierung-OP  1");  // empty value: unchanged
    EXPECT_TRUE(w.Ack_hmi_Checkbox);
    EXPECT_EQ(shared.MELDENUMMER_STRT, 101);
    EXPECT_EQ(shared.AWL[1].TEXT, "");
    EXPECT_EQ(shared.AWL[1].MNR, 109);
    EXPECT_EQ(shared.AWL[2].TEXT, "text with blanks");
    EXPECT_EQ(shared.RAM.Z[9].MELDENR, 109);
}

TEST_F(Fixture, CountZeroTakesOneElement) {
    read(source("0", elementLines(3)));
    EXPECT_TRUE(shared.RAM_VALID);
    EXPECT_EQ(w.Feedback_1.text, "AWL-Quelle gelesen : 1 Meldungen");
    EXPECT_EQ(shared.AWL_ANZ, 1);
}

TEST_F(Fixture, SubstituteByteEndsTheFile) {
    std::string bytes = source("16", elementLines(16));
    bytes.insert(bytes.find("STRUCT") + 8, "\x1a");
    read(bytes);
    EXPECT_FALSE(shared.RAM_VALID);
    EXPECT_EQ(w.ListBox1.lines().size(), 2u);  // no element was taken: no further message
}

TEST_F(Fixture, TwoLanguagesBuildOneList) {
    read(source("16", elementLines(16, "Text "), "de-DE"));
    read(source("16", elementLines(16, "text "), "en-US"));
    ASSERT_TRUE(shared.RAM_VALID);
    EXPECT_EQ(shared.RAM.SPRACHE_CNT, 2);
    EXPECT_EQ(shared.RAM.HEADLINE[1].SPRACHE, "de-DE");
    EXPECT_EQ(shared.RAM.HEADLINE[2].SPRACHE, "en-US");
    EXPECT_EQ(shared.RAM.Z[9].SPRACHE[1].TXT, "Text 0");
    EXPECT_EQ(shared.RAM.Z[9].SPRACHE[2].TXT, "text 0");

    // A failed reading afterwards keeps the list but invalidates it.
    read(source("32", elementLines(16)));
    EXPECT_FALSE(shared.RAM_VALID);
    EXPECT_EQ(shared.RAM.Z[9].SPRACHE[2].TXT, "text 0");
}

TEST_F(Fixture, AnEleventhLanguageIsRefused) {
    for (int i = 0; i < 10; ++i) read(source("16", elementLines(16), "l" + std::to_string(i)));
    ASSERT_TRUE(shared.RAM_VALID);
    w.Listbox1_Clear_ButtonClick();
    read(source("16", elementLines(16, "neu "), "xx-XX"));
    EXPECT_FALSE(shared.RAM_VALID);
    EXPECT_EQ(shared.RAM.SPRACHE_CNT, 10);
    EXPECT_EQ(shared.RAM.HEADLINE[10].SPRACHE, "l9");
    EXPECT_EQ(shared.RAM.Z[9].SPRACHE[10].TXT, "Text 0");
    EXPECT_EQ(w.ListBox1.lines(),
              (std::vector<std::string>{"---------- AWL-Quelle lesen ------- ",
                                        "Anzahl der Sprachen überschritten: nur die ersten 10 registriert",
                                        "AWL-Quelle lesen mit Fehler beendet"}));
}

TEST_F(Fixture, FileErrorsReachTheCaller) {
    shared.AWL_FINAME_DEFINED = true;
    w.AWL_Quelle_Name_Edit.setText(dir.file("missing.AWL"));
    EXPECT_THROW(w.LeseAWLQuelle_ButtonClick(), text::FileError);
    EXPECT_EQ(w.ListBox1.lines().size(), 1u);

    // A folder cannot be opened as a source: like a mistyped name, it leaves the list read
    // before as it was, still good to write.
    read(source("16", elementLines(16)));
    ASSERT_TRUE(shared.RAM_VALID);
    w.Listbox1_Clear_ButtonClick();
    w.AWL_Quelle_Name_Edit.setText(dir.path().string());
    try {
        w.LeseAWLQuelle_ButtonClick();
        FAIL() << "reading a folder must fail";
    } catch (const text::FileError& e) {
        EXPECT_EQ(std::string(e.what()), dir.path().string() + ": Is a directory");
    }
    EXPECT_TRUE(shared.RAM_VALID);
    EXPECT_EQ(shared.RAM.Z[9].SPRACHE[1].TXT, "Text 0");
    EXPECT_EQ(w.ListBox1.lines(), (std::vector<std::string>{"---------- AWL-Quelle lesen ------- "}));
}

}  // namespace
