// SPDX-License-Identifier: GPL-3.0-or-later
// The STL road: writer numbering, the reader's state machine and messages, and the
// construction of the alarm list from one or several readings.

#include <gtest/gtest.h>

#include <memory>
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

    // The generators refuse a count that is no number; written all the same, it is the 0 it
    // counts as, and the reader takes that back.
    v.alarmCount = "sechzehn";
    const std::string empty = writeToFile(dir.file("c.AWL"), v, stlsource::placeholderComment);
    EXPECT_NE(empty.find("//  Meldungsanzahl 0\r\n"), std::string::npos);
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

/// A reading of `bytes` with plain parameters, without a window.
stlsource::SourceRead readBytes(const std::string& bytes, const stlsource::ReadParams& params = {}) {
    return stlsource::readSource(std::make_unique<testutil::MemoryInput>(bytes, 7), params);
}

TEST(ReadSource, TakesItsParametersAndGivesBackWhatItRead) {
    // With the header block: its values, the alarms in the order of the block.
    const stlsource::SourceRead withHeader = readBytes(source("16", elementLines(16), "en-US", "101"));
    ASSERT_TRUE(withHeader.ok);
    EXPECT_FALSE(withHeader.headerless);
    EXPECT_EQ(withHeader.block, "DB 92");
    EXPECT_EQ(withHeader.language, "en-US");
    EXPECT_EQ(withHeader.firstNumber, 101);
    EXPECT_EQ(withHeader.header.count, "16");
    EXPECT_EQ(withHeader.header.alarmClass, "Alarms");
    EXPECT_EQ(withHeader.header.ackReadTag, "NONE");
    EXPECT_EQ(withHeader.header.ackWriteStart, "0");
    EXPECT_TRUE(withHeader.header.ackWriteNone);
    EXPECT_FALSE(withHeader.header.hmiAck);
    ASSERT_EQ(withHeader.alarms.size(), 16u);
    EXPECT_EQ(withHeader.alarms[0].MNR, 109);
    EXPECT_EQ(withHeader.alarms[0].TEXT, "Text 0");
    EXPECT_EQ(withHeader.alarms[8].MNR, 101);
    EXPECT_EQ(withHeader.lines, std::vector<stlsource::ReportedLine>{});

    // Without it: the parameters given, and the count of the block.
    const std::string plain =
        "DATA_BLOCK DB 7\r\nTITLE = x\r\nVERSION : 0.1\r\nSTRUCT\r\n" + crlf(elementLines(16)) + "END_STRUCT;\r\n";
    const stlsource::SourceRead headerless = readBytes(plain, {"501", "64", "fr-FR"});
    ASSERT_TRUE(headerless.ok);
    EXPECT_TRUE(headerless.headerless);
    EXPECT_EQ(headerless.language, "fr-FR");
    EXPECT_EQ(headerless.firstNumber, 501);
    EXPECT_EQ(headerless.count, "16");
    EXPECT_EQ(headerless.alarms.front().MNR, 509);
    ASSERT_EQ(headerless.lines.size(), 1u);
    EXPECT_EQ(headerless.lines[0].kind, stlsource::ReportedLine::Kind::Line);

    // A refusal gives no alarms and says why.
    const stlsource::SourceRead refused = readBytes(source("32", elementLines(16)));
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.alarms.empty());
    ASSERT_EQ(refused.lines.size(), 1u);
    EXPECT_EQ(refused.lines[0].kind, stlsource::ReportedLine::Kind::Error);
    EXPECT_EQ(refused.lines[0].text, "Fehler: gelesen = 16 erwartet 32");
}

