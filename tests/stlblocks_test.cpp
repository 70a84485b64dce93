// SPDX-License-Identifier: GPL-3.0-or-later
// Data blocks as STEP 7 and TIA Portal write them: every BOOL at the address STEP 7 gives it
// in a block with standard access, its text and its path; the forms a source takes; what is
// refused, with its cause and line.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/velkamorin.h"
#include "sourcefixture.h"
#include "stlsource/reader.h"
#include "testutil.h"
#include "text/stringc.h"

namespace {

using sourcefixture::crlf;

stlsource::SourceRead readBytes(const std::string& bytes, const stlsource::ReadParams& params = {}) {
    return stlsource::readSource(std::make_unique<testutil::MemoryInput>(bytes, 5), params);
}

/// A data block without the program's header: its declaration lines between STRUCT and
/// END_STRUCT.
std::string block(const std::vector<std::string>& declarations, const std::string& head = "DATA_BLOCK DB 10") {
    return crlf({head, "TITLE =", "VERSION : 0.1", "  STRUCT"}) + crlf(declarations) +
           crlf({"  END_STRUCT ;", "BEGIN", "END_DATA_BLOCK"});
}

/// One alarm as the reader must give it: the element's path, its byte and bit, its text.
struct At {
    std::string name;
    int byte;
    int bit;
    std::string text = {};
};

void expectAlarms(const stlsource::SourceRead& r, const std::vector<At>& expected) {
    ASSERT_TRUE(r.ok) << (r.lines.empty() ? std::string() : r.lines.back().text);
    ASSERT_EQ(r.alarms.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(r.alarms[i].name, expected[i].name);
        EXPECT_EQ(r.alarms[i].BYTE_NR, expected[i].byte);
        EXPECT_EQ(r.alarms[i].BIT_NR, expected[i].bit);
        if (!expected[i].text.empty()) {
            EXPECT_EQ(r.alarms[i].TEXT, expected[i].text);
        }
    }
}

// The addresses below are STEP 7's for a block with standard access, worked out by hand from
// its rule: BOOLs bit by bit; BYTE, CHAR, SINT, USINT at the next byte; every type of two bytes
// or more and every STRUCT, ARRAY and UDT instance at the next even byte; a STRUCT, an ARRAY
// and a UDT instance padded to an even end.
TEST(StlBlocks, EveryBoolAtItsAddress) {
    struct Case {
        const char* what;
        std::vector<std::string> declarations;
        std::vector<At> alarms;
        std::string count;  ///< the highest alarm bit, rounded up to a word
    };
    const Case cases[] = {
        {"nine BOOLs: bit by bit across a byte",
         {"a0 : BOOL;", "a1 : BOOL;", "a2 : BOOL;", "a3 : BOOL;", "a4 : BOOL;", "a5 : BOOL;", "a6 : BOOL;",
          "a7 : BOOL;", "a8 : BOOL;"},
         {{"a0", 0, 0},
          {"a1", 0, 1},
          {"a2", 0, 2},
          {"a3", 0, 3},
          {"a4", 0, 4},
          {"a5", 0, 5},
          {"a6", 0, 6},
          {"a7", 0, 7},
          {"a8", 1, 0}},
         "16"},
        {"a STRUCT and a WORD",
         {"Motor : BOOL ; // Motor Störung", "Zaehler : WORD ;", "Band : STRUCT // Förderband",
          "  Stau : BOOL ; // Stau am Band", "  Riss : BOOL ; // Bandriss", "END_STRUCT ;",
          "Tuer : BOOL ; // Tür offen"},
         {{"Motor", 0, 0, "Motor Störung"},
          {"Band.Stau", 4, 0, "Stau am Band"},
          {"Band.Riss", 4, 1, "Bandriss"},
          {"Tuer", 6, 0, "Tür offen"}},
         "64"},
        {"every elementary type, a BOOL after each size",
         {"b0 : BOOL;",      "x1 : BYTE;",         "b1 : BOOL;", "c1 : CHAR;",          "w : WORD;",
          "b2 : BOOL;",      "i : INT;",           "b3 : BOOL;", "dw : DWORD;",         "b4 : BOOL;",
          "di : DINT;",      "b5 : BOOL;",         "r : REAL;",  "t : TIME;",           "s5 : S5TIME;",
          "d : DATE;",       "tod : TIME_OF_DAY;", "b6 : BOOL;", "dt : DATE_AND_TIME;", "b7 : BOOL;",
          "s : STRING [3];", "b8 : BOOL;",         "si : SInt;", "us : USInt;",         "ui : UInt;",
          "ud : UDInt;",     "lr : LReal;",        "ch : Char;", "b9 : BOOL;",          "t2 : TOD;",
          "d2 : DT;",        "b10 : BOOL;"},
         {{"b0", 0, 0},
          {"b1", 2, 0},
          {"b2", 6, 0},
          {"b3", 10, 0},
          {"b4", 16, 0},
          {"b5", 22, 0},
          {"b6", 40, 0},
          {"b7", 50, 0},
          {"b8", 57, 0},
          {"b9", 75, 0},
          {"b10", 88, 0}},
         "720"},
        {"BOOLs, a BYTE, a BOOL",
         {"a : BOOL;", "b : BOOL;", "x : BYTE;", "c : BOOL;"},
         {{"a", 0, 0}, {"b", 0, 1}, {"c", 2, 0}},
         "32"},
        {"TIA's Array[0..31] of Bool after an Int",
         {"Zaehler : Int;", "Station : Array[0..31] of Bool;   // Station", "Ende : Bool;"},
         [] {
             std::vector<At> v;
             for (int k = 0; k < 32; ++k)
                 v.push_back({"Station_" + std::to_string(k), 2 + k / 8, k % 8, "Station " + std::to_string(k)});
             v.push_back({"Ende", 6, 0});
             return v;
         }(),
         "64"},
        {"a STRUCT starts at an even byte and ends padded",
         {"a : BOOL;", "s : STRUCT", "  b : BOOL;", "END_STRUCT;", "c : BOOL;"},
         {{"a", 0, 0}, {"s.b", 2, 0}, {"c", 4, 0}},
         "48"},
        {"STRUCTs nested three deep",
         {"A : STRUCT", "  B : STRUCT", "    C : STRUCT", "      x : BOOL;", "    END_STRUCT;", "    y : BOOL;",
          "  END_STRUCT;", "  z : BOOL;", "END_STRUCT;"},
         {{"A.B.C.x", 0, 0}, {"A.B.y", 2, 0}, {"A.z", 4, 0}},
         "48"},
        {"a two-dimensional ARRAY OF BOOL, the last index fastest",
         {"f : ARRAY [1 .. 2, 1 .. 3] OF BOOL; // Feld", "n : BOOL;"},
         {{"f_1_1", 0, 0, "Feld 1,1"},
          {"f_1_2", 0, 1, "Feld 1,2"},
          {"f_1_3", 0, 2, "Feld 1,3"},
          {"f_2_1", 0, 3, "Feld 2,1"},
          {"f_2_2", 0, 4, "Feld 2,2"},
          {"f_2_3", 0, 5, "Feld 2,3"},
          {"n", 2, 0}},
         "32"},
        {"an ARRAY OF STRUCT: each element at an even byte",
         {"St : ARRAY [1 .. 3] OF STRUCT // Station", "  a : BOOL; // Not-Aus", "  w : WORD;", "  b : BOOL; // Tür",
          "END_STRUCT;", "Ende : BOOL;"},
         {{"St_1.a", 0, 0, "Station 1 Not-Aus"},
          {"St_1.b", 4, 0, "Station 1 Tür"},
          {"St_2.a", 6, 0, "Station 2 Not-Aus"},
          {"St_2.b", 10, 0, "Station 2 Tür"},
          {"St_3.a", 12, 0, "Station 3 Not-Aus"},
          {"St_3.b", 16, 0, "Station 3 Tür"},
          {"Ende", 18, 0}},
         "160"},
        {"an ARRAY of BYTEs and a negative bound", {"x : ARRAY [-1 .. 1] OF BYTE;", "a : BOOL;"}, {{"a", 4, 0}}, "48"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const stlsource::SourceRead r = readBytes(block(c.declarations));
        expectAlarms(r, c.alarms);
        EXPECT_EQ(r.count, c.count);
    }
}

TEST(StlBlocks, UdtsByNumberOrNameTheirTextsWhenUsedTwiceAndAsTheBlocksType) {
    const std::string udt100 =
        crlf({"TYPE UDT 100", "VERSION : 0.1", "  STRUCT", "   Stoerung : BOOL ; // Störung",
              "   Warnung : BOOL ; // Warnung", "   Wert : INT ;", "  END_STRUCT ;", "END_TYPE", ""});
    const std::string udtNamed = crlf({"TYPE \"UDT_Motor\"", "VERSION : 0.1", "   STRUCT",
                                       "      Heiss : Bool;   // heiß", "   END_STRUCT;", "", "END_TYPE", ""});
    // Used twice: the instance's comment, or its name where it has none, before the element's.
    expectAlarms(readBytes(udt100 + block({"P1 : UDT 100 ; // Pumpe 1", "P2 : UDT100 ;"})),
                 {{"P1.Stoerung", 0, 0, "Pumpe 1 Störung"},
                  {"P1.Warnung", 0, 1, "Pumpe 1 Warnung"},
                  {"P2.Stoerung", 4, 0, "P2 Störung"},
                  {"P2.Warnung", 4, 1, "P2 Warnung"}});
    // Used once: the element's comment, as everywhere.
    expectAlarms(readBytes(udtNamed + block({"a : BOOL; // A", "M : \"UDT_Motor\"; // Motor"})),
                 {{"a", 0, 0, "A"}, {"M.Heiss", 2, 0, "heiß"}});
    // In an array: the element's index.
    expectAlarms(readBytes(udtNamed + block({"M : ARRAY [1 .. 2] OF \"udt_motor\";"})),
                 {{"M_1.Heiss", 0, 0, "M[1] heiß"}, {"M_2.Heiss", 2, 0, "M[2] heiß"}});
    // The type of the whole block, as STEP 7 and TIA Portal write it.
    expectAlarms(readBytes(udt100 + crlf({"DATA_BLOCK DB 20", "TITLE =", "VERSION : 0.1", " UDT 100", "BEGIN",
                                          "   Stoerung := TRUE; ", "END_DATA_BLOCK"})),
                 {{"Stoerung", 0, 0, "Störung"}, {"Warnung", 0, 1, "Warnung"}});
    expectAlarms(
        readBytes(udtNamed + crlf({"DATA_BLOCK \"DB_Motor\"", "{ S7_Optimized_Access := 'FALSE' }", "VERSION : 0.1",
                                   "NON_RETAIN", "\"UDT_Motor\"", "", "BEGIN", "", "END_DATA_BLOCK"})),
        {{"Heiss", 0, 0, "heiß"}});
}

// An element's comment is what follows the first "//" outside quotes, trimmed; slashes and
// quotes inside it are its text.
TEST(StlBlocks, TheCommentStartsAtTheFirstDoubleSlashOutsideQuotes) {
    struct Case {
        std::string declaration;
        At alarm;
    };
    const std::vector<Case> cases = {
        {"a : BOOL ; // Text", {"a", 0, 0, "Text"}},
        {"a : BOOL;//Text//mit//Strichen", {"a", 0, 0, "Text//mit//Strichen"}},
        {"a : BOOL ; /// drei", {"a", 0, 0, "/ drei"}},
        {"a : BOOL ; // Text \"mit\" 'Quoten' / und /", {"a", 0, 0, "Text \"mit\" 'Quoten' / und /"}},
        {"   ein_name_laenger_als_sechzehn_zeichen : BOOL ;   //   lang  ",
         {"ein_name_laenger_als_sechzehn_zeichen", 0, 0, "lang"}},
        {"\"a//b\" : BOOL ; // Name mit Strichen", {"a__b", 0, 0, "Name mit Strichen"}},
        {"\"x'y\" : BOOL ; // Quote im Namen", {"x_y", 0, 0, "Quote im Namen"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.declaration);
        expectAlarms(readBytes(block({c.declaration})), {c.alarm});
    }
    // An empty comment is no text.
    const stlsource::SourceRead r = readBytes(block({"a : BOOL ; //", "b : BOOL ;//   "}));
    expectAlarms(r, {{"a", 0, 0}, {"b", 0, 1}});
    EXPECT_EQ(r.alarms[0].TEXT, "");
    EXPECT_EQ(r.alarms[1].TEXT, "");
}

// The forms STEP 7 and TIA Portal write, in any letter case.
TEST(StlBlocks, TheSyntaxAsTheToolsWriteIt) {
    const std::string tia =
        "\xEF\xBB\xBF"
        "DATA_BLOCK \"DB_Alarme\"\r\n"
        "{ S7_Optimized_Access := 'FALSE' }\r\n"
        "AUTHOR : Siemens\r\nFAMILY : Anlage\r\nNAME : Meldung\r\nVERSION : 0.1\r\nKNOW_HOW_PROTECT\r\nNON_RETAIN\r\n"
        "   STRUCT \r\n"
        "      \"Stör Meldung\" { ExternalAccessible := 'False'; ExternalVisible := 'False';\r\n"
        "                       ExternalWritable := 'False'} : Bool;   // Störung\r\n"
        "      Wert : Int := 16#7F;\r\n"
        "      Name : String[10] := 'a;b//c';   // kein Alarm\r\n"
        "      Feld : Array[1..3] of Bool := [3(FALSE)];   // Feld\r\n"
        "      frei : bool;\r\n"
        "   END_STRUCT;\r\n\r\n\r\nBEGIN\r\n   \"Stör Meldung\" := TRUE;\r\n   Feld[2] := TRUE;\r\n\r\nEND_DATA_BLOCK\r\n\r\n";
    const stlsource::SourceRead r = readBytes(tia);
    expectAlarms(r, {{"Stör_Meldung", 0, 0, "Störung"},
                     {"Feld_1", 16, 0, "Feld 1"},
                     {"Feld_2", 16, 1, "Feld 2"},
                     {"Feld_3", 16, 2, "Feld 3"},
                     {"frei", 18, 0, ""}});
    EXPECT_EQ(r.block, "\"DB_Alarme\"");
    EXPECT_EQ(r.lines.back().text, "1 Meldungen ohne Kommentar (ohne Text), zuerst Zeile 15");

    // STEP 7 in lower case, without TITLE, element names that differ only as the sheet names them.
    expectAlarms(readBytes(crlf({"data_block db 3", "version : 0.1", "struct", " a_1 : bool;",
                                 " a : array [1..1] of bool;", "end_struct;", "begin", "end_data_block"})),
                 {{"a_1", 0, 0}, {"a_1_2", 2, 0}});
}

TEST(StlBlocks, OnlyDeclaredBoolsAreAlarmsAndGapsHaveNoLine) {
    testutil::TempDir dir;
    model::SharedData shared;
    app::Velkamorin w{shared};
    const std::string path = dir.file("fuenf.AWL");
    testutil::writeFile(path, block({"a : BOOL; // A", "b : BOOL; // B", "c : BOOL; // C", "n : INT;", "d : BOOL; // D",
                                     "e : BOOL; // E"}));
    w.AWL_Quelle_Name_Edit.setText(path);
    ASSERT_TRUE(w.LeseAWLQuelle_ButtonClick());
    EXPECT_EQ(w.Feedback_1.text, "AWL-Quelle gelesen : 5 Meldungen");
    EXPECT_EQ(w.MeldeAnzahl_Edit.text(), "48");
    const std::string out = dir.file("fuenf.csv");
    w.WinFlex_AlarmsName_Edit.setText(out);
    ASSERT_TRUE(w.Schreibe_WinCCF_ButtonClick());
    EXPECT_EQ(w.Feedback_1.text, "WinCCflexible Import-Datei: 5 Meldungen geschrieben");
    const std::string file = testutil::readFile(out);
    // a..c are bits 0.0 to 0.2 (trigger bits 8 to 10, alarms 9 to 11), d and e follow the INT at
    // 4.0 and 4.1 (trigger bits 40 and 41): five lines, and none for the other 27 bits.
    const struct {
        int number, bit;
        const char* text;
    } lines[] = {{9, 8, "A"}, {10, 9, "B"}, {11, 10, "C"}, {41, 40, "D"}, {42, 41, "E"}};
    for (const auto& l : lines)
        EXPECT_NE(file.find(text::UTF8TOMS16STRING("\"D\"\t\"" + std::to_string(l.number) +
                                                   "\"\t\"Alarms\"\t\"PT_Störmeldungen  1\"\t\"" +
                                                   std::to_string(l.bit) + "\"\t\t\t\t\t\t\"0\"\t\"de-DE=" + l.text)),
                  std::string::npos)
            << l.number;
    std::size_t alarmLines = 0;
    for (std::size_t p = 0; (p = file.find(text::UTF8TOMS16STRING("\"D\"\t"), p)) != std::string::npos; ++p)
        ++alarmLines;
    EXPECT_EQ(alarmLines, 5u);

    // A second language must have the same alarms: here d and e are gone, and 5.0 (trigger bit
    // 32, alarm 33) is one.
    const std::string en = dir.file("en.AWL");
    testutil::writeFile(en, block({"a : BOOL;", "b : BOOL;", "c : BOOL;", "n : INT;", "x : BYTE;", "e : BOOL;"}));
    w.Sprache_Edit.setText("en-US");
    w.AWL_Quelle_Name_Edit.setText(en);
    EXPECT_FALSE(w.LeseAWLQuelle_ButtonClick());
    EXPECT_EQ(w.ListBox1.lines().end()[-2],
              "Fehler: Meldung 33 ist in dieser Quelle ein BOOL, in den zuvor gelesenen Quellen keiner: Quellen einer "
              "Liste haben dieselben Meldungen, nicht übernommen");
}

TEST(StlBlocks, SeveralBlocksOneOfThemRead) {
    const std::string code =
        crlf({"FUNCTION_BLOCK FB 1", "VAR", "  x : BOOL;", "END_VAR", "BEGIN", "NETWORK", "TITLE = DATA_BLOCK im Titel",
              "      U     #x; ", "END_FUNCTION_BLOCK", "", "FUNCTION FC 3 : VOID", "BEGIN", "END_FUNCTION",
              "ORGANIZATION_BLOCK OB 1", "BEGIN", "      CALL FC 3 ;", "END_ORGANIZATION_BLOCK", ""});
    const std::string two = code + block({"a : BOOL; // zehn"}, "DATA_BLOCK DB 10") +
                            block({"a : BOOL; // elf", "b : BOOL;"}, "DATA_BLOCK DB 11") +
                            crlf({"DATA_BLOCK DB 12", "TITLE =", "VERSION : 0.1", " FB 1", "BEGIN", "END_DATA_BLOCK"});
    stlsource::ReadParams eleven;
    eleven.block = "DB 11";
    const stlsource::SourceRead r = readBytes(two, eleven);
    expectAlarms(r, {{"a", 0, 0, "elf"}, {"b", 0, 1}});
    EXPECT_EQ(r.block, "DB 11");
    EXPECT_EQ(r.lines.front().text, "Datenbaustein DB 11 gelesen, übergangen: DB 10, DB 12");

    // Never silently the first: every block is named with its BOOLs.
    const stlsource::SourceRead none = readBytes(two);
    EXPECT_FALSE(none.ok);
    std::vector<std::string> lines;
    for (const auto& l : none.lines) lines.push_back(l.text);
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            "Fehler: 3 Datenbausteine in der Quelle, DB-Nr »92« nennt keinen davon; einen in DB-Nr angeben:",
            "  DB 10 (Zeile 19): 1 BOOL", "  DB 11 (Zeile 27): 2 BOOL", "  DB 12 (Zeile 36): Instanz-DB des FB 1"}));

