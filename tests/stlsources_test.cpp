// SPDX-License-Identifier: GPL-3.0-or-later
// Sources as STEP 7 V5.x and TIA Portal export them, read through the main window into the
// import file and the TIA sheet: every alarm at the byte.bit of a table written by hand from
// STEP 7's standard-access layout. And the files that once lost a block or a text unsaid:
// exports joined into one file, an end-of-file mark, a misspelt block, a block twice, comments
// as SCL writes them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/velkamorin.h"
#include "readsheet.h"
#include "sourcefixture.h"
#include "stlsource/reader.h"
#include "testutil.h"
#include "text/stringc.h"

namespace {

using sourcefixture::crlf;

std::string dataFile(const std::string& name) {
    return (std::filesystem::path(__FILE__).parent_path() / "data" / name).string();
}

/// One declared BOOL: its address, the sheet's Name and the alarm's text.
struct At {
    int byte;
    int bit;
    std::string name;
    std::string text;
};

/// A BOOL's bit in the trigger tag, the word array over the block from byte 0: the PLC stores
/// a word's high byte first, WinCC counts its bits from the low end.
int triggerBit(const At& a) { return 8 * (a.byte ^ 1) + a.bit; }

/// The alarm lines of the import file with the main window's defaults (first number 1, start
/// bit 0, class Alarms, the default trigger tag, no acknowledgement, de-DE), in number order.
std::string importLines(std::vector<At> alarms) {
    std::sort(alarms.begin(), alarms.end(), [](const At& a, const At& b) { return triggerBit(a) < triggerBit(b); });
    std::string s;
    for (const At& a : alarms)
        s += "\"D\"\t\"" + std::to_string(triggerBit(a) + 1) + "\"\t\"Alarms\"\t\"PT_Störmeldungen  1\"\t\"" +
             std::to_string(triggerBit(a)) + "\"\t\t\t\t\t\t\"0\"\t\"de-DE=" + a.text + "\"\t\t\"de-DE=\"\r\n";
    return text::UTF8TOMS16STRING(s);
}

std::vector<At> sorted(std::vector<At> alarms) {
    std::sort(alarms.begin(), alarms.end(), [](const At& a, const At& b) { return triggerBit(a) < triggerBit(b); });
    return alarms;
}

/// `n` BOOLs of an ARRAY from byte `at` on, named and commented with their index from `low`.
std::vector<At> boolArray(int at, int n, int low, const std::string& name, const std::string& text) {
    std::vector<At> v;
    for (int k = 0; k < n; ++k)
        v.push_back({at + k / 8, k % 8, name + "_" + std::to_string(low + k), text + " " + std::to_string(low + k)});
    return v;
}

std::vector<At> operator+(std::vector<At> a, const std::vector<At>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(StlSources, ExportsOfStep7AndTiaPortalReadWholeAtTheirAddresses) {
    struct Case {
        const char* file;
        std::string block;  ///< the DB field before reading
        std::vector<At> alarms;
        std::string count;  ///< the highest alarm bit's word, whole
    };
    const Case cases[] = {
        // STEP 7 V5.5, Windows-1252: STRUCT per section, ARRAY [1 .. 32] OF BOOL, a WORD, a UDT
        // used twice (an INT inside it), a BYTE, BEGIN with assignments.
        {"step7_anlage.awl", "92",
         boolArray(0, 32, 1, "Section1.Motor", "Motor") +
             std::vector<At>{{4, 0, "Section1.NotAus", "Not-Aus gedrückt"},
                             {8, 0, "Section2.Tuer", "Schutztür offen"},
                             {8, 1, "Section2.Luft", "Druckluft fehlt"},
                             {10, 0, "Section2.Band.Stoerung", "Förderband Störung Antrieb"},
                             {10, 1, "Section2.Band.Warnung", "Förderband Übertemperatur"},
                             {14, 0, "Section2.Band.Schutz", "Förderband Motorschutz ausgelöst"},
                             {16, 0, "Section2.Pumpe.Stoerung", "Kühlmittelpumpe Störung Antrieb"},
                             {16, 1, "Section2.Pumpe.Warnung", "Kühlmittelpumpe Übertemperatur"},
                             {20, 0, "Section2.Pumpe.Schutz", "Kühlmittelpumpe Motorschutz ausgelöst"},
                             {23, 0, "Letzte", "Sammelstörung"}},
         "192"},
        // TIA Portal V16, UTF-8 with mark: standard access, an Array[0..31] of Bool after an Int,
        // String[20] with "//" in its initial value, DTL, a quoted Struct name, an Array of a
        // PLC data type, element attributes, a function block after the block.
        {"tia_meldungen.db", "92",
         boolArray(2, 32, 0, "Station", "Station") +
             std::vector<At>{{40, 0, "Sammel", "Sammelmeldung"},
                             {42, 0, "Bereich_A.Ventil", "Ventil klemmt"},
                             {42, 1, "Bereich_A.Füllstand", "Füllstand zu hoch"},
                             {44, 0, "Zone_1.Aktiv", "Zone 1 Alarm aktiv"},
                             {44, 1, "Zone_1.Quit", "Zone 1 quittiert"},
                             {46, 0, "Zone_2.Aktiv", "Zone 2 Alarm aktiv"},
                             {46, 1, "Zone_2.Quit", "Zone 2 quittiert"},
                             {52, 0, "Letzte", "Letzte Meldung"}},
         "432"},
        // STEP 7's source of every block: a UDT, an FB with its instance DB, two global DBs, an FC,
        // OB 1; the DB field names the one to read.
        {"step7_bausteine.awl",
         "DB 10",
         {{0, 0, "P1.Stoer", "Pumpe 1 Störung"},
          {0, 1, "P1.Quit", "Pumpe 1 Quittiert"},
          {2, 0, "P2.Stoer", "Pumpe 2 Störung"},
          {2, 1, "P2.Quit", "Pumpe 2 Quittiert"}},
         "32"},
        // Two TIA exports joined into one file, the second with its byte-order mark.
        {"tia_zwei_exporte.db",
         "\"Alarme_Halle2\"",
         {{0, 0, "Rauch", "Rauchmelder"}, {4, 0, "Luefter", "Lüfter steht"}},
         "48"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        testutil::TempDir dir;
        model::SharedData shared;
        app::Velkamorin w{shared};
        w.TriggerDB_Nr_Edit.setText(c.block);
        w.AWL_Quelle_Name_Edit.setText(dataFile(c.file));
        ASSERT_TRUE(w.LeseAWLQuelle_ButtonClick()) << w.ListBox1.lines().end()[-2];
        EXPECT_TRUE(w.losses.empty()) << w.losses.front();
        EXPECT_EQ(w.MeldeAnzahl_Edit.text(), c.count);

        const std::string out = dir.file("Alarme.csv");
        w.WinFlex_AlarmsName_Edit.setText(out);
        ASSERT_TRUE(w.Schreibe_WinCCF_ButtonClick()) << w.ListBox1.lines().back();
        const std::string file = testutil::readFile(out);
        const std::string lines = importLines(c.alarms);
        ASSERT_GE(file.size(), lines.size());
        EXPECT_EQ(file.substr(file.size() - lines.size()), lines);
        // Before them the mark, four comment lines and the column line: nothing else.
        const std::string head = file.substr(0, file.size() - lines.size());
        std::size_t ends = 0;
        for (std::size_t p = 0; (p = head.find(std::string("\r\0\n\0", 4), p)) != std::string::npos; p += 4) ++ends;
        EXPECT_EQ(ends, 5u);

        const std::string book = dir.file("Alarme.xlsx");
        ASSERT_TRUE(w.TIA_Tabelle_ButtonClick([&](const std::string&, const std::vector<model::SaveType>&) {
            return std::optional<model::SaveChoice>({book, 0});
        })) << w.ListBox1.lines().back();
        std::vector<std::string> ids;
        std::vector<std::string> names;
        for (const At& a : sorted(c.alarms)) {
            ids.push_back(std::to_string(triggerBit(a) + 1));
            names.push_back(a.name);
        }
        EXPECT_EQ(testutil::sheetColumn(book, 0), ids);
        EXPECT_EQ(testutil::sheetColumn(book, 1), names);
    }
}

stlsource::SourceRead readBytes(const std::string& bytes, const std::string& block = "92") {
    stlsource::ReadParams p;
    p.block = block;
    return stlsource::readSource(std::make_unique<testutil::MemoryInput>(bytes, 7), p);
}

std::string dataBlock(const std::string& head, const std::vector<std::string>& declarations) {
    return crlf({head, "TITLE =", "VERSION : 0.1", "  STRUCT"}) + crlf(declarations) +
           crlf({"  END_STRUCT ;", "BEGIN", "END_DATA_BLOCK", ""});
}

std::string tiaExport(const std::string& name, const std::string& declaration) {
    return "\xEF\xBB\xBF" +
           crlf({"DATA_BLOCK \"" + name + "\"", "{ S7_Optimized_Access := 'FALSE' }", "VERSION : 0.1", "NON_RETAIN",
                 "   STRUCT", "      " + declaration, "   END_STRUCT;", "", "BEGIN", "", "END_DATA_BLOCK", ""});
}

/// The reading's lines without the note every block without the header block gives.
std::vector<std::string> linesOf(const stlsource::SourceRead& r) {
    std::vector<std::string> v;
    for (const auto& l : r.lines)
        if (!l.text.starts_with("Kein VELKAMORIN-Kopf") && l.text.find("ganze Worte ab 0.0") == std::string::npos)
            v.push_back(l.text);
    return v;
}

std::vector<std::string> namesOf(const stlsource::SourceRead& r) {
    std::vector<std::string> v;
    for (const auto& a : r.alarms) v.push_back(a.name + "=" + a.TEXT);
    return v;
}

// Each of these once gave the first block's alarms and nothing else, with no word of the rest.
TEST(StlSources, NoBlockOfTheFileIsLeftUnsaid) {
    const std::string halle1 = tiaExport("Alarme_Halle1", "Tor : Bool;   // Tor offen");
    const std::string halle2 = tiaExport("Alarme_Halle2", "Rauch : Bool;   // Rauchmelder");
    std::string glued = halle1;
    glued.resize(glued.size() - 4);  // no line end before the second export's mark
    const std::string db10 = dataBlock("DATA_BLOCK DB 10", {"   a : BOOL ;\t//zehn"});
    const std::string db11 = dataBlock("DATA_BLOCK DB 11", {"   b : BOOL ;\t//elf"});
    std::string misspelt = db11;
    misspelt.replace(0, 10, "DATEN_BLOCK");
    struct Case {
        const char* what;
        std::string bytes;
        std::string block;
        std::vector<std::string> alarms;  ///< name=text of each, in the block's order
        std::vector<std::string> lines;   ///< what the reading says
    };
    const std::vector<std::string> both = {
        "Fehler: 2 Datenbausteine in der Quelle, DB-Nr »92« nennt keinen davon; einen in DB-Nr angeben:",
        "  \"Alarme_Halle1\" (Zeile 1): 1 BOOL", "  \"Alarme_Halle2\" (Zeile 13): 1 BOOL"};
    const Case cases[] = {
        {"two exports joined", halle1 + halle2, "92", {}, both},
        {"two exports joined without a line end between them",
         glued + halle2,
         "92",
         {},
         {both[0], both[1], "  \"Alarme_Halle2\" (Zeile 11): 1 BOOL"}},
        {"the second of them named",
         halle1 + halle2,
         "Alarme_Halle2",
         {"Rauch=Rauchmelder"},
         {"Datenbaustein \"Alarme_Halle2\" gelesen, übergangen: \"Alarme_Halle1\""}},
        // From the mark on the text is UTF-8, whatever the first part was.
        {"a STEP 7 source in Windows-1252, a TIA export after it",
         dataBlock("DATA_BLOCK DB 10", {"   a : BOOL ;\t//T\xFCr"}) +
             tiaExport("Lüfter", "L : Bool;   // Lüfter steht"),
         "\"Lüfter\"",
         {"L=Lüfter steht"},
         {"Datenbaustein \"Lüfter\" gelesen, übergangen: DB 10"}},
        {"an end-of-file mark between two blocks",
         db10 + "\x1A" + db11,
         "92",
         {"a=zehn"},
         {"8 Zeilen nach dem Dateiende-Zeichen 0x1A nicht gelesen, Zeichen in Zeile 10"}},
        {"an end-of-file mark inside a line",
         db10.substr(0, db10.size() - 4) + "\x1A\r\n" + db11,
         "92",
         {"a=zehn"},
         {"8 Zeilen nach dem Dateiende-Zeichen 0x1A nicht gelesen, Zeichen in Zeile 8"}},
        {"an end-of-file mark with blanks after it, as DOS editors end a file",
         db10 + "\x1A \r\n\x1A",
         "92",
         {"a=zehn"},
         {}},
        {"a block keyword misspelt",
         db10 + misspelt,
         "92",
         {"a=zehn"},
         {"8 Zeilen außerhalb der Bausteine nicht gelesen, zuerst Zeile 10: »DATEN_BLOCK«"}},
        {"text before the first block",
         "Meldungen Halle 3\r\n" + db10,
         "92",
         {"a=zehn"},
         {"1 Zeilen außerhalb der Bausteine nicht gelesen, zuerst Zeile 1: »Meldungen«"}},
        // STEP 7 compiles both, the later replacing the earlier in the PLC.
        {"one block twice",
         db10 + db11 + db10,
         "10",
         {},
         {"Fehler: DB 10 steht 2-mal in der Quelle (Zeilen 1, 19): einen davon aus der Quelle nehmen"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const stlsource::SourceRead r = readBytes(c.bytes, c.block);
        EXPECT_EQ(r.ok, !c.alarms.empty());
        EXPECT_EQ(namesOf(r), c.alarms);
        EXPECT_EQ(linesOf(r), c.lines);
        // What is left unread is a loss, never a mere note.
        for (const auto& l : r.lines) {
            if (l.text.find("nicht gelesen") != std::string::npos) {
                EXPECT_EQ(l.kind, stlsource::ReportedLine::Kind::Loss);
            }
        }
    }
}

// Texts and names as the reader must give them; the addresses from the layout rule by hand.
TEST(StlSources, CommentsAsSclAndStlWriteThem) {
    const std::string antrieb =
        crlf({"TYPE \"Antrieb\"", "  STRUCT", "   Stoer : BOOL ; //Störung", "  END_STRUCT ;", "END_TYPE", ""});
    const std::string sclBlock =
        crlf({"FUNCTION_BLOCK \"Motor\"", "{ S7_Optimized_Access := 'TRUE' }", "VERSION : 0.1", "   VAR ",
              "      Type : Int;", "   END_VAR", "", "BEGIN", "\tREGION Function of the motor",
              "\t    (* Type selection: see", "\t       FUNCTION_BLOCK \"Antrieb\" *)", "\t    #Type := 1;",
              "\tEND_REGION", "END_FUNCTION_BLOCK", ""});
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<At> alarms;
    };
    const Case cases[] = {
        {"block comments on their own lines, over lines, and after a declaration",
         dataBlock("DATA_BLOCK DB 10", {"   (* Bereich 1", "      alt : BOOL ; *)", "   a : BOOL ; (* Tür offen *)",
                                        "   b : BOOL ; (* alt *) // Tor offen", "   (* c *) c : BOOL ;"}),
         {{0, 0, "a", "Tür offen"}, {0, 1, "b", "Tor offen"}, {0, 2, "c", "c"}}},
        {"an SCL function block with REGION and a block comment naming blocks, its Type as a name",
         sclBlock + dataBlock("DATA_BLOCK DB 10", {"   a : BOOL ; //A"}) + "\r\n",
         {{0, 0, "a", "A"}}},
        {"an element named Type among the initial values",
         crlf({"DATA_BLOCK DB 10", "  STRUCT", "   \"Type\" : INT ;", "   a : BOOL ; //A", "  END_STRUCT ;", "BEGIN",
               "   Type := 3;", "   a := TRUE;", "END_DATA_BLOCK"}),
         {{2, 0, "a", "A"}}},
        // An ARRAY OF STRUCT without a comment once took the next element's as its own.
        {"an ARRAY OF STRUCT without a comment before an element with one",
         dataBlock("DATA_BLOCK DB 10", {"   St : ARRAY [1 .. 2] OF STRUCT", "    a : BOOL ; //Not-Aus",
                                        "   END_STRUCT ;", "   n : BOOL ; //Nächster"}),
         {{0, 0, "St_1.a", "St[1] Not-Aus"}, {2, 0, "St_2.a", "St[2] Not-Aus"}, {4, 0, "n", "Nächster"}}},
        // Like-named instances in two STRUCTs once gave two alarms one text.
        {"like-named instances without comments in two sections",
         antrieb + dataBlock("DATA_BLOCK DB 10", {"   Ein : STRUCT //Einlauf", "    Band : \"Antrieb\" ;",
                                                  "    St : ARRAY [1 .. 2] OF STRUCT", "     Tuer : BOOL ; //Tür",
                                                  "    END_STRUCT ;", "   END_STRUCT ;", "   Aus : STRUCT //Auslauf",
                                                  "    Band : \"Antrieb\" ;", "   END_STRUCT ;"}),
         {{0, 0, "Ein.Band.Stoer", "Ein.Band Störung"},
          {2, 0, "Ein.St_1.Tuer", "Ein.St[1] Tür"},
          {4, 0, "Ein.St_2.Tuer", "Ein.St[2] Tür"},
          {6, 0, "Aus.Band.Stoer", "Aus.Band Störung"}}},
        {"an instance without a comment inside a repeated one: its path from there",
         antrieb +
             crlf({"TYPE \"Pumpe\"", "  STRUCT", "   M : \"Antrieb\" ;", "   Sec : STRUCT", "    M : \"Antrieb\" ;",
                   "   END_STRUCT ;", "  END_STRUCT ;", "END_TYPE", ""}) +
             dataBlock("DATA_BLOCK DB 10", {"   P1 : \"Pumpe\" ; //Pumpe 1", "   P2 : \"Pumpe\" ;"}),
         {{0, 0, "P1.M.Stoer", "Pumpe 1 M Störung"},
          {2, 0, "P1.Sec.M.Stoer", "Pumpe 1 Sec.M Störung"},
          {4, 0, "P2.M.Stoer", "P2 M Störung"},
          {6, 0, "P2.Sec.M.Stoer", "P2 Sec.M Störung"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const stlsource::SourceRead r = readBytes(c.bytes);
        EXPECT_TRUE(r.ok) << r.lines.back().text;
        EXPECT_EQ(r.alarms.size(), c.alarms.size());
        if (r.alarms.size() != c.alarms.size()) continue;
        for (std::size_t i = 0; i < c.alarms.size(); ++i) {
            SCOPED_TRACE(c.alarms[i].name);
            EXPECT_EQ(r.alarms[i].BYTE_NR, c.alarms[i].byte);
            EXPECT_EQ(r.alarms[i].BIT_NR, c.alarms[i].bit);
            EXPECT_EQ(r.alarms[i].name, c.alarms[i].name);
            EXPECT_EQ(r.alarms[i].TEXT, c.alarms[i].text);
        }
    }
}

TEST(StlSources, RefusalsOfTypesAndCommentsNameTheirCause) {
    const struct {
        const char* what;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"a UDT that holds itself",
         crlf({"TYPE UDT 1", "  STRUCT", "   a : BOOL ;", "   selbst : UDT 1 ;", "  END_STRUCT ;", "END_TYPE"}) +
             dataBlock("DATA_BLOCK DB 10", {"   x : UDT 1 ;"}),
         "Fehler Zeile 4: TYPE UDT 1 enthält ein Element vom Typ UDT 1: ein Datentyp kann sich nicht selbst enthalten"},
        {"a UDT that uses one defined after it",
         crlf({"TYPE UDT 1", "  STRUCT", "   a : UDT 2 ;", "  END_STRUCT ;", "END_TYPE", "TYPE UDT 2", "  STRUCT",
               "   b : BOOL ;", "  END_STRUCT ;", "END_TYPE"}) +
             dataBlock("DATA_BLOCK DB 10", {"   x : UDT 1 ;"}),
         "Fehler Zeile 3: unbekannter Typ »UDT 2«: seine TYPE-Definition (TYPE UDT 2 … END_TYPE) vor den TYPE UDT 1 in "
         "die Quelle aufnehmen"},
        {"a block comment that does not end",
         dataBlock("DATA_BLOCK DB 10", {"   a : BOOL ; //A"}) + "(* alt\r\n" + dataBlock("DATA_BLOCK DB 11", {}),
         "Fehler: der Kommentar »(*« aus Zeile 10 endet nicht, »*)« fehlt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const stlsource::SourceRead r = readBytes(c.bytes);
        EXPECT_FALSE(r.ok);
        ASSERT_FALSE(r.lines.empty());
        EXPECT_EQ(r.lines.back().text, c.message);
    }
}

/// A source of `lines` BOOLs in one UDT, written as it is read.
class ManyDeclarations final : public text::InputFile {
public:
    explicit ManyDeclarations(int lines) : left_(lines) { pending_ = "TYPE UDT 1\r\n  STRUCT\r\n"; }
    std::size_t read(char* buf, std::size_t n) override {
        while (pending_.size() < n && left_ > 0) pending_ += "   a" + std::to_string(left_--) + " : BOOL ; //x\r\n";
        const std::size_t k = std::min(n, pending_.size());
        std::copy_n(pending_.begin(), k, buf);
        pending_.erase(0, k);
        return k;
    }

private:
    int left_;
    std::string pending_;
};

// More declarations than any PLC holds end the reading with their cause, not the memory: a
// file of gigabytes would otherwise take many times its size.
TEST(StlSources, DeclarationsBeyondAnyPlcEndTheReading) {
    constexpr int Lines = 1000000;
    const stlsource::SourceRead r = stlsource::readSource(std::make_unique<ManyDeclarations>(Lines), {});
    EXPECT_FALSE(r.ok);
    ASSERT_FALSE(r.lines.empty());
    const std::string& m = r.lines.back().text;
    const std::string tail = ": mehr Vereinbarungen, als eine S7-Steuerung fasst (über 64 MiB): keine AWL-Quelle";
    ASSERT_TRUE(m.starts_with("Fehler Zeile ") && m.ends_with(tail)) << m;
    // Long before the file's end.
    EXPECT_LT(std::stoi(m.substr(13)), Lines * 3 / 4);
}

}  // namespace