TEST(ReadSource, ADbFieldNamesABlockByNumberOrName) {
    struct Case {
        const char* field;
        const char* block;
        bool names;
    };
    const Case cases[] = {
        {"92", "DB 92", true},
        {"DB 92", "DB 92", true},
        {"db92", "DB 92", true},
        {" DB  092 ", "DB 92", true},
        {"93", "DB 92", false},
        {"\"DB_Alarme\"", "\"DB_Alarme\"", true},
        {"DB_Alarme", "\"DB_Alarme\"", true},
        {"db_alarme", "\"DB_Alarme\"", true},
        {"92", "\"DB_Alarme\"", false},
        {"DB_Alarme", "DB 92", false},
        {"", "DB 92", false},
        {"\"\"", "\"\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " / " + c.block);
        EXPECT_EQ(stlsource::namesBlock(c.field, c.block), c.names);
    }
}

TEST_F(Fixture, TheFirstNumberIsTakenFromTheFieldWhenTheFileIsWritten) {
    read(source("16", elementLines(16)));
    ASSERT_TRUE(shared.RAM_VALID);
    w.Edit_Meldenummer.setText("201");
    const std::string path = dir.file("out.csv");
    w.WinFlex_AlarmsName_Edit.setText(path);
    ASSERT_TRUE(w.Schreibe_WinCCF_ButtonClick());
    const std::string file = testutil::readFile(path);
    // Row 1 (bit 0 of the trigger tag) is now alarm 201, row 16 alarm 216; the texts stay on
    // their bits: bit 0 carries element 8's text.
    EXPECT_NE(file.find(text::UTF8TOMS16STRING("\"D\"\t\"201\"\t\"Alarms\"\t\"PT_Störmeldungen  1\"\t\"0\"")),
              std::string::npos);
    EXPECT_NE(file.find(text::UTF8TOMS16STRING("\"D\"\t\"216\"\t\"Alarms\"\t\"PT_Störmeldungen  1\"\t\"15\"")),
              std::string::npos);
    EXPECT_NE(file.find(text::UTF8TOMS16STRING("\"201\"\t\"Alarms\"\t\"PT_Störmeldungen  1\"\t\"0\"\t\t\t\t\t\t\"0\"\t"
                                               "\"de-DE=Text 8\"")),
              std::string::npos);
    EXPECT_EQ(file.find(text::UTF8TOMS16STRING("\"D\"\t\"1\"\t")), std::string::npos);
}

TEST_F(Fixture, ASourceOfALanguageTheListHoldsReplacesItsTexts) {
    read(source("16", elementLines(16, "alt "), "de-DE"));
    read(source("16", elementLines(16, "en "), "en-US"));
    read(source("16", elementLines(16, "neu "), "de-DE"));
    ASSERT_TRUE(shared.RAM_VALID);
    EXPECT_EQ(shared.RAM.SPRACHE_CNT, 2);
    EXPECT_EQ(shared.RAM.Z[9].SPRACHE[1].TXT, "neu 0");
    EXPECT_EQ(shared.RAM.Z[9].SPRACHE[2].TXT, "en 0");
    EXPECT_EQ(shared.RAM.Z[16].SPRACHE[1].TXT, "neu 7");
}

TEST_F(Fixture, AnotherProjectInTheOnlyLanguageStartsTheListAnew) {
    read(source("32", elementLines(32, "erstes "), "de-DE", "1"));
    ASSERT_TRUE(shared.RAM_VALID);
    w.Listbox1_Clear_ButtonClick();
    read(source("16", elementLines(16, "zweites "), "de-DE", "501"));
    ASSERT_TRUE(shared.RAM_VALID);
    EXPECT_EQ(w.ListBox1.lines(),
              (std::vector<std::string>{"---------- AWL-Quelle lesen ------- ",
                                        "Andere Meldungen als die bisherige Liste in de-DE: die Liste beginnt neu mit "
                                        "dieser Quelle",
                                        "AWL-Quelle gelesen : 16 Meldungen"}));
    EXPECT_EQ(shared.RAM.Z_CNT, 16);
    EXPECT_EQ(shared.RAM.SPRACHE_CNT, 1);
    EXPECT_EQ(shared.RAM.Z[1].MELDENR, 501);
    EXPECT_EQ(shared.RAM.Z[1].SPRACHE[1].TXT, "zweites 8");
    EXPECT_EQ(shared.RAM.Z[17].MELDENR, 0);

    // With a second language in the list, one source cannot replace the list.
    read(source("16", elementLines(16, "en "), "en-US", "501"));
    ASSERT_TRUE(shared.RAM_VALID);
    w.Listbox1_Clear_ButtonClick();
    read(source("16", elementLines(16, "drittes "), "de-DE", "1"));
    EXPECT_FALSE(shared.RAM_VALID);
    EXPECT_EQ(w.ListBox1.lines().end()[-2],
              "Fehler: Meldung 9 fiele auf die Zeile der Meldung 509 einer früher gelesenen Quelle (anderer "
              "Meldenummer-Start): nicht übernommen");
    EXPECT_EQ(shared.RAM.Z[1].SPRACHE[1].TXT, "zweites 8");
}

TEST_F(Fixture, ARefusedSourceLeavesTheFieldsAsTheyWere) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    read(source("16", elementLines(16, "de "), "de-DE", "1"));
    read(source("16", elementLines(16, "en "), "en-US", "1"));
    ASSERT_TRUE(shared.RAM_VALID);
    w.Meldeklasse_Edit.setText("Warnungen");
    w.Meldeklasse_Edit.colour = FieldColour::Aqua;
    w.Edit_Meldenummer.setText("1");
    w.Ack_hmi_Checkbox = true;
    w.TriggerDB_Nr_Edit.setText("120");
    const Case cases[] = {
        {"refused by the reading", source("32", elementLines(16), "fr-FR", "7")},
        {"refused by the list", source("16", elementLines(16), "fr-FR", "501")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        read(c.bytes);
        EXPECT_FALSE(shared.RAM_VALID);
        EXPECT_EQ(w.Meldeklasse_Edit.text(), "Warnungen");
        EXPECT_EQ(w.Meldeklasse_Edit.colour, FieldColour::Aqua);
        EXPECT_EQ(w.Sprache_Edit.text(), "en-US");
        EXPECT_EQ(w.Edit_Meldenummer.text(), "1");
        EXPECT_EQ(w.MeldeAnzahl_Edit.text(), "16");
        EXPECT_EQ(w.TriggerDB_Nr_Edit.text(), "120");
        EXPECT_TRUE(w.Ack_hmi_Checkbox);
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

TEST_F(Fixture, FailuresNameTheirCauseAndLineAndLeaveNoValidList) {
    const std::string head = "DATA_BLOCK DB 92\r\nTITLE = x\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> messages;  // between the title line and the final failure line
    };
    auto withElements = [](const std::string& count, std::vector<std::string> els) { return source(count, els); };
    std::vector<std::string> notBool = elementLines(16);
    notBool.insert(notBool.begin() + 5, "   Reserve : INT ; // kein Alarm");
    std::string noEnd = withElements("32", elementLines(16));
    noEnd = noEnd.substr(0, noEnd.rfind("  END_STRUCT ;"));
    std::vector<std::string> unaligned = elementLines(3);
    unaligned.push_back("   Feld : ARRAY [1 .. 16] OF BOOL ; // Feld");
    const Case cases[] = {
        {"DB without number", "DATA_BLOCK DB x\r\n", {"FEHLER Zeile 1 : keine DB-Nummer"}},
        {"no END_STRUCT",
         "DATA_BLOCK DB 92\r\nVERSION : 0.1\r\nSTRUCT\r\n",
         {"Fehler: END_STRUCT fehlt zum STRUCT in Zeile 3"}},
        {"no declaration up to the end",
         "DATA_BLOCK DB 92\r\n// nichts\r\n",
         {"Fehler: STRUCT fehlt nach DATA_BLOCK in Zeile 1"}},
        {"END_STRUCT too early", withElements("32", elementLines(16)), {"Fehler: gelesen = 16 erwartet 32"}},
        {"another type among the elements",
         withElements("16", notBool),
         {"Fehler Zeile 27: Zeile nicht interpretierbar: BOOL fehlt"}},
        {"file ends among elements", noEnd, {"Fehler: gelesen = 16 erwartet 32"}},
        {"a 17th element of 16",
         withElements("16", elementLines(17)),
         {"Fehler Zeile 38: mehr Elemente als Meldungsanzahl 16 (1 weitere, Quittierelemente wären ebenso viele)"}},
        {"an array across a word",
         withElements("32", unaligned),
         {"Fehler Zeile 25: ARRAY [1 .. 16] OF BOOL liegt nicht in ganzen Worten ab einer Wortgrenze: Bits der "
          "Meldungen unklar"}},
        {"empty file", "", {"Fehler: die Datei ist leer"}},
        {"a text file", "Hallo Welt\r\n", {"Fehler: DATA_BLOCK fehlt: keine AWL-Quelle"}},
        {"binary bytes", std::string("\x00\xff\xfe\x01\x1a\x02", 6), {"Fehler: DATA_BLOCK fehlt: keine AWL-Quelle"}},
        {"a workbook",
         std::string("PK\x03\x04\x14\x00\x00\x00", 8),
         {"Fehler: eine Arbeitsmappe (.xlsx), keine AWL-Quelle"}},
        {"no elements at all", head, {"Fehler: VERSION und STRUCT fehlen nach TITLE"}},
        {"cut inside its header",
         head + "//Velkamorin_BEGIN\r\n//  Meldeklasse \"A\"\r\n",
         {"Fehler: die AWL-Quelle endet im VELKAMORIN-Kopf: »Meldungsanzahl« fehlt"}},
        {"a first number that is no number",
         source("16", elementLines(16), "de-DE", "abc"),
         {"Fehler Zeile 7: »Meldenummer-Start« ohne Zahl"}},
        {"count 0", withElements("0", elementLines(3)), {"Fehler Zeile 5: Meldungsanzahl 0 außerhalb 16 .. 10000"}},
        {"count -16",
         withElements("-16", elementLines(3)),
         {"Fehler Zeile 5: Meldungsanzahl -16 außerhalb 16 .. 10000"}},
        {"count no multiple of 16",
         withElements("20", elementLines(20)),
         {"Fehler Zeile 5: Meldungsanzahl 20 ist kein Vielfaches von 16"}},
        {"count beyond the capacity",
         withElements("10016", elementLines(3)),
         {"Fehler Zeile 5: Meldungsanzahl 10016 außerhalb 16 .. 10000"}},
        {"count beyond 32 bits",
         withElements("99999999999999999999", elementLines(3)),
         {"Fehler Zeile 5: Meldungsanzahl 99999999999999999999 ist keine ganze Zahl (-2147483648 .. 2147483647)"}},
        {"alarm numbers beyond 32 bits",
         source("16", elementLines(16), "de-DE", "2147483647"),
         {"Fehler Zeile 21: Meldenummer-Start »2147483647« mit 16 Meldungen außerhalb 1 .. 2147483647"}},
        {"a line without end",
         head + std::string(70000, 'x'),
         {"Fehler Zeile 3: Zeile länger als 64 KiB: keine AWL-Quelle"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.Listbox1_Clear_ButtonClick();
        w.MeldeAnzahl_Edit.setText("16");
        w.Edit_Meldenummer.setText("1");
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

/// UTF-16LE bytes of a text.
std::string utf16le(const std::u32string& s) {
    std::string out;
    for (const char32_t c : s) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

/// Sources as engineers have them: written by STEP 7 or TIA Portal, or kept by hand.
TEST_F(Fixture, RealSourcesReadWhole) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string first;               // the first-number field before reading
        std::vector<std::string> notes;  // lines between the title and the success line
        std::int32_t count;
        std::vector<std::pair<int, std::string>> texts;  // alarm number, text
    };
    std::vector<std::string> mixed;
    for (int k = 0; k < 16; ++k) {
        if (k == 3) mixed.insert(mixed.end(), {"", " \t ", "   // Gruppe 2: Antriebe"});
        mixed.push_back("   s" + std::to_string(k) + (k % 2 ? " : Bool ; //" : " : BOOL := TRUE; //") + " Text " +
                        std::to_string(k) + (k == 5 ? " END_STRUCT im Text" : ""));
    }
    // STEP 7 without this program's header: Windows-1252, a TAB before the comments.
    std::string s7 = "DATA_BLOCK DB 100\r\nTITLE =\r\nVERSION : 0.1\r\n\r\n\r\n  STRUCT \t\r\n";
    for (int k = 0; k < 16; ++k)
        s7 += "   Stoerung_" + std::to_string(k) + " : BOOL ;\t//M\xF6glich " + std::to_string(k) + "\r\n";
    s7 += "  END_STRUCT ;\t\r\nBEGIN\r\n   Stoerung_0 := FALSE; \r\nEND_DATA_BLOCK\r\n\r\n";
    const std::string tia =
        "\xEF\xBB\xBF"
        "DATA_BLOCK \"DB_Alarme\"\r\nTITLE = 'Meldungen'\r\n{ S7_Optimized_Access := 'FALSE' }\r\n"
        "VERSION : 0.1\r\nNON_RETAIN\r\n   STRUCT \r\n      St\xC3\xB6rung : Array[0..15] of Bool;   // St\xC3\xB6rung\r\n"
        "   END_STRUCT;\r\n\r\n\r\nBEGIN\r\n\r\nEND_DATA_BLOCK\r\n\r\n";
    std::string tia16 = utf16le(U"\uFEFFDATA_BLOCK DB 7\r\nTITLE = x\r\nVERSION : 0.1\r\nSTRUCT\r\n");
    for (int k = 0; k < 16; ++k)
        tia16 += utf16le(U"   a : BOOL ; // \u00DCberlast \u201E" + std::u32string(1, U'A' + static_cast<char32_t>(k)) +
                         U"\u201C\r\n");
    tia16 += utf16le(U"END_STRUCT;\r\n");
    std::string lateUtf8 = s7;  // UTF-8 without a mark, its first lines ASCII
    for (std::size_t p; (p = lateUtf8.find("M\xF6glich")) != std::string::npos;)
        lateUtf8.replace(p, 7, "M\xC3\xB6glich");
    const std::string twenty =
        "DATA_BLOCK DB 9\r\nTITLE = x\r\nVERSION : 0.1\r\nSTRUCT\r\n" + crlf(elementLines(20)) + "END_STRUCT;\r\n";
    const std::string note =
        "Kein VELKAMORIN-Kopf in der AWL-Quelle: gelesen mit den Werten der Felder (Meldenummer ab ";
    const std::string noteEnd = ", Sprache de-DE), Anzahl = gelesene Elemente";
    const Case cases[] = {
        {"blank and comment lines, Bool, initial values, END_STRUCT in a comment",
         source("16", mixed),
         "1",
         {},
         16,
         {{9, "Text 0"}, {12, "Text 3"}, {14, "Text 5 END_STRUCT im Text"}, {1, "Text 8"}}},
        {"STEP 7 without the header",
         s7,
         "101",
         {note + "101" + noteEnd},
         16,
         {{109, "Möglich 0"}, {101, "Möglich 8"}, {108, "Möglich 15"}}},
        {"UTF-8 after ASCII lines", lateUtf8, "1", {note + "1" + noteEnd}, 16, {{9, "Möglich 0"}}},
        {"TIA Portal in UTF-8, an array of BOOL",
         tia,
         "1",
         {note + "1" + noteEnd},
         16,
         {{9, "Störung 0"}, {1, "Störung 8"}, {8, "Störung 15"}}},
        {"UTF-16", tia16, "1", {note + "1" + noteEnd}, 16, {{9, "Überlast „A“"}, {1, "Überlast „I“"}}},
        {"20 elements: whole words",
         twenty,
         "1",
         {note + "1" + noteEnd,
          "20 Meldungen in 32 Bits (ganze Worte ab 0.0): die 12 übrigen Bits sind keine BOOL-Elemente und bekommen "
          "keine Zeile"},
         32,
         {{9, "Text 0"}, {25, "Text 16"}, {28, "Text 19"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::TempDir fresh;
        model::SharedData d;
        app::Velkamorin v{d};
        v.Edit_Meldenummer.setText(c.first);
        const std::string path = fresh.file("q.AWL");
        testutil::writeFile(path, c.bytes);
        v.AWL_Quelle_Name_Edit.setText(path);
        ASSERT_TRUE(v.LeseAWLQuelle_ButtonClick()) << v.ListBox1.lines()[v.ListBox1.lines().size() - 2];
        std::vector<std::string> expected = {"---------- AWL-Quelle lesen ------- "};
        expected.insert(expected.end(), c.notes.begin(), c.notes.end());
        expected.push_back("AWL-Quelle gelesen : " + std::to_string(d.AWL_ANZ) + " Meldungen");
        EXPECT_EQ(v.ListBox1.lines(), expected);
        EXPECT_EQ(v.MeldeAnzahl_Edit.text(), std::to_string(c.count));
        EXPECT_TRUE(v.losses.empty());
        const std::int32_t first = text::integerValue(c.first);
        for (const auto& [number, t] : c.texts) {
            const model::DSET_TYPE& z = d.RAM.Z[static_cast<std::size_t>(number - first + 1)];
            EXPECT_EQ(z.MELDENR, number);
            EXPECT_EQ(z.SPRACHE[1].TXT, t) << number;
        }
    }
}

TEST_F(Fixture, QuotesInHeaderValuesReadBackDoubled) {
    sourcefixture::Header h;
    h.trigger = "\"\"DB_HMI\"\".Alarme[0]";
    read(sourcefixture::source(h, elementLines(16)));
    ASSERT_TRUE(shared.RAM_VALID);
    EXPECT_EQ(w.Edit_Triggervariable.text(), "\"DB_HMI\".Alarme[0]");
}

TEST_F(Fixture, CharactersWithoutACodeAreReportedOnce) {
    std::vector<std::string> els = elementLines(16);
    els[2] += "\x81";
    els[7] += "\xAD\x90";
    read(source("16", els));
    ASSERT_TRUE(shared.RAM_VALID);
    EXPECT_EQ(w.losses, (std::vector<std::string>{"3 Bytes ohne Zeichen in Windows-1252 ausgelassen (0x81, 0x8D, "
                                                  "0x8F, 0x90, 0x9D, 0xAD), zuerst Zeile 24"}));
}

TEST_F(Fixture, ASourceWithAnotherFirstNumberDoesNotMixItsAlarmsIntoTheList) {
    read(source("16", elementLines(16, "de "), "de-DE", "1"));
    ASSERT_TRUE(shared.RAM_VALID);
    read(source("16", elementLines(16, "en "), "en-US", "101"));
    EXPECT_FALSE(shared.RAM_VALID);
    EXPECT_EQ(w.ListBox1.lines().end()[-2],
              "Fehler: Meldung 109 fiele auf die Zeile der Meldung 9 einer früher gelesenen Quelle (anderer "
              "Meldenummer-Start): nicht übernommen");
    EXPECT_EQ(shared.RAM.SPRACHE_CNT, 1);
    EXPECT_EQ(shared.RAM.Z[9].SPRACHE[1].TXT, "de 0");
}

TEST_F(Fixture, TooManyElements) {
    // Without the header the elements are counted, up to the capacity.
    read("DATA_BLOCK DB 1\r\nTITLE = x\r\nVERSION : 0.1\r\nSTRUCT\r\n" + crlf(elementLines(10001)) + "END_STRUCT;\r\n");
    const auto& l = w.ListBox1.lines();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[2], "Fehler: Maximal 10000 Meldungen zulässig");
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

TEST_F(Fixture, SubstituteByteEndsTheFile) {
    std::string bytes = source("16", elementLines(16));
    bytes.insert(bytes.find("STRUCT") + 8, "\x1a");
    read(bytes);
    EXPECT_FALSE(shared.RAM_VALID);
    EXPECT_EQ(w.ListBox1.lines().end()[-2], "Fehler: keine Elemente nach STRUCT");
    // What stood after the mark is said, before what its absence caused.
    EXPECT_EQ(w.ListBox1.lines().end()[-3],
              "17 Zeilen nach dem Dateiende-Zeichen 0x1A nicht gelesen, Zeichen in Zeile 22");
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
    EXPECT_EQ(testutil::fileErrorOf([&] { w.LeseAWLQuelle_ButtonClick(); }), dir.path().string() + ": Ist ein Ordner");
    EXPECT_TRUE(shared.RAM_VALID);
    EXPECT_EQ(shared.RAM.Z[9].SPRACHE[1].TXT, "Text 0");
    EXPECT_EQ(w.ListBox1.lines(), (std::vector<std::string>{"---------- AWL-Quelle lesen ------- "}));
}

}  // namespace

TEST_F(Fixture, Windows1252BytesThatLookLikeUtf8StayWindows1252) {
    // "Ã¶" in Windows-1252 is the UTF-8 of "ö": the first bytes as a whole, not one line, decide.
    std::vector<std::string> els = elementLines(16);
    els[0] += " \xC3\xB6";
    els[9] += " \xFF";
    read(source("16", els));
    ASSERT_TRUE(shared.RAM_VALID);
    EXPECT_EQ(shared.AWL[1].TEXT, "Text 0 Ã¶");
    EXPECT_EQ(shared.AWL[10].TEXT, "Text 9 ÿ");
    EXPECT_TRUE(w.losses.empty());
}
