// SPDX-License-Identifier: GPL-3.0-or-later
// The scanners, the field cutter and the parser of a list's alarm lines and column line.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

#include "exportfile/wccin.h"
#include "exportfixture.h"
#include "exportlist/line.h"

using namespace exportlist;

namespace {

struct Parsed {
    bool ok;
    std::vector<std::string> errors;
};

Parsed parse(List& L, const std::string& line, std::int32_t zeile = 7, const Columns* columns = nullptr,
             ReadTally* tally = nullptr) {
    Parsed p{};
    model::CollectedReport report;
    p.ok = WCC_MELDEZEILE_EINSORTIEREN(L, line, zeile, report, columns, tally);
    p.errors = report.lines;
    return p;
}

/// The eleven fixed fields of an alarm line, then `rest` (each a field as it stands).
std::string line(const std::string& nr, const std::string& bit, const std::vector<std::string>& rest = {},
                 const std::string& ackBit = "") {
    std::string l = "\"D\"\t" + nr + "\t\"Alarms\"\t\"T\"\t" + bit + "\t" + (ackBit.empty() ? "" : "\"H\"") + "\t" +
                    ackBit + "\t\t\t\t\"0\"";
    for (const std::string& f : rest) l += "\t" + f;
    return l;
}

const std::string FIXED =
    "//Meldetyp\tMeldenummer\tMeldeklasse\tTrigger-Variable\tBitnummer Trigger-Variable\tQuittiervariable Lesen\t"
    "Bit Quittiervariable Lesen\tQuittiervariable Schreiben\tBit Quittiervariable Schreiben\tMeldegruppe\t"
    "Protokolliert";

}  // namespace

TEST(ExportScanners, CutFieldsAtTabsAndTakeQuotedTexts) {
    struct Case {
        const char* hay;
        std::int32_t strt;
        bool getQuote;
        const char* f;
        std::int32_t next;
    };
    const Case cases[] = {
        {"a\t\"x\"\tb", 3, false, "x", 7},
        {"a\t\"x\"\tb", 3, true, "\"x\"", 7},
        {"\"x y\"", 1, false, "x y", 0},       // last field, read to the end of the line
        {"a\t", 3, false, "", 0},              // nothing after the last TAB
        {"\"x\t\"y\"", 1, false, "", 4},       // the quote pair may not span a TAB
        {"ab \"x\" cd\t", 1, false, "x", 11},  // text outside the quotes is ignored
        {"\"\"\tz", 1, false, "", 4},          // an empty pair is no text
        {"\t\"q\"", 1, false, "", 2},          // an empty field
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hay);
        std::string f = "old";
        std::int32_t flen = -1;
        EXPECT_EQ(GET_QUOTSTR_IN_TABS(c.hay, c.strt, c.getQuote, flen, f), c.next);
        EXPECT_EQ(f, c.f);
        EXPECT_EQ(flen, static_cast<std::int32_t>(f.size()));
    }
}

TEST(ExportScanners, NumberFieldsQuotedOrBare) {
    struct Case {
        const char* hay;
        bool quotesAllowed;
        bool getQuote;
        const char* f;
        std::int32_t next;
    };
    const Case cases[] = {
        {"\"12\"\tx", true, false, "12", 6},
        {"\"12\"", true, true, "\"12\"", 0},
        {"\"12abc\"", true, false, "12abc", 0},  // a quoted number field is taken whole
        {"\"abc\"", true, false, "", 0},
        {"\"12\"", false, false, "", 0},
        {"x12y\t", true, false, "12", 6},  // bare: the number inside the field
        {"x12y", true, true, "\"12\"", 0},
        {"-3.5", true, false, "-3.5", 0},
        {"abc\t12", true, false, "", 5},  // the number of the next field does not count
        {"", true, false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hay);
        std::string f = "old";
        std::int32_t flen = -1;
        EXPECT_EQ(GET_NUMBER_IN_TABS(c.hay, 1, c.quotesAllowed, c.getQuote, flen, f), c.next);
        EXPECT_EQ(f, c.f);
        EXPECT_EQ(flen, static_cast<std::int32_t>(f.size()));
    }
}

