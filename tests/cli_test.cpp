// SPDX-License-Identifier: GPL-3.0-or-later
// velkamorin-cli as a script runs it: exit status, standard output and error, files.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "exportfixture.h"
#include "readsheet.h"
#include "testutil.h"
#include "text/stringc.h"
#include "workbook/workbook.h"

namespace {

// VELKAMORIN_CLI_COMMAND is how the shell starts the program: the built one, or the Windows
// build under Wine. There the file system's own messages are Windows', and what only a
// POSIX system has (/dev/full, names that are not UTF-8) is left out.
#ifdef VELKAMORIN_CLI_ON_WINDOWS
constexpr bool ON_WINDOWS = true;
#else
constexpr bool ON_WINDOWS = false;
#endif

/// The one line for a missing input, in the program's own words on both systems.
void expectMissing(const std::string& err, const std::string& name) {
    EXPECT_EQ(err, "velkamorin-cli: " + name + ": Datei oder Ordner nicht gefunden\n");
}

struct Result {
    int status;
    std::string out;
    std::string err;
};

struct Cli : ::testing::Test {
    testutil::TempDir dir;

    /// Runs the program in the test's folder; `stdoutTo` replaces the captured standard output,
    /// `stdinFrom` (a file of the folder) the empty standard input.
    Result run(const std::vector<std::string>& args, const std::string& stdoutTo = {},
               const std::string& stdinFrom = {}) {
        std::string cmd = "cd '" + dir.path().string() + "' && " VELKAMORIN_CLI_COMMAND;
        for (const auto& a : args) cmd += " '" + a + "'";
        cmd += " >'" + (stdoutTo.empty() ? dir.file(".out") : stdoutTo) + "' 2>'" + dir.file(".err") + "' <'" +
               (stdinFrom.empty() ? std::string("/dev/null") : dir.file(stdinFrom)) + "'";
        const int raw = std::system(cmd.c_str());
        Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
                 stdoutTo.empty() ? testutil::readFile(dir.file(".out")) : std::string(),
                 testutil::readFile(dir.file(".err"))};
        std::remove(dir.file(".out").c_str());
        std::remove(dir.file(".err").c_str());
        return r;
    }
    bool exists(const std::string& name) { return std::filesystem::exists(dir.file(name)); }
    std::string file(const std::string& name) { return testutil::readFile(dir.file(name)); }
};

