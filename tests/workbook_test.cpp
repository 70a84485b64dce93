// SPDX-License-Identifier: GPL-3.0-or-later
// The TIA Portal alarm sheet: written from an alarm list of two languages and read back into
// the export table, compared with what the import file carries for the same list; the written
// file as a third-party reader (openpyxl) sees it; and broken workbooks with their messages.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "alarmline/alarmline.h"
#include "app/mainfields.h"
#include "exportfile/analyse.h"
#include "exportfile/sheetrows.h"
#include "exportfile/wccin.h"
#include "exportfile/wcclesenform.h"
#include "exportfixture.h"
#include "importfile/importfile.h"
#include "readsheet.h"
#include "stlsource/construction.h"
#include "testutil.h"
#include "text/stringc.h"
#include "workbook/workbook.h"

namespace {

using exportfile::WINCCIN;

struct Text {
    const char* de;
    const char* en;
};
// Texts that XML must escape, one Excel would read as an escaped character, a control
// character and one outside ISO 8859-1.
const Text TEXTS[] = {
    {"Motor 1 Störung", "Motor 1 fault"},
    {"Druck > 5 bar & \"Ventil\" <zu>", "Pressure > 5 bar & \"valve\" <closed>"},
    {"Wert _x0041_ roh", "raw _x0041_ value\x01"},
    {"Not-Aus", "Emergency stop €"},
};
constexpr std::int32_t N = 4;
constexpr std::int32_t FIRST = 101;

/// RAM as two readings build it: the same alarm numbers, first in de-DE, then in en-US.
void fillTwoLanguages(model::SharedData& d) {
    app::MainFields f;
    f.Edit_Meldenummer.setText(std::to_string(FIRST));
    for (const bool english : {false, true}) {
        f.Sprache_Edit.setText(english ? "en-US" : "de-DE");
        d.AWL_ANZ = N;
        for (std::int32_t k = 1; k <= N; ++k) {
            d.AWL[k].MNR = FIRST + k - 1;
            d.AWL[k].TEXT = english ? TEXTS[k - 1].en : TEXTS[k - 1].de;
        }
        ASSERT_TRUE(stlsource::AWL_TO_WCC(f, d, f.Sprache_Edit.text(), text::integerValue(f.Edit_Meldenummer.text())));
    }
    d.RAM_VALID = true;
}

/// The alarm lines of an import file, read by the text export's parser.
void readImportFile(const std::string& bytes, WINCCIN& W) {
    std::string latin1;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) latin1 += bytes[i];
    std::istringstream lines(text::CP1252TOUTF8STRING(latin1));
    std::string line;
    std::int32_t nr = 0;
    while (std::getline(lines, line)) {
        ++nr;
        if (line.find("\"D\"") == std::string::npos) continue;
        model::CollectedReport report;
        exportlist::WCC_MELDEZEILE_EINSORTIEREN(W, line, nr, report);
        EXPECT_EQ(report.lines, std::vector<std::string>{});
    }
    W.B.order();
}

struct Params {
    const char* name;
    alarmline::RowParams p;
};
const Params PARAMS[] = {
    {"both acknowledgements", {"Alarms", "AlarmBits", 0, true, "AckFromHMI", 0, true, 16, {}}},
    {"none, start bit 16", {"Warnings", "PT_Stör", 16, false, "unused", 5, false, 40, {}}},
};

TEST(Workbook, RoundTripMatchesTheImportFileAndKeepsBothLanguages) {
    for (const Params& c : PARAMS) {
        for (const auto header : {workbook::TextHeader::Event, workbook::TextHeader::Alarm}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(header == workbook::TextHeader::Event ? "Event text" : "Alarm text");
            model::SharedData d;
            fillTwoLanguages(d);

            testutil::TempDir dir;
            app::MainFields f;
            f.Edit_Meldenummer.setText(std::to_string(FIRST));
            f.Meldeklasse_Edit.setText(c.p.alarmClass);
            f.Edit_Triggervariable.setText(c.p.triggerTag);
            f.TriggerBitNr_Edit.setText(std::to_string(c.p.triggerStart));
            f.Ack_hmi_Checkbox = c.p.hmiAck;
            f.QuittiervariableLesen_Edit.setText(c.p.ackReadTag);
            f.QuittierbitLesenNr_Edit.setText(std::to_string(c.p.ackReadStart));
            f.Ack_plc_Checkbox = c.p.plcAck;
            f.QuittierbitSchreiben_Edit.setText(std::to_string(c.p.ackWriteStart));
            f.MeldeAnzahl_Edit.setText(std::to_string(N));
            importfile::saveImportFile(platform::systemFileSystem(), dir.file("import.csv"), d.RAM, N,
                                       alarmline::rowParamsOf(f), f);
            auto fromImport = std::make_unique<WINCCIN>();
            readImportFile(testutil::readFile(dir.file("import.csv")), *fromImport);

            const std::string path = dir.file("alarms.xlsx");
            workbook::saveSheet(platform::systemFileSystem(), path, d.RAM, N, alarmline::rowParamsOf(f), header);
            const std::string bytes = testutil::readFile(path);
            ASSERT_TRUE(workbook::isWorkbook(bytes));
            testutil::MemoryInput in(bytes, 1000);
            const testutil::ReadSheet s = testutil::readSheet(in);
            EXPECT_TRUE(s.complete);
            EXPECT_EQ(s.messages, std::vector<std::string>{});
            EXPECT_EQ(s.languages, (std::vector<std::string>{"de-DE", "en-US"}));
            const std::string textHeader = header == workbook::TextHeader::Event ? "Event text [" : "Alarm text [";
            EXPECT_EQ(s.textHeaders,
                      (std::vector<std::string>{textHeader + "de-DE], Alarm text", textHeader + "en-US], Alarm text"}));
            ASSERT_EQ(s.alarms.size(), static_cast<std::size_t>(N));

            auto W = std::make_unique<WINCCIN>();
            exportfile::storeRows(s, *W);
            for (std::int32_t k = 1; k <= N; ++k) {
                const std::int32_t id = FIRST + k - 1;
                SCOPED_TRACE(id);
                const auto& r = W->B[id];
                const auto& t = fromImport->B[id];
                ASSERT_EQ(r.ALARM_NR, id);
                ASSERT_EQ(t.ALARM_NR, id);
                EXPECT_EQ(r.ALARM_CLASS_STR, t.ALARM_CLASS_STR);
                EXPECT_EQ(r.TRIGGER_STR, t.TRIGGER_STR);
                EXPECT_EQ(r.TRIGGER_NR, t.TRIGGER_NR);
                EXPECT_EQ(r.ACK_HMI_STR, t.ACK_HMI_STR);
                EXPECT_EQ(r.ACK_HMI_BIT, t.ACK_HMI_BIT);
                EXPECT_EQ(r.ACK_PLC_STR, t.ACK_PLC_STR);
                EXPECT_EQ(r.ACK_PLC_BIT, t.ACK_PLC_BIT);
                ASSERT_EQ(r.LAND_CNT, 2);
                EXPECT_EQ(r.TXT[1].LAND, "de-DE");
                EXPECT_EQ(r.TXT[1].TXT, TEXTS[k - 1].de);
                EXPECT_EQ(r.TXT[2].LAND, "en-US");
                EXPECT_EQ(r.TXT[2].TXT, TEXTS[k - 1].en);  // not reduced to ISO 8859-1
                EXPECT_EQ(s.alarms[static_cast<std::size_t>(k - 1)].group, "");
                EXPECT_EQ(s.alarms[static_cast<std::size_t>(k - 1)].report, "False");
            }

            model::CollectedReport said;
            std::int32_t selected = 0;
            EXPECT_TRUE(exportfile::ANALYSE_WINCCIN(*W, selected, said));
            EXPECT_NE(std::find(said.lines.begin(), said.lines.end(), "2 unterschiedliche Sprachen"), said.lines.end());
            EXPECT_NE(std::find(said.lines.begin(), said.lines.end(), "en-US: 4 Meldetexte"), said.lines.end());
        }
    }
}

