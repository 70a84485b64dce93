// velkamorin-cli as a script runs it: exit status, standard output and error, files.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>
#include <vector>

#include "exportfixture.h"
#include "testutil.h"
#include "text/stringc.h"

namespace {

struct Result {
    int status;
    std::string out;
    std::string err;
};

struct Cli : ::testing::Test {
    testutil::TempDir dir;

    Result run(const std::vector<std::string>& args) {
        std::string cmd = "cd '" + dir.path().string() + "' && '" VELKAMORIN_CLI "'";
        for (const auto& a : args) cmd += " '" + a + "'";
        cmd += " >'" + dir.file(".out") + "' 2>'" + dir.file(".err") + "' </dev/null";
        const int raw = std::system(cmd.c_str());
        Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testutil::readFile(dir.file(".out")),
                 testutil::readFile(dir.file(".err"))};
        std::remove(dir.file(".out").c_str());
        std::remove(dir.file(".err").c_str());
        return r;
    }
    bool exists(const std::string& name) { return std::filesystem::exists(dir.file(name)); }
    std::string file(const std::string& name) { return testutil::readFile(dir.file(name)); }
};

TEST_F(Cli, NewSource) {
    Result r = run({"new-source", "a.AWL"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "---------- Erzeuge neue AWL-Quelle ------- \nAWL-Quelle erzeugt\n");
    EXPECT_EQ(file("a.AWL").size(), 1092u);

    r = run({"new-source", "b.AWL", "--ack-hmi", "--ack-plc"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(file("b.AWL").size(), 1759u);

    r = run({"new-source", "c.AWL", "--count", "32", "--first", "101", "--ack-hmi", "--ack-plc", "--ack-write-bit", "32"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(file("c.AWL").find("   stoer_0109 : BOOL ; // stoertext 0109\r\n"), std::string::npos);

    r = run({"new-source", "d.AWL", "--count", "40"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Anzahl der Meldungen muss durch 16 teilbar sein : korrigiert\n");
    EXPECT_FALSE(exists("d.AWL"));

    r = run({"new-source", "e.AWL", "--ack-write-bit", "20"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Bit-Nummer muss durch 16 teilbar sein : korrigiert\n");
    EXPECT_FALSE(exists("e.AWL"));

    // A warning (yellow) does not stop the command.
    r = run({"new-source", "f.AWL", "--trigger-bit", "8", "--no-ack-plc", "--first=-3"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(file("f.AWL").find("//  Meldenummer-Start -3\r\n"), std::string::npos);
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
    EXPECT_NE(one.find(text::UTF8TOMS16STRING("\"D\"\t\"1\"\t\"Alarms\"\t\"PT_Störmeldungen  1\"\t\"0\"\t"
                                              "\"PT_Quittierung-OP  1\"\t\"0\"\t\"PT_Störmeldungen  1\"\t\"16\"\t\t\"0\"\t"
                                              "\"de-DE=stoertext 0001\"\t\t\"de-DE=\"\r\n")),
              std::string::npos);

    r = run({"import", "two.csv", "de.AWL", "en.AWL", "--class", "Warnings"});
    EXPECT_EQ(r.status, 0);
    const std::string two = file("two.csv");
    EXPECT_NE(two.find(text::UTF8TOMS16STRING("\tHilfetext[de-DE]\tText[en-US]\tFeldinfo[02]\tHilfetext[en-US]\r\n")),
              std::string::npos);
    EXPECT_NE(two.find(text::UTF8TOMS16STRING("\"Warnings\"")), std::string::npos);
    EXPECT_NE(two.find(text::UTF8TOMS16STRING("\"de-DE=stoertext 0016\"\t\t\"de-DE=\"\t\"en-US=stoertext 0016\"\t\t\"en-US=\"\r\n")),
              std::string::npos);
}

TEST_F(Cli, ImportFailures) {
    testutil::writeFile(dir.file("bad.AWL"), "DATA_BLOCK DB 92\r\nTITLE = x\r\nVERSION : 0.1\r\n");
    Result r = run({"import", "x.csv", "bad.AWL"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "---------- AWL-Quelle lesen ------- \n"
              "Fehler: VELKAMORIN- Header fehlt in der AWL-Quelle, Lesen nicht möglich\n"
              "AWL-Quelle lesen mit Fehler beendet\n");
    EXPECT_FALSE(exists("x.csv"));

    r = run({"import", "x.csv", "missing.AWL"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "missing.AWL: No such file or directory\n");
}

TEST_F(Cli, AnalyseReportsTheExport) {
    using exportfixture::Alarm;
    std::vector<Alarm> alarms;
    for (int i = 1; i <= 64; ++i) alarms.push_back(Alarm(i, "T", i - 1).read("H", i - 1).text("de-DE=Text " + std::to_string(i)));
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
              "Block 1: Triggervariable keine Quittierung aus AG," + std::string(10, ' ') + " H\n"
              "Trigger: \"T\" Länge Bereich 64 Gesamt 64 Quittier.Lesen \"H\"  Bereich 64\n"
              "Plausibilitätscheck fertig ----\n");

    // Inconsistent languages: no suggestion, exit 1.
    alarms[3].texts.push_back("en-US=x");
    testutil::writeFile(dir.file("bad.txt"), exportfixture::utf16File(exportfixture::exportLines(alarms, {"de-DE"})));
    const Result bad = run({"analyse", "bad.txt"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("unterschiedliche Anzahl der Sprachen in den Zeilen\n"
                           "unterschiedliche Sprachen in gleichen Spalten\n"
                           " die Erstellung eines Vorschlags ist nicht möglich\n"),
              std::string::npos);
}

TEST_F(Cli, ExportToSourceAndBack) {
    using exportfixture::Alarm;
    std::vector<Alarm> alarms;
    for (int i = 1; i <= 16; ++i) {
        Alarm a(i, "PT_Alarme", i - 1);
        a.write("PT_Alarme", i + 15);
        if (i != 12) a.text("de-DE=Motor " + std::to_string(i) + " gestört");
        else a.text("de-DE=");
        a.text("en-US=Motor " + std::to_string(i) + " fault");
        alarms.push_back(a);
    }
    testutil::writeFile(dir.file("e.txt"), exportfixture::utf16File(exportfixture::exportLines(alarms, {"de-DE", "en-US"})));

    Result r = run({"export-to-source", "a.AWL", "e.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.ends_with("---------- Erzeuge neue AWL-Quelle ------- \n"
                                "Sprache noch nicht ausgewählt: zuerst Sprache wählen\n"))
        << r.out;
    EXPECT_FALSE(exists("a.AWL"));

    r = run({"export-to-source", "a.AWL", "e.txt", "--pick-trigger", "9"});
    EXPECT_EQ(r.status, 2);
    r = run({"export-to-source", "a.AWL", "e.txt", "--pick-language", "fr-FR"});
    EXPECT_EQ(r.status, 2);

    r = run({"export-to-source", "a.AWL", "e.txt", "--pick-trigger", "PT_Alarme", "--pick-language", "1", "--db", "120"});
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

TEST_F(Cli, Usage) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{}, 2},
        {{"convert"}, 2},
        {{"new-source"}, 2},
        {{"new-source", "a", "b"}, 2},
        {{"new-source", "a", "--colour", "red"}, 2},
        {{"new-source", "a", "--count"}, 2},
        {{"import", "a.csv"}, 2},
        {{"analyse"}, 2},
        {{"analyse", "x", "--count", "16"}, 2},
        {{"--help"}, 0},
        {{"import", "--help"}, 0},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        const std::string& usage = c.status == 0 ? r.out : r.err;
        EXPECT_NE(usage.find("velkamorin-cli new-source"), std::string::npos);
    }
}

}  // namespace