    stlsource::ReadParams twelve;
    twelve.block = "12";
    const stlsource::SourceRead instance = readBytes(two, twelve);
    EXPECT_FALSE(instance.ok);
    EXPECT_EQ(instance.lines.back().text,
              "Fehler Zeile 39: DB 12 ist ein Instanz-Datenbaustein des FB 1: seine Daten legt der Funktionsbaustein "
              "fest, Meldungen gehören in einen Global-DB");
}

TEST(StlBlocks, RefusalsNameTheCauseAndTheLine) {
    const std::string optimized =
        "Fehler Zeile 2: \"DB_A\" hat optimierten Zugriff (S7_Optimized_Access := 'TRUE'): seine Bits haben keine feste "
        "Adresse, eine Triggervariable kann sie nicht angeben. Weiter: im TIA Portal in den Eigenschaften des "
        "Bausteins »Optimierter Bausteinzugriff« ausschalten (Standardzugriff) und die Quelle neu erzeugen, oder für "
        "die Meldungen ein Word-Array als Triggervariable anlegen";
    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
    };
    const Case cases[] = {
        {"optimized access",
         crlf({"DATA_BLOCK \"DB_A\"", "{ S7_Optimized_Access := 'TRUE' }", "VERSION : 0.1", "   STRUCT", "  a : Bool;",
               "   END_STRUCT;", "BEGIN", "END_DATA_BLOCK"}),
         optimized},
        {"TIA Portal's form of optimized access",
         crlf({"DATA_BLOCK \"DB_A\"", "VERSION : 0.1", "NON_RETAIN", "   VAR", "      a : Bool;", "   END_VAR", "BEGIN",
               "END_DATA_BLOCK"}),
         "Fehler Zeile 4: \"DB_A\" hat optimierten Zugriff (VAR … END_VAR): seine Bits haben keine feste Adresse, "
         "eine Triggervariable kann sie nicht angeben. Weiter: im TIA Portal in den Eigenschaften des Bausteins "
         "»Optimierter Bausteinzugriff« ausschalten (Standardzugriff) und die Quelle neu erzeugen, oder für die "
         "Meldungen ein Word-Array als Triggervariable anlegen"},
        {"a UDT not in the source", block({"a : BOOL;", "p : UDT 7;"}),
         "Fehler Zeile 6: unbekannter Typ »UDT 7«: seine TYPE-Definition (TYPE UDT 7 … END_TYPE) vor den "
         "Datenbaustein in die Quelle aufnehmen"},
        {"a named UDT not in the source", block({"p : \"UDT_Pumpe\"; // Pumpe"}),
         "Fehler Zeile 5: unbekannter Typ »\"UDT_Pumpe\"«: seine TYPE-Definition (TYPE \"UDT_Pumpe\" … END_TYPE) vor "
         "den Datenbaustein in die Quelle aufnehmen"},
        {"a type no block has", block({"t : IEC_TIMER;"}), "Fehler Zeile 5: unbekannter Typ »IEC_TIMER«"},
        {"a STRUCT without END_STRUCT",
         crlf({"DATA_BLOCK DB 1", "  STRUCT", "   s : STRUCT", "    a : BOOL;", "  END_STRUCT;", "BEGIN",
               "END_DATA_BLOCK"}),
         "Fehler Zeile 6: END_STRUCT fehlt zum STRUCT in Zeile 2"},
        {"an END_STRUCT too many", block({"a : BOOL;", "END_STRUCT;"}),
         "Fehler Zeile 7: »END_STRUCT« nach der Vereinbarung: BEGIN oder END_DATA_BLOCK erwartet"},
        {"an array bound out of range", block({"f : ARRAY [0 .. 2147483648] OF BOOL;"}),
         "Fehler Zeile 5: Feldgrenze 2147483648 außerhalb -2147483648 .. 2147483647"},
        {"array bounds the wrong way round", block({"f : ARRAY [5 .. 1] OF BOOL;"}),
         "Fehler Zeile 5: ARRAY [5 .. 1]: die untere Grenze liegt über der oberen"},
        {"an alarm beyond the list's 10000 bits", block({"big : ARRAY [0 .. 1249] OF BYTE;", "a : BOOL; // dahinter"}),
         "Fehler Zeile 6: BOOL »a« auf Adresse 1250.0: die Liste fasst 10000 Bits, Adressen bis 1249.7"},
        {"an instance DB by name",
         crlf({"FUNCTION_BLOCK \"Motor\"", "BEGIN", "END_FUNCTION_BLOCK", "DATA_BLOCK \"Motor_DB\"", "\"Motor\"",
               "BEGIN", "END_DATA_BLOCK"}),
         "Fehler Zeile 5: \"Motor_DB\" ist ein Instanz-Datenbaustein des \"Motor\": seine Daten legt der "
         "Funktionsbaustein fest, Meldungen gehören in einen Global-DB"},
        {"a declaration without its type", block({"a BOOL;"}),
         "Fehler Zeile 5: Zeile nicht interpretierbar: »:« und der Typ fehlen nach »a«"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const stlsource::SourceRead r = readBytes(c.bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.alarms.empty());
        ASSERT_FALSE(r.lines.empty());
        EXPECT_EQ(r.lines.back().text, c.message);
        EXPECT_EQ(r.lines.back().kind, stlsource::ReportedLine::Kind::Error);
    }
}

}  // namespace