/// What openpyxl sees in a workbook: sheet names, then each row's cells as repr() texts.
const char* OPENPYXL_DUMP = R"(import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print("|".join(wb.sheetnames))
for row in wb["DiscreteAlarms"].iter_rows(values_only=True):
    print("|".join(repr(v) for v in row))
)";

TEST(Workbook, ThirdPartyReaderSeesSheetHeadersAndCells) {
    // Debian's python3-openpyxl belongs to the system's interpreter, whatever else is on the path.
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    if (std::system((python + " -c 'import openpyxl' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3-openpyxl missing";
    model::SharedData d;
    fillTwoLanguages(d);
    testutil::TempDir dir;
    testutil::writeFile(dir.file("dump.py"), OPENPYXL_DUMP);
    const struct {
        workbook::TextHeader header;
        const char* texts;
    } layouts[] = {
        {workbook::TextHeader::Event, "'Event text [de-DE], Alarm text'|'Event text [en-US], Alarm text'"},
        {workbook::TextHeader::Alarm, "'Alarm text [de-DE], Alarm text'|'Alarm text [en-US], Alarm text'"},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.texts);
        const std::string path = dir.file("alarms.xlsx");
        workbook::saveSheet(platform::systemFileSystem(), path, d.RAM, 2, PARAMS[0].p, layout.header);
        const std::string cmd = python + " " + dir.file("dump.py") + " " + path + " > " + dir.file("dump.txt");
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::istringstream dump(testutil::readFile(dir.file("dump.txt")));
        std::vector<std::string> lines;
        for (std::string l; std::getline(dump, l);) lines.push_back(l);
        const std::vector<std::string> expected = {
            "DiscreteAlarms",
            "'ID'|'Name'|" + std::string(layout.texts) +
                "|'FieldInfo [Alarm text]'|'Class'|'Trigger tag'|'Trigger bit'|'Acknowledgement tag'|"
                "'Acknowledgement bit'|'PLC acknowledgement tag'|'PLC acknowledgement bit'|'Group'|'Report'|"
                "'Info text [de-DE], Info text'|'Info text [en-US], Info text'",
            "101|'Meldung_101'|'Motor 1 Störung'|'Motor 1 fault'|None|'Alarms'|'AlarmBits'|0|'AckFromHMI'|0|"
            "'AlarmBits'|16|'<No value>'|'False'|None|None",
            "102|'Meldung_102'|'Druck > 5 bar & \"Ventil\" <zu>'|'Pressure > 5 bar & \"valve\" <closed>'|None|"
            "'Alarms'|'AlarmBits'|1|'AckFromHMI'|1|'AlarmBits'|17|'<No value>'|'False'|None|None",
        };
        EXPECT_EQ(lines, expected);
    }
}

// What a panel's list carries and an update keeps fills the sheet's columns: Name, the one
// FieldInfo, the alarm's own class, Group, Report (an import file's 1 as "True"), the info
// texts and the further columns under their headers; a row without them as before.
TEST(Workbook, ThePanelsFieldsFillTheirColumns) {
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    if (std::system((python + " -c 'import openpyxl' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3-openpyxl missing";
    model::SharedData d;
    fillTwoLanguages(d);
    d.RAM.further = {"Priority", "Area"};
    model::DSET_TYPE& z = d.RAM.Z[1];
    z.name = "Motor_1_Stoerung";
    z.fieldInfo = "<field ref=\"0\" />";
    z.ownClass = "Warnings";
    z.group = "Halle 3";
    z.logging = "1";
    z.SPRACHE[1].HILFETEXT = "Ventil prüfen";
    z.SPRACHE[2].HILFETEXT = "check valve";
    z.further = {"5", "Nord"};
    testutil::TempDir dir;
    testutil::writeFile(dir.file("dump.py"), OPENPYXL_DUMP);
    const std::string path = dir.file("alarms.xlsx");
    workbook::saveSheet(platform::systemFileSystem(), path, d.RAM, 2, PARAMS[0].p);
    ASSERT_EQ(std::system((python + " " + dir.file("dump.py") + " " + path + " > " + dir.file("dump.txt")).c_str()), 0);
    std::istringstream dump(testutil::readFile(dir.file("dump.txt")));
    std::vector<std::string> lines;
    for (std::string l; std::getline(dump, l);) lines.push_back(l);
    const std::vector<std::string> expected = {
        "DiscreteAlarms",
        "'ID'|'Name'|'Event text [de-DE], Alarm text'|'Event text [en-US], Alarm text'|'FieldInfo [Alarm text]'|"
        "'Class'|'Trigger tag'|'Trigger bit'|'Acknowledgement tag'|'Acknowledgement bit'|'PLC acknowledgement tag'|"
        "'PLC acknowledgement bit'|'Group'|'Report'|'Info text [de-DE], Info text'|'Info text [en-US], Info "
        "text'|'Priority'|'Area'",
        "101|'Motor_1_Stoerung'|'Motor 1 Störung'|'Motor 1 fault'|'<field ref=\"0\" />'|'Warnings'|'AlarmBits'|0|"
        "'AckFromHMI'|0|'AlarmBits'|16|'Halle 3'|'True'|'Ventil prüfen'|'check valve'|'5'|'Nord'",
        "102|'Meldung_102'|'Druck > 5 bar & \"Ventil\" <zu>'|'Pressure > 5 bar & \"valve\" <closed>'|None|"
        "'Alarms'|'AlarmBits'|1|'AckFromHMI'|1|'AlarmBits'|17|'<No value>'|'False'|None|None|None|None",
    };
    EXPECT_EQ(lines, expected);
}

std::string readAll(int fd) {
    std::string all;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) all.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return all;
}

/// Runs `write` in a child process whose files may not grow beyond fileMax bytes; returns
/// the text of the file error it threw and what reached its standard error.
std::pair<std::string, std::string> failedWrite(const std::function<void()>& write, rlim_t fileMax) {
    int said[2];
    int printed[2];
    EXPECT_EQ(::pipe(said), 0);
    EXPECT_EQ(::pipe(printed), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(printed[1], 2);
        std::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails with EFBIG instead
        const rlimit limit{fileMax, fileMax};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string message = testutil::fileErrorOf(write);
        if (message.empty()) message = "kein Fehler";
        if (::write(said[1], message.data(), message.size()) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(said[1]);
    ::close(printed[1]);
    std::pair<std::string, std::string> result{readAll(said[0]), readAll(printed[0])};
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return result;
}

TEST(Workbook, AFailedWriteIsOneGermanMessageAndTheLibraryStaysQuiet) {
    model::SharedData d;
    fillTwoLanguages(d);
    d.RAM.Z[2].SPRACHE[1].TXT = std::string(32768, 'x');
    struct Case {
        const char* name;
        std::int32_t count;
        rlim_t fileMax;
        std::string prefix;  ///< the message begins so,
        std::string suffix;  ///< and ends so
    };
    const std::vector<Case> cases = {
        // No byte fits on the disk: the temporary workbook is what failed, not the target.
        {"disk full", 1, 0, "Temporäre Arbeitsmappe ",
         ".xlsx: nicht geschrieben: " + std::string(std::strerror(EFBIG))},
        {"text too long", 2, RLIM_INFINITY, "/ziel/Alarme.xlsx: Meldung 102: Text länger als 32767 Zeichen", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [message, printed] = failedWrite(
            [&] {
                workbook::sheetBytes(platform::systemFileSystem(), d.RAM, c.count, PARAMS[0].p, "/ziel/Alarme.xlsx");
            },
            c.fileMax);
        EXPECT_EQ(message.substr(0, c.prefix.size()), c.prefix) << message;
        EXPECT_GE(message.size(), c.prefix.size() + c.suffix.size());
        EXPECT_EQ(message.substr(message.size() - std::min(message.size(), c.suffix.size())), c.suffix) << message;
        EXPECT_EQ(printed, "");
    }
}

// ---- Broken workbooks, built part by part

struct Part {
    std::string name;
    std::string content;
    bool stored = false;  ///< not compressed, so that a changed byte stays findable
};

std::string zipOf(const std::vector<Part>& parts) {
    testutil::TempDir dir;
    const std::string path = dir.file("x.zip");
    zipFile z = zipOpen64(path.c_str(), 0);
    EXPECT_NE(z, nullptr);
    for (const Part& p : parts) {
        zip_fileinfo info{};
        EXPECT_EQ(zipOpenNewFileInZip64(z, p.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                        p.stored ? 0 : Z_DEFLATED, p.stored ? 0 : Z_DEFAULT_COMPRESSION, 1),
                  ZIP_OK);
        EXPECT_EQ(zipWriteInFileInZip(z, p.content.data(), static_cast<unsigned>(p.content.size())), ZIP_OK);
        EXPECT_EQ(zipCloseFileInZip(z), ZIP_OK);
    }
    EXPECT_EQ(zipClose(z, nullptr), ZIP_OK);
    return testutil::readFile(path);
}

const std::string NS = R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
                       R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
const std::string RELS =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="/xl/styles.xml"/>)"
    R"(</Relationships>)";
const std::string STYLES =
    "<styleSheet" + NS +
    R"(><numFmts count="1"><numFmt numFmtId="164" formatCode="0.00&quot;h&quot;"/></numFmts>)"
    R"(<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/></cellXfs></styleSheet>)";

std::string workbookXml(const std::string& sheetName) {
    return "<workbook" + NS + R"(><sheets><sheet name=")" + sheetName +
           R"(" sheetId="1" r:id="rId1"/></sheets></workbook>)";
}

/// An inline text cell and a number cell.
std::string is(const std::string& ref, const std::string& t) {
    return R"(<c r=")" + ref + R"(" t="inlineStr"><is><t>)" + t + "</t></is></c>";
}
std::string num(const std::string& ref, const std::string& v, const std::string& attrs = "") {
    return R"(<c r=")" + ref + R"(")" + attrs + "><v>" + v + "</v></c>";
}

/// Columns in another order than written, the class missing; row 2 is one good alarm.
const std::string HEADER = R"(<row r="1">)" + is("A1", "Trigger tag") + is("B1", "Alarm text [en-US], Alarm text") +
                           is("C1", "ID") + is("D1", "Trigger bit") + "</row>";
std::string row(std::int32_t r, const std::string& id, const std::string& bit = "<v>3</v>",
                const std::string& bitAttrs = "") {
    const std::string n = std::to_string(r);
    return R"(<row r=")" + n + R"(">)" + is("A" + n, "Bits") + is("B" + n, "Text " + n) + id + R"(<c r="D)" + n +
           R"(")" + bitAttrs + ">" + bit + "</c></row>";
}
std::string sheetXml(const std::string& rows) {
    return "<worksheet" + NS + "><sheetData>" + rows + "</sheetData></worksheet>";
}

std::string xlsx(const std::string& sheet, const std::string& shared = "<sst" + NS + "/>",
                 const std::string& name = "DiscreteAlarms", bool storedSheet = false) {
    return zipOf({{"xl/workbook.xml", workbookXml(name)},
                  {"xl/_rels/workbook.xml.rels", RELS},
                  {"xl/sharedStrings.xml", shared},
                  {"xl/styles.xml", STYLES},
                  {"xl/worksheets/sheet1.xml", sheet, storedSheet}});
}

TEST(Workbook, ColumnsAreFoundByTheirHeaders) {
    const std::string shared = "<sst" + NS +
                               R"(><si><t>ID</t></si><si><r><t>Bi</t></r><r><t>ts</t></r>)"
                               R"(<rPh><t>x</t></rPh></si></sst>)";
    const std::string header = R"(<row r="1">)" + is("A1", "Trigger tag") + is("B1", "Alarm text [en-US], Alarm text") +
                               R"(<c r="C1" t="s"><v>0</v></c>)" + is("D1", "Trigger bit") + "</row>";
    const std::string r2 = R"(<row r="2"><c r="A2" t="s"><v>1</v></c>)" + is("B2", "Pump _x000D_ hot") +
                           num("C2", "7") + num("D2", "5") + "</row>";
    // A value outside the columns read makes no alarm, and is reported.
    const std::string empty = R"(<row r="3"><c r="E3"><v>1</v></c></row>)";
    const testutil::ReadSheet s = testutil::readSheet(xlsx(sheetXml(header + r2 + empty), shared));
    EXPECT_TRUE(s.complete);
    EXPECT_EQ(s.messages, std::vector<std::string>{"Spalte E (ohne Überschrift) nicht gelesen"});
    EXPECT_EQ(s.languages, std::vector<std::string>{"en-US"});
    ASSERT_EQ(s.alarms.size(), 1u);
    const workbook::Alarm& a = s.alarms[0];
    EXPECT_EQ(a.id, 7);
    EXPECT_EQ(a.triggerTag, "Bits");
    EXPECT_EQ(a.triggerBit, 5);
    EXPECT_EQ(a.alarmClass, "");
    EXPECT_EQ(a.texts, std::vector<std::string>{"Pump \r hot"});
}

/// A header row of the given texts, in columns A, B, ...
std::string headerRow(const std::vector<std::string>& headers) {
    std::string r = R"(<row r="1">)";
    for (std::size_t k = 0; k < headers.size(); ++k)
        r += is(std::string(1, static_cast<char>('A' + k)) + "1", headers[k]);
    return r + "</row>";
}

TEST(Workbook, HeadersAsRealSheetsWriteThem) {
    struct Case {
        const char* name;
        std::vector<std::string> headers;  ///< ID, trigger tag, text, ack tag, ack bit, PLC ack tag, PLC ack bit
    };
    const std::vector<Case> cases = {
        {"current TIA Portal help",
         {"ID", "Trigger tag", "Event text [en-US], Alarm text", "Acknowledgement tag", "Acknowledgement bit",
          "PLC acknowledgement tag", "PLC acknowledgement bit"}},
        {"older exports",
         {"ID", "Trigger tag", "Alarm text [en-US], Alarm text", "Acknowledgement tag", "Acknowledgement bit",
          "PLC acknowledgement tag", "PLC acknowledgement bit"}},
        {"letter case and blanks of hand-made sheets",
         {" id ", "TRIGGER  TAG", "  event Text [en-US], alarm text", "acknowledgement TAG", "Acknowledgement Bit ",
          "Plc acknowledgement tag", "Plc Acknowledgement Bit"}},
        {"American spelling, the text header without its second part",
         {"ID", "Trigger tag", "Event text[en-US]", "Acknowledgment tag", "Acknowledgment bit",
          "PLC acknowledgment tag", "PLC acknowledgment bit"}},
    };
    const std::string r2 = R"(<row r="2">)" + num("A2", "12") + is("B2", "Bits") + is("C2", "Pump hot") +
                           is("D2", "AckHmi") + num("E2", "7") + is("F2", "AckPlc") + num("G2", "9") + "</row>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testutil::ReadSheet s = testutil::readSheet(xlsx(sheetXml(headerRow(c.headers) + r2)));
        EXPECT_TRUE(s.complete);
        EXPECT_EQ(s.messages, std::vector<std::string>{});
        EXPECT_EQ(s.languages, std::vector<std::string>{"en-US"});
        ASSERT_EQ(s.alarms.size(), 1u);
        const workbook::Alarm& a = s.alarms[0];
        EXPECT_EQ(a.id, 12);
        EXPECT_EQ(a.triggerTag, "Bits");
        EXPECT_EQ(a.texts, std::vector<std::string>{"Pump hot"});
        EXPECT_EQ(a.ackReadTag, "AckHmi");
        EXPECT_EQ(a.ackReadBit, 7);
        EXPECT_EQ(a.ackWriteTag, "AckPlc");
        EXPECT_EQ(a.ackWriteBit, 9);
    }
}

TEST(Workbook, EveryColumnWithAHeaderIsKeptOnlyOthersAreNamed) {
    struct Case {
        const char* name;
        std::vector<std::string> headers;
        std::vector<std::string> languages;
        std::vector<std::string> further;  ///< the further columns' headers
        std::vector<std::string> messages;
    };
    // Rows 2 and 3 fill columns A to F; A is the ID, B the trigger tag.
    const std::vector<Case> cases = {
        {"texts under a header not known",
         {"ID", "Trigger tag", "Meldetext [de-DE]", "Name", "Info text [de-DE], Info text", "Foo"},
         {},
         {"Meldetext [de-DE]", "Name", "Info text [de-DE], Info text", "Foo"},
         {}},
        {"TIA Portal's own columns",
         {"ID", "Trigger tag", "Event text [de-DE], Alarm text", "FieldInfo [Alarm text]", "Name",
          "Event text [en-US], Alarm text"},
         {"de-DE", "en-US"},
         {"FieldInfo [Alarm text]", "Name"},
         {}},
        {"a column without header",
         {"ID", "Trigger tag", "Event text [de-DE], Alarm text", "Event text [en-US], Alarm text", "Name"},
         {"de-DE", "en-US"},
         {"Name"},
         {"Spalte F (ohne Überschrift) nicht gelesen"}},
        {"the same language twice, in both layouts",
         {"ID", "Trigger tag", "Event text [de-DE], Alarm text", "Alarm text [DE-de], Alarm text", "Name", "Bar"},
         {"de-DE"},
         {"Name", "Bar"},
         {"Spalte Alarm text [DE-de], Alarm text doppelt: nur die erste gelesen"}},
    };
    std::string rows;
    for (const std::string r : {"2", "3"}) {
        rows += R"(<row r=")" + r + R"(">)" + num("A" + r, r) + is("B" + r, "Bits");
        for (const char col : std::string("CDEF")) rows += is(col + r, std::string(1, col) + " " + r);
        rows += "</row>";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testutil::ReadSheet s = testutil::readSheet(xlsx(sheetXml(headerRow(c.headers) + rows)));
        EXPECT_TRUE(s.complete);
        EXPECT_EQ(s.messages, c.messages);
        EXPECT_EQ(s.languages, c.languages);
        ASSERT_EQ(s.alarms.size(), 2u);
        EXPECT_EQ(s.alarms[1].texts.size(), c.languages.size());
        if (!c.languages.empty()) {
            EXPECT_EQ(s.alarms[1].texts[0], "C 3");
        }
        // Each further column keeps its header and its column, and every row its value there.
        std::vector<std::string> headers;
        for (const workbook::FurtherColumn& f : s.further) {
            headers.push_back(f.header);
            EXPECT_EQ(c.headers[static_cast<std::size_t>(f.column - 1)], f.header);
        }
        EXPECT_EQ(headers, c.further);
        ASSERT_EQ(s.alarms[1].further.size(), c.further.size());
        for (const auto& [k, value] : s.alarms[1].further) {
            const char col = static_cast<char>('A' + s.further[static_cast<std::size_t>(k)].column - 1);
            EXPECT_EQ(value, std::string(1, col) + " 3");
        }
    }
    // A column whose cells are all empty loses nothing: not reported.
    const testutil::ReadSheet s = testutil::readSheet(
        xlsx(sheetXml(headerRow({"ID", "Trigger tag", "Info text [de-DE], Info text"}) + R"(<row r="2">)" +
                      num("A2", "1") + is("B2", "Bits") + is("C2", "") + "</row>")));
    EXPECT_EQ(s.messages, std::vector<std::string>{});
}

TEST(Workbook, SharedTextsNamedByManyCellsHaveOneBudget) {
    // 10000 rows of ten languages, every text cell naming shared text 0: TIA Portal's
    // capacity with a realistic text, and a text of the most a cell holds, which would
    // expand to 3.2 GB. The header row may name it too.
    struct Case {
        const char* name;
        std::size_t textLength;
        std::int32_t headerCells;
        bool complete;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"realistic texts", 200, 0, true, ""},
        {"longest texts", 32767, 0, false, "Arbeitsmappe zu groß: Zelltexte über 64 MiB (bei Zeile 206)"},
        {"in the header row", 32767, 3000, false, "Arbeitsmappe zu groß: Zelltexte über 64 MiB (bei Zeile 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string rows = R"(<row r="1">)" + is("A1", "ID") + is("B1", "Trigger tag");
        for (char l = 'C'; l < 'M'; ++l) rows += is(std::string(1, l) + "1", std::string("Event text [l") + l + "-LL]");
        for (std::int32_t k = 0; k < c.headerCells; ++k) rows += R"(<c t="s"><v>0</v></c>)";
        rows += "</row>";
        for (std::int32_t r = 2; r <= 10001; ++r) {
            rows += "<row>" + num("A" + std::to_string(r), std::to_string(r - 1)) + R"(<c t="s"><v>1</v></c>)";
            for (int l = 0; l < 10; ++l) rows += R"(<c t="s"><v>0</v></c>)";
            rows += "</row>";
        }
        const std::string shared =
            "<sst" + NS + "><si><t>" + std::string(c.textLength, 'x') + "</t></si><si><t>Bits</t></si></sst>";
        const std::string bytes = xlsx(sheetXml(rows), shared);
        EXPECT_LT(bytes.size(), std::size_t{1} << 20);
        const testutil::ReadSheet s = testutil::readSheet(bytes);
        EXPECT_EQ(s.complete, c.complete);
        EXPECT_EQ(s.messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        std::size_t taken = 0;
        for (const workbook::Alarm& a : s.alarms)
            for (const std::string& t : a.texts) taken += t.size();
        EXPECT_LE(taken, workbook::Limits{}.textMax);
        if (c.complete) {
            EXPECT_EQ(s.alarms.size(), 10000u);
        }
    }
}

// One shared text longer than a cell holds, named by every text cell of 10000 rows: it is
// measured once, not copied, and said once for all the rows it leaves out. So is every other
// kind of bad cell that many rows share.
TEST(Workbook, ABadCellManyRowsShareIsSaidOnce) {
    struct Case {
        const char* name;
        std::size_t sharedLength;
        std::function<std::string(std::int32_t)> cells;  ///< the ID and text cells of row r
        std::vector<std::string> messages;
    };
    const auto n = [](std::int32_t r) { return std::to_string(r); };
    const std::vector<Case> cases = {
        {"a text of a million characters",
         1000000,
         [&](std::int32_t r) { return num("C" + n(r), n(r - 1)) + R"(<c r="B)" + n(r) + R"(" t="s"><v>0</v></c>)"; },
         {"10000 Alarmzeilen mit ungültigem Wert nicht gelesen, zuerst Zeile 2, Spalte Alarm text [en-US], Alarm text: "
          "Text länger als 32767 Zeichen"}},
        {"one character too many",
         32768,
         [&](std::int32_t r) { return num("C" + n(r), n(r - 1)) + R"(<c r="B)" + n(r) + R"(" t="s"><v>0</v></c>)"; },
         {"10000 Alarmzeilen mit ungültigem Wert nicht gelesen, zuerst Zeile 2, Spalte Alarm text [en-US], Alarm text: "
          "Text länger als 32767 Zeichen"}},
        {"formulas and IDs below the alarm numbers",
         1,
         [&](std::int32_t r) {
             return (r % 2 == 0 ? num("C" + n(r), "-" + n(r)) : R"(<c r="C)" + n(r) + R"("><f>1</f><v>1</v></c>)") +
                    is("B" + n(r), "t");
         },
         {"5000 Alarmzeilen mit ungültigem Wert nicht gelesen, zuerst Zeile 3, Spalte ID: Formel statt Zahl",
          "5000 Alarmzeilen mit ID außerhalb 1 .. 2147483647 nicht gelesen, zuerst Zeile 2, ID -2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string rows = R"(<row r="1">)" + is("A1", "Trigger tag") + is("B1", "Alarm text [en-US], Alarm text") +
                           is("C1", "ID") + "</row>";
        for (std::int32_t r = 2; r <= 10001; ++r)
            rows += R"(<row r=")" + n(r) + R"(">)" + is("A" + n(r), "T") + c.cells(r) + "</row>";
        const std::string shared = "<sst" + NS + "><si><t>" + std::string(c.sharedLength, 'x') + "</t></si></sst>";
        const testutil::ReadSheet s = testutil::readSheet(xlsx(sheetXml(rows), shared));
        EXPECT_TRUE(s.complete);
        EXPECT_EQ(s.messages, c.messages);
        EXPECT_EQ(s.alarms.size(), 0u);
    }
}

// "_x0000_" and a half of a surrogate pair stand for no character: read as "?", and each kind
// said once with its count and first cell; a whole pair is its character.
TEST(Workbook, EscapesWithoutACharacterAreSaid) {
    const std::string shared = "<sst" + NS + "><si><t>geteilt _x0000_ und _xDFFF_</t></si></sst>";
    std::string rows = HEADER;
    rows += R"(<row r="2">)" + is("A2", "Bits") + is("B2", "Lachen _xD83D__xDE00_") + num("C2", "1") + "</row>";
    rows += R"(<row r="3">)" + is("A3", "Bits") + is("B3", "Null _x0000_ hier _x0000_") + num("C3", "2") + "</row>";
    rows += R"(<row r="4">)" + is("A4", "Bi_xD800_ts") + R"(<c r="B4" t="s"><v>0</v></c>)" + num("C4", "3") + "</row>";
    // A row left out for another reason takes its characters with it.
    rows += R"(<row r="5">)" + is("A5", "Bits") + is("B5", "_x0000_") + "</row>";
    const testutil::ReadSheet s = testutil::readSheet(xlsx(sheetXml(rows), shared));
    EXPECT_TRUE(s.complete);
    EXPECT_EQ(s.messages,
              (std::vector<std::string>{
                  "3 Zeichen U+0000 (_x0000_) als »?« gelesen, zuerst Zeile 3, Spalte Alarm text [en-US], Alarm text",
                  "2 UTF-16-Einheiten ohne Zeichen (_xD800_ bis _xDFFF_) als »?« gelesen, zuerst Zeile 4, Spalte "
                  "Trigger tag",
                  "1 Alarmzeilen ohne ID nicht gelesen, zuerst Zeile 5"}));
    ASSERT_EQ(s.alarms.size(), 3u);
    EXPECT_EQ(s.alarms[0].texts, std::vector<std::string>{"Lachen \xF0\x9F\x98\x80"});
    EXPECT_EQ(s.alarms[1].texts, std::vector<std::string>{"Null ? hier ?"});
    EXPECT_EQ(s.alarms[2].triggerTag, "Bi?ts");
    EXPECT_EQ(s.alarms[2].texts, std::vector<std::string>{"geteilt ? und ?"});
}

TEST(Workbook, BrokenWorkbooksEndInTheirMessages) {
    const std::string good = xlsx(sheetXml(HEADER + row(2, num("C2", "1"))));
    std::string truncated = good.substr(0, good.size() / 2);
    // A changed byte inside a stored part fails its checksum.
    std::string flipped = xlsx(sheetXml(HEADER + row(2, num("C2", "1"))), "<sst" + NS + "/>", "DiscreteAlarms", true);
    flipped[flipped.find("Text 2")] = 'X';
    std::string manyRows = HEADER;
    for (std::int32_t r = 2; r <= 10002; ++r) manyRows += row(r, num("C" + std::to_string(r), std::to_string(r - 1)));
    std::string sharedMany = "<sst" + NS + ">";
    for (int k = 0; k < 4; ++k) sharedMany += "<si><t>s</t></si>";
    sharedMany += "</sst>";
    const std::string laughs =
        R"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol"><!ENTITY lol2 "&lol;&lol;">]>)" + sheetXml(HEADER);
    const std::string huge(std::size_t{2} << 20, ' ');

    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> messages;
        std::size_t alarms;
        std::size_t inflatedMax = std::size_t{64} << 20;
    };
    const std::vector<Case> cases = {
        {"text export", "\xFF\xFE/\0/\0", {"keine Arbeitsmappe (kein ZIP-Archiv)"}, 0},
        {"only the magic", "PK\x03\x04 garbage", {"Arbeitsmappe beschädigt: kein gültiges ZIP-Archiv"}, 0},
        {"truncated", truncated, {"Arbeitsmappe beschädigt: kein gültiges ZIP-Archiv"}, 0},
        {"changed byte", flipped, {"Arbeitsmappe beschädigt: xl/worksheets/sheet1.xml nicht lesbar"}, 0},
        {"bomb",
         xlsx(sheetXml(huge)),
         {"Arbeitsmappe zu groß: xl/worksheets/sheet1.xml entpackt über 1 MiB"},
         0,
         std::size_t{1} << 20},
        {"no workbook part", zipOf({{"a.txt", "a"}}), {"Arbeitsmappe beschädigt: xl/_rels/workbook.xml.rels fehlt"}, 0},
        {"other sheet", xlsx(sheetXml(HEADER), "<sst/>", "Sheet1"), {"Arbeitsblatt DiscreteAlarms fehlt"}, 0},
        {"no ID column", xlsx(sheetXml(R"(<row r="1">)" + is("A1", "Trigger tag") + "</row>")), {"Spalte ID fehlt"}, 0},
        {"empty sheet", xlsx(sheetXml("")), {"Spalte ID fehlt", "Spalte Trigger tag fehlt"}, 0},
        {"header not in row 1",
         xlsx(sheetXml(R"(<row r="2">)" + is("A2", "ID") + is("B2", "Trigger tag") + "</row>")),
         {"Spalte ID fehlt", "Spalte Trigger tag fehlt"},
         0},
        {"shared strings",
         xlsx(sheetXml(HEADER), sharedMany),
         {"Arbeitsmappe: mehr als 3 Texte in xl/sharedStrings.xml"},
         0},
        {"entities", xlsx(laughs), {"Arbeitsmappe beschädigt: xl/worksheets/sheet1.xml mit unerlaubter DTD"}, 0},
        {"not XML",
         xlsx("<worksheet><sheetData>"),
         {"Arbeitsmappe beschädigt: xl/worksheets/sheet1.xml kein gültiges XML"},
         0},
        {"bad cell address",
         xlsx(sheetXml(R"(<row r="1"><c r="1A"/></row>)")),
         {"Arbeitsmappe beschädigt: xl/worksheets/sheet1.xml: ungültige Zelladresse"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        workbook::Limits limits;
        limits.inflatedMax = c.inflatedMax;
        limits.sharedStringsMax = 3;
        const testutil::ReadSheet s = testutil::readSheet(c.bytes, limits);
        EXPECT_EQ(s.messages, c.messages);
        EXPECT_EQ(s.alarms.size(), c.alarms);
        EXPECT_FALSE(s.complete);
    }
}

TEST(Workbook, BadCellsDropTheirRowWithAMessage) {
    std::string longText = row(2, num("C2", "1"));
    longText.replace(longText.find("Text 2"), 6, std::string(32768, 'x'));
    struct Case {
        const char* name;
        std::string row2;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"formula", row(2, R"(<c r="C2"><f>1+1</f><v>2</v></c>)"), "Spalte ID: Formel statt Zahl"},
        {"date style", row(2, num("C2", "1"), "<v>45000</v>", R"( s="1")"), "Spalte Trigger bit: Datum statt Zahl"},
        {"date cell", row(2, num("C2", "2024-01-01", R"( t="d")")), "Spalte ID: Datum statt Zahl"},
        {"fraction", row(2, num("C2", "12.5")), "Spalte ID: keine ganze Zahl"},
        {"too big", row(2, num("C2", "3e9")), "Spalte ID: keine ganze Zahl"},
        {"text", row(2, is("C2", "zwölf")), "Spalte ID: keine ganze Zahl »zwölf«"},
        // A text cell shows a number in decimal: a prefix makes it none.
        {"hexadecimal text", row(2, is("C2", "0x3")), "Spalte ID: keine ganze Zahl »0x3«"},
        {"a bit in another base", row(2, num("C2", "2"), R"(<is><t>$A</t></is>)", R"( t="inlineStr")"),
         "Spalte Trigger bit: keine ganze Zahl »$A«"},
        {"error value", row(2, R"(<c r="C2" t="e"><v>#REF!</v></c>)"), "Spalte ID: Fehlerwert statt Wert"},
        {"shared index", row(2, R"(<c r="C2" t="s"><v>9</v></c>)"), "Spalte ID: ungültiger Textverweis"},
        {"long text", longText, "Spalte Alarm text [en-US], Alarm text: Text länger als 32767 Zeichen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows 3 and 4 are good (a format that only quotes an "h" shows no time): the
        // reading goes on after the bad row.
        const testutil::ReadSheet s = testutil::readSheet(xlsx(sheetXml(
            HEADER + c.row2 + row(3, num("C3", "3"), "<v>3</v>", R"( s="2")") + row(4, is("C4", " 4"), "<v>6.0</v>"))));
        EXPECT_EQ(s.messages, std::vector<std::string>{
                                  "1 Alarmzeilen mit ungültigem Wert nicht gelesen, zuerst Zeile 2, " + c.message});
        EXPECT_TRUE(s.complete);
        ASSERT_EQ(s.alarms.size(), 2u);
        EXPECT_EQ(s.alarms[0].id, 3);
        EXPECT_EQ(s.alarms[1].id, 4);
        EXPECT_EQ(s.alarms[1].triggerBit, 6);
    }
}

TEST(Workbook, AlarmNumbersUpToTheLargestAndTheCapacityCountsAlarms) {
    // IDs up to 2^31 - 1; rows without an ID, or with one below 1, are counted once each kind.
    const testutil::ReadSheet s =
        testutil::readSheet(xlsx(sheetXml(HEADER + row(2, num("C2", "10001")) + row(3, num("C3", "2147483647")) +
                                          row(4, "") + row(5, num("C5", "0")) + row(6, num("C6", "-3")))));
    EXPECT_TRUE(s.complete);
    EXPECT_EQ(s.messages, (std::vector<std::string>{
                              "1 Alarmzeilen ohne ID nicht gelesen, zuerst Zeile 4",
                              "2 Alarmzeilen mit ID außerhalb 1 .. 2147483647 nicht gelesen, zuerst Zeile 5, ID 0"}));
    ASSERT_EQ(s.alarms.size(), 2u);
    EXPECT_EQ(s.alarms[0].id, 10001);
    EXPECT_EQ(s.alarms[1].id, 2147483647);
    EXPECT_EQ(s.alarms[1].row, 3);

    // 10001 alarms: 10000 read, the rest counted to the end, one message with the first not read.
    std::string rows = HEADER;
    for (std::int32_t r = 2; r <= 10002; ++r) rows += row(r, num("C" + std::to_string(r), std::to_string(r + 5)));
    const testutil::ReadSheet many = testutil::readSheet(xlsx(sheetXml(rows)));
    EXPECT_TRUE(many.complete);
    EXPECT_EQ(many.messages, std::vector<std::string>{});
    EXPECT_EQ(many.alarms.size(), 10000u);
    EXPECT_EQ(many.alarmRows, 10001);
    const exportlist::List L = exportfile::listOfSheet(many);
    EXPECT_EQ(L.outcome, exportlist::List::Outcome::OverCapacity);
    EXPECT_EQ(L.summary, std::vector<std::string>{"Maximale Anzahl der Meldungen erreicht: 10001 Meldungen in der "
                                                  "Liste, 10000 gelesen; zuerst nicht gelesen: Meldung 10007 (Zeile "
                                                  "10002)"});
    EXPECT_EQ(L.B.size(), 10000u);
}

TEST(Workbook, AListAsTiaPortalExportsItIsReadWhole) {
    // TIA Portal's columns, "<No value>" in every cell that holds nothing; two extra columns of
    // WinCC Unified. Nothing is left out, and "<No value>" is never a text.
    const std::vector<std::string> headers = {"ID",
                                              "Name",
                                              "Event text [de-DE], Alarm text",
                                              "FieldInfo [Alarm text]",
                                              "Class",
                                              "Trigger tag",
                                              "Trigger bit",
                                              "Acknowledgement tag",
                                              "Acknowledgement bit",
                                              "PLC acknowledgement tag",
                                              "PLC acknowledgement bit",
                                              "Group",
                                              "Report",
                                              "Info text [de-DE], Info text",
                                              "Priority",
                                              "Area"};
    std::string rows = headerRow(headers);
    const auto cells = [](std::int32_t r, const std::vector<std::string>& v) {
        std::string x = R"(<row r=")" + std::to_string(r) + R"(">)";
        for (std::size_t k = 0; k < v.size(); ++k) {
            const std::string ref = std::string(1, static_cast<char>('A' + k)) + std::to_string(r);
            x += v[k].empty() ? "" : is(ref, v[k]);
        }
        return x + "</row>";
    };
    const std::string nv = "&lt;No value&gt;";  // as the XML of the cell holds it
    rows += cells(2, {"20001", "Alarm_1", "Motor 1", nv, "Errors", "DB_Stoer", "0", nv, nv, nv, nv, nv, "False",
                      "Ventil prüfen", "3", "Halle 2"});
    rows += cells(3, {"20002", "Alarm_2", nv, "@1%s@", "Warnings", "DB_Stoer", "1", "DB_Quitt", "1", nv, nv, "G1",
                      "True", nv, nv, nv});
    const testutil::ReadSheet s = testutil::readSheet(xlsx(sheetXml(rows)));
    EXPECT_EQ(s.messages, std::vector<std::string>{});
    const exportlist::List L = exportfile::listOfSheet(s);
    EXPECT_TRUE(L.whole());
    EXPECT_EQ(L.outcome, exportlist::List::Outcome::Read);
    using exportlist::ColumnKind;
    exportfixture::expectColumns(L.kept, {{ColumnKind::Name, "Name", "", 2},
                                          {ColumnKind::FieldInfo, "FieldInfo [Alarm text]", "", 4},
                                          {ColumnKind::InfoText, "Info text [de-DE], Info text", "de-DE", 14},
                                          {ColumnKind::Other, "Priority", "", 15},
                                          {ColumnKind::Other, "Area", "", 16}});
    const exportlist::TWCCIN_ROW& a = L.B[20001];
    EXPECT_EQ(a.TXT[1].TXT, "Motor 1");
    EXPECT_EQ(a.ALARM_CLASS_STR, "Errors");
    EXPECT_EQ(a.ACK_HMI_STR.str() + a.ACK_PLC_STR.str() + a.ALARM_GROUP_STR.str(), "");
    EXPECT_EQ(a.REPORTED_STR, "False");
    EXPECT_EQ(a.keptValue(0), "Alarm_1");
    EXPECT_EQ(a.keptValue(1), "");
    EXPECT_EQ(a.keptValue(2), "Ventil prüfen");
    EXPECT_EQ(a.keptValue(3), "3");
    EXPECT_EQ(a.keptValue(4), "Halle 2");
    const exportlist::TWCCIN_ROW& b = L.B[20002];
    EXPECT_EQ(b.TXT[1].TXT, "");
    EXPECT_EQ(b.ACK_HMI_STR, "DB_Quitt");
    EXPECT_EQ(b.ACK_HMI_BIT, 1);
    EXPECT_EQ(b.ALARM_GROUP_STR, "G1");
    EXPECT_EQ(b.keptValue(1), "@1%s@");
    EXPECT_EQ(b.kept.size(), 2u);  // the name and the field info
}

/// A DiscreteAlarms workbook of four alarms with the given IDs and German texts, on trigger
/// bits 0..3 of tag T.
std::string sheetOf(const std::vector<std::int32_t>& ids, const std::vector<std::string>& texts) {
    auto R = std::make_unique<model::WCC_RAM_TYPE>();
    R->SPRACHE_CNT = 1;
    R->HEADLINE[1].SPRACHE = "de-DE";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        model::DSET_TYPE& z = R->Z[i + 1];
        z.MELDENR = ids[i];
        z.SPRACHE[1].SPRACHE = "de-DE";
        z.SPRACHE[1].TXT = texts[i];
    }
    R->Z_CNT = static_cast<std::int32_t>(ids.size());
    alarmline::RowParams p;
    p.alarmClass = "Alarms";
    p.triggerTag = "T";
    return workbook::sheetBytes(platform::systemFileSystem(), *R, R->Z_CNT, p);
}

TEST(SheetInTheExportWindow, RowsAreCheckedAsTextLinesAre) {
    testutil::TempDir dir;
    model::SharedData shared;
    exportfile::WccLesenForm w(shared);
    const auto saw = [&w](const std::string& line) {
        const auto& l = w.ListBox1.lines();
        return std::find(l.begin(), l.end(), line) != l.end();
    };
    const auto read = [&](const std::string& bytes) {
        testutil::writeFile(dir.file("alarms.xlsx"), bytes);
        w.WinFlex_AlarmsName_Edit.setText(dir.file("alarms.xlsx"));
        w.WinFlex_lesen_ButtonClick();
    };
    // IDs 1, 2, 1, 4: the first text of 1 is replaced, and that is said.
    read(sheetOf({1, 2, 1, 4}, {"eins", "zwei", "eins neu", "vier"}));
    EXPECT_TRUE(saw("1 Alarmzeilen mit schon gelesener Meldenummer ersetzen die frühere, zuerst Meldung 1"));
    EXPECT_EQ(w.winccin().B[1].TXT[1].TXT, "eins neu");
    EXPECT_EQ(w.readLosses(), 1);

    // A TAB or a line break in a cell: a blank in the source comment, said once.
    read(sheetOf({1, 2, 3, 4}, {"Motor\tlinks", "Zeile 1\nZeile 2", "Ende\r\n", "vier"}));
    ASSERT_EQ(w.readLosses(), 0);
    w.MeldeAnzahl_Edit.setText("16");
    w.AWL_Name_Edit.setText(dir.file("out.awl"));
    EXPECT_TRUE(w.AWL_Gen_Strt_ButtonClick());
    const std::string src = testutil::readFile(dir.file("out.awl"));
    EXPECT_NE(src.find("   stoer_0001 : BOOL ; //Motor links\r\n"), std::string::npos);
    EXPECT_NE(src.find("   stoer_0002 : BOOL ; //Zeile 1 Zeile 2\r\n"), std::string::npos);
    EXPECT_NE(src.find("   stoer_0003 : BOOL ; //Ende  \r\n"), std::string::npos);
    EXPECT_TRUE(saw("3 Texte mit Tabulator oder Zeilenumbruch: durch Leerzeichen ersetzt, zuerst Meldung 1"));
    EXPECT_EQ(w.Feedback_1.text, "AWL-Quelle erzeugt");
}

}  // namespace