TEST(ExportFields, AQuotedFieldRunsToItsClosingQuote) {
    // The fields as they stand, quotes and all; `open` when the last quote never closes.
    struct Case {
        const char* what;
        std::string rec;
        char sep;
        std::vector<std::string> fields;
        bool open;
    };
    const Case cases[] = {
        {"plain", "\"D\"\t\"1\"\t\t\"x\"", '\t', {"\"D\"", "\"1\"", "", "\"x\""}, false},
        {"TAB inside quotes", "\"D\"\t\"de-DE=a\tb\"\t\"z\"", '\t', {"\"D\"", "\"de-DE=a\tb\"", "\"z\""}, false},
        {"line break inside quotes", "\"D\"\t\"a\nb\"", '\t', {"\"D\"", "\"a\nb\""}, false},
        {"a quote left open", "\"D\"\t\"a\tb", '\t', {"\"D\"", "\"a\tb"}, true},
        {"doubled quotes, then a TAB inside",
         "\"D\"\t\"a \"\"b\"\"\tc\"",
         '\t',
         {"\"D\"", "\"a \"\"b\"\"\tc\""},
         false},
        {"a quote written unchanged",
         "\"D\"\t\"de-DE=5\" Rohr\"\t\"z\"",
         '\t',
         {"\"D\"", "\"de-DE=5\" Rohr\"", "\"z\""},
         false},
        {"text after the closing quote", "\"D\"\t\"ab\" cd\t\"z\"", '\t', {"\"D\"", "\"ab\" cd", "\"z\""}, false},
        {"a spreadsheet's CSV", "D;1;\"a;b\";;x", ';', {"D", "1", "\"a;b\"", "", "x"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fields f;
        cutFields(c.rec, 0, c.sep, f);
        EXPECT_EQ(std::vector<std::string>(f.raw.begin(), f.raw.end()), c.fields);
        EXPECT_EQ(f.open, c.open);
    }
}

TEST(ExportParser, StoresRowsAndReportsMissingFields) {
    struct Case {
        const char* what;
        std::string line;
        bool ok;
        std::vector<std::string> errors;
        std::int32_t stored;  // alarm number of the stored row, 0 = nothing stored
        std::string trigger;
        std::int32_t bit;
        std::vector<std::pair<std::string, std::string>> texts;
    };
    const std::string ok14 =
        "\"D\"\t\"12\"\t\"Alarms\"\t\"PT_Stör\"\t\"3\"\t\t\t\t\t\t\"0\"\t\"de-DE=Motor 3 gestört\"\t\t\"de-DE=\"";
    const std::vector<std::pair<std::string, std::string>> motor = {{"de-DE", "Motor 3 gestört"}};
    const Case cases[] = {
        {"14 fields, field 13 ends the texts", ok14, true, {}, 12, "PT_Stör", 3, motor},
        {"bare numbers",
         "\"D\"\t12\t\"Alarms\"\t\"PT_Stör\"\t3\t\t\t\t\t\t\"0\"\t\"de-DE=Motor 3 gestört\"\t\t\"de-DE=\"",
         true,
         {},
         12,
         "PT_Stör",
         3,
         motor},
        {"marker without TAB", "\"D\"", false, {"Zeile 7Meldenummer nicht gefunden "}, 0, "", 0, {}},
        {"class missing", "\"D\"\t\"5\"\t\t\"T\"\t\"1\"", false, {"Zeile 7Alarmklasse nicht gefunden "}, 0, "", 0, {}},
        {"line ends after the number", "\"D\"\t\"5\"", false, {"Zeile 7Alarmklasse nicht gefunden "}, 0, "", 0, {}},
        {"trigger tag missing",
         "\"D\"\t\"5\"\t\"A\"\t\"\"\t\"1\"",
         false,
         {"Zeile 7TriggerVariable nicht gefunden "},
         0,
         "",
         0,
         {}},
        {"trigger bit empty",
         "\"D\"\t\"5\"\t\"A\"\t\"T\"\t\t\t\t\t\t\t\"0\"",
         false,
         {"Zeile 7Trigger-Bit-Nummer nicht gefunden "},
         0,
         "",
         0,
         {}},
        {"TIA's empty cell is no field",
         "\"D\"\t\"5\"\t\"<No value>\"\t\"T\"\t\"1\"",
         false,
         {"Zeile 7Alarmklasse nicht gefunden "},
         0,
         "",
         0,
         {}},
        {"ends after the trigger bit", "\"D\"\t\"5\"\t\"A\"\t\"T\"\t\"2\"", true, {}, 5, "T", 2, {}},
        {"alarm number 0", "\"D\"\t\"0\"\t\"A\"\t\"T\"\t\"2\"", true, {}, 0, "", 0, {}},
        {"alarm number 10001", "\"D\"\t\"10001\"\t\"A\"\t\"T\"\t\"2\"", true, {}, 10001, "T", 2, {}},
        {"alarm number 2147483647", "\"D\"\t\"2147483647\"\t\"A\"\t\"T\"\t\"2\"", true, {}, 2147483647, "T", 2, {}},
        {"empty language text",
         "\"D\"\t\"5\"\t\"A\"\t\"T\"\t\"1\"\t\t\t\t\t\t\"0\"\t\"de-DE=\"",
         true,
         {},
         5,
         "T",
         1,
         {{"de-DE", ""}}},
        {"text without language",
         "\"D\"\t\"5\"\t\"A\"\t\"T\"\t\"1\"\t\t\t\t\t\t\"0\"\t\"de-DE=a\"\t\"Text ohne Sprache\"",
         true,
         {"Formatfehler: kein Text"},
         5,
         "T",
         1,
         {{"de-DE", "a"}}},
        {"short text",
         "\"D\"\t\"5\"\t\"A\"\t\"T\"\t\"1\"\t\t\t\t\t\t\"0\"\t\"de-DE\"",
         true,
         {"Formatfehler: kein Text"},
         5,
         "T",
         1,
         {}},
        {"quoted last field",
         "\"D\"\t\"5\"\t\"A\"\t\"T\"\t\"1\"\t\t\t\t\t\t\"0\"\t\"de-DE=a\"\t\"en-US=b\"",
         true,
         {},
         5,
         "T",
         1,
         {{"de-DE", "a"}, {"en-US", "b"}}},
        {"a TAB and a line break inside a quoted text",
         "\"D\"\t\"5\"\t\"A\"\t\"T\"\t\"1\"\t\t\t\t\t\t\"0\"\t\"de-DE=a\tb\nc\"\t\"en-US=d\"",
         true,
         {},
         5,
         "T",
         1,
         {{"de-DE", "a\tb\nc"}, {"en-US", "d"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        List L;
        const Parsed p = parse(L, c.line);
        EXPECT_EQ(p.ok, c.ok);
        EXPECT_EQ(p.errors, c.errors);
        EXPECT_EQ(L.B.size(), c.stored ? 1u : 0u);
        if (!c.stored) continue;
        const TWCCIN_ROW& r = L.B[c.stored];
        EXPECT_EQ(r.ALARM_NR, c.stored);
        EXPECT_EQ(r.TRIGGER_STR, c.trigger);
        EXPECT_EQ(r.TRIGGER_NR, c.bit);
        EXPECT_EQ(r.ACK_HMI_STR.str() + r.ACK_PLC_STR.str(), "");
        EXPECT_EQ(r.ACK_HMI_BIT + r.ACK_PLC_BIT, 0);
        EXPECT_EQ(r.TRIGGER_IDX + r.ACK_HMI_IDX + r.ACK_PLC_IDX, 0);
        ASSERT_EQ(r.LAND_CNT, static_cast<std::int32_t>(c.texts.size()));
        for (std::size_t j = 0; j < c.texts.size(); ++j) {
            EXPECT_EQ(r.TXT[j + 1].LAND, c.texts[j].first);
            EXPECT_EQ(r.TXT[j + 1].TXT, c.texts[j].second);
        }
    }
}

TEST(ExportParser, ANumberFieldThatIsNoNumberIsCountedNeverZero) {
    // Each is counted with its line and field, and the line is not stored: 0 would put the
    // alarm's text on bit 0.
    const struct {
        std::string nr, bit, ackBit;
        std::string what;
    } cases[] = {
        {"\"6\"", "\"4294967301\"", "", "Bitnummer Trigger-Variable »4294967301«"},
        {"\"6\"", "\"2147483648\"", "", "Bitnummer Trigger-Variable »2147483648«"},
        {"\"6\"", "\"5 \"", "", "Bitnummer Trigger-Variable »5 «"},
        {"\"6\"", "5.0", "", "Bitnummer Trigger-Variable »5.0«"},
        {"\"6\"", "\"5abc\"", "", "Bitnummer Trigger-Variable »5abc«"},
        {"\"6\"", "1e3", "", "Bitnummer Trigger-Variable »1e3«"},
        {"\"6\"", "\"5\"", "\"99999999999\"", "Bit Quittiervariable Lesen »99999999999«"},
        {"\"x\"", "\"5\"", "", "Meldenummer »x«"},
        {"12abc", "\"5\"", "", "Meldenummer »12abc«"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        List L;
        ReadTally tally;
        const Parsed p = parse(L, line(c.nr, c.bit, {"\"de-DE=Text 6\""}, c.ackBit), 9, nullptr, &tally);
        EXPECT_TRUE(p.ok);
        EXPECT_TRUE(p.errors.empty());
        EXPECT_TRUE(L.B.empty());
        EXPECT_EQ(tally.invalidNumber.count, 1);
        EXPECT_EQ(tally.invalidNumber.first, 9);
        EXPECT_EQ(tally.invalidNumber.what, c.what);
        std::vector<std::string> said;
        summarise(tally, said);
        EXPECT_EQ(said, std::vector<std::string>{"1 Alarmzeilen mit ungültiger Zahl nicht gelesen, zuerst Zeile 9: " +
                                                 c.what});
    }
    // Signs and leading zeros are numbers as written.
    List L;
    ReadTally tally;
    parse(L, line("\"+7\"", "\"007\""), 9, nullptr, &tally);
    EXPECT_EQ(tally.invalidNumber.count, 0);
    EXPECT_EQ(L.B[7].TRIGGER_NR, 7);
}

TEST(ExportParser, TakesEveryOptionalField) {
    List L;
    const Parsed p = parse(
        L, "x \"D\" y\t\"5\"\t\"Warn\"\t\"T\"\t\"1\"\t\"AckR\"\t\"3\"\t\"T\"\t\"17\"\t\"Grp\"\t\"1\"\t\"de-DE=x\"");
    EXPECT_TRUE(p.ok);
    EXPECT_TRUE(p.errors.empty());
    const TWCCIN_ROW& r = L.B[5];
    EXPECT_EQ(r.ALARM_CLASS_STR, "Warn");
    EXPECT_EQ(r.ACK_HMI_STR, "AckR");
    EXPECT_EQ(r.ACK_HMI_BIT, 3);
    EXPECT_EQ(r.ACK_PLC_STR, "T");
    EXPECT_EQ(r.ACK_PLC_BIT, 17);
    EXPECT_EQ(r.ALARM_GROUP_STR, "Grp");
    EXPECT_EQ(r.REPORTED_STR, "1");
}

TEST(ExportParser, ElevenTextsKeepTenAndReportOnce) {
    std::string l = "\"D\"\t\"5\"\t\"A\"\t\"T\"\t\"1\"\t\t\t\t\t\t\"0\"";
    for (int j = 1; j <= 11; ++j) l += "\t\"l" + std::to_string(j % 10) + "-XX=t" + std::to_string(j) + "\"";
    List L;
    const Parsed p = parse(L, l);
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.errors, std::vector<std::string>{"Anzahl der zulässigen Sprachen überschritten"});
    const TWCCIN_ROW& r = L.B[5];
    EXPECT_EQ(r.LAND_CNT, 10);
    EXPECT_EQ(r.TXT[10].LAND, "l0-XX");
    EXPECT_EQ(r.TXT[10].TXT, "t10");
}

TEST(ExportParser, LaterLineReplacesTheWholeRow) {
    List L;
    const Columns columns = columnsOf(FIXED + "\tText[de-DE]\tHilfetext[de-DE]\tText[en-US]");
    parse(L, "\"D\"\t\"5\"\t\"A\"\t\"T\"\t\"1\"\t\"H\"\t\"1\"\t\t\t\t\"0\"\t\"de-DE=a\"\t\"de-DE=Hilfe\"\t\"en-US=b\"",
          7, &columns);
    parse(L, "\"D\"\t\"5\"\t\"B\"\t\"U\"\t\"2\"\t\t\t\t\t\t\"0\"\t\"de-DE=c\"", 8, &columns);
    const TWCCIN_ROW& r = L.B[5];
    EXPECT_EQ(r.ALARM_CLASS_STR, "B");
    EXPECT_EQ(r.TRIGGER_STR, "U");
    EXPECT_EQ(r.ACK_HMI_STR, "");
    EXPECT_EQ(r.ACK_HMI_BIT, 0);
    EXPECT_EQ(r.LAND_CNT, 2);
    EXPECT_EQ(r.TXT[1].TXT, "c");
    EXPECT_EQ(r.TXT[2].LAND.str() + r.TXT[2].TXT, "en-US");
    EXPECT_TRUE(r.kept.empty());
}

TEST(ExportColumns, EveryColumnAfterTheFixedOnesIsNamed) {
    // As WinCC flexible, this program and TIA Portal (saved as text) name them.
    const Columns c =
        columnsOf(FIXED +
                  "\tText[de-DE]\tFeldinfo[01]\tHilfetext[de-DE]\tText[en-US]\tField info[02]\tInfotext[en-US]"
                  "\tInfo text [pl-PL], Info text\tFieldInfo [Alarm text]\tName\tPriority");
    EXPECT_EQ(c.languages, (std::vector<std::string>{"de-DE", "en-US"}));
    exportfixture::expectColumns(c.kept, {
                                             {ColumnKind::FieldInfo, "Feldinfo[01]", "", 13},
                                             {ColumnKind::HelpText, "Hilfetext[de-DE]", "de-DE", 14},
                                             {ColumnKind::FieldInfo, "Field info[02]", "", 16},
                                             {ColumnKind::InfoText, "Infotext[en-US]", "en-US", 17},
                                             {ColumnKind::InfoText, "Info text [pl-PL], Info text", "pl-PL", 18},
                                             {ColumnKind::FieldInfo, "FieldInfo [Alarm text]", "", 19},
                                             {ColumnKind::Name, "Name", "", 20},
                                             {ColumnKind::Other, "Priority", "", 21},
                                         });
    // The same column line as a spreadsheet's CSV.
    std::string csv = FIXED + "\tText[de-DE]\tHilfetext[de-DE]";
    std::replace(csv.begin(), csv.end(), '\t', ';');
    EXPECT_EQ(separatorOfColumnLine(csv), ';');
    const Columns fromCsv = columnsOf(csv, ';');
    EXPECT_EQ(fromCsv.languages, std::vector<std::string>{"de-DE"});
    ASSERT_EQ(fromCsv.kept.size(), 1u);
    EXPECT_EQ(fromCsv.kept[0].name, "Hilfetext[de-DE]");
}

TEST(ExportParser, KeepsWhatTheListCarriesUnderItsColumn) {
    const Columns columns = columnsOf(FIXED +
                                      "\tText[de-DE]\tFeldinfo[01]\tHilfetext[de-DE]\tText[en-US]\tFeldinfo[02]"
                                      "\tHilfetext[en-US]\tPriority");
    List L;
    L.kept = columns.kept;
    ReadTally tally;
    const Parsed p =
        parse(L,
              "\"D\"\t\"5\"\t\"Warnings\"\t\"T\"\t\"1\"\t\t\t\t\t\"Gruppe 3\"\t\"1\"\t\"de-DE=Öl\"\t\"@1%s@\""
              "\t\"de-DE=Ventil prüfen\"\t\"en-US=oil\"\t\"<No value>\"\t\"en-US=\"\t\"7\"",
              7, &columns, &tally);
    EXPECT_TRUE(p.ok);
    EXPECT_TRUE(p.errors.empty());
    EXPECT_EQ(tally.unplaced.count, 0);
    const TWCCIN_ROW& r = L.B[5];
    EXPECT_EQ(r.ALARM_CLASS_STR, "Warnings");
    EXPECT_EQ(r.ALARM_GROUP_STR, "Gruppe 3");
    EXPECT_EQ(r.REPORTED_STR, "1");
    EXPECT_EQ(r.TXT[1].TXT, "Öl");
    EXPECT_EQ(r.TXT[2].TXT, "oil");
    // Field info as it stands, help texts without their language code, "<No value>" and an
    // empty help text as nothing.
    ASSERT_EQ(r.kept.size(), 3u);
    EXPECT_EQ(L.kept[static_cast<std::size_t>(r.kept[0].column)].name, "Feldinfo[01]");
    EXPECT_EQ(r.kept[0].value, "@1%s@");
    EXPECT_EQ(L.kept[static_cast<std::size_t>(r.kept[1].column)].name, "Hilfetext[de-DE]");
    EXPECT_EQ(r.kept[1].value, "Ventil prüfen");
    EXPECT_EQ(r.keptValue(4), "7");
    EXPECT_EQ(L.kept[4].name, "Priority");
    EXPECT_EQ(r.keptValue(2), "");

    // A field beyond the named columns has no name to be kept under.
    parse(L, "\"D\"\t\"6\"\t\"A\"\t\"T\"\t\"2\"\t\t\t\t\t\t\"0\"\t\"de-DE=a\"\t\t\t\"en-US=b\"\t\t\t\t\"x\"", 8,
          &columns, &tally);
    EXPECT_EQ(tally.unplaced.count, 1);
    EXPECT_EQ(tally.unplaced.first, 8);
}

TEST(ExportParser, RowsComeInAnyOrderAndAreFoundByTheirNumber) {
    List L;
    for (const int n : {30, 2147483647, 10, 20})
        parse(L, line(std::to_string(n), "\"" + std::to_string(n % 100) + "\""));
    L.B.order();
    std::vector<std::int32_t> order;
    for (const TWCCIN_ROW& r : L.B) order.push_back(r.ALARM_NR);
    EXPECT_EQ(order, (std::vector<std::int32_t>{10, 20, 30, 2147483647}));
    EXPECT_EQ(L.B[20].TRIGGER_NR, 20);
    EXPECT_EQ(L.B[21].ALARM_NR, -1);  // no such alarm: a free row
}

TEST(ExportModel, MinMaxBitsWidensBothRanges) {
    exportfile::TWCCIN_VARBLOCK blk;
    exportfile::MIN_MAX_BITS(blk, 3, 20, 5);
    exportfile::MIN_MAX_BITS(blk, 3, 17, 9);
    exportfile::MIN_MAX_BITS(blk, 3, 18, -1);
    const exportfile::TWCCIN_VAR& v = blk.V[3];
    EXPECT_EQ(std::pair(v.ALARM_NR_STRT, v.ALARM_NR_END), std::pair(17, 20));
    EXPECT_EQ(std::pair(v.BIT_NR_STRT, v.BIT_NR_END), std::pair(-1, 9));
}
