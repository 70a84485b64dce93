// SPDX-License-Identifier: GPL-3.0-or-later
// Files that are not what the readers expect: empty, binary, in the wrong encoding, huge,
// beyond the capacities, with odd numbers, or no file at all. Each row states what the user
// sees: every line given to the message list and the feedback line, or the file error.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "exportfixture.h"
#include "sourcefixture.h"
#include "testutil.h"
#include "text/stringc.h"

namespace {

using exportfixture::Alarm;
namespace fs = std::filesystem;

/// Every line the message list was given, "<clear>" where it was emptied.
struct Recorder : model::MessageList::Observer {
    std::vector<std::string> all;
    void appended(const std::string& line) override { all.push_back(line); }
    void cleared() override { all.push_back("<clear>"); }
};

using sourcefixture::crlf;

/// An STL alarm source (no acknowledgement): `count` in the header, `elements` element lines
/// whose comments `comment(k)` gives (8-bit text, k from 1).
std::string stlSource(const std::string& count, int elements, const std::function<std::string(int)>& comment,
                      const std::string& first = "1") {
    sourcefixture::Header h;
    h.count = count;
    h.first = first;
    return sourcefixture::source(
        h, sourcefixture::elements(
               elements, [](int k) { return "e" + std::to_string(k); }, [&](int k) { return " " + comment(k); }));
}

std::string plainComment(int k) { return "Meldung " + std::to_string(k); }

std::string sixteen(const std::string& first = "1") { return stlSource("16", 16, plainComment, first); }

/// The export with the single alarm 1 on bit 0 of tag T, one German text.
std::vector<std::string> oneAlarmLines(const std::string& text = "de-DE=Eins") {
    return exportfixture::exportLines({Alarm(1, "T", 0).text(text)}, {"de-DE"});
}
std::string oneAlarm(const std::string& text = "de-DE=Eins") { return exportfixture::utf16File(oneAlarmLines(text)); }

/// Every byte value, in order, sixteen times.
std::string binary() {
    std::string s;
    for (int r = 0; r < 16; ++r)
        for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
    return s;
}

const std::vector<std::string> ELEVEN_LANGUAGES = {"de-DE", "en-US", "fr-FR", "it-IT", "es-ES", "nl-NL",
                                                   "pl-PL", "cs-CZ", "da-DK", "sv-SE", "fi-FI"};

// The analysis report (after the list was emptied).
struct Tag {
    std::string name;
    int firstAlarm;
    int lastAlarm;
    int lastBit;  // bits from 0; no acknowledgement
    int length;   // the block length the report gives
};

std::vector<std::string> analysis(const std::vector<std::string>& languageLines,
                                  const std::vector<std::string>& tagErrors, const std::vector<Tag>& tags) {
    std::vector<std::string> l = {"Analyse .."};
    l.insert(l.end(), languageLines.begin(), languageLines.end());
    l.insert(l.end(), tagErrors.begin(), tagErrors.end());
    l.push_back("Ergebnis: --------------------------");
    if (!tags.empty()) l.push_back(std::to_string(tags.size()) + " Triggervariablen     :");
    for (const auto& t : tags)
        l.push_back(" \"" + t.name + "\" bei Meldenummern [" + std::to_string(t.firstAlarm) + " .." +
                    std::to_string(t.lastAlarm) + "] und Bits [0 .." + std::to_string(t.lastBit) + "]");
    l.push_back("Fazit: ----");
    for (std::size_t k = 0; k < tags.size(); ++k) {
        l.push_back("Block " + std::to_string(k + 1) + ": Triggervariable keine Quittierung aus AG," +
                    std::string(10, ' ') + " keine Quittierung aus HMI");
        l.push_back("Trigger: \"" + tags[k].name + "\" Länge Bereich " + std::to_string(tags[k].length) + " Gesamt " +
                    std::to_string(tags[k].length) + " Quittier.Lesen \"\"  Bereich 0");
    }
    l.push_back("Plausibilitätscheck fertig ----");
    return l;
}

const std::string STL_TITLE = "---------- AWL-Quelle lesen ------- ";
const std::string STL_FAILED = "AWL-Quelle lesen mit Fehler beendet";
const std::string STL_SIXTEEN = "AWL-Quelle gelesen : 16 Meldungen";
const std::string EXP_TITLE = "---------- WinCC-Exportdatei lesen ------- ";
const std::string EXP_FAILED = "WinCC flexible Exportdatei lesen mit Fehler beendet";
std::string exportRead(int n) { return "WinCC flexible Exportdatei gelesen : " + std::to_string(n) + " Meldungen"; }

/// A successful export read: the reading lines, then the analysis report.
std::vector<std::string> exportLog(int alarms, const std::vector<std::string>& report,
                                   const std::vector<std::string>& parserMessages = {}) {
    std::vector<std::string> l = {EXP_TITLE, "Start .."};
    l.insert(l.end(), parserMessages.begin(), parserMessages.end());
    l.push_back(exportRead(alarms));
    l.push_back("<clear>");
    l.insert(l.end(), report.begin(), report.end());
    return l;
}
/// A reading that found no alarm: its reason, then the end with an error.
const std::string NO_LIST = "WinCC flexible Exportdatei lesen mit Fehler beendet: keine Alarmliste";
std::vector<std::string> noList(const std::string& reason, const std::vector<std::string>& before = {}) {
    std::vector<std::string> l = {EXP_TITLE, "Start .."};
    l.insert(l.end(), before.begin(), before.end());
    l.push_back("Keine Alarmliste: " + reason);
    l.push_back(NO_LIST);
    return l;
}
const std::string CUT_LINE = "1 Zeilen mit mehr als 10000 Zeichen gekürzt, zuerst Zeile 6";
/// ONE_ALARM_READ, and after it what was not read.
std::vector<std::string> oneAlarmReadBut(const std::string& loss);
const std::string TAGS_OVER =
    "Zu viele Triggervariablen: maximal 100 erfasst; 1 weitere mit 1 Meldungen nicht erfasst, zuerst Meldung 101";
const std::vector<std::string> ONE_ALARM_READ =
    exportLog(1, analysis({"1 unterschiedliche Sprachen", "de-DE: 1 Meldetexte"}, {}, {{"T", 1, 1, 0, 16}}));
std::vector<std::string> oneAlarmReadBut(const std::string& loss) {
    std::vector<std::string> l = ONE_ALARM_READ;
    l.push_back(loss);
    return l;
}
const std::string LONE_BYTE = "1 einzelnes Byte am Dateiende (ungerade Länge) nicht gelesen, Zeile ";
const std::string CONTROLS = "2 Steuerzeichen U+0000 oder U+001A nicht übernommen, zuerst Zeile 6";

enum class Reader { Stl, Export };
using Make = std::function<void(const std::string& path)>;
using Check = std::function<void(app::Application&, const testutil::TempDir&)>;

Make bytes(std::function<std::string()> content) {
    return [content](const std::string& path) { testutil::writeFile(path, content()); };
}
/// Sixteen elements; the comment of element `at` is `text`.
Make withComment(int at, std::string text) {
    return bytes([at, text] { return stlSource("16", 16, [&](int k) { return k == at ? text : plainComment(k); }); });
}
const Make FOLDER = [](const std::string& path) { fs::create_directory(path); };
const Make NOTHING = [](const std::string&) {};

struct Row {
    Row(const char* n, Reader rd, std::string f, Make m, std::vector<std::string> l, std::string fb, int e = 0,
        Check a = nullptr)
        : name(n),
          reader(rd),
          file(std::move(f)),
          make(std::move(m)),
          log(std::move(l)),
          feedback(std::move(fb)),
          err(e),
          also(std::move(a)) {}
    const char* name;
    Reader reader;
    std::string file;  ///< its name in the folder
    Make make;
    std::vector<std::string> log;
    std::string feedback;  ///< "{name}": the file's path
    int err;               ///< the FileError's error number, 0 for none
    Check also;
};

const Check NO_SUGGESTION = [](app::Application& a, const testutil::TempDir&) {
    EXPECT_FALSE(a.exportWindow.winccin().VORSCHLAG_MOEGLICH);
    EXPECT_EQ(a.exportWindow.SELECTED_TRIGGER + a.exportWindow.SELECTED_LANG, 0);
};

Check stlFirstAlarm(int mnr, const std::string& field) {
    return [=](app::Application& a, const testutil::TempDir&) {
        EXPECT_EQ(a.main.Edit_Meldenummer.text(), field);
        EXPECT_EQ(a.shared.RAM.Z[1].MELDENR, mnr);
        EXPECT_EQ(a.shared.RAM.Z[16].MELDENR, static_cast<int>(static_cast<unsigned>(mnr) + 15u));
    };
}

std::vector<Row> rows() {
    const std::string japanese = "アラーム";  // no Windows-1252 character in it
    return {
        // STL alarm source reader.
        {"empty source",
         Reader::Stl,
         "a.AWL",
         bytes([] { return std::string(); }),
         {STL_TITLE, "Fehler: die Datei ist leer", STL_FAILED},
         STL_FAILED},
        {"UTF-8 byte-order mark only",
         Reader::Stl,
         "a.AWL",
         bytes([] { return std::string("\xEF\xBB\xBF"); }),
         {STL_TITLE, "Fehler: DATA_BLOCK fehlt: keine AWL-Quelle", STL_FAILED},
         STL_FAILED},
        {"UTF-16 byte-order mark only",
         Reader::Stl,
         "a.AWL",
         bytes([] { return std::string("\xFF\xFE"); }),
         {STL_TITLE, "Fehler: DATA_BLOCK fehlt: keine AWL-Quelle", STL_FAILED},
         STL_FAILED},
        {"binary bytes as source",
         Reader::Stl,
         "a.AWL",
         bytes(binary),
         {STL_TITLE, "Fehler: DATA_BLOCK fehlt: keine AWL-Quelle", STL_FAILED},
         STL_FAILED},
        {"UTF-16 source is read as the text it is",
         Reader::Stl,
         "a.AWL",
         bytes([] { return text::UTF8TOMS16BOM() + text::UTF8TOMS16STRING(sixteen()); }),
         {STL_TITLE, STL_SIXTEEN},
         STL_SIXTEEN},
        {"0x1A in the fifth comment ends the file",
         Reader::Stl,
         "a.AWL",
         withComment(5, "Te\x1Axt"),
         {STL_TITLE, "15 Zeilen nach dem Dateiende-Zeichen 0x1A nicht gelesen, Zeichen in Zeile 26",
          "Fehler: gelesen = 5 erwartet 16", STL_FAILED},
         STL_FAILED},
        // No output holds a NUL: the sheet would cut the text there, the import file carry U+0000.
        {"NUL in the fifth comment is left out and said",
         Reader::Stl,
         "a.AWL",
         withComment(5, std::string("Te\0xt", 5)),
         {STL_TITLE, "1 NUL-Zeichen (0x00) in Texten ausgelassen, keine Ausgabe kann sie halten, zuerst Zeile 26",
          STL_SIXTEEN},
         STL_SIXTEEN,
         0,
         [](app::Application& a, const testutil::TempDir&) {
             EXPECT_EQ(a.shared.AWL[5].TEXT, "Text");
             EXPECT_EQ(a.main.losses.size(), 1u);
         }},
        {"comment line of 50 MB",
         Reader::Stl,
         "a.AWL",
         withComment(1, std::string(50'000'000, 'x')),
         {STL_TITLE, "Fehler Zeile 22: Zeile länger als 64 KiB: keine AWL-Quelle", STL_FAILED},
         STL_FAILED},
        {"10001 elements",
         Reader::Stl,
         "a.AWL",
         bytes([] { return stlSource("10001", 10001, plainComment); }),
         {STL_TITLE, "Fehler Zeile 5: Meldungsanzahl 10001 außerhalb 16 .. 10000", STL_FAILED},
         STL_FAILED},
        {"first alarm number -1",
         Reader::Stl,
         "a.AWL",
         bytes([] { return sixteen("-1"); }),
         {STL_TITLE, "Fehler Zeile 7: Meldenummer-Start -1 unter 1", STL_FAILED},
         STL_FAILED},
        {"first alarm number 0",
         Reader::Stl,
         "a.AWL",
         bytes([] { return sixteen("0"); }),
         {STL_TITLE, "Fehler Zeile 7: Meldenummer-Start 0 unter 1", STL_FAILED},
         STL_FAILED},
        {"first alarm number 10001",
         Reader::Stl,
         "a.AWL",
         bytes([] { return sixteen("10001"); }),
         {STL_TITLE, STL_SIXTEEN},
         STL_SIXTEEN,
         0,
         stlFirstAlarm(10001, "10001")},
        {"first alarm number 2147483648",
         Reader::Stl,
         "a.AWL",
         bytes([] { return sixteen("2147483648"); }),
         {STL_TITLE, "Fehler Zeile 7: Meldenummer-Start 2147483648 ist keine ganze Zahl (-2147483648 .. 2147483647)",
          STL_FAILED},
         STL_FAILED},
        {"folder as source",
         Reader::Stl,
         "ordner",
         FOLDER,
         {STL_TITLE},
         "{name}",
         EISDIR,
         [](app::Application& a, const testutil::TempDir&) { EXPECT_FALSE(a.shared.RAM_VALID); }},
        {"missing source", Reader::Stl, "fehlt.AWL", NOTHING, {STL_TITLE}, "{name}", ENOENT},
        {"Japanese file names",
         Reader::Stl,
         japanese + ".AWL",
         bytes([] { return sixteen(); }),
         {STL_TITLE, STL_SIXTEEN},
         STL_SIXTEEN,
         0,
         [](app::Application& a, const testutil::TempDir& dir) {
             const std::string target = dir.file("警報.csv");
             a.main.WinFlex_AlarmsName_Edit.setText(target);
             a.main.Schreibe_WinCCF_ButtonClick();
             EXPECT_EQ(a.main.Feedback_1.text, "WinCCflexible Import-Datei: 16 Meldungen geschrieben");
             EXPECT_EQ(testutil::readFile(target).substr(0, 4), std::string("\xFF\xFE/\0", 4));
             EXPECT_TRUE(fs::exists(dir.path() / "アラーム.AWL"));
             EXPECT_EQ(testutil::countEntries(dir.path()), 2);
         }},

        // Export reader.
        // No alarm found is never a success: the reason is said.
        {"empty export", Reader::Export, "e.txt", bytes([] { return std::string(); }),
         noList("keine Zeile mit Meldetyp \"D\" (gelesen als Windows-1252)"), NO_LIST, 0, NO_SUGGESTION},
        {"UTF-16 byte-order mark only", Reader::Export, "e.txt", bytes([] { return std::string("\xFF\xFE"); }),
         noList("keine Zeile mit Meldetyp \"D\" (gelesen als UTF-16LE)"), NO_LIST, 0, NO_SUGGESTION},
        {"UTF-8 byte-order mark only", Reader::Export, "e.txt", bytes([] { return std::string("\xEF\xBB\xBF"); }),
         noList("keine Zeile mit Meldetyp \"D\" (gelesen als UTF-8)"), NO_LIST, 0, NO_SUGGESTION},
        {"binary bytes as export", Reader::Export, "e.txt", bytes(binary), noList("keine Textdatei"), NO_LIST, 0,
         NO_SUGGESTION},
        {"Windows-1252 export: read in 8 bits", Reader::Export, "e.txt",
         bytes([] { return text::UTF8TOCP1252STRING(crlf(oneAlarmLines("de-DE=Motor gestört"))); }), ONE_ALARM_READ,
         exportRead(1), 0,
         [](app::Application& a, const testutil::TempDir&) {
             EXPECT_EQ(a.exportWindow.winccin().B[1].TXT[1].TXT, "Motor gestört");
         }},
        // What has no character is said, once, with its line.
        {"odd length: a lone byte after the last line end", Reader::Export, "e.txt",
         bytes([] { return oneAlarm() + "x"; }), oneAlarmReadBut(LONE_BYTE + "7"), LONE_BYTE + "7"},
        {"odd length: a lone byte after the last line", Reader::Export, "e.txt", bytes([] {
             const std::string f = oneAlarm();
             return f.substr(0, f.size() - 4) + "x";
         }),
         oneAlarmReadBut(LONE_BYTE + "6"), LONE_BYTE + "6"},
        // No output holds them: a source would end at the 0x1A, a cell at the NUL.
        {"0x1A and NUL units inside a text", Reader::Export, "e.txt",
         bytes([] { return oneAlarm(std::string("de-DE=A\x1A\0B", 10)); }), oneAlarmReadBut(CONTROLS), CONTROLS, 0,
         [](app::Application& a, const testutil::TempDir&) {
             EXPECT_EQ(a.exportWindow.winccin().B[1].TXT[1].TXT, "AB");
         }},
        // The 50 MB line is cut to its first 10000 units, which end inside the text: the text
        // is what the cut line holds of it, and the cut is said; the next line is read as usual.
        {"alarm line of 50 MB", Reader::Export, "e.txt", bytes([] {
             return exportfixture::utf16File(exportfixture::exportLines(
                 {Alarm(1, "T", 0).text("de-DE=" + std::string(25'000'000, 'x')), Alarm(2, "T", 1)}, {"de-DE"}));
         }),
         [] {
             std::vector<std::string> l = exportLog(
                 2, analysis({"1 unterschiedliche Sprachen", "de-DE: 1 Meldetexte"}, {}, {{"T", 1, 2, 1, 16}}));
             l.push_back(CUT_LINE);
             return l;
         }(),
         CUT_LINE, 0,
         [](app::Application& a, const testutil::TempDir&) {
             EXPECT_EQ(a.exportWindow.winccin().B[1].LAND_CNT, 1);
             const std::string& cut = a.exportWindow.winccin().B[1].TXT[1].TXT;
             EXPECT_GT(cut.size(), 9900u);
             EXPECT_EQ(cut, std::string(cut.size(), 'x'));
             EXPECT_EQ(a.exportWindow.winccin().B[2].ALARM_NR, 2);
         }},
        {"10001 alarm lines",
         Reader::Export,
         "e.txt",
         bytes([] {
             std::vector<Alarm> alarms;
             for (int n = 1; n <= 10001; ++n) alarms.push_back(Alarm(n, "T", n - 1).text("de-DE=x"));
             return exportfixture::utf16File(exportfixture::exportLines(alarms, {"de-DE"}));
         }),
         {EXP_TITLE, "Start ..",
          "Maximale Anzahl der Meldungen erreicht: 10001 Meldungen in der Liste, 10000 gelesen; zuerst nicht gelesen: "
          "Meldung 10001 (Zeile 10006)",
          EXP_FAILED},
         EXP_FAILED,
         0,
         NO_SUGGESTION},
        {"eleven language texts in one line", Reader::Export, "e.txt", bytes([] {
             Alarm a(1, "T", 0);
             for (const auto& l : ELEVEN_LANGUAGES) a.text(l + "=Text");
             return exportfixture::utf16File(exportfixture::exportLines({a}, ELEVEN_LANGUAGES));
         }),
         [] {
             std::vector<std::string> langs = {"10 unterschiedliche Sprachen"};
             for (int j = 0; j < 10; ++j) langs.push_back(ELEVEN_LANGUAGES[j] + ": 1 Meldetexte");
             return exportLog(1, analysis(langs, {}, {{"T", 1, 1, 0, 16}}),
                              {"1 Textspalten über 10 Sprachen nicht gelesen"});
         }(),
         exportRead(1)},
        {"eleven languages over eleven lines", Reader::Export, "e.txt", bytes([] {
             std::vector<Alarm> alarms;
             for (int n = 1; n <= 11; ++n)
                 alarms.push_back(Alarm(n, "T", n - 1).text(ELEVEN_LANGUAGES[n - 1] + "=Text"));
             return exportfixture::utf16File(exportfixture::exportLines(alarms, ELEVEN_LANGUAGES));
         }),
         exportLog(11,
                   {"Analyse ..",
                    "Anzahl der Sprachen überschritten: nur die ersten 10 registriert; 1 Texte weiterer Sprachen, "
                    "zuerst fi-FI",
                    "10 unterschiedliche Sprachen", "unterschiedliche Sprachen in gleichen Spalten",
                    " die Erstellung eines Vorschlags ist nicht möglich"},
                   {"1 Textspalten über 10 Sprachen nicht gelesen"}),
         " die Erstellung eines Vorschlags ist nicht möglich"},
        {"101 trigger tags", Reader::Export, "e.txt", bytes([] {
             std::vector<Alarm> alarms;
             for (int n = 1; n <= 101; ++n) alarms.push_back(Alarm(n, "T" + std::to_string(n), 0));
             return exportfixture::utf16File(exportfixture::exportLines(alarms, {}));
         }),
         [] {
             std::vector<Tag> tags;
             for (int n = 1; n <= 100; ++n) tags.push_back({"T" + std::to_string(n), n, n, 0, 16});
             return exportLog(101, analysis({"0 unterschiedliche Sprachen"}, {TAGS_OVER}, tags));
         }(),
         TAGS_OVER},
        {"alarm numbers -1, 0 and 2147483648", Reader::Export, "e.txt", bytes([] {
             std::vector<std::string> lines = exportfixture::headerLines({"de-DE"});
             for (const int n : {-1, 0, 7}) lines.push_back(exportfixture::alarmLine(Alarm(n, "T", 0).text("de-DE=x")));
             lines.back().replace(lines.back().find("\t\"7\"\t"), 5, "\t\"2147483648\"\t");
             return exportfixture::utf16File(lines);
         }),
         noList("3 Zeilen mit Meldetyp \"D\", keine davon mit gültiger Meldung",
                {"2 Alarmzeilen mit Meldenummer außerhalb 1 .. 2147483647 nicht gelesen, zuerst Zeile 6",
                 "1 Alarmzeilen mit ungültiger Zahl nicht gelesen, zuerst Zeile 8: Meldenummer »2147483648«"}),
         NO_LIST, 0,
         [](app::Application& a, const testutil::TempDir&) { EXPECT_TRUE(a.exportWindow.winccin().B.empty()); }},
        {"folder as export", Reader::Export, "ordner", FOLDER, {EXP_TITLE}, "{name}", EISDIR},
        {"missing export", Reader::Export, "fehlt.txt", NOTHING, {EXP_TITLE}, "{name}", ENOENT, NO_SUGGESTION},
        {"Japanese file names", Reader::Export, japanese + ".txt", bytes([] { return oneAlarm(); }), ONE_ALARM_READ,
         exportRead(1), 0,
         [](app::Application& a, const testutil::TempDir& dir) {
             const std::string target = dir.file("警報.AWL");
             a.exportWindow.AWL_Name_Edit.setText(target);
             a.exportWindow.AWL_Gen_Strt_ButtonClick();
             EXPECT_EQ(a.exportWindow.Feedback_1.text, "AWL-Quelle erzeugt");
             EXPECT_EQ(testutil::readFile(target).substr(0, 18), "DATA_BLOCK DB 92\r\n");
             EXPECT_TRUE(fs::exists(dir.path() / "アラーム.txt"));
         }},
    };
}

}  // namespace

TEST(HostileInput, EveryRowGivesItsStatedOutcome) {
    for (const Row& r : rows()) {
        SCOPED_TRACE(r.name);
        testutil::TempDir dir;
        const auto a = std::make_unique<app::Application>();
        const std::string path = dir.file(r.file);
        r.make(path);
        model::Form& form = r.reader == Reader::Stl ? static_cast<model::Form&>(a->main) : a->exportWindow;
        Recorder rec;
        form.ListBox1.addObserver(&rec);
        const std::string error = testutil::fileErrorOf([&] {
            if (r.reader == Reader::Stl) {
                a->main.AWL_Quelle_Name_Edit.setText(path);
                a->main.LeseAWLQuelle_ButtonClick();
            } else {
                a->exportWindow.WinFlex_AlarmsName_Edit.setText(path);
                a->exportWindow.WinFlex_lesen_ButtonClick();
            }
        });
        form.ListBox1.removeObserver(&rec);
        EXPECT_EQ(error, r.err ? path + ": " + testutil::systemText(r.err) : "");
        EXPECT_EQ(rec.all, r.log);
        EXPECT_EQ(form.Feedback_1.text, r.feedback == "{name}" ? path : r.feedback);
        if (r.also) r.also(*a, dir);
    }
}