TEST_F(Cli, NewSource) {
    const std::string created = "---------- Erzeuge neue AWL-Quelle ------- \nAWL-Quelle erzeugt\n";
    struct Case {
        std::vector<std::string> args;  ///< after "new-source", the file first
        int status;
        std::optional<std::string> out;  ///< unset: not looked at
        std::size_t size = 0;            ///< of the file written; 0: not looked at
        std::string line = {};           ///< a line the file holds
    };
    const Case cases[] = {
        {{"a.AWL"}, 0, created, 1092},
        {{"b.AWL", "--ack-hmi", "--ack-plc"}, 0, created, 1759},
        {{"c.AWL", "--ack-hmi", "--ack-plc", "--ack-write-bit", "32", "--count", "32", "--first", "101"},
         0,
         created,
         0,
         "   stoer_0109 : BOOL ; // stoertext 0109\r\n"},
        {{"d.AWL", "--count", "40"}, 1, "Anzahl der Meldungen muss durch 16 teilbar sein : korrigiert\n"},
        {{"e.AWL", "--ack-write-bit", "20"}, 1, "Bit-Nummer muss durch 16 teilbar sein : korrigiert\n"},
        // A warning (yellow) does not stop the command.
        {{"f.AWL", "--trigger-bit", "8", "--no-ack-plc", "--first=3"},
         0,
         std::nullopt,
         0,
         "//  Meldenummer-Start 3\r\n"},
        // What the reader would refuse is not written.
        {{"g.AWL", "--first=-3"}, 1, std::nullopt},
        {{"h.AWL", "--count", "0"}, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string& name = c.args.front();
        SCOPED_TRACE(name);
        std::vector<std::string> args = {"new-source"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = run(args);
        EXPECT_EQ(r.status, c.status) << r.out;
        if (c.out) {
            EXPECT_EQ(r.out, *c.out);
        }
        if (c.status != 0) {
            EXPECT_FALSE(exists(name));
            continue;
        }
        const std::string written = file(name);
        if (c.size) {
            EXPECT_EQ(written.size(), c.size);
        }
        if (!c.line.empty()) {
            EXPECT_NE(written.find(c.line), std::string::npos);
        }
    }
}

TEST_F(Cli, NewSourceWritesNumbersInDecimalThatReadBack) {
    // Every field takes a base prefix; the source holds the value as the reader takes it back.
    const Result r =
        run({"new-source", "n.AWL", "--first", "%1010", "--db", "0x10", "--trigger-bit", "x10", "--ack-hmi",
             "--ack-read-bit", "&20", "--ack-plc", "--ack-write-bit", "$40", "--count", "0x20"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string src = file("n.AWL");
    for (const char* line : {"DATA_BLOCK DB 16\r\n", "//  Meldungsanzahl 32\r\n", "//  Meldenummer-Start 10\r\n",
                             "//  Triggerbit-Start 16\r\n", "//  QuitLesen-Start 16\r\n",
                             "//  QuitSchreiben-Start 64\r\n", "   stoer_0018 : BOOL ; // stoertext 0018\r\n"})
        EXPECT_NE(src.find(line), std::string::npos) << line;
    // The import file of that source: alarms 10 to 41 on bits 16 to 47.
    const Result back = run({"import", "n.csv", "n.AWL"});
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_NE(back.out.find("WinCCflexible Import-Datei: 32 Meldungen geschrieben"), std::string::npos) << back.out;
    EXPECT_NE(
        file("n.csv").find(text::UTF8TOMS16STRING("\"D\"\t\"41\"\t\"Alarms\"\t\"PT_Störmeldungen  1\"\t\"47\"\t")),
        std::string::npos);
}

TEST_F(Cli, EncodingOfTheSourceWritten) {
    // Windows-1252 by default: what it cannot hold is said with the first character and the
    // option that keeps it, exit 1; UTF-8 with byte-order mark keeps every character.
    Result r = run({"new-source", "w.AWL", "--trigger-tag", "PT_Błędy"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "velkamorin-cli: 1 Texte mit Zeichen ohne Windows-1252-Code als »?« geschrieben, zuerst »ł« in "
              "Triggervariable; die Kodierung »UTF-8 (TIA Portal)« (--encoding utf-8) behält jedes Zeichen\n");
    EXPECT_NE(file("w.AWL").find("//  Trigger_Var_Name \"PT_B??dy\"\r\n"), std::string::npos);
    for (const char* value : {"utf-8", "UTF-8"}) {
        SCOPED_TRACE(value);
        r = run({"new-source", "u.AWL", "--encoding", value, "--trigger-tag", "PT_Błędy"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::string u = file("u.AWL");
        EXPECT_EQ(u.substr(0, 21),
                  "\xEF\xBB\xBF"
                  "DATA_BLOCK DB 92\r\n");
        EXPECT_NE(u.find("//  Trigger_Var_Name \"PT_B\xC5\x82\xC4\x99"
                         "dy\"\r\n"),
                  std::string::npos);
    }
    r = run({"new-source", "c.AWL", "--encoding", "windows-1252"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(file("c.AWL").size(), 1092u);

    // Texts of three scripts through a UTF-8 source, the import file and back into a UTF-8
    // source from that list: every character holds.
    const std::string texts[] = {"Błąd łożyska – wał", "Přehřátí čerpadla", "电机过热 𝄞"};
    std::string src = file("u.AWL");
    for (int k = 0; k < 3; ++k) {
        const std::string e = "000" + std::to_string(k + 1);
        const std::string placeholder = "// stoertext " + e + "\r\n";
        src.replace(src.find(placeholder), placeholder.size(), "//" + texts[k] + "\r\n");
    }
    testutil::writeFile(dir.file("pl.AWL"), src);
    r = run({"import", "pl.csv", "pl.AWL"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = run({"export-to-source", "zurueck.AWL", "pl.csv", "--encoding", "utf-8"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string again = file("zurueck.AWL");
    EXPECT_EQ(again.substr(0, 3), "\xEF\xBB\xBF");
    for (int k = 0; k < 3; ++k)
        EXPECT_NE(again.find("   stoer_000" + std::to_string(k + 1) + " : BOOL ; //" + texts[k] + "\r\n"),
                  std::string::npos)
            << texts[k];
    EXPECT_NE(again.find("//  Trigger_Var_Name \"PT_Błędy\"\r\n"), std::string::npos);
    // The same list into Windows-1252: the loss is said, with the way to keep it.
    r = run({"export-to-source", "cp.AWL", "pl.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("zuerst »ł« in Triggervariable; die Kodierung »UTF-8 (TIA Portal)« (--encoding utf-8) "
                         "behält jedes Zeichen"),
              std::string::npos)
        << r.err;
}

TEST_F(Cli, ImportOneAndTwoLanguages) {
    ASSERT_EQ(run({"new-source", "de.AWL", "--ack-hmi", "--ack-plc"}).status, 0);
    std::string en = file("de.AWL");
    en.replace(en.find("\"de-DE\""), 7, "\"en-US\"");
    testutil::writeFile(dir.file("en.AWL"), en);

    Result r = run({"import", "one.csv", "de.AWL"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "---------- AWL-Quelle lesen ------- \nAWL-Quelle gelesen : 16 Meldungen\n"
              "---------- WinCC Flexible Importdatei Schreiben ------- \n"
              "WinCCflexible Import-Datei: 16 Meldungen geschrieben\n");
    const std::string one = file("one.csv");
    EXPECT_EQ(one.substr(0, 2), "\xFF\xFE");
    EXPECT_NE(
        one.find(text::UTF8TOMS16STRING("\"D\"\t\"1\"\t\"Alarms\"\t\"PT_Störmeldungen  1\"\t\"0\"\t"
                                        "\"PT_Quittierung-OP  1\"\t\"0\"\t\"PT_Störmeldungen  1\"\t\"16\"\t\t\"0\"\t"
                                        "\"de-DE=stoertext 0001\"\t\t\"de-DE=\"\r\n")),
        std::string::npos);

    r = run({"import", "two.csv", "de.AWL", "en.AWL", "--class", "Warnings"});
    EXPECT_EQ(r.status, 0);
    const std::string two = file("two.csv");
    EXPECT_NE(two.find(text::UTF8TOMS16STRING("\tHilfetext[de-DE]\tText[en-US]\tFeldinfo[02]\tHilfetext[en-US]\r\n")),
              std::string::npos);
    EXPECT_NE(two.find(text::UTF8TOMS16STRING("\"Warnings\"")), std::string::npos);
    EXPECT_NE(two.find(text::UTF8TOMS16STRING(
                  "\"de-DE=stoertext 0016\"\t\t\"de-DE=\"\t\"en-US=stoertext 0016\"\t\t\"en-US=\"\r\n")),
              std::string::npos);
}

TEST_F(Cli, ImportFailures) {
    // The cause goes to standard error with the summary.
    testutil::writeFile(dir.file("bad.AWL"), "DATA_BLOCK DB 92\r\nVERSION : 0.1\r\nSTRUCT\r\n");
    Result r = run({"import", "x.csv", "bad.AWL"});
    EXPECT_EQ(r.status, 1);
    const std::string cause = "Fehler: END_STRUCT fehlt zum STRUCT in Zeile 3";
    EXPECT_EQ(r.out, "---------- AWL-Quelle lesen ------- \n" + cause + "\nAWL-Quelle lesen mit Fehler beendet\n");
    EXPECT_EQ(r.err, "velkamorin-cli: " + cause + "\nvelkamorin-cli: AWL-Quelle lesen mit Fehler beendet\n");
    EXPECT_FALSE(exists("x.csv"));

    // Without the header block: read with the fields' values, said once.
    testutil::writeFile(
        dir.file("plain.AWL"),
        "DATA_BLOCK DB 92\r\nTITLE = x\r\nVERSION : 0.1\r\nSTRUCT\r\n" + std::string(16 * 0, ' ') +
            [] {
                std::string e;
                for (int k = 0; k < 16; ++k)
                    e += "   a" + std::to_string(k) + " : Bool; // Text " + std::to_string(k) + "\r\n";
                return e;
            }() +
            "END_STRUCT;\r\n");
    r = run({"import", "plain.csv", "plain.AWL", "--first", "101"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "---------- AWL-Quelle lesen ------- \n"
              "Kein VELKAMORIN-Kopf in der AWL-Quelle: gelesen mit den Werten der Felder (Meldenummer ab 1, Sprache "
              "de-DE), Anzahl = gelesene Elemente\n"
              "AWL-Quelle gelesen : 16 Meldungen\n"
              "---------- WinCC Flexible Importdatei Schreiben ------- \n"
              "WinCCflexible Import-Datei: 16 Meldungen geschrieben\n");
    // --first after the source renumbers the alarms it read: its first line is alarm 101.
    EXPECT_NE(file("plain.csv").find(text::UTF8TOMS16STRING("\"D\"\t\"101\"\t\"Alarms\"")), std::string::npos);
    EXPECT_NE(file("plain.csv").find(text::UTF8TOMS16STRING("\"de-DE=Text 8\"")), std::string::npos);

    r = run({"import", "x.csv", "missing.AWL"});
    EXPECT_EQ(r.status, 2);
    expectMissing(r.err, "missing.AWL");
}

/// `ascii` as UTF-16LE with its byte-order mark, as Windows editors save a source.
std::string utf16le(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

/// 1-based number of the line that starts at `pos`.
int lineAt(const std::string& text, std::size_t pos) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
}

// An output never replaces a file that is plainly another kind of the program's files,
// however the source is spelt; any other file is replaced.
TEST_F(Cli, OutputOverAnotherKindOfFileIsRefused) {
    ASSERT_EQ(run({"new-source", "de.AWL"}).status, 0);
    ASSERT_EQ(run({"new-source", "en.AWL", "--language", "en-US"}).status, 0);
    ASSERT_EQ(run({"import", "list.csv", "de.AWL"}).status, 0);
    ASSERT_EQ(run({"tia-sheet", "book.xlsx", "de.AWL"}).status, 0);
    const std::string source = "ist eine AWL-Quelle";
    struct Case {
        std::vector<std::string> args;  ///< the output second
        std::string bytes;              ///< written to the output first; empty: the file made above
        std::string kind;
    };
    const Case cases[] = {
        {{"import", "bom.AWL", "en.AWL"}, "\xEF\xBB\xBF" + file("de.AWL"), source},
        {{"import", "wide.AWL", "en.AWL"}, utf16le("DATA_BLOCK DB 5\r\nTITLE = x\r\nVERSION : 0.1\r\n"), source},
        {{"import", "lower.AWL", "en.AWL"}, "data_block db 5\r\ntitle = x\r\n", source},
        // The forgotten output name, the source opening with a long comment line.
        {{"import", "late.AWL", "en.AWL"}, "//" + std::string(5000, 'c') + "\r\n" + file("de.AWL"), source},
        {{"import", "fb.AWL", "en.AWL"},
         "FUNCTION_BLOCK FB 1\r\nVAR\r\n  a : BOOL;\r\nEND_VAR\r\nBEGIN\r\nEND_FUNCTION_BLOCK\r\n",
         source},
        {{"import", "udt.AWL", "en.AWL"}, "TYPE UDT 1\r\nSTRUCT\r\n  a : BOOL;\r\nEND_STRUCT;\r\nEND_TYPE\r\n", source},
        {{"tia-sheet", "fc.AWL", "en.AWL"},
         "\xEF\xBB\xBF"
         "function FC 3 : VOID\r\nBEGIN\r\nEND_FUNCTION\r\n",
         source},
        {{"new-source", "list.csv"}, "", "ist eine Alarmliste"},
        {{"new-source", "book.xlsx"}, "", "ist eine TIA-Tabelle (Arbeitsmappe)"},
        {{"import", "book.xlsx", "de.AWL"}, "", "ist eine TIA-Tabelle (Arbeitsmappe)"},
    };
    for (const auto& c : cases) {
        const std::string& output = c.args[1];
        SCOPED_TRACE(c.args[0] + " " + output);
        if (!c.bytes.empty()) testutil::writeFile(dir.file(output), c.bytes);
        const std::string before = file(output);
        const int entries = testutil::countEntries(dir.path());
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "velkamorin-cli: Ausgabe »" + output + "« " + c.kind + ": Abbruch\n");
        EXPECT_TRUE(file(output) == before);
        EXPECT_EQ(testutil::countEntries(dir.path()), entries);
    }
    // A plain text is no file of this program: replaced by the import file.
    testutil::writeFile(dir.file("notes.txt"), "Stoermeldungen Halle 2\r\n");
    const Result r = run({"import", "notes.txt", "de.AWL"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(file("notes.txt") == file("list.csv"));
}

// A source the reader cannot take ends the read with its reason, the line where it has one,
// and nothing is written.
TEST_F(Cli, UnreadableSourceNamesItsReason) {
    ASSERT_EQ(run({"new-source", "de.AWL"}).status, 0);
    const std::string de = file("de.AWL");
    const std::size_t firstElement = de.find("   stoer_");
    const std::size_t end = de.find("  END_STRUCT");
    ASSERT_NE(firstElement, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const auto header = [&](const std::string& key, const std::string& value) {
        std::string s = de;
        const std::size_t at = s.find("//  " + key + " ");
        EXPECT_NE(at, std::string::npos) << key;
        const std::size_t from = at + 5 + key.size();
        s.replace(from, s.find("\r\n", from) - from, value);
        return s;
    };
    const std::string count = "Zeile " + std::to_string(lineAt(de, de.find("//  Meldungsanzahl")));
    std::string binary =
        "\x7F"
        "ELF\x02\x01\x01";
    for (int i = 0; i < 1024; ++i) binary += static_cast<char>(i * 37);
    ASSERT_EQ(run({"tia-sheet", "book.xlsx", "de.AWL"}).status, 0);
    struct Case {
        std::string name;
        std::string bytes;  ///< empty with a name ending in .xlsx: the workbook made above
        std::string cause;
    };
    const Case cases[] = {
        {"long.AWL",
         de.substr(0, firstElement) + "   lang : BOOL ; // " + std::string(1 << 20, 'x') + "\r\n" +
             de.substr(firstElement),
         "Fehler Zeile " + std::to_string(lineAt(de, firstElement)) + ": Zeile länger als 64 KiB: keine AWL-Quelle"},
        {"zero.AWL", header("Meldungsanzahl", "0"), "Fehler " + count + ": Meldungsanzahl 0 außerhalb 16 .. 10000"},
        {"negative.AWL", header("Meldungsanzahl", "-16"),
         "Fehler " + count + ": Meldungsanzahl -16 außerhalb 16 .. 10000"},
        {"huge.AWL", header("Meldungsanzahl", "99999999999999999999"),
         "Fehler " + count + ": Meldungsanzahl 99999999999999999999 ist keine ganze Zahl (-2147483648 .. 2147483647)"},
        {"extra.AWL", de.substr(0, end) + "   stoer_0017 : BOOL ; // eine zu viel\r\n" + de.substr(end),
         "Fehler Zeile " + std::to_string(lineAt(de, end)) +
             ": mehr Elemente als Meldungsanzahl 16 (1 weitere, Quittierelemente wären ebenso viele)"},
        {"empty.AWL", "", "Fehler: die Datei ist leer"},
        {"notes.AWL", "Hallo Welt\nzweite Zeile\n", "Fehler: DATA_BLOCK fehlt: keine AWL-Quelle"},
        {"binary.AWL", binary, "Fehler: DATA_BLOCK fehlt: keine AWL-Quelle"},
        {"book.xlsx", "", "Fehler: eine Arbeitsmappe (.xlsx), keine AWL-Quelle"},
        {"cut.AWL", de.substr(0, de.find("//  Meldenummer-Start")),
         "Fehler: die AWL-Quelle endet im VELKAMORIN-Kopf: »Meldenummer-Start« fehlt"},
        {"word.AWL", header("Meldenummer-Start", "eins"),
         "Fehler Zeile " + std::to_string(lineAt(de, de.find("//  Meldenummer-Start"))) +
             ": »Meldenummer-Start« ohne Zahl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.name.ends_with(".xlsx")) testutil::writeFile(dir.file(c.name), c.bytes);
        const Result r = run({"import", "o.csv", c.name});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "velkamorin-cli: " + c.cause + "\nvelkamorin-cli: AWL-Quelle lesen mit Fehler beendet\n");
        EXPECT_FALSE(exists("o.csv"));
    }
}

// The generator refuses what its own reader would refuse, with the field's message.
TEST_F(Cli, NewSourceRefusesValuesOutOfRange) {
    const std::string first = "Meldenummer (Anfang) »";
    const std::string firstRange = "«: Integer-Zahl 1 .. 2147483647 erforderlich";
    const std::string countRange = "«: 16 .. 10000 erforderlich, ein Vielfaches von 16";
    struct Case {
        std::vector<std::string> options;
        std::string err;
    };
    // A first number that cannot be generated is refused as its field is left: the option says so.
    const Case cases[] = {
        {{"--first", "abc"}, "--first abc: " + first + "abc" + firstRange},
        {{"--first", ""}, "--first: " + first + firstRange},
        {{"--first", "5x"}, "--first 5x: " + first + "5x" + firstRange},
        {{"--first", "-1"}, "--first -1: " + first + "-1" + firstRange},
        {{"--first", "2147483647"},
         "--first 2147483647: " + first + "2147483647« mit 16 Meldungen: die letzte Meldenummer läge über 2147483647"},
        {{"--first", "2147483632", "--ack-write-bit", "32", "--count", "32"},
         first + "2147483632« mit 32 Meldungen: die letzte Meldenummer läge über 2147483647"},
        {{"--count", "0"}, "Anzahl Meldungen »0" + countRange},
        {{"--count", "-16"}, "Anzahl Meldungen »-16" + countRange},
        {{"--db", "-1"}, "DB-Nr »-1«: eine Zahl 1 .. 65535 erforderlich"},
        {{"--db", "99999999999"}, "DB-Nr »99999999999«: eine Zahl 1 .. 65535 erforderlich"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"new-source", "n.AWL"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(c.options[0] + " '" + c.options[1] + "'");
        const Result r = run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "velkamorin-cli: " + c.err + "\n");
        EXPECT_FALSE(exists("n.AWL"));
    }
    // The highest first number that still fits is taken.
    EXPECT_EQ(run({"new-source", "top.AWL", "--first", "2147483632"}).status, 0);
    EXPECT_NE(file("top.AWL").find("//  Meldenummer-Start 2147483632\r\n"), std::string::npos);

    ASSERT_EQ(run({"new-source", "en.AWL", "--language", "en-US"}).status, 0);
    const std::string en = file("en.AWL");
    EXPECT_NE(en.find("//  Sprache \"en-US\"\r\n"), std::string::npos);
    EXPECT_EQ(en.find("de-DE"), std::string::npos);
}

// What the sources hold reaches the import file whole, or the import stops and says why.
TEST_F(Cli, ImportKeepsEverythingTheSourcesHold) {
    ASSERT_EQ(run({"new-source", "de16.AWL"}).status, 0);
    ASSERT_EQ(run({"new-source", "en10000.AWL", "--language", "en-US", "--ack-write-bit", "10000", "--count", "10000"})
                  .status,
              0);
    Result r = run({"import", "o.csv", "en10000.AWL", "de16.AWL"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "velkamorin-cli: Fehler: die Quelle reicht bis Meldung 16, die zuvor gelesenen Quellen bis 10000: "
              "Quellen einer Liste haben gleich viele Meldungen, nicht übernommen\n"
              "velkamorin-cli: AWL-Quelle lesen mit Fehler beendet\n");
    EXPECT_FALSE(exists("o.csv"));

    // A double quote in the tag: doubled in the source's header, read back as one.
    r = run({"new-source", "q.AWL", "--trigger-tag", "a\"b"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(file("q.AWL").find("//  Trigger_Var_Name \"a\"\"b\"\r\n"), std::string::npos);
    r = run({"import", "q.csv", "q.AWL"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(file("q.csv").find(text::UTF8TOMS16STRING("\"D\"\t\"1\"\t\"Alarms\"\t\"a\"b\"\t\"0\"\t")),
              std::string::npos);

    // The block line in lower case, its address too.
    std::string src = file("de16.AWL");
    src.replace(src.find("DATA_BLOCK DB 92"), 16, "data_block db 92");
    testutil::writeFile(dir.file("lower.AWL"), src);
    r = run({"import", "l.csv", "lower.AWL"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("AWL-Quelle gelesen : 16 Meldungen\n"), std::string::npos) << r.out;

    // END_STRUCT in a comment is text, not the end of the elements.
    src = file("de16.AWL");
    src.replace(src.find("// stoertext 0001"), 17, "// END_STRUCT ; Motor");
    testutil::writeFile(dir.file("comment.AWL"), src);
    r = run({"import", "c.csv", "comment.AWL"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("AWL-Quelle gelesen : 16 Meldungen\n"), std::string::npos);
    const std::string written = file("c.csv");
    EXPECT_NE(written.find(text::UTF8TOMS16STRING("\"de-DE=END_STRUCT ; Motor\"")), std::string::npos);
    EXPECT_NE(written.find(text::UTF8TOMS16STRING("\"de-DE=stoertext 0016\"")), std::string::npos);
}

// Options stand before the source they are meant for; every value given holds in the output
// or ends the command with its reason.
TEST_F(Cli, OptionsApplyBetweenTheSources) {
    const auto plain = [](const std::string& prefix) {
        std::string e = "DATA_BLOCK DB 92\r\nTITLE = x\r\nVERSION : 0.1\r\nSTRUCT\r\n";
        for (int k = 0; k < 16; ++k)
            e += "   a" + std::to_string(k) + " : Bool; // " + prefix + std::to_string(k) + "\r\n";
        return e + "END_STRUCT;\r\n";
    };
    testutil::writeFile(dir.file("de.AWL"), plain("Text "));
    testutil::writeFile(dir.file("en.AWL"), plain("text "));
    ASSERT_EQ(run({"new-source", "h.AWL"}).status, 0);
    const auto line = [](const std::string& fields) { return text::UTF8TOMS16STRING("\"D\"\t" + fields); };
    struct Case {
        const char* what;
        std::vector<std::string> args;  ///< after "import o.csv"
        int status;
        std::string err;                 ///< the whole of standard error
        std::vector<std::string> lines;  ///< pieces of the import file, UTF-8
    };
    const Case cases[] = {
        {"a language before each source",
         {"--language", "de-DE", "de.AWL", "--language", "en-US", "en.AWL"},
         0,
         "",
         {"\"1\"\t\"Alarms\"\t\"PT_Störmeldungen  1\"\t\"0\"\t\t\t\t\t\t\"0\"\t\"de-DE=Text 8\"\t\t\"de-DE=\"\t\"en-US=text 8\""}},
        {"parameters of a block without the header block",
         {"--first", "101", "--class", "Warnungen", "--trigger-tag", "T", "--ack-hmi", "--ack-read-tag", "Q", "de.AWL"},
         0,
         "",
         {"\"101\"\t\"Warnungen\"\t\"T\"\t\"0\"\t\"Q\"\t\"0\"\t\t\t\t\"0\"\t\"de-DE=Text 8\""}},
        {"a value the header block gives as well", {"--language", "de-DE", "--db", "92", "h.AWL"}, 0, "", {}},
        {"two sources of one language",
         {"de.AWL", "en.AWL"},
         1,
         "velkamorin-cli: Fehler: »en.AWL« und »de.AWL« haben beide die Sprache de-DE: eine Quelle je Sprache\n",
         {}},
        {"a class the header block replaces",
         {"--class", "Warnungen", "h.AWL"},
         1,
         "velkamorin-cli: --class Warnungen vor »h.AWL«: die Quelle setzt »Alarms«; die Option nach der Quelle "
         "angeben\n",
         {}},
        {"a block other than the one named",
         {"--db", "93", "h.AWL"},
         1,
         "velkamorin-cli: --db 93: »h.AWL« enthält keinen solchen Baustein, gelesen ist »DB 92«\n",
         {}},
        {"a language after the sources, where it holds nowhere",
         {"de.AWL", "--language", "en-US"},
         1,
         "velkamorin-cli: --language en-US nach der letzten Quelle wirkt nicht mehr: die Texte sind unter ihrer "
         "Sprache gelesen; die Option vor die Quelle stellen\n",
         {}},
        {"the language and the block read, given again after them",
         {"--language", "en-US", "de.AWL", "--language", "en-US", "--db", "DB 92"},
         0,
         "",
         {"\"1\"\t\"Alarms\"\t\"PT_Störmeldungen  1\"\t\"0\"\t\t\t\t\t\t\"0\"\t\"en-US=Text 8\""}},
        {"an acknowledgement the header block switches off",
         {"--ack-hmi", "h.AWL"},
         1,
         "velkamorin-cli: --ack-hmi vor »h.AWL«: die Quelle setzt Quittieren aus HMI aus; die Option nach der "
         "Quelle angeben\n",
         {}},
        {"a count after the source beyond its alarms",
         {"h.AWL", "--count", "32"},
         1,
         "velkamorin-cli: Die gelesenen Quellen enthalten 16 Meldungen, die Anzahl 32 ginge darüber hinaus (Zeilen "
         "ohne Meldung): Abbruch\n",
         {}},
        {"the same after the sources",
         {"h.AWL", "--class", "Warnungen", "--first", "7"},
         0,
         "",
         {"\"7\"\t\"Warnungen\"\t"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"import", "o.csv"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = run(args);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        EXPECT_EQ(r.err, c.err);
        if (c.status != 0) {
            EXPECT_FALSE(exists("o.csv"));
            continue;
        }
        const std::string written = file("o.csv");
        for (const std::string& piece : c.lines) EXPECT_NE(written.find(line(piece)), std::string::npos) << piece;
        std::remove(dir.file("o.csv").c_str());
    }
}

/// A data block as TIA Portal exports it: a UDT used twice, a STRUCT with a WORD among its
/// BOOLs, an array; UTF-8 with byte-order mark.
const std::string TIA_BLOCK =
    "\xEF\xBB\xBF"
    "TYPE \"UDT_Pumpe\"\r\nVERSION : 0.1\r\n   STRUCT\r\n      Stoerung : Bool;   // St\xC3\xB6rung\r\n"
    "      Laeuft : Bool;   // l\xC3\xA4uft\r\n      Drehzahl : Int;\r\n   END_STRUCT;\r\n\r\nEND_TYPE\r\n\r\n"
    "DATA_BLOCK \"DB_Alarme\"\r\n{ S7_Optimized_Access := 'FALSE' }\r\nVERSION : 0.1\r\nNON_RETAIN\r\n   STRUCT \r\n"
    "      Band : Struct   // F\xC3\xB6rderband\r\n"
    "         Stau { ExternalAccessible := 'False'} : Bool;   // Stau am Band\r\n"
    "         Zaehler : Word;\r\n         Riss : Bool := TRUE;   // Bandriss\r\n      END_STRUCT;\r\n"
    "      Station : Array[1..3] of Bool;   // Station\r\n      Pumpe1 : \"UDT_Pumpe\";   // Pumpe 1\r\n"
    "      Pumpe2 : \"UDT_Pumpe\";\r\n   END_STRUCT;\r\n\r\n\r\nBEGIN\r\n   Band.Riss := FALSE;\r\n\r\nEND_DATA_BLOCK\r\n";

// Each BOOL on the bit STEP 7 gives it: worked out by hand, Band.Stau 0.0, Band.Riss 4.0 (after
// the WORD at 2.0), Station 6.0 to 6.2, Pumpe1 8.0 and 8.1 (its INT at 10.0), Pumpe2 12.0 and
// 12.1. The trigger bit is 8 × byte + bit with the bytes of each word swapped, the alarm number
// one more.
TEST_F(Cli, ATiaBlockWithStructsAndUdtsAsImportFileAndSheet) {
    testutil::writeFile(dir.file("DB_Alarme.db"), TIA_BLOCK);
    const struct {
        int number, bit;
        const char *text, *name;
    } alarms[] = {{9, 8, "Stau am Band", "Band.Stau"},        {41, 40, "Bandriss", "Band.Riss"},
                  {57, 56, "Station 1", "Station_1"},         {58, 57, "Station 2", "Station_2"},
                  {59, 58, "Station 3", "Station_3"},         {73, 72, "Pumpe 1 Störung", "Pumpe1.Stoerung"},
                  {74, 73, "Pumpe 1 läuft", "Pumpe1.Laeuft"}, {105, 104, "Pumpe2 Störung", "Pumpe2.Stoerung"},
                  {106, 105, "Pumpe2 läuft", "Pumpe2.Laeuft"}};
    Result r = run({"import", "o.csv", "DB_Alarme.db"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "---------- AWL-Quelle lesen ------- \n"
              "Kein VELKAMORIN-Kopf in der AWL-Quelle: gelesen mit den Werten der Felder (Meldenummer ab 1, Sprache "
              "de-DE), Anzahl = gelesene Elemente\n"
              "9 Meldungen in 112 Bits (ganze Worte ab 0.0): die 103 übrigen Bits sind keine BOOL-Elemente und "
              "bekommen keine Zeile\n"
              "AWL-Quelle gelesen : 9 Meldungen\n"
              "---------- WinCC Flexible Importdatei Schreiben ------- \n"
              "WinCCflexible Import-Datei: 9 Meldungen geschrieben\n");
    const std::string import = file("o.csv");
    std::string lines;
    for (const auto& a : alarms)
        lines += "\"D\"\t\"" + std::to_string(a.number) + "\"\t\"Alarms\"\t\"PT_Störmeldungen  1\"\t\"" +
                 std::to_string(a.bit) + "\"\t\t\t\t\t\t\"0\"\t\"de-DE=" + a.text + "\"\t\t\"de-DE=\"\r\n";
    EXPECT_EQ(import.substr(import.size() - text::UTF8TOMS16STRING(lines).size()), text::UTF8TOMS16STRING(lines));

    r = run({"tia-sheet", "o.xlsx", "DB_Alarme.db"});
    ASSERT_EQ(r.status, 0) << r.err;
    const testutil::ReadSheet sheet = testutil::readSheet(file("o.xlsx"));
    ASSERT_EQ(sheet.alarms.size(), std::size(alarms));
    std::vector<std::string> names;
    for (std::size_t i = 0; i < sheet.alarms.size(); ++i) {
        EXPECT_EQ(sheet.alarms[i].id, alarms[i].number);
        EXPECT_EQ(sheet.alarms[i].triggerBit, alarms[i].bit);
        EXPECT_EQ(sheet.alarms[i].texts, std::vector<std::string>{alarms[i].text});
        names.emplace_back(alarms[i].name);
    }
    EXPECT_EQ(testutil::sheetColumn(dir.file("o.xlsx"), 1), names);

    // Compared with the list made from it, the block is in step: the bits that are no alarm
    // are on neither side.
    r = run({"compare", "o.csv", "DB_Alarme.db"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(r.out.ends_with("Abgleich: in Übereinstimmung (9 Meldungen)\n")) << r.out;
    r = run({"compare", "o.xlsx", "DB_Alarme.db"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;

    // The program's own flat block keeps the names it always had.
    ASSERT_EQ(run({"new-source", "flach.AWL"}).status, 0);
    ASSERT_EQ(run({"tia-sheet", "flach.xlsx", "flach.AWL"}).status, 0);
    EXPECT_EQ(testutil::sheetColumn(dir.file("flach.xlsx"), 1).front(), "Meldung_1");
}

TEST_F(Cli, DataBlocksRefusedOrChosenWithTheirCause) {
    const auto block = [](const std::string& id, const std::string& comment) {
        return "DATA_BLOCK " + id + "\r\nTITLE =\r\nVERSION : 0.1\r\n  STRUCT\r\n   a : BOOL ; //" + comment +
               "\r\n  END_STRUCT ;\r\nBEGIN\r\nEND_DATA_BLOCK\r\n";
    };
    testutil::writeFile(dir.file("zwei.AWL"), block("DB 10", "zehn") + block("DB 11", "elf"));
    testutil::writeFile(dir.file("opt.db"),
                        "DATA_BLOCK \"DB_A\"\r\n{ S7_Optimized_Access := 'TRUE' }\r\nVERSION : "
                        "0.1\r\n   VAR\r\n      a : Bool;\r\n   END_VAR\r\nBEGIN\r\nEND_DATA_BLOCK\r\n");
    testutil::writeFile(dir.file("text_nul.AWL"), block("DB 3", std::string("Te\0xt", 5)));
    const std::string failed = "velkamorin-cli: AWL-Quelle lesen mit Fehler beendet\n";
    struct Case {
        std::vector<std::string> args;  ///< after "import o.csv"
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"zwei.AWL"},
         1,
         "velkamorin-cli: Fehler: 2 Datenbausteine in der Quelle, DB-Nr »92« nennt keinen davon; einen in DB-Nr "
         "angeben:\nvelkamorin-cli:   DB 10 (Zeile 1): 1 BOOL\nvelkamorin-cli:   DB 11 (Zeile 9): 1 BOOL\n" +
             failed},
        {{"--db", "11", "zwei.AWL"}, 0, ""},
        {{"--db", "DB 10", "zwei.AWL"}, 0, ""},
        {{"opt.db"},
         1,
         "velkamorin-cli: Fehler Zeile 2: \"DB_A\" hat optimierten Zugriff (S7_Optimized_Access := 'TRUE'): seine "
         "Bits haben keine feste Adresse, eine Triggervariable kann sie nicht angeben. Weiter: im TIA Portal in den "
         "Eigenschaften des Bausteins »Optimierter Bausteinzugriff« ausschalten (Standardzugriff) und die Quelle neu "
         "erzeugen, oder für die Meldungen ein Word-Array als Triggervariable anlegen\n" +
             failed},
        // Written, but not whole: the text lost a character no output can hold. ("nul" alone
        // would be a device on Windows.)
        {{"text_nul.AWL"},
         1,
         "velkamorin-cli: 1 NUL-Zeichen (0x00) in Texten ausgelassen, keine Ausgabe kann sie halten, zuerst Zeile "
         "5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back() + " " + c.args.front());
        std::vector<std::string> args = {"import", "o.csv"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = run(args);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_EQ(r.err, c.err);
    }
    // The block the field names is the one read.
    ASSERT_EQ(run({"import", "o.csv", "--db", "11", "zwei.AWL"}).status, 0);
    EXPECT_NE(file("o.csv").find(text::UTF8TOMS16STRING("\"de-DE=elf\"")), std::string::npos);
}

// Open in the import writer: a trigger start bit whose last bit lies past 2^31-1, and a
// second source with more alarms than the first, are refused before anything is written.
TEST_F(Cli, ImportRefusesBitsPastTheRangeAndSourcesOfOtherCounts) {
    ASSERT_EQ(run({"new-source", "de16.AWL"}).status, 0);
    ASSERT_EQ(run({"new-source", "en10000.AWL", "--language", "en-US", "--ack-write-bit", "10000", "--count", "10000"})
                  .status,
              0);
    Result r = run({"import", "o.csv", "de16.AWL", "--trigger-bit", "2147483640"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.err.find("2147483640"), std::string::npos) << r.err;
    EXPECT_FALSE(exists("o.csv"));

    r = run({"import", "o.csv", "de16.AWL", "en10000.AWL"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.err.find("10000"), std::string::npos) << r.err;
    EXPECT_FALSE(exists("o.csv"));
}

TEST_F(Cli, AnalyseReportsTheExport) {
    using exportfixture::Alarm;
    std::vector<Alarm> alarms;
    for (int i = 1; i <= 64; ++i)
        alarms.push_back(Alarm(i, "T", i - 1).read("H", i - 1).text("de-DE=Text " + std::to_string(i)));
    testutil::writeFile(dir.file("e.txt"), exportfixture::utf16File(exportfixture::exportLines(alarms, {"de-DE"})));
    const Result r = run({"analyse", "e.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "---------- WinCC-Exportdatei lesen ------- \n"
              "Start ..\n"
              "WinCC flexible Exportdatei gelesen : 64 Meldungen\n"
              "Analyse ..\n"
              "1 unterschiedliche Sprachen\n"
              "de-DE: 64 Meldetexte\n"
              "Ergebnis: --------------------------\n"
              "1 Triggervariablen     :\n"
              " \"T\" bei Meldenummern [1 ..64] und Bits [0 ..63]\n"
              "1 Quittiervar.Lesen    :\n"
              " \"H\" bei Meldenummern [1 ..64] und Bits [0 ..63]\n"
              "Fazit: ----\n"
              "Block 1: Triggervariable keine Quittierung aus AG," +
                  std::string(10, ' ') +
                  " H\n"
                  "Trigger: \"T\" Länge Bereich 64 Gesamt 64 Quittier.Lesen \"H\"  Bereich 64\n"
                  "Plausibilitätscheck fertig ----\n");

    // A text in a column the column line does not name: read without it, said once, exit 1.
    alarms[3].texts.push_back("en-US=x");
    alarms[5].texts.push_back("en-US=y");
    testutil::writeFile(dir.file("extra.txt"), exportfixture::utf16File(exportfixture::exportLines(alarms, {"de-DE"})));
    const Result extra = run({"analyse", "extra.txt"});
    EXPECT_EQ(extra.status, 1);
    EXPECT_TRUE(
        extra.out.ends_with("Plausibilitätscheck fertig ----\n"
                            "2 Felder ohne benannte Spalte nicht übernommen, zuerst Zeile 9\n"))
        << extra.out;
    EXPECT_EQ(extra.err, "velkamorin-cli: 2 Felder ohne benannte Spalte nicht übernommen, zuerst Zeile 9\n");

    // Inconsistent languages (no column line: the texts are the run after "Protokolliert"): no
    // suggestion, exit 1.
    alarms[5].texts.pop_back();
    std::vector<std::string> noColumnLine = exportfixture::exportLines(alarms, {"de-DE"});
    noColumnLine.erase(noColumnLine.begin() + 4);
    testutil::writeFile(dir.file("bad.txt"), exportfixture::utf16File(noColumnLine));
    const Result bad = run({"analyse", "bad.txt"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("unterschiedliche Anzahl der Sprachen in den Zeilen\n"
                           "unterschiedliche Sprachen in gleichen Spalten\n"
                           " die Erstellung eines Vorschlags ist nicht möglich\n"),
              std::string::npos);
    EXPECT_EQ(bad.err,
              "velkamorin-cli: unterschiedliche Anzahl der Sprachen in den Zeilen\n"
              "velkamorin-cli: unterschiedliche Sprachen in gleichen Spalten\n"
              "velkamorin-cli:  die Erstellung eines Vorschlags ist nicht möglich\n");
}

TEST_F(Cli, AnalyseTakesEveryFormOfListAndFailsOnWhatItCannotRead) {
    using exportfixture::Alarm;
    using exportfixture::Form;
    std::vector<Alarm> alarms;
    for (int i = 1; i <= 16; ++i) alarms.push_back(Alarm(i, "T", i - 1).text("de-DE=Störung " + std::to_string(i)));
    const std::vector<std::string> lines = exportfixture::exportLines(alarms, {"de-DE"});
    // Alarm numbers up to 2^31 - 1, as the writers write them.
    std::vector<std::string> beyond = lines;
    beyond.push_back(exportfixture::alarmLine(Alarm(10001, "T", 16).text("de-DE=x")));
    beyond.push_back(exportfixture::alarmLine(Alarm(2147483647, "T", 17).text("de-DE=y")));
    std::vector<std::string> below = lines;
    below.push_back(exportfixture::alarmLine(Alarm(0, "T", 16).text("de-DE=x")));
    below.push_back(exportfixture::alarmLine(Alarm(-5, "T", 17).text("de-DE=y")));
    std::vector<std::string> twice = lines;
    twice.push_back(exportfixture::alarmLine(Alarm(1, "T", 0).text("de-DE=z")));
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0", 29);
    const struct {
        const char* what;
        std::string bytes;
        int status;
        std::string out;  ///< a line standard output holds
        std::string err;  ///< standard error, empty for none
    } cases[] = {
        {"UTF-8 without BOM", exportfixture::encoded(lines, Form::Utf8), 0, "de-DE: 16 Meldetexte\n", ""},
        {"UTF-16BE with BOM", exportfixture::encoded(lines, Form::Utf16BeBom), 0, "de-DE: 16 Meldetexte\n", ""},
        {"a PNG image", png, 1, "Keine Alarmliste: keine Textdatei\n",
         "velkamorin-cli: Keine Alarmliste: keine Textdatei\n"
         "velkamorin-cli: WinCC flexible Exportdatei lesen mit Fehler beendet: keine Alarmliste\n"},
        {"numbers up to 2^31 - 1", exportfixture::utf16File(beyond), 0,
         " \"T\" bei Meldenummern [1 ..2147483647] und Bits [0 ..17]\n", ""},
        {"numbers below 1", exportfixture::utf16File(below), 1,
         "2 Alarmzeilen mit Meldenummer außerhalb 1 .. 2147483647 nicht gelesen, zuerst Zeile 22\n",
         "velkamorin-cli: 2 Alarmzeilen mit Meldenummer außerhalb 1 .. 2147483647 nicht gelesen, zuerst Zeile 22\n"},
        {"a number twice", exportfixture::utf16File(twice), 1,
         "1 Alarmzeilen mit schon gelesener Meldenummer ersetzen die frühere, zuerst Meldung 1\n",
         "velkamorin-cli: 1 Alarmzeilen mit schon gelesener Meldenummer ersetzen die frühere, zuerst Meldung 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testutil::writeFile(dir.file("list.txt"), c.bytes);
        const Result r = run({"analyse", "list.txt"});
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(Cli, ListsOfOtherToolsAndTheirLosses) {
    using exportfixture::Alarm;
    const std::string fixed =
        "\tMeldenummer\tMeldeklasse\tTrigger-Variable\tBitnummer Trigger-Variable\tQuittiervariable Lesen\t"
        "Bit Quittiervariable Lesen\tQuittiervariable Schreiben\tBit Quittiervariable Schreiben\tMeldegruppe\t"
        "Protokolliert";
    // A spreadsheet's "Unicode text" in UTF-8: nothing quoted.
    std::string unquoted = "//Meldetyp" + fixed + "\tText[de-DE]\n";
    for (int n = 1; n <= 16; ++n)
        unquoted += "D\t" + std::to_string(n) + "\tAlarms\tT\t" + std::to_string(n - 1) + "\t\t\t\t\t\t0\tde-DE=Öl " +
                    std::to_string(n) + "\n";
    // This program's own import file: a triple of columns per language.
    std::string triples = "//Meldetyp" + fixed +
                          "\tText[de-DE]\tFeldinfo[01]\tHilfetext[de-DE]\tText[en-US]\tFeldinfo[02]\tHilfetext[en-US]";
    std::vector<std::string> tripleLines = {triples};
    for (int n = 1; n <= 16; ++n)
        tripleLines.push_back("\"D\"\t\"" + std::to_string(n) + "\"\t\"Alarms\"\t\"T\"\t\"" + std::to_string(n - 1) +
                              "\"\t\t\t\t\t\t\"0\"\t\"de-DE=Text\"\t\t\"de-DE=\"\t\"en-US=text\"\t\t\"en-US=\"");
    // 625 trigger tags, one alarm each.
    std::vector<Alarm> many;
    for (int n = 1; n <= 625; ++n) {
        std::string tag = std::to_string(n);
        tag.insert(0, 1, 'T');  // no "literal" + temporary: gcc 12 -O3 warns -Wrestrict falsely there
        many.push_back(Alarm(n, tag, 0).text("de-DE=x"));
    }
    // Two classes in one block.
    std::vector<Alarm> classes;
    for (int n = 1; n <= 16; ++n) {
        classes.push_back(Alarm(n, "T", n - 1).text("de-DE=x"));
        if (n > 12) classes.back().cls = "Warnings";
    }
    const struct {
        const char* what;
        std::string bytes;
        int status;
        std::string out;  ///< a line standard output holds
        std::string err;
        std::vector<std::string> more = {};  ///< further arguments
    } cases[] = {
        {"unquoted UTF-8", unquoted, 0, "de-DE: 16 Meldetexte\n", ""},
        {"column triples",
         exportfixture::utf16File(tripleLines),
         0,
         "2 unterschiedliche Sprachen\nde-DE: 16 Meldetexte\nen-US: 16 Meldetexte\n",
         "",
         {"--pick-language", "en-US"}},
        {"625 trigger tags", exportfixture::utf16File(exportfixture::exportLines(many, {"de-DE"})), 1,
         "Zu viele Triggervariablen: maximal 100 erfasst; 525 weitere mit 525 Meldungen nicht erfasst, zuerst "
         "Meldung 101\n",
         "velkamorin-cli: Zu viele Triggervariablen: maximal 100 erfasst; 525 weitere mit 525 Meldungen nicht "
         "erfasst, zuerst Meldung 101\n"
         "velkamorin-cli: Export-Datei nicht vollständig gelesen: Zu viele Triggervariablen: maximal 100 erfasst; 525 "
         "weitere mit 525 Meldungen nicht erfasst, zuerst Meldung 101\n"},
        // The source carries the block's class; the others stay in the list, said in one note.
        {"two classes in the block", exportfixture::utf16File(exportfixture::exportLines(classes, {"de-DE"})), 0,
         "AWL-Quelle erzeugt\nOhne Platz in der AWL-Quelle, bleibt in der Alarmliste (»Liste aktualisieren« behält "
         "es): eigene Meldeklasse (die Quelle trägt »Alarms«) bei 4 Meldungen, zuerst Meldung 13\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testutil::writeFile(dir.file("list.txt"), c.bytes);
        std::vector<std::string> args = {"export-to-source", "out.AWL", "list.txt", "--pick-trigger", "1"};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const Result r = run(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_LT(std::count(r.out.begin(), r.out.end(), '\n'), 625);  // never a line per alarm
        EXPECT_EQ(r.err, c.err);
        std::remove(dir.file("out.AWL").c_str());
    }
}

TEST_F(Cli, ExportToSourcePlacesTextsByBitAndWantsTheTriggerTag) {
    using exportfixture::Alarm;
    // Alarms 1-8 on bits 8-15, 17-24 on bits 0-7.
    std::vector<Alarm> alarms;
    for (int n = 1; n <= 8; ++n) alarms.push_back(Alarm(n, "W", n + 7).text("de-DE=Bit " + std::to_string(n + 7)));
    for (int n = 17; n <= 24; ++n) alarms.push_back(Alarm(n, "W", n - 17).text("de-DE=Bit " + std::to_string(n - 17)));
    testutil::writeFile(dir.file("w.txt"), exportfixture::utf16File(exportfixture::exportLines(alarms, {"de-DE"})));
    Result r = run({"export-to-source", "w.AWL", "w.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Meldenummern der Quelle weichen von der Liste ab: 16 Meldungen, zuerst Meldung 1 (in der "
                         "Quelle 9)\n"),
              std::string::npos);
    const std::string src = file("w.AWL");
    EXPECT_NE(src.find("   stoer_0009 : BOOL ; //Bit 8\r\n"), std::string::npos);
    EXPECT_NE(src.find("   stoer_0001 : BOOL ; //Bit 0\r\n"), std::string::npos);

    // Two trigger tags and only the language: no source; the command line names the option that
    // makes the choice, and the entries to choose from.
    for (int n = 101; n <= 116; ++n) alarms.push_back(Alarm(n, "V", n - 101).text("de-DE=v"));
    testutil::writeFile(dir.file("two.txt"), exportfixture::utf16File(exportfixture::exportLines(alarms, {"de-DE"})));
    r = run({"export-to-source", "two.AWL", "two.txt", "--pick-language", "de-DE"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "velkamorin-cli: Triggervariable nicht gewählt: »--pick-trigger N« angeben; zur Wahl: 1 »W«, 2 "
              "»V«\n");
    EXPECT_TRUE(r.out.ends_with("Plausibilitätscheck fertig ----\n")) << r.out;  // nothing generated
    EXPECT_FALSE(exists("two.AWL"));
    // Picked, the source is written whole; the other tag's alarms, which belong to a source of
    // their own, are noted: exit 0.
    r = run({"export-to-source", "two.AWL", "two.txt", "--pick-trigger", "V"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("AWL-Quelle erzeugt\n16 Meldungen anderer Triggervariablen nicht in der Quelle, zuerst "
                         "Meldung 1\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(file("two.AWL").find("   stoer_0101 : BOOL ; //v\r\n"), std::string::npos);
}

TEST_F(Cli, ExportToSourceAndBack) {
    using exportfixture::Alarm;
    std::vector<Alarm> alarms;
    for (int i = 1; i <= 16; ++i) {
        Alarm a(i, "PT_Alarme", i - 1);
        a.write("PT_Alarme", i + 15);
        if (i != 12)
            a.text("de-DE=Motor " + std::to_string(i) + " gestört");
        else
            a.text("de-DE=");
        a.text("en-US=Motor " + std::to_string(i) + " fault");
        alarms.push_back(a);
    }
    testutil::writeFile(dir.file("e.txt"),
                        exportfixture::utf16File(exportfixture::exportLines(alarms, {"de-DE", "en-US"})));

    // The picks in the command line's own words: which option to give, and for an entry the
    // list does not hold, what it does hold, with the numbers that name them.
    const struct {
        std::vector<std::string> picks;
        int status;
        std::string err;
    } picks[] = {
        {{},
         1,
         "velkamorin-cli: Sprache nicht gewählt: »--pick-language CODE« angeben; zur Wahl: 1 »de-DE«, 2 »en-US«\n"},
        {{"--pick-trigger", "9"},
         2,
         "velkamorin-cli: Triggervariable »9« steht nicht in der Liste; zur Wahl: 1 »PT_Alarme«\n"
         "velkamorin-cli: »velkamorin-cli export-to-source --help« zeigt Aufruf und Optionen.\n"},
        {{"--pick-language", "fr-FR"},
         2,
         "velkamorin-cli: Sprache »fr-FR« steht nicht in der Liste; zur Wahl: 1 »de-DE«, 2 »en-US«\n"
         "velkamorin-cli: »velkamorin-cli export-to-source --help« zeigt Aufruf und Optionen.\n"},
        {{"--pick-language", "3"},
         2,
         "velkamorin-cli: Sprache »3« steht nicht in der Liste; zur Wahl: 1 »de-DE«, 2 »en-US«\n"
         "velkamorin-cli: »velkamorin-cli export-to-source --help« zeigt Aufruf und Optionen.\n"},
    };
    for (const auto& c : picks) {
        std::vector<std::string> args = {"export-to-source", "a.AWL", "e.txt"};
        args.insert(args.end(), c.picks.begin(), c.picks.end());
        SCOPED_TRACE(args.size());
        const Result r = run(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out.find("Erzeuge neue AWL-Quelle"), std::string::npos) << r.out;
        EXPECT_FALSE(exists("a.AWL"));
    }

    Result r = run(
        {"export-to-source", "a.AWL", "e.txt", "--pick-trigger", "PT_Alarme", "--pick-language", "1", "--db", "120"});
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string src = file("a.AWL");
    EXPECT_EQ(src.substr(0, 18), "DATA_BLOCK DB 120\r");
    EXPECT_NE(src.find("//  Sprache \"de-DE\"\r\n//  Meldenummer-Start 1\r\n//  Trigger_Var_Name \"PT_Alarme\"\r\n"),
              std::string::npos);
    EXPECT_NE(src.find("//  QuitLesen_Var_Name \"NONE\"\r\n//  QuitLesen-Start NONE\r\n//  QuitSchreiben-Start 16\r\n"),
              std::string::npos);
    EXPECT_NE(src.find("STRUCT\r\n   stoer_0009 : BOOL ; //Motor 9 gest\xF6rt\r\n"), std::string::npos);
    EXPECT_NE(src.find("   stoer_0012 : BOOL ; //stoertext 0012\r\n"), std::string::npos);
    EXPECT_NE(src.find("   Qt_0008 : BOOL ; // Quittierung 0008\r\n  END_STRUCT ;\r\n"), std::string::npos);

    // Read back, the source gives the export's texts.
    r = run({"import", "back.csv", "a.AWL"});
    EXPECT_EQ(r.status, 0);
    const std::string back = file("back.csv");
    EXPECT_NE(back.find(text::UTF8TOMS16STRING("\"de-DE=Motor 1 gestört\"")), std::string::npos);
    EXPECT_NE(back.find(text::UTF8TOMS16STRING("\"de-DE=stoertext 0012\"")), std::string::npos);

    // Without the PLC box the line says NONE, yet the acknowledge bits are declared.
    r = run({"export-to-source", "b.AWL", "e.txt", "--pick-language", "en-US", "--no-ack-plc"});
    EXPECT_EQ(r.status, 0);
    const std::string b = file("b.AWL");
    EXPECT_NE(b.find("//  QuitSchreiben-Start NONE\r\n"), std::string::npos);
    EXPECT_NE(b.find("   Qt_0009 : BOOL ;"), std::string::npos);
    EXPECT_NE(b.find("   stoer_0012 : BOOL ; //Motor 12 fault\r\n"), std::string::npos);
}

/// Every line of `err` carries the program's name.
void expectMarkedLines(const std::string& err) {
    std::size_t pos = 0;
    while (pos < err.size()) {
        EXPECT_EQ(err.compare(pos, 16, "velkamorin-cli: "), 0) << err.substr(pos);
        const std::size_t end = err.find('\n', pos);
        ASSERT_NE(end, std::string::npos) << "unterminated line: " << err.substr(pos);
        pos = end + 1;
    }
}

// A usage error is two lines: the mistake, and where the help is (that of the command when
// it is known).
TEST_F(Cli, UsageErrorsNameTheMistake) {
    struct Case {
        std::vector<std::string> args;
        std::string mistake;
        std::string help;  ///< the command whose help the second line names; empty: the general one
    };
    const std::string commands = " (new-source, import, tia-sheet, export-to-source, analyse, compare";
    const Case cases[] = {
        {{}, "Unterbefehl fehlt" + commands, ""},
        {{"--", "new-source", "a.AWL"}, "Unterbefehl fehlt" + commands, ""},
        {{"frobnicate", "a.AWL"}, "unbekannter Unterbefehl »frobnicate«" + commands, ""},
        {{"--count", "5", "new-source", "a.AWL"}, "unbekannte Option »--count«", ""},
        {{"--quiet"}, "Unterbefehl fehlt" + commands, ""},
        {{"new-source"}, "AUSGABE fehlt", "new-source"},
        {{"new-source", "a.AWL", "b.AWL"}, "überzähliges Argument »b.AWL«", "new-source"},
        {{"new-source", "a.AWL", "--colour", "red"}, "unbekannte Option »--colour«", "new-source"},
        {{"new-source", "a.AWL", "--cont=20"}, "unbekannte Option »--cont«", "new-source"},
        {{"new-source", "a.AWL", "-cont"}, "unbekannte Option »-cont«", "new-source"},
        {{"new-source", "a.AWL", "--count"}, "Option »--count« braucht einen Wert", "new-source"},
        {{"new-source", "a.AWL", "--ack-hmi=1"}, "Option »--ack-hmi« nimmt keinen Wert", "new-source"},
        {{"new-source", "a.AWL", "--quiet=ja"}, "Option »--quiet« nimmt keinen Wert", "new-source"},
        {{"new-source", "a.AWL", "--pick-trigger", "1"}, "unbekannte Option »--pick-trigger«", "new-source"},
        {{"import", "a.csv"}, "QUELLE fehlt", "import"},
        {{"import", "-", "-", "-"},
         "»-« (Standardeingabe) mehrfach angegeben: sie lässt sich nur einmal lesen",
         "import"},
        {{"export-to-source", "a.AWL"}, "EXPORT fehlt", "export-to-source"},
        {{"export-to-source", "a.AWL", "e.txt", "--pick-language", "1", "--pick-language", "2"},
         "Option »--pick-language« mehrfach angegeben",
         "export-to-source"},
        {{"analyse"}, "EXPORT fehlt", "analyse"},
        {{"analyse", "e.txt", "--count", "16"}, "unbekannte Option »--count«", "analyse"},
        {{"tia-sheet", "o.xlsx", "de.AWL", "--tia-header", "current"},
         "--tia-header »current«: erlaubt sind event und alarm",
         "tia-sheet"},
        {{"tia-sheet", "o.xlsx", "de.AWL", "--tia-header=Alarm"},
         "--tia-header »Alarm«: erlaubt sind event und alarm",
         "tia-sheet"},
        {{"tia-sheet", "o.xlsx", "de.AWL", "--tia-header"}, "Option »--tia-header« braucht einen Wert", "tia-sheet"},
        {{"tia-sheet", "o.xlsx", "de.AWL", "--tia-header", "alarm", "--tia-header", "event"},
         "Option »--tia-header« mehrfach angegeben",
         "tia-sheet"},
        {{"import", "o.csv", "de.AWL", "--tia-header", "alarm"}, "unbekannte Option »--tia-header«", "import"},
        {{"compare", "l.txt", "de.AWL", "--report", "a.csv", "--report", "b.csv"},
         "Option »--report« mehrfach angegeben",
         "compare"},
        {{"new-source", "a.AWL", "--encoding", "latin1"},
         "--encoding »latin1«: erlaubt sind windows-1252 und utf-8",
         "new-source"},
        {{"new-source", "a.AWL", "--encoding=utf-8", "--encoding", "utf-8"},
         "Option »--encoding« mehrfach angegeben",
         "new-source"},
        {{"export-to-source", "a.AWL", "e.txt", "--encoding", "utf8"},
         "--encoding »utf8«: erlaubt sind windows-1252 und utf-8",
         "export-to-source"},
        {{"import", "o.csv", "de.AWL", "--encoding", "utf-8"}, "unbekannte Option »--encoding«", "import"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        const std::string pointer = "velkamorin-cli: »velkamorin-cli " + (c.help.empty() ? "" : c.help + " ") +
                                    "--help« zeigt Aufruf und Optionen.\n";
        // The list of commands may grow: it is looked at as far as these six.
        EXPECT_TRUE(r.err.starts_with("velkamorin-cli: " + c.mistake)) << r.err;
        EXPECT_TRUE(r.err.ends_with(pointer)) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
        expectMarkedLines(r.err);
        EXPECT_EQ(testutil::countEntries(dir.path()), 0);
    }
}

TEST_F(Cli, HelpAndVersion) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--version"}, {"analyse", "--version"}}) {
        SCOPED_TRACE(args.front());
        const Result r = run(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, "velkamorin-cli " VELKAMORIN_VERSION
                         "\n"
                         "Copyright (C) 2026 Velkamorin Developer <dev@velkamorin.example>\n"
                         "Lizenz GPLv3+: GNU GPL Version 3 oder neuer <https://gnu.org/licenses/gpl.html>.\n"
                         "Dies ist freie Software: Sie dürfen sie verändern und weitergeben.\n"
                         "Es gibt KEINE GARANTIE, soweit das Gesetz es zulässt.\n");
    }

    // The general help: every command's usage and every option.
    for (const char* ask : {"--help", "-h"}) {
        SCOPED_TRACE(ask);
        const Result r = run({ask});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(r.out.starts_with("Aufruf:\n  velkamorin-cli new-source AUSGABE")) << r.out;
        for (const char* line : {"  velkamorin-cli import AUSGABE QUELLE [QUELLE ...] [Feldoptionen]\n",
                                 "  velkamorin-cli tia-sheet AUSGABE QUELLE [QUELLE ...] [--tia-header event|alarm]",
                                 "  velkamorin-cli export-to-source AUSGABE EXPORT [--pick-trigger NAME|N] "
                                 "[--pick-language CODE|N]",
                                 "  velkamorin-cli analyse EXPORT\n",
                                 "  velkamorin-cli compare LISTE QUELLE [QUELLE ...] [--report DATEI]",
                                 "  velkamorin-cli update AUSGABE LISTE QUELLE [QUELLE ...] [Feldoptionen]\n",
                                 "  velkamorin-cli BEFEHL --help\n"})
            EXPECT_NE(r.out.find(line), std::string::npos) << line;
        for (const char* option : {"--ack-write-bit TEXT", "--no-ack-plc", "--pick-language CODE|N", "--report DATEI",
                                   "--tia-header event|alarm", "--quiet", "--version", "»-« als Dateiname"})
            EXPECT_NE(r.out.find(option), std::string::npos) << option;
    }

    // COMMAND --help: that command's usage and the options it takes, no others.
    const struct {
        std::vector<std::string> args;
        std::string usage;  ///< how its first line starts
        std::vector<std::string> has;
        std::vector<std::string> hasNot;
    } commands[] = {
        {{"new-source", "--help"},
         "Aufruf: velkamorin-cli new-source AUSGABE ",
         {"\n  --count TEXT ", "\n  --ack-plc ", "\n  --quiet ", "»-« als Dateiname"},
         {"--pick-trigger", "--report", "--tia-header"}},
        // Help comes before the operands are checked.
        {{"new-source", "a.AWL", "b.AWL", "--help"}, "Aufruf: velkamorin-cli new-source AUSGABE ", {}, {}},
        {{"import", "--help"},
         "Aufruf: velkamorin-cli import AUSGABE QUELLE [QUELLE ...] [Feldoptionen]\n",
         {"\n  --ack-write-bit TEXT ", "\n  --version "},
         {"--pick-language", "--tia-header"}},
        {{"tia-sheet", "-h"},
         "Aufruf: velkamorin-cli tia-sheet AUSGABE QUELLE [QUELLE ...] [--tia-header event|alarm]",
         {"\n  --tia-header event|alarm ", "\n  --first TEXT "},
         {"--pick-trigger", "--report"}},
        {{"export-to-source", "--help"},
         "Aufruf: velkamorin-cli export-to-source AUSGABE EXPORT [--pick-trigger NAME|N] [--pick-language CODE|N]",
         {"\n  --pick-trigger NAME|N ", "\n  --pick-language CODE|N ", "\n  --db TEXT "},
         {"--report", "--tia-header"}},
        {{"analyse", "--help"},
         "Aufruf: velkamorin-cli analyse EXPORT\n",
         {"\n  --quiet ", "\n  --help "},
         {"--first", "--pick-trigger", "Feldoptionen"}},
        {{"compare", "--help"},
         "Aufruf: velkamorin-cli compare LISTE QUELLE [QUELLE ...] [--report DATEI]",
         {"\n  --report DATEI ", "\n  --ack-hmi ", "2 wenn kein Abgleich möglich war"},
         {"--pick-trigger", "--tia-header"}},
        {{"update", "--help"},
         "Aufruf: velkamorin-cli update AUSGABE LISTE QUELLE [QUELLE ...] [Feldoptionen]\n",
         {"\n  --class TEXT ", "Meldeklasse (außer mit --class)", "wenn AUSGABE auf .xlsx endet"},
         {"--pick-trigger", "--tia-header", "--report"}},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(r.out.starts_with(c.usage)) << r.out;
        for (const std::string& s : c.has) EXPECT_NE(r.out.find(s), std::string::npos) << s;
        for (const std::string& s : c.hasNot) EXPECT_EQ(r.out.find(s), std::string::npos) << s;
    }
}

TEST_F(Cli, OptionSpellingsAndPlaces) {
    struct Case {
        std::vector<std::string> args;
        const char* file;
        const char* line;
    };
    const Case cases[] = {
        {{"new-source", "a.AWL", "--first=5"}, "a.AWL", "//  Meldenummer-Start 5\r\n"},
        {{"new-source", "--first", "6", "b.AWL"}, "b.AWL", "//  Meldenummer-Start 6\r\n"},
        {{"new-source", "-first", "+7", "c.AWL"}, "c.AWL", "//  Meldenummer-Start 7\r\n"},
        {{"new-source", "--class=A=B", "d.AWL"}, "d.AWL", "//  Meldeklasse \"A=B\"\r\n"},
        {{"new-source", "--class", "--x", "--", "-e.AWL"}, "-e.AWL", "//  Meldeklasse \"--x\"\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        ASSERT_TRUE(exists(c.file));
        EXPECT_NE(file(c.file).find(c.line), std::string::npos) << file(c.file).substr(0, 400);
    }
}

TEST_F(Cli, FirstRedOptionStopsTheCommand) {
    ASSERT_EQ(run({"new-source", "a.AWL"}).status, 0);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out;
        const char* err;
    };
    const std::string count = "Anzahl der Meldungen muss durch 16 teilbar sein : korrigiert";
    const std::string warning = "Die Start-Bit-Nummer der Triggervariablen sollte durch 16 teilbar sein";
    const Case cases[] = {
        // A later option that clears the line does not undo the error.
        // The line on standard error names the option, the corrected value and how to go on.
        {{"import", "o.csv", "a.AWL", "--count", "20", "--first", "5"},
         1,
         "---------- AWL-Quelle lesen ------- \nAWL-Quelle gelesen : 16 Meldungen\n"
         "Anzahl der Meldungen muss durch 16 teilbar sein : korrigiert\n",
         "--count 20: Anzahl der Meldungen muss durch 16 teilbar sein : korrigiert; korrigiert: --count 16; mit "
         "»--count 16« weiter"},
        {{"new-source", "o.AWL", "--count", "40", "--first", "5"},
         1,
         "Anzahl der Meldungen muss durch 16 teilbar sein : korrigiert\n",
         "--count 40: Anzahl der Meldungen muss durch 16 teilbar sein : korrigiert; korrigiert: --count 32; mit "
         "»--count 32« weiter"},
        // Later options are not applied: the second error is never reported.
        {{"new-source", "o.AWL", "--count", "x", "--ack-write-bit", "20"},
         1,
         "Integer-Zahl erforderlich\n",
         "--count x: Integer-Zahl erforderlich; korrigiert: --count 16; mit »--count 16« weiter"},
        // The acknowledge bits must make room before the count grows.
        {{"new-source", "o.AWL", "--count", "32", "--ack-write-bit", "32"},
         1,
         "Quittierbit Schreiben überlappt Trigger-Variablen: korrigiert\n",
         "--count 32: Quittierbit Schreiben überlappt Trigger-Variablen: korrigiert; korrigiert: --ack-write-bit 32; "
         "»--ack-write-bit 32« vor »--count« angeben"},
        {{"new-source", "A.AWL", "--count", "32", "--ack-hmi", "--ack-plc"},
         1,
         "Quittierbit Schreiben überlappt Trigger-Variablen: korrigiert\n",
         "--count 32: Quittierbit Schreiben überlappt Trigger-Variablen: korrigiert; korrigiert: --ack-write-bit 32; "
         "»--ack-write-bit 32« vor »--count« angeben"},
        // A warning does not stop; the error after it does.
        {{"new-source", "o.AWL", "--trigger-bit", "8", "--count", "40"},
         1,
         "Die Start-Bit-Nummer der Triggervariablen sollte durch 16 teilbar sein\n"
         "Anzahl der Meldungen muss durch 16 teilbar sein : korrigiert\n",
         "--count 40: Anzahl der Meldungen muss durch 16 teilbar sein : korrigiert; korrigiert: --count 32; mit "
         "»--count 32« weiter"},
        {{"new-source", "o.AWL", "--trigger-bit", "8", "--first", "5"},
         0,
         "Die Start-Bit-Nummer der Triggervariablen sollte durch 16 teilbar sein\n"
         "---------- Erzeuge neue AWL-Quelle ------- \nAWL-Quelle erzeugt\n",
         nullptr},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err ? "velkamorin-cli: " + std::string(c.err) + "\n" : std::string());
        EXPECT_EQ(exists(c.args[1]), c.status == 0);
        std::filesystem::remove(dir.file(c.args[1]));
    }
}

TEST_F(Cli, OutputThatIsAnInputIsRefused) {
    using exportfixture::Alarm;
    ASSERT_EQ(run({"new-source", "de.AWL"}).status, 0);
    testutil::writeFile(dir.file("e.txt"), exportfixture::utf16File(exportfixture::exportLines(
                                               {Alarm(1, "T", 0).text("de-DE=x")}, {"de-DE"})));
    std::filesystem::create_symlink("de.AWL", dir.file("link.AWL"));
    std::filesystem::create_hard_link(dir.file("de.AWL"), dir.file("hard.AWL"));
    std::filesystem::create_directory(dir.file("sub"));
    const std::string source = file("de.AWL");
    const std::string exported = file("e.txt");

    const std::vector<std::string> cases[] = {
        {"import", "de.AWL", "de.AWL"},
        {"import", "./de.AWL", "de.AWL"},
        {"import", "link.AWL", "de.AWL"},
        {"import", "de.AWL", "link.AWL"},
        {"import", "hard.AWL", "de.AWL"},
        {"import", "sub/../de.AWL", "e.txt", "de.AWL", "--count", "32"},
        {"export-to-source", "./e.txt", "e.txt", "--pick-language", "1"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[1] + " " + args[2]);
        const Result r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "velkamorin-cli: Ausgabe »" + args[1] + "« ist zugleich eine Eingabe: Abbruch\n");
        EXPECT_EQ(file("de.AWL"), source);
        EXPECT_EQ(file("e.txt"), exported);
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.AWL")));
    }
    EXPECT_EQ(testutil::countEntries(dir.path()), 5);
}

TEST_F(Cli, ImportOverASourceNotReadIsRefused) {
    // The output name forgotten: the first source becomes the output.
    ASSERT_EQ(run({"new-source", "de.AWL"}).status, 0);
    ASSERT_EQ(run({"new-source", "en.AWL", "--language", "en-US"}).status, 0);
    std::filesystem::create_symlink("de.AWL", dir.file("link"));
    // A source edited by hand: a comment first, the block line indented.
    const std::string edited = "// Stoermeldungen Halle 2\r\n\t DATA_BLOCK DB 92\r\nTITLE = x\r\n";
    testutil::writeFile(dir.file("hand.AWL"), edited);
    const std::string german = file("de.AWL");
    for (const std::string output : {"de.AWL", "./de.AWL", "link", "hand.AWL"}) {
        SCOPED_TRACE(output);
        const Result r = run({"import", output, "en.AWL"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "velkamorin-cli: Ausgabe »" + output + "« ist eine AWL-Quelle: Abbruch\n");
        EXPECT_EQ(file("de.AWL"), german);
        EXPECT_EQ(file("hand.AWL"), edited);
    }
    // An earlier import file, or any other file, is replaced as before.
    ASSERT_EQ(run({"import", "out.csv", "en.AWL"}).status, 0);
    testutil::writeFile(dir.file("notes.txt"), "DATA BLOCK is not a source\r\n");
    for (const std::string output : {"out.csv", "notes.txt"}) {
        SCOPED_TRACE(output);
        EXPECT_EQ(run({"import", output, "en.AWL"}).status, 0);
    }
}

TEST_F(Cli, TabInASheetTextBecomesABlankInTheSource) {
    ASSERT_EQ(run({"new-source", "a.AWL"}).status, 0);
    std::string src = file("a.AWL");
    src.replace(src.find("// stoertext 0001"), 17, "// Motor\tlinks");
    testutil::writeFile(dir.file("a.AWL"), src);
    ASSERT_EQ(run({"tia-sheet", "s.xlsx", "a.AWL"}).status, 0);
    const Result r = run({"export-to-source", "b.AWL", "s.xlsx"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(
        r.out.ends_with("AWL-Quelle erzeugt\n"
                        "1 Texte mit Tabulator oder Zeilenumbruch: durch Leerzeichen ersetzt, zuerst Meldung 1\n"))
        << r.out;
    EXPECT_NE(file("b.AWL").find("   stoer_0001 : BOOL ; //Motor links\r\n"), std::string::npos);
}

TEST_F(Cli, TiaSheetRoundTripEveryLanguage) {
    ASSERT_EQ(run({"new-source", "de.AWL"}).status, 0);
    std::string english = file("de.AWL");
    english.replace(english.find("\"de-DE\""), 7, "\"en-US\"");
    for (std::size_t at; (at = english.find("stoertext")) != std::string::npos;) english.replace(at, 9, "Alarm \xC4");
    testutil::writeFile(dir.file("en.AWL"), english);

    const Result written = run({"tia-sheet", "out.xlsx", "de.AWL", "en.AWL"});
    EXPECT_EQ(written.status, 0);
    EXPECT_NE(written.out.find("TIA-Tabelle: 16 Meldungen geschrieben\n"), std::string::npos);

    // The text columns' header: as TIA Portal's current help documents it, or on request as
    // older exports wrote it; both read back.
    const struct {
        std::vector<std::string> option;
        const char* file;
        const char* textHeader;
    } layouts[] = {{{}, "out.xlsx", "Event text ["},
                   {{"--tia-header", "event"}, "event.xlsx", "Event text ["},
                   {{"--tia-header", "alarm"}, "alarm.xlsx", "Alarm text ["}};
    for (const auto& c : layouts) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> args = {"tia-sheet", c.file, "de.AWL", "en.AWL"};
        args.insert(args.end(), c.option.begin(), c.option.end());
        EXPECT_EQ(run(args).status, 0);
        const testutil::ReadSheet s = testutil::readSheet(file(c.file));
        EXPECT_EQ(s.messages, std::vector<std::string>{});
        EXPECT_EQ(s.textHeaders, (std::vector<std::string>{std::string(c.textHeader) + "de-DE], Alarm text",
                                                           std::string(c.textHeader) + "en-US], Alarm text"}));
        const Result analysed = run({"analyse", c.file});
        EXPECT_EQ(analysed.status, 0);
        EXPECT_NE(analysed.out.find("2 unterschiedliche Sprachen\n"), std::string::npos);
    }
    const Result analysed = run({"analyse", "out.xlsx"});
    EXPECT_EQ(analysed.status, 0);
    EXPECT_NE(analysed.out.find("2 unterschiedliche Sprachen\n"), std::string::npos);

    // The English texts come back as the comments, in the source's code page (Ä = 0xC4).
    ASSERT_EQ(run({"export-to-source", "back.AWL", "out.xlsx", "--pick-language", "en-US"}).status, 0);
    const std::string back = file("back.AWL");
    EXPECT_NE(back.find("   stoer_0001 : BOOL ; //Alarm \xC4 0001\r\n"), std::string::npos);
    EXPECT_NE(back.find("   stoer_0016 : BOOL ; //Alarm \xC4 0016\r\n"), std::string::npos);

    // A cut-off workbook is reported, never taken for a text export.
    testutil::writeFile(dir.file("cut.xlsx"), file("out.xlsx").substr(0, 300));
    const Result cut = run({"analyse", "cut.xlsx"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.out.find("Arbeitsmappe beschädigt: kein gültiges ZIP-Archiv\n"), std::string::npos);
    EXPECT_EQ(cut.err,
              "velkamorin-cli: Arbeitsmappe beschädigt: kein gültiges ZIP-Archiv\n"
              "velkamorin-cli: TIA-Tabelle lesen mit Fehler beendet\n");
}

TEST_F(Cli, FailedStandardOutputIsExitTwo) {
    if (ON_WINDOWS) GTEST_SKIP() << "/dev/full is a POSIX device";
    ASSERT_EQ(run({"new-source", "de.AWL"}).status, 0);
    const std::vector<std::string> cases[] = {
        {"--help"},
        {"--version"},
        {"import", "o.csv", "de.AWL"},
        {"import", "o.csv", "de.AWL", "--count", "20"},  // exit 1 becomes 2, its message stays
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.front() + " " + std::to_string(args.size()));
        const Result r = run(args, "/dev/full");
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.ends_with("velkamorin-cli: Standardausgabe: Kein Platz mehr auf dem Datenträger\n")) << r.err;
        expectMarkedLines(r.err);
    }
}

// Standard output and error as the contract has them: a reader of the output that has gone
// (`compare … | head -c 1`) and memory that runs out are exit 2 with one German line; a value
// with a line break is quoted where it is echoed; the cause of an exit 1 comes last.
TEST_F(Cli, StandardStreamsKeepTheirContract) {
    if (ON_WINDOWS) GTEST_SKIP() << "the pipe and the memory limit are set up by a POSIX shell";
    using exportfixture::Alarm;
    std::vector<Alarm> alarms;
    for (int i = 1; i <= 16; ++i) alarms.push_back(Alarm(i, "T", i - 1).text("de-DE=Text " + std::to_string(i)));
    testutil::writeFile(dir.file("e.txt"), exportfixture::utf16File(exportfixture::exportLines(alarms, {"de-DE"})));
    const std::string cd = "cd '" + dir.path().string() + "' && ";
    {
        SCOPED_TRACE("standard output a pipe without its reader");
        int p[2];
        ASSERT_EQ(::pipe(p), 0);
        ::close(p[0]);
        // SIGPIPE at its default, as a shell started from a terminal leaves it.
        const int raw = std::system((cd + "env --default-signal=PIPE " VELKAMORIN_CLI_COMMAND " analyse e.txt 1>&" +
                                     std::to_string(p[1]) + " 2>.err")
                                        .c_str());
        ::close(p[1]);
        EXPECT_TRUE(WIFEXITED(raw)) << raw;
        EXPECT_EQ(WEXITSTATUS(raw), 2);
        const std::string err = file(".err");
        EXPECT_EQ(err.rfind("velkamorin-cli: Standardausgabe: ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
#if !defined(__SANITIZE_ADDRESS__)
    {
        SCOPED_TRACE("memory running out");
        // 30 MiB of address space: less than the program's tables take.
        const int raw =
            std::system((cd + "(ulimit -v 30720; exec " VELKAMORIN_CLI_COMMAND " analyse e.txt) >.out 2>.err").c_str());
        EXPECT_TRUE(WIFEXITED(raw)) << raw;
        EXPECT_EQ(WEXITSTATUS(raw), 2);
        EXPECT_EQ(file(".err"), "velkamorin-cli: zu wenig Arbeitsspeicher: Abbruch\n");
    }
#endif
    {
        SCOPED_TRACE("a line break in an option's value");
        const Result r = run({"new-source", "x.AWL", "--count", "3\n2"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "velkamorin-cli: --count \"3\\n2\": Integer-Zahl erforderlich; korrigiert: --count 16; mit »--count "
                  "16« weiter\n");
        expectMarkedLines(r.err);
    }
    {
        SCOPED_TRACE("analyse after a loss its analysis ends with");
        // One text column more than the list holds languages: said while reading, before the
        // analysis and its closing line.
        std::vector<std::string> eleven = {"de-DE", "en-US", "fr-FR", "it-IT", "es-ES", "nl-NL",
                                           "pl-PL", "cs-CZ", "da-DK", "sv-SE", "fi-FI"};
        std::vector<Alarm> wide;
        for (int i = 1; i <= 16; ++i) {
            Alarm a(i, "T", i - 1);
            for (const std::string& l : eleven) a.text(l + "=t");
            wide.push_back(a);
        }
        testutil::writeFile(dir.file("e11.txt"), exportfixture::utf16File(exportfixture::exportLines(wide, eleven)));
        const Result r = run({"analyse", "e11.txt"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("Plausibilitätscheck fertig ----\n"), std::string::npos);
        EXPECT_EQ(r.err, "velkamorin-cli: 1 Textspalten über 10 Sprachen nicht gelesen\n");
    }
}

TEST_F(Cli, FileNamesPassAsBytes) {
    if (ON_WINDOWS) GTEST_SKIP() << "Windows names are Unicode; tests/cli_golden.cmake covers umlauts there";
    // Latin-1 'ä', as older shares store names: not UTF-8, and must not become U+FFFD.
    const std::string source = "\xE4.AWL";
    const std::string output = "\xE4.csv";
    Result r = run({"new-source", source});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(exists(source));

    r = run({"import", output, source});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(exists(output));
    EXPECT_EQ(testutil::countEntries(dir.path()), 2);

    r = run({"import", output, "m\xE4.AWL"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "velkamorin-cli: m\xE4.AWL: Datei oder Ordner nicht gefunden\n");
}

}  // namespace

namespace {

// Every message stays one line with the program's name in front: an empty name is named as
// missing, a name with a line end or another control character is quoted.
TEST_F(Cli, FileNamesInMessagesStayOneLine) {
    ASSERT_EQ(run({"new-source", "de.AWL"}).status, 0);
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    std::vector<Case> cases = {
        {{"import", "", "de.AWL"}, "velkamorin-cli: Dateiname fehlt\n"},
        {{"import", "o.csv", ""}, "velkamorin-cli: Dateiname fehlt\n"},
        {{"analyse", ""}, "velkamorin-cli: Dateiname fehlt\n"},
        {{"import", "o.csv", "neue\nZeile.AWL"},
         "velkamorin-cli: \"neue\\nZeile.AWL\": Datei oder Ordner nicht gefunden\n"},
        {{"import", "o.csv", "tab\tund\rwagen\x01.AWL"},
         "velkamorin-cli: \"tab\\tund\\rwagen\\x01.AWL\": Datei oder Ordner nicht gefunden\n"},
        {{"import", "kein\nOrdner/o.csv", "de.AWL"},
         "velkamorin-cli: \"kein\\nOrdner/o.csv\": Datei oder Ordner nicht gefunden\n"},
    };
    // Windows takes no control character in a name: no such source can be made there.
    if (!ON_WINDOWS) {
        ASSERT_EQ(run({"new-source", "zeile\nzwei.AWL"}).status, 0);
        cases.push_back({{"import", "zeile\nzwei.AWL", "de.AWL"},
                         "velkamorin-cli: Ausgabe »\"zeile\\nzwei.AWL\"« ist eine AWL-Quelle: Abbruch\n"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args.back());
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 2);
        if (ON_WINDOWS && c.err.ends_with("Datei oder Ordner nicht gefunden\n")) {
            EXPECT_EQ(r.err.substr(0, r.err.rfind(": ")), c.err.substr(0, c.err.rfind(": ")));
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        } else {
            EXPECT_EQ(r.err, c.err);
        }
    }
    EXPECT_EQ(testutil::countEntries(dir.path()), ON_WINDOWS ? 1 : 2);
}

// A name for the program's own standard output writes there, whatever it leads to: a pipe
// or the file the shell opened.
TEST_F(Cli, ImportToStandardOutputByName) {
    if (ON_WINDOWS) GTEST_SKIP() << "/dev/stdout and /dev/fd are POSIX names";
    ASSERT_EQ(run({"new-source", "de.AWL"}).status, 0);
    ASSERT_EQ(run({"import", "o.csv", "de.AWL"}).status, 0);
    const std::string expected = file("o.csv");
    ASSERT_GT(expected.size(), 1000u);
    for (const std::string name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        SCOPED_TRACE(name);
        const std::string cmd = "cd '" + dir.path().string() + "' && " VELKAMORIN_CLI_COMMAND " import '" + name +
                                "' de.AWL 2>.err </dev/null | cat >piped";
        const int raw = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
        EXPECT_EQ(file(".err"), "");
        const std::string piped = file("piped");
        EXPECT_NE(piped.find(expected), std::string::npos) << piped.size() << " bytes through the pipe";
        EXPECT_NE(piped.find("WinCCflexible Import-Datei: 16 Meldungen geschrieben\n"), std::string::npos);

        // The same into a file the shell opened for appending: after what stood there.
        testutil::writeFile(dir.file("log"), "vorher\n");
        const std::string append = "cd '" + dir.path().string() + "' && " VELKAMORIN_CLI_COMMAND " import '" + name +
                                   "' de.AWL 2>.err </dev/null >>log";
        const int status = std::system(append.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(file(".err"), "");
        const std::string log = file("log");
        EXPECT_EQ(log.rfind("vorher\n", 0), 0u);
        EXPECT_NE(log.find(expected), std::string::npos) << log.size() << " bytes in the file";
    }
}

// Two saves of one file never interleave, whether it is written in place (a second hard
// name) or replaced: the second waits for the first, and the result is one complete output.
TEST_F(Cli, TwoSavesOfOneFileWaitForEachOther) {
    if (ON_WINDOWS) GTEST_SKIP() << "the test holds the lock with flock, which Wine's LockFileEx does not see";
    ASSERT_EQ(run({"new-source", "a.AWL"}).status, 0);
    ASSERT_EQ(run({"new-source", "b.AWL", "--ack-write-bit", "2048", "--count", "2048"}).status, 0);
    ASSERT_EQ(run({"import", "a.csv", "a.AWL"}).status, 0);
    ASSERT_EQ(run({"import", "b.csv", "b.AWL"}).status, 0);
    const std::string small = file("a.csv");
    const std::string large = file("b.csv");
    const std::string cd = "cd '" + dir.path().string() + "' && ";
    const std::string importA = VELKAMORIN_CLI_COMMAND " import o.csv a.AWL >/dev/null 2>&1";
    const std::string importB = VELKAMORIN_CLI_COMMAND " import o.csv b.AWL >/dev/null 2>&1";
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "written in place" : "replaced");
        testutil::writeFile(dir.file("o.csv"), "vorher");
        if (inPlace) std::filesystem::create_hard_link(dir.file("o.csv"), dir.file("o2.csv"));

        // This process holds the file: the program waits until it lets go.
        const int held = ::open(dir.file("o.csv").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        FILE* waiting = ::popen((cd + importA + "; echo $?").c_str(), "r");
        ASSERT_NE(waiting, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::string meanwhile = file("o.csv");
        EXPECT_TRUE(meanwhile == "vorher") << meanwhile.size() << " bytes written while the file was held";
        ::close(held);
        char status[16] = {};
        EXPECT_NE(std::fgets(status, sizeof status, waiting), nullptr);
        ::pclose(waiting);
        EXPECT_STREQ(status, "0\n");
        EXPECT_TRUE(file("o.csv") == small);

        // Two at once, again and again.
        for (int round = 0; round < 12; ++round) {
            testutil::writeFile(dir.file("o.csv"), "vorher");
            ASSERT_EQ(std::system((cd + "(" + importA + " & " + importB + "; wait)").c_str()), 0);
            const std::string got = file("o.csv");
            EXPECT_TRUE(got == small || got == large) << "round " << round << ": " << got.size() << " bytes";
            if (inPlace) {
                EXPECT_TRUE(file("o2.csv") == got);
            }
        }
        std::filesystem::remove(dir.file("o2.csv"));
    }
}

/// A tmpfs mounted on a new folder, unmounted when the object goes; mounted() is false where
/// none can be mounted (it needs root).
class Tmpfs {
public:
    Tmpfs(std::string at, const std::string& options) : at_(std::move(at)) {
        std::filesystem::create_directory(at_);
        mounted_ = std::system(("mount -t tmpfs -o " + options + " tmpfs '" + at_ + "' 2>/dev/null").c_str()) == 0;
    }
    ~Tmpfs() {
        if (mounted_) (void)!std::system(("umount '" + at_ + "'").c_str());
    }
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;
    bool mounted() const { return mounted_; }

private:
    std::string at_;
    bool mounted_ = false;
};

// `timeout -s INT` sends its SIGINT twice, to the program and to its process group, at any
// moment of a sheet being written: the temporary workbook (in its private folder) and the
// save's temporary twin are gone afterwards, and the earlier output is untouched.
TEST_F(Cli, TwoInterruptsAtAnyMomentLeaveNothingBehind) {
    if (ON_WINDOWS) GTEST_SKIP() << "the program under Wine is not started by timeout here";
    if (std::system("timeout --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no timeout(1) here";
    ASSERT_EQ(run({"new-source", "q.AWL", "--ack-write-bit", "9984", "--count", "4992"}).status, 0);
    testutil::writeFile(dir.file("out.xlsx"), "");  // replaced by the first run that is not interrupted
    std::filesystem::create_directory(dir.file("tmp"));
    const std::string cd = "cd '" + dir.path().string() + "' && TMPDIR='" + dir.file("tmp") + "' ";
    for (int run = 0; run < 24; ++run) {
        SCOPED_TRACE(run);
        const std::string before = file("out.xlsx");
        // 5 to 120 ms: from the reading of the source to the renaming of the sheet.
        const std::string after = std::to_string(0.005 + 0.005 * (run % 24));
        // Interrupted on purpose: its status says nothing.
        [[maybe_unused]] const int interrupted = std::system(
            (cd + "timeout -s INT " + after + " " VELKAMORIN_CLI_COMMAND " tia-sheet out.xlsx q.AWL >/dev/null 2>&1")
                .c_str());
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.file("tmp")))
            ADD_FAILURE() << "left behind: " << e.path().string();
        EXPECT_EQ(testutil::countEntries(dir.path()), 3);  // q.AWL, out.xlsx, tmp
        const std::string now = file("out.xlsx");
        EXPECT_TRUE(now == before || now.substr(0, 2) == "PK") << now.size() << " bytes";
        if (::testing::Test::HasFailure()) break;
    }
}

// On a small disk that fills up, the earlier file stays as it was, whether the save renames
// a new file over it or writes it in place (a second hard name), and nothing is left beside it.
TEST_F(Cli, AFullDiskKeepsTheEarlierFile) {
    if (ON_WINDOWS) GTEST_SKIP() << "a tmpfs is mounted on Linux only";
    const std::string small = dir.file("klein");
    const Tmpfs disk(small, "size=64k");
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    ASSERT_EQ(run({"new-source", "gross.AWL", "--ack-write-bit", "2048", "--count", "2048"}).status, 0);
    std::string earlier(20000, '\0');
    for (std::size_t i = 0; i < earlier.size(); ++i) earlier[i] = static_cast<char>(i * 7 + i / 251);
    for (const bool second : {true, false}) {
        SCOPED_TRACE(second ? "written in place" : "replaced");
        testutil::writeFile(small + "/alt.txt", earlier);
        if (second) std::filesystem::create_hard_link(small + "/alt.txt", small + "/alt2.txt");
        const Result r = run({"import", "klein/alt.txt", "gross.AWL"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "velkamorin-cli: klein/alt.txt: Kein Platz mehr auf dem Datenträger\n");
        EXPECT_TRUE(testutil::readFile(small + "/alt.txt") == earlier);
        EXPECT_EQ(testutil::countEntries(small), second ? 2 : 1);
        std::filesystem::remove(small + "/alt2.txt");
    }
}

}  // namespace

namespace {

/// The lines of an import file this program wrote (UTF-16LE, ISO 8859-1 characters only), as
/// UTF-8, each split at its tabs.
std::vector<std::vector<std::string>> importRows(const std::string& bytes) {
    std::string utf8;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) text::appendUtf8(utf8, static_cast<unsigned char>(bytes[i]));
    std::vector<std::vector<std::string>> rows;
    std::size_t start = 0;
    while (start < utf8.size()) {
        std::size_t end = utf8.find("\r\n", start);
        const std::string line = utf8.substr(start, end - start);
        start = end == std::string::npos ? utf8.size() : end + 2;
        std::vector<std::string> fields;
        std::size_t f = 0;
        for (std::size_t tab; (tab = line.find('\t', f)) != std::string::npos; f = tab + 1)
            fields.push_back(line.substr(f, tab - f));
        fields.push_back(line.substr(f));
        rows.push_back(std::move(fields));
    }
    return rows;
}

std::string joined(const std::vector<std::vector<std::string>>& rows) {
    std::string s;
    for (const auto& fields : rows) {
        for (std::size_t i = 0; i < fields.size(); ++i) s += (i ? "\t" : "") + fields[i];
        s += "\r\n";
    }
    return s;
}

}  // namespace

// The sources against the import file made from them, edited as a panel's list drifts: each
// kind of difference alone, found by trigger tag and bit, in the report and its exit status.
TEST_F(Cli, CompareFindsEachKindOfDifference) {
    ASSERT_EQ(run({"new-source", "de.AWL"}).status, 0);
    ASSERT_EQ(run({"new-source", "en.AWL", "--language", "en-US"}).status, 0);
    ASSERT_EQ(run({"import", "list.csv", "de.AWL"}).status, 0);
    const auto rows = importRows(file("list.csv"));
    ASSERT_EQ(rows.size(), 5u + 16u);
    const std::size_t third = 4 + 3;  // the line of alarm 3 (bit 2)
    ASSERT_EQ(rows[third][1], "\"3\"");
    const std::string tag = rows[third][3].substr(1, rows[third][3].size() - 2);
    const std::string text3 = rows[third][11].substr(7, rows[third][11].size() - 8);
    const std::string at = " (" + tag + " Bit 2)";
    using Rows = std::vector<std::vector<std::string>>;
    // The summary names only the groups that differ.
    const std::string fields =
        "Abgleich: 1 Meldenummer, Klasse oder Quittierung verschieden (16 Meldungen auf beiden "
        "Seiten)";
    const std::string language = "Abgleich: 1 Sprache nur auf einer Seite (16 Meldungen auf beiden Seiten)";
    const struct {
        const char* what;
        std::function<void(Rows&)> edit;
        int status;
        std::string report;  ///< the lines after the title of the comparison
        std::vector<std::string> sources = {"de.AWL"};
    } cases[] = {
        {"in step", [](Rows&) {}, 0, "Abgleich: in Übereinstimmung (16 Meldungen)\n"},
        {"a text", [&](Rows& r) { r[third][11] = "\"de-DE=Motor warm\""; }, 1,
         std::string("Abgleich: 1 Text verschieden (16 Meldungen auf beiden Seiten)") +
             "\nText verschieden (1):\n  Meldung 3" + at + ", de-DE: AWL »" + text3 + "« / Alarmliste »Motor warm«\n"},
        {"a bit moved", [&](Rows& r) { r[third][4] = "\"20\""; }, 1,
         std::string("Abgleich: 1 nur in den AWL-Quellen, 1 nur in der Alarmliste (15 Meldungen auf beiden Seiten)") +
             "\nNur in den AWL-Quellen (1):\n  Meldung 3: " + tag +
             " Bit 2\nNur in der Alarmliste (1):\n  Meldung 3: " + tag + " Bit 20\n"},
        {"an alarm deleted", [&](Rows& r) { r.erase(r.begin() + third); }, 1,
         std::string("Abgleich: 1 nur in den AWL-Quellen (15 Meldungen auf beiden Seiten)") +
             "\nNur in den AWL-Quellen (1):\n  Meldung 3: " + tag + " Bit 2\n"},
        {"the number", [&](Rows& r) { r[third][1] = "\"300\""; }, 1,
         fields + "\nMeldenummer, Klasse oder Quittierung verschieden (1):\n  " + tag +
             " Bit 2, Meldenummer: AWL 3 / Alarmliste 300\n"},
        // The source carries its block's class, the class of the tag's first alarm; another
        // alarm's class of its own is the panel's.
        {"the block's class",
         [&](Rows& r) {
             for (std::size_t k = 5; k < r.size(); ++k) r[k][2] = "\"Warnings\"";
         },
         1,
         [&] {
             std::string lines =
                 "Abgleich: 16 Meldenummer, Klasse oder Quittierung verschieden (16 Meldungen auf beiden Seiten)\n"
                 "Meldenummer, Klasse oder Quittierung verschieden (16):\n";
             for (int n = 1; n <= 16; ++n)
                 lines += "  Meldung " + std::to_string(n) + " (" + tag + " Bit " + std::to_string(n - 1) +
                          "), Meldeklasse: AWL »Alarms« / Alarmliste »Warnings«\n";
             return lines;
         }()},
        {"an alarm's own class", [&](Rows& r) { r[third][2] = "\"Warnings\""; }, 0,
         "Abgleich: in Übereinstimmung (16 Meldungen)\n"},
        {"an acknowledgement",
         [&](Rows& r) {
             r[third][5] = "\"Quitt\"";
             r[third][6] = "\"2\"";
         },
         1,
         fields + "\nMeldenummer, Klasse oder Quittierung verschieden (1):\n  Meldung 3" + at +
             ", Quittiervariable lesen: AWL keine / Alarmliste »Quitt Bit 2«\n"},
        {"a language only in the list",
         [&](Rows& r) {
             r[4].push_back("Text[fr-FR]");
             r[third].push_back("\"fr-FR=Moteur\"");
         },
         1, language + "\nSprachen nur auf einer Seite (1):\n  fr-FR: nur in der Alarmliste\n"},
        {"a language only in the sources",
         [](Rows&) {},
         1,
         language + "\nSprachen nur auf einer Seite (1):\n  en-US: nur in den AWL-Quellen\n",
         {"de.AWL", "en.AWL"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rows edited = rows;
        c.edit(edited);
        // Saved by a text editor: UTF-8, as the reader takes it too.
        testutil::writeFile(dir.file("panel.txt"), joined(edited));
        std::vector<std::string> args = {"compare", "panel.txt"};
        args.insert(args.end(), c.sources.begin(), c.sources.end());
        const Result r = run(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        const std::string title = "---------- Abgleich mit AWL-Quellen ------- \n";
        const std::size_t from = r.out.find(title);
        ASSERT_NE(from, std::string::npos) << r.out;
        EXPECT_EQ(r.out.substr(from + title.size()), c.report);
        EXPECT_EQ(r.err, c.status == 0 ? "" : "velkamorin-cli: " + c.report.substr(0, c.report.find('\n') + 1));
    }
}

TEST_F(Cli, CompareReportsAsATableAndRefusesWhatItCannotCompare) {
    ASSERT_EQ(run({"new-source", "de.AWL"}).status, 0);
    ASSERT_EQ(run({"import", "list.csv", "de.AWL"}).status, 0);
    auto rows = importRows(file("list.csv"));
    const std::string tag = rows[5][3].substr(1, rows[5][3].size() - 2);
    rows[5][11] = "\"de-DE==Pumpe; \"\"A\"\"\"";  // a text a spreadsheet would take for a formula
    testutil::writeFile(dir.file("panel.txt"), joined(rows));
    Result r = run({"compare", "panel.txt", "de.AWL", "--report", "diff.csv"});
    EXPECT_EQ(r.status, 1);
    const std::string table = file("diff.csv");
    EXPECT_TRUE(
        table.starts_with("\xEF\xBB\xBF"
                          "Art;Triggervariable;Bit;Meldenummer AWL;Meldenummer Alarmliste;Sprache;Wert AWL;"
                          "Wert Alarmliste\r\n"))
        << table;
    EXPECT_NE(table.find("\r\nText;" + tag + ";0;1;1;de-DE;"), std::string::npos) << table;
    EXPECT_TRUE(table.ends_with(";\"'=Pumpe; \"\"A\"\"\"\r\n")) << table;

    // The report never replaces an input or another of this program's files.
    for (const char* target : {"panel.txt", "de.AWL", "list.csv"}) {
        SCOPED_TRACE(target);
        const std::string before = file(target);
        r = run({"compare", "panel.txt", "de.AWL", "--report", target});
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.starts_with("velkamorin-cli: Ausgabe »" + std::string(target) + "« ist ")) << r.err;
        EXPECT_EQ(file(target), before);
    }

    // What cannot be compared is exit 2, as diff and cmp have it, with the reason on
    // standard error: two alarms of the list on one bit (no panel's own list), nothing read
    // on one side, a list read in part, a usage error.
    rows[6][4] = rows[5][4];
    testutil::writeFile(dir.file("twice.txt"), joined(rows));
    testutil::writeFile(dir.file("empty.AWL"), "DATA_BLOCK DB 92\r\nSTRUCT\r\nx : INT ;\r\nEND_STRUCT ;\r\n");
    rows = importRows(file("list.csv"));
    rows[5][1] = "\"0\"";
    testutil::writeFile(dir.file("part.txt"), joined(rows));
    const struct {
        std::vector<std::string> args;
        std::string said;  ///< a line of standard error
    } notCompared[] = {
        {{"twice.txt", "de.AWL"},
         "velkamorin-cli: Alarmliste: 1 Meldungen auf Triggervariable und Bit einer früheren Meldung, zuerst "
         "Meldung 2: kein Abgleich\n"},
        {{"de.AWL", "de.AWL"}, "velkamorin-cli: Keine Alarmliste: "},
        {{"panel.txt", "empty.AWL"}, "velkamorin-cli: AWL-Quelle lesen mit Fehler beendet\n"},
        {{"part.txt", "de.AWL"},
         "velkamorin-cli: Abgleich unvollständig, Export-Datei nicht vollständig gelesen: 1 Alarmzeilen mit "
         "Meldenummer außerhalb 1 .. 2147483647 nicht gelesen, zuerst Zeile 6\n"},
        {{"panel.txt"}, "velkamorin-cli: QUELLE fehlt\n"},
    };
    for (const auto& c : notCompared) {
        SCOPED_TRACE(c.args.front());
        std::vector<std::string> args = {"compare"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
}

// The round trip through the TIA sheet: written from the sources, read back as the panel's
// list, in step; the same with the acknowledgements.
TEST_F(Cli, CompareWithTheSheetMadeFromTheSources) {
    ASSERT_EQ(run({"new-source", "de.AWL", "--ack-hmi", "--ack-plc"}).status, 0);
    ASSERT_EQ(run({"new-source", "en.AWL", "--language", "en-US", "--ack-hmi", "--ack-plc"}).status, 0);
    const Result sheet = run({"tia-sheet", "book.xlsx", "de.AWL", "en.AWL", "--ack-hmi", "--ack-plc"});
    ASSERT_EQ(sheet.status, 0) << sheet.err;
    Result r = run({"compare", "book.xlsx", "de.AWL", "en.AWL", "--ack-hmi", "--ack-plc"});
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_TRUE(r.out.ends_with("Abgleich: in Übereinstimmung (16 Meldungen)\n")) << r.out;
    // Without the PLC's acknowledgement on the PLC side, every alarm differs in it.
    r = run({"compare", "book.xlsx", "de.AWL", "en.AWL", "--ack-hmi", "--no-ack-plc"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("16 Meldenummer, Klasse oder Quittierung verschieden"), std::string::npos) << r.out;
}

/// The rows of the sheet DiscreteAlarms as openpyxl reads them, each cell's repr() between "|".
std::vector<std::string> sheetDump(const std::string& path) {
    const std::string out = path + ".dump.txt";
    const std::string cmd =
        "/usr/bin/python3 -c \"import sys, openpyxl\n"
        "for row in openpyxl.load_workbook(sys.argv[1])['DiscreteAlarms'].iter_rows(values_only="
        "True): print('|'.join(repr(v) for v in row))\" '" +
        path + "' > '" + out + "'";
    if (std::system(cmd.c_str()) != 0) return {"python3-openpyxl fehlt oder scheitert"};
    std::vector<std::string> rows;
    std::istringstream in(testutil::readFile(out));
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    std::remove(out.c_str());
    return rows;
}

// The round trip that loses nothing: a panel's list with field info, help texts in two
// languages, groups, logging and classes of their own; a source per language made from it; the
// list updated from those sources is in step with them and holds every field of the first
// list, byte for byte as an import file and cell for cell (as openpyxl reads it) as a sheet,
// and once more from that sheet.
TEST_F(Cli, UpdateFromTheSourcesMadeOfAListGivesTheListBack) {
    ASSERT_EQ(run({"new-source", "de.AWL"}).status, 0);
    ASSERT_EQ(run({"new-source", "en.AWL", "--language", "en-US"}).status, 0);
    ASSERT_EQ(run({"import", "made.csv", "de.AWL", "en.AWL"}).status, 0);
    auto rows = importRows(file("made.csv"));
    ASSERT_EQ(rows[4].size(), 17u);
    ASSERT_EQ(rows.size(), 5u + 16u);
    for (std::size_t k = 5; k < rows.size(); ++k) {
        const std::string n = std::to_string(k - 4);
        rows[k][9] = "\"Halle " + std::to_string(k % 3) + "\"";
        rows[k][10] = k % 2 ? "\"1\"" : "\"0\"";
        rows[k][12] = rows[k][15] = "\"@1%s@\"";
        rows[k][13] = "\"de-DE=Hilfe " + n + "\"";
        rows[k][16] = "\"en-US=help " + n + "\"";
        if (n == "3" || n == "12") rows[k][2] = "\"Warnings\"";
    }
    const std::string panel = text::UTF8TOMS16BOM() + text::UTF8TOMS16STRING(joined(rows));
    testutil::writeFile(dir.file("panel.csv"), panel);

    const auto sourcesOf = [&](const std::string& list, const std::string& suffix) {
        for (const char* language : {"de-DE", "en-US"}) {
            SCOPED_TRACE(language);
            const Result r =
                run({"export-to-source", std::string(language) + suffix + ".AWL", list, "--pick-language", language});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_NE(r.out.find("AWL-Quelle erzeugt\nOhne Platz in der AWL-Quelle, bleibt in der Alarmliste "
                                 "(»Liste aktualisieren« behält es): Feldinfo bei 16, Hilfe- oder Infotext bei 16, "
                                 "Meldegruppe bei 16, Protokollierung bei 8, eigene Meldeklasse (die Quelle trägt "
                                 "»Alarms«) bei 2 Meldungen, zuerst Meldung 1\n"),
                      std::string::npos)
                << r.out;
        }
    };
    const auto updated = [&](const std::string& out, const std::string& list, const std::string& suffix) {
        Result r = run({"update", out, list, "de-DE" + suffix + ".AWL", "en-US" + suffix + ".AWL"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(
            r.out.ends_with("Alarmliste aktualisiert: 16 Meldungen geschrieben (0 neu, 0 geändert, 16 "
                            "unverändert)\n"))
            << r.out;
        EXPECT_EQ(r.err, "");
        r = run({"compare", out, "de-DE" + suffix + ".AWL", "en-US" + suffix + ".AWL"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out.ends_with("Abgleich: in Übereinstimmung (16 Meldungen)\n")) << r.out;
    };
    sourcesOf("panel.csv", "");
    updated("back.csv", "panel.csv", "");
    EXPECT_TRUE(file("back.csv") == panel);

    updated("back.xlsx", "panel.csv", "");
    const std::vector<std::string> sheet = sheetDump(dir.file("back.xlsx"));
    ASSERT_EQ(sheet.size(), 17u) << sheet.front();
    EXPECT_EQ(sheet[0],
              "'ID'|'Name'|'Event text [de-DE], Alarm text'|'Event text [en-US], Alarm text'|'FieldInfo [Alarm "
              "text]'|'Class'|'Trigger tag'|'Trigger bit'|'Acknowledgement tag'|'Acknowledgement bit'|'PLC "
              "acknowledgement tag'|'PLC acknowledgement bit'|'Group'|'Report'|'Info text [de-DE], Info text'|'Info "
              "text [en-US], Info text'");
    EXPECT_EQ(sheet[3],
              "3|'Meldung_3'|'stoertext 0003'|'stoertext 0003'|'@1%s@'|'Warnings'|'PT_Störmeldungen  1'|2|'<No "
              "value>'|0|'<No value>'|0|'Halle 1'|'True'|'Hilfe 3'|'help 3'");
    EXPECT_EQ(sheet[4],
              "4|'Meldung_4'|'stoertext 0004'|'stoertext 0004'|'@1%s@'|'Alarms'|'PT_Störmeldungen  1'|3|'<No "
              "value>'|0|'<No value>'|0|'Halle 2'|'False'|'Hilfe 4'|'help 4'");
    sourcesOf("back.xlsx", "-sheet");
    updated("again.xlsx", "back.xlsx", "-sheet");
    EXPECT_EQ(sheetDump(dir.file("again.xlsx")), sheet);
}

// The update's counts and its refusals on the command line: new alarms, a class given for
// every alarm, an output over one of its inputs or another kind of file, a list that is none.
TEST_F(Cli, UpdateCountsWhatChangedAndRefusesItsInputs) {
    ASSERT_EQ(run({"new-source", "de.AWL"}).status, 0);
    ASSERT_EQ(run({"new-source", "more.AWL", "--ack-write-bit", "32", "--count", "32"}).status, 0);
    ASSERT_EQ(run({"import", "list.csv", "de.AWL"}).status, 0);
    const std::string tag = "PT_Störmeldungen  1";

    Result r = run({"update", "out.csv", "list.csv", "more.AWL"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("---------- Liste aktualisieren ------- \nNeu: 16 Meldungen, zuerst Meldung 17 (" + tag +
                         " Bit 16)\nAlarmliste aktualisiert: 32 Meldungen geschrieben (16 neu, 0 geändert, 16 "
                         "unverändert)\n"),
              std::string::npos)
        << r.out;
    // --class gives every alarm the class; --quiet says the final line only.
    r = run({"update", "out.csv", "list.csv", "de.AWL", "--class", "Warnings", "--quiet"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Alarmliste aktualisiert: 16 Meldungen geschrieben (0 neu, 16 geändert, 0 unverändert)\n");
    EXPECT_NE(file("out.csv").find(text::UTF8TOMS16STRING("\"D\"\t\"1\"\t\"Warnings\"")), std::string::npos);
    // "-" writes to standard output; the messages go to standard error.
    r = run({"update", "-", "list.csv", "de.AWL", "--quiet"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == file("list.csv"));
    EXPECT_EQ(r.err,
              "velkamorin-cli: Alarmliste aktualisiert: 16 Meldungen geschrieben (0 neu, 0 geändert, 16 "
              "unverändert)\n");

    ASSERT_EQ(run({"tia-sheet", "book.xlsx", "de.AWL"}).status, 0);
    const std::string before = file("list.csv");
    const std::string book = file("book.xlsx");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;  ///< how standard error starts
    } refused[] = {
        {{"list.csv", "list.csv", "de.AWL"}, 2, "velkamorin-cli: Ausgabe »list.csv« ist zugleich eine Eingabe"},
        {{"de.AWL", "list.csv", "de.AWL"}, 2, "velkamorin-cli: Ausgabe »de.AWL« ist zugleich eine Eingabe"},
        {{"more.AWL", "list.csv", "de.AWL"}, 2, "velkamorin-cli: Ausgabe »more.AWL« ist eine AWL-Quelle"},
        {{"book.xlsx", "book.xlsx", "de.AWL"}, 2, "velkamorin-cli: Ausgabe »book.xlsx« ist zugleich eine Eingabe"},
        {{"out.xlsx", "more.AWL", "de.AWL"}, 1, "velkamorin-cli: Keine Alarmliste: "},
        {{"out.csv", "list.csv"}, 2, "velkamorin-cli: QUELLE fehlt\n"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.args.front() + " " + c.args[1]);
        std::remove(dir.file("out.xlsx").c_str());
        std::vector<std::string> args = {"update"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        r = run(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
        EXPECT_FALSE(exists("out.xlsx"));
    }
    EXPECT_EQ(file("list.csv"), before);
    EXPECT_TRUE(file("book.xlsx") == book);
}

namespace {

// The failures users meet are said in the program's own German words, with the file's name,
// whatever language the system speaks; Windows (Wine) gives the same words where it meets the
// same failure.
TEST_F(Cli, SystemFailuresInGermanWithTheFileName) {
    ASSERT_EQ(run({"new-source", "alt.AWL"}).status, 0);
    std::filesystem::permissions(dir.file("alt.AWL"), std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::group_read |
                                                          std::filesystem::perms::others_read);
    std::filesystem::create_directory(dir.file("Ordner"));
    testutil::writeFile(dir.file("datei.txt"), "x");
    const std::string longName(300, 'n');
    const std::string notFound = ": Datei oder Ordner nicht gefunden\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;         ///< after "velkamorin-cli: "
        bool posixOnly = false;  ///< a failure Windows meets otherwise, or not at all
    };
    std::vector<Case> cases = {
        {{"analyse", "fehlt.txt"}, "fehlt.txt" + notFound},
        {{"import", "o.csv", "fehlt.AWL"}, "fehlt.AWL" + notFound},
        {{"new-source", "kein/neu.AWL"}, "kein/neu.AWL" + notFound},
        {{"analyse", "Ordner"}, "Ordner: Ist ein Ordner\n"},
        {{"new-source", "Ordner"}, "Ordner: Ist ein Ordner\n"},
        {{"new-source", "alt.AWL"}, "alt.AWL: Keine Berechtigung\n"},
        {{"analyse", "datei.txt/x"}, "datei.txt/x: Ein Teil des Pfads ist kein Ordner\n", true},
        {{"analyse", longName}, longName + ": Dateiname zu lang\n", true},
        {{"analyse", "schleife"}, "schleife: Zu viele symbolische Links hintereinander\n", true},
        {{"new-source", "/dev/full"}, "/dev/full: Kein Platz mehr auf dem Datenträger\n", true},
    };
    std::filesystem::create_symlink("schleife", dir.file("schleife"));
    // Permissions hold for everybody but root.
    if (::geteuid() != 0) {
        testutil::writeFile(dir.file("geheim.txt"), "x");
        std::filesystem::permissions(dir.file("geheim.txt"), std::filesystem::perms::none);
        cases.push_back({{"analyse", "geheim.txt"}, "geheim.txt: Keine Berechtigung\n"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        if (ON_WINDOWS && c.posixOnly) continue;
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "velkamorin-cli: " + c.err);
    }
    EXPECT_EQ(file("alt.AWL").substr(0, 16), "DATA_BLOCK DB 92");
}

// A read-only file system, mounted for the test where it can be (root).
TEST_F(Cli, AReadOnlyFileSystemIsSaidInGerman) {
    if (ON_WINDOWS) GTEST_SKIP() << "a tmpfs is mounted on Linux only";
    const Tmpfs readOnly(dir.file("nurlesen"), "ro,size=64k");
    if (!readOnly.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    const Result r = run({"new-source", "nurlesen/neu.AWL"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "velkamorin-cli: nurlesen/neu.AWL: Dateisystem ist schreibgeschützt\n");
}

/// The message lines a command gives on standard output, as standard error shows them when
/// standard output carries its file.
std::string marked(const std::string& lines) {
    std::string s;
    for (std::size_t pos = 0; pos < lines.size();) {
        const std::size_t end = lines.find('\n', pos);
        s += "velkamorin-cli: " + lines.substr(pos, end + 1 - pos);
        pos = end + 1;
    }
    return s;
}

// "-" as an input is standard input: the readers get its bytes as they would get the file's,
// so every form of list is detected from its content, the workbook too.
TEST_F(Cli, AListOrSourceFromStandardInputReadsAsTheFile) {
    using exportfixture::Alarm;
    std::vector<Alarm> alarms;
    for (int i = 1; i <= 16; ++i) alarms.push_back(Alarm(i, "T", i - 1).text("de-DE=Störung " + std::to_string(i)));
    alarms.push_back(Alarm(17, "V", 0).text("de-DE=v"));
    const std::vector<std::string> lines = exportfixture::exportLines(alarms, {"de-DE"});
    testutil::writeFile(dir.file("utf16.txt"), exportfixture::utf16File(lines));
    testutil::writeFile(dir.file("utf8.txt"), exportfixture::encoded(lines, exportfixture::Form::Utf8));
    ASSERT_EQ(run({"new-source", "de.AWL"}).status, 0);
    ASSERT_EQ(run({"tia-sheet", "book.xlsx", "de.AWL"}).status, 0);
    for (const char* list : {"utf16.txt", "utf8.txt", "book.xlsx"}) {
        SCOPED_TRACE(list);
        const Result fromFile = run({"analyse", list});
        const Result fromInput = run({"analyse", "-"}, {}, list);
        EXPECT_EQ(fromInput.status, fromFile.status);
        EXPECT_EQ(fromInput.out, fromFile.out);
        EXPECT_EQ(fromInput.err, fromFile.err);
        EXPECT_NE(fromInput.out.find("Plausibilitätscheck fertig ----\n"), std::string::npos) << fromInput.out;

        const Result a = run({"export-to-source", "a.AWL", list, "--pick-trigger", "1"});
        const Result b = run({"export-to-source", "b.AWL", "-", "--pick-trigger", "1"}, {}, list);
        EXPECT_EQ(b.status, a.status);
        EXPECT_EQ(b.err, a.err);
        EXPECT_TRUE(file("a.AWL") == file("b.AWL"));
    }
    // A source as well, alone or beside a file.
    ASSERT_EQ(run({"new-source", "en.AWL", "--language", "en-US"}).status, 0);
    ASSERT_EQ(run({"import", "ref.csv", "de.AWL", "en.AWL"}).status, 0);
    const Result r = run({"import", "in.csv", "de.AWL", "-"}, {}, "en.AWL");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(file("in.csv") == file("ref.csv"));
    // A file of that name is ./-
    testutil::writeFile(dir.file("-"), file("utf16.txt"));
    EXPECT_EQ(run({"analyse", "./-"}).out, run({"analyse", "utf16.txt"}).out);
}

// "-" as the output is standard output: the file's bytes there, the message lines on standard
// error, and no file of that name.
TEST_F(Cli, DashAsTheOutputWritesToStandardOutput) {
    ASSERT_EQ(run({"new-source", "de.AWL"}).status, 0);
    const Result toFile = run({"import", "ref.csv", "de.AWL"});
    ASSERT_EQ(toFile.status, 0);
    const int entries = testutil::countEntries(dir.path());

    Result r = run({"import", "-", "de.AWL"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out == file("ref.csv")) << r.out.size();
    EXPECT_EQ(r.err, marked(toFile.out));
    r = run({"import", "-", "-"}, {}, "de.AWL");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == file("ref.csv")) << r.out.size();

    const Result source = run({"new-source", "-", "--first", "101"});
    EXPECT_EQ(source.status, 0);
    ASSERT_EQ(run({"new-source", "ref.AWL", "--first", "101"}).status, 0);
    EXPECT_TRUE(source.out == file("ref.AWL"));

    const Result sheet = run({"tia-sheet", "-", "de.AWL"});
    EXPECT_EQ(sheet.status, 0) << sheet.err;
    EXPECT_TRUE(sheet.out.starts_with("PK\x03\x04"));
    testutil::writeFile(dir.file("from-output.xlsx"), sheet.out);
    EXPECT_NE(run({"analyse", "from-output.xlsx"}).out.find("TIA-Tabelle gelesen : 16 Meldungen\n"), std::string::npos);

    r = run({"compare", "ref.csv", "de.AWL", "--report", "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(
        r.out.starts_with("\xEF\xBB\xBF"
                          "Art;Triggervariable;"))
        << r.out;
    EXPECT_NE(r.err.find("velkamorin-cli: Abgleich: in Übereinstimmung (16 Meldungen)\n"), std::string::npos) << r.err;
    // With a difference, its summary is said on standard error once.
    std::string changed = file("ref.csv");
    const std::string third = text::UTF8TOMS16STRING("de-DE=stoertext 0003\"");
    ASSERT_NE(changed.find(third), std::string::npos);
    changed.replace(changed.find(third), third.size(), text::UTF8TOMS16STRING("de-DE=Lüfter\""));
    testutil::writeFile(dir.file("changed.csv"), changed);
    r = run({"compare", "changed.csv", "de.AWL", "--report", "-"});
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string summary = "velkamorin-cli: Abgleich: 1 Text verschieden (16 Meldungen auf beiden Seiten)\n";
    ASSERT_NE(r.err.find(summary), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(summary, r.err.find(summary) + 1), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Text;"), std::string::npos) << r.out;

    // A failed operation writes nothing there; its cause is said once.
    testutil::writeFile(dir.file("bad.AWL"), "DATA_BLOCK DB 92\r\nVERSION : 0.1\r\nSTRUCT\r\n");
    r = run({"import", "-", "bad.AWL"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "velkamorin-cli: ---------- AWL-Quelle lesen ------- \n"
              "velkamorin-cli: Fehler: END_STRUCT fehlt zum STRUCT in Zeile 3\n"
              "velkamorin-cli: AWL-Quelle lesen mit Fehler beendet\n");
    EXPECT_FALSE(exists("-"));
    EXPECT_EQ(testutil::countEntries(dir.path()), entries + 4);  // ref.AWL, from-output.xlsx, changed.csv, bad.AWL
}

TEST_F(Cli, AFullStandardOutputFailsTheSaveOnce) {
    if (ON_WINDOWS) GTEST_SKIP() << "/dev/full is a POSIX device";
    ASSERT_EQ(run({"new-source", "de.AWL"}).status, 0);
    const Result r = run({"import", "-", "de.AWL"}, "/dev/full");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "velkamorin-cli: ---------- AWL-Quelle lesen ------- \n"
              "velkamorin-cli: AWL-Quelle gelesen : 16 Meldungen\n"
              "velkamorin-cli: ---------- WinCC Flexible Importdatei Schreiben ------- \n"
              "velkamorin-cli: Standardausgabe: Kein Platz mehr auf dem Datenträger\n");
}

// --quiet: the errors, the losses and the command's final line, nothing else.
TEST_F(Cli, QuietSaysOnlyErrorsLossesAndTheFinalLine) {
    ASSERT_EQ(run({"new-source", "de.AWL"}).status, 0);
    std::string euro = file("de.AWL");
    euro.replace(euro.find(" stoertext 0003"), 15, " Preis 5 \x80 \x81");
    testutil::writeFile(dir.file("euro.AWL"), euro);
    testutil::writeFile(dir.file("bad.AWL"), "DATA_BLOCK DB 92\r\nVERSION : 0.1\r\nSTRUCT\r\n");
    ASSERT_EQ(run({"import", "list.csv", "de.AWL"}).status, 0);
    ASSERT_EQ(run({"new-source", "other.AWL", "--trigger-tag", "PT_Andere"}).status, 0);
    const std::string cause = "Fehler: END_STRUCT fehlt zum STRUCT in Zeile 3";
    const std::string lost =
        "1 Bytes ohne Zeichen in Windows-1252 ausgelassen (0x81, 0x8D, 0x8F, 0x90, 0x9D, 0xAD), zuerst Zeile 32";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {{"import", "a.csv", "de.AWL"}, 0, "WinCCflexible Import-Datei: 16 Meldungen geschrieben\n"},
        {{"import", "b.csv", "euro.AWL"}, 1, lost + "\nWinCCflexible Import-Datei: 16 Meldungen geschrieben\n"},
        {{"import", "c.csv", "bad.AWL"}, 1, cause + "\nAWL-Quelle lesen mit Fehler beendet\n"},
        {{"new-source", "d.AWL", "--count", "40"}, 1, "Anzahl der Meldungen muss durch 16 teilbar sein : korrigiert\n"},
        {{"analyse", "list.csv"}, 0, "WinCC flexible Exportdatei gelesen : 16 Meldungen\n"},
        {{"export-to-source", "e.AWL", "list.csv"}, 0, "AWL-Quelle erzeugt\n"},
        {{"compare", "list.csv", "de.AWL"}, 0, "Abgleich: in Übereinstimmung (16 Meldungen)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        std::vector<std::string> args = c.args;
        args.insert(args.begin() + 1, "--quiet");  // anywhere among the words
        const Result quiet = run(args);
        const Result full = run(c.args);
        EXPECT_EQ(quiet.status, c.status);
        EXPECT_EQ(quiet.out, c.out);
        EXPECT_EQ(quiet.err, full.err);  // standard error keeps what it says
    }
    // Before the command, as scripts put it.
    EXPECT_EQ(run({"--quiet", "import", "f.csv", "de.AWL"}).out,
              "WinCCflexible Import-Datei: 16 Meldungen geschrieben\n");
    // Quiet, and the file on standard output: only the final line on standard error.
    const Result r = run({"import", "-", "de.AWL", "--quiet"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "velkamorin-cli: WinCCflexible Import-Datei: 16 Meldungen geschrieben\n");
    EXPECT_TRUE(r.out == file("list.csv"));
}

/// The fixed columns of a WinCC flexible column line, "//Meldetyp" to "Protokolliert".
const std::string FIXED_COLUMNS =
    "//Meldetyp\tMeldenummer\tMeldeklasse\tTrigger-Variable\tBitnummer Trigger-Variable\tQuittiervariable Lesen\t"
    "Bit Quittiervariable Lesen\tQuittiervariable Schreiben\tBit Quittiervariable Schreiben\tMeldegruppe\t"
    "Protokolliert";

/// Sixteen alarms 1..16 on bits 0..15 of "PT_Stör" as WinCC flexible exports them with field
/// info and help texts in German and English, a group and the logging flag; `line` may change
/// one line's fields before they are joined.
std::vector<std::string> listWithHelpTexts(const std::function<void(int, std::vector<std::string>&)>& line = {}) {
    std::vector<std::string> lines = {"// WinCC flexible 2008 SP1",
                                      FIXED_COLUMNS +
                                          "\tText[de-DE]\tFeldinfo[01]\tHilfetext[de-DE]"
                                          "\tText[en-US]\tFeldinfo[02]\tHilfetext[en-US]"};
    // Appended, not "\"" + text: GCC 12 at -O3 takes that for an overlapping copy.
    const auto quoted = [](const std::string& v) { return std::string(1, '"').append(v).append(1, '"'); };
    for (int n = 1; n <= 16; ++n) {
        const std::string nr = std::to_string(n);
        std::vector<std::string> f = {"\"D\"",
                                      quoted(nr),
                                      "\"Alarms\"",
                                      "\"PT_Stör\"",
                                      quoted(std::to_string(n - 1)),
                                      "",
                                      "",
                                      "",
                                      "",
                                      "\"Gruppe 2\"",
                                      "\"1\"",
                                      "\"de-DE=Motor " + nr + " gestört\"",
                                      "\"@1%s@\"",
                                      "\"de-DE=Ventil " + nr + " prüfen\"",
                                      "\"en-US=Motor " + nr + " fault\"",
                                      "",
                                      "\"en-US=Check valve " + nr + "\""};
        if (line) line(n, f);
        std::string l;
        for (std::size_t k = 0; k < f.size(); ++k) l += (k ? "\t" : "") + f[k];
        lines.push_back(l);
    }
    return lines;
}

}  // namespace

TEST_F(Cli, ListsAsRealToolsWriteThemAreReadWhole) {
    using exportfixture::Form;
    // Alarms as the program's own import file numbers them, from 20001.
    ASSERT_EQ(run({"new-source", "high.AWL", "--first", "20001"}).status, 0);
    ASSERT_EQ(run({"import", "high.csv", "high.AWL"}).status, 0);
    // 15082 alarms: more than a list may hold.
    std::vector<std::string> many = exportfixture::headerLines({"de-DE"});
    for (int n = 1; n <= 15082; ++n)
        many.push_back(exportfixture::alarmLine(exportfixture::Alarm(n, "T", n - 1).text("de-DE=x")));
    // A spreadsheet's multi-line cells saved as "Unicode text".
    std::vector<std::string> cells = listWithHelpTexts([](int n, std::vector<std::string>& f) {
        if (n == 3) f[11] = "\"de-DE=Motor 3\tlinks\r\ngestört\"";
    });
    std::vector<std::string> csv = listWithHelpTexts();
    for (std::string& l : csv) std::replace(l.begin(), l.end(), '\t', ';');
    std::string early = exportfixture::encoded(listWithHelpTexts(), Form::Cp1252);
    early.insert(early.find("\"D\"\t\"15\""), "\x1A");
    std::string halfPair = exportfixture::utf16File(listWithHelpTexts());
    halfPair.insert(halfPair.find(text::UTF8TOMS16STRING("Motor 7 fault")), std::string("\x3D\xD8", 2));
    const struct {
        const char* what;
        std::string bytes;  ///< empty: the file of that name is there already
        std::string name;
        int status;
        std::string out;  ///< a line standard output holds
        std::string err;
    } cases[] = {
        {"field info, help texts, group, logging", exportfixture::utf16File(listWithHelpTexts()), "help.txt", 0,
         "en-US: 16 Meldetexte\n", ""},
        {"TIA Portal's empty cell", exportfixture::utf16File(listWithHelpTexts([](int, std::vector<std::string>& f) {
             f[5] = f[9] = f[12] = "\"<No value>\"";
         })),
         "novalue.txt", 0, "de-DE: 16 Meldetexte\n", ""},
        {"alarm numbers from 20001", "", "high.csv", 0, " bei Meldenummern [20001 ..20016] und Bits [0 ..15]\n", ""},
        {"more alarms than a list holds", exportfixture::utf16File(many), "many.txt", 1,
         "Maximale Anzahl der Meldungen erreicht: 15082 Meldungen in der Liste, 10000 gelesen; zuerst nicht gelesen: "
         "Meldung 10001 (Zeile 10006)\n",
         "velkamorin-cli: Maximale Anzahl der Meldungen erreicht: 15082 Meldungen in der Liste, 10000 gelesen; zuerst "
         "nicht gelesen: Meldung 10001 (Zeile 10006)\n"
         "velkamorin-cli: WinCC flexible Exportdatei lesen mit Fehler beendet\n"},
        {"a bit that is no number", exportfixture::utf16File(listWithHelpTexts([](int n, std::vector<std::string>& f) {
             if (n == 6) f[4] = "\"5abc\"";
         })),
         "bit.txt", 1,
         "1 Alarmzeilen mit ungültiger Zahl nicht gelesen, zuerst Zeile 8: Bitnummer Trigger-Variable »5abc«\n",
         "velkamorin-cli: 1 Alarmzeilen mit ungültiger Zahl nicht gelesen, zuerst Zeile 8: Bitnummer "
         "Trigger-Variable »5abc«\n"},
        {"quoted cells with a TAB and line breaks", exportfixture::utf16File(cells), "cells.txt", 0,
         "de-DE: 16 Meldetexte\n", ""},
        {"German Excel's CSV", exportfixture::encoded(csv, Form::Cp1252), "excel.csv", 0, "en-US: 16 Meldetexte\n", ""},
        {"a spreadsheet's CSV of other columns", "Nr;Text;Bit\r\n1;Motor;0\r\n", "other.csv", 1,
         "Keine Alarmliste: keine Zeile mit Meldetyp \"D\" (gelesen als Windows-1252, Felder durch »;« getrennt): in "
         "der Tabellenkalkulation als Unicode-Text speichern\n",
         "velkamorin-cli: Keine Alarmliste: keine Zeile mit Meldetyp \"D\" (gelesen als Windows-1252, Felder durch »;« "
         "getrennt): in der Tabellenkalkulation als Unicode-Text speichern\n"
         "velkamorin-cli: WinCC flexible Exportdatei lesen mit Fehler beendet: keine Alarmliste\n"},
        {"0x1A ending a Windows-1252 list early", early, "early.txt", 1,
         "2 Zeilen nach dem Dateiende-Zeichen 0x1A nicht gelesen, Zeichen in Zeile 17\n",
         "velkamorin-cli: 2 Zeilen nach dem Dateiende-Zeichen 0x1A nicht gelesen, Zeichen in Zeile 17\n"},
        {"half a surrogate pair", halfPair, "half.txt", 1,
         "1 UTF-16-Einheiten ohne Zeichen als ? gelesen, zuerst Zeile 9\n",
         "velkamorin-cli: 1 UTF-16-Einheiten ohne Zeichen als ? gelesen, zuerst Zeile 9\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.bytes.empty()) testutil::writeFile(dir.file(c.name), c.bytes);
        const Result r = run({"analyse", c.name});
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out.substr(0, 2000);
        EXPECT_EQ(r.err, c.err);
        EXPECT_LT(std::count(r.out.begin(), r.out.end(), '\n'), 40);  // never a line per alarm
    }

    // The empty cell is no text: the source gets its placeholder, and the text taken is whole.
    ASSERT_EQ(run({"export-to-source", "novalue.AWL", "novalue.txt", "--pick-language", "en-US"}).status, 0);
    EXPECT_EQ(file("novalue.AWL").find("<No value>"), std::string::npos);
    const Result cut = run({"export-to-source", "cells.AWL", "cells.txt", "--pick-language", "de-DE"});
    EXPECT_EQ(cut.status, 0) << cut.err;
    // The cell's line break is one, whether CR LF or LF: one blank in the source.
    EXPECT_NE(file("cells.AWL").find(text::UTF8TOCP1252STRING("//Motor 3 links gestört\r\n")), std::string::npos);
}

TEST_F(Cli, ListWithHelpTextsAndTheSourcesMadeOfItAreInStep) {
    // The drift check on a real list: its own fields are no difference and no loss.
    testutil::writeFile(dir.file("list.txt"), exportfixture::utf16File(listWithHelpTexts()));
    for (const char* lang : {"de-DE", "en-US"}) {
        const std::string name = std::string(lang) + ".AWL";
        ASSERT_EQ(run({"export-to-source", name, "list.txt", "--pick-language", lang}).status, 0);
    }
    Result r = run({"compare", "list.txt", "de-DE.AWL", "en-US.AWL", "--trigger-tag", "PT_Stör"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Abgleich: in Übereinstimmung (16 Meldungen)\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
}
