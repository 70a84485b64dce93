// SPDX-License-Identifier: GPL-3.0-or-later
// The scanners and the parser of exported alarm lines.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <utility>

#include "exportfile/wccin.h"

using namespace exportfile;

namespace {

struct Parsed {
    bool ok;
    std::vector<std::string> errors;
};

Parsed parse(WINCCIN& W, const std::string& line, std::int32_t zeile = 7) {
    Parsed p{};
    model::CollectedReport report;
    p.ok = WCC_MELDEZEILE_EINSORTIEREN(W, line, zeile, report);
    p.errors = report.lines;
    return p;
}

std::int32_t usedRows(const WINCCIN& W) {
    std::int32_t n = 0;
    for (const auto& r : W.B) n += r.ALARM_NR >= 0;
    return n;
}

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

TEST(ExportModel, MinMaxBitsWidensBothRanges) {
    TWCCIN_VARBLOCK blk;
    MIN_MAX_BITS(blk, 3, 20, 5);
    MIN_MAX_BITS(blk, 3, 17, 9);
    MIN_MAX_BITS(blk, 3, 18, -1);
    const TWCCIN_VAR& v = blk.V[3];
    EXPECT_EQ(std::pair(v.ALARM_NR_STRT, v.ALARM_NR_END), std::pair(17, 20));
    EXPECT_EQ(std::pair(v.BIT_NR_STRT, v.BIT_NR_END), std::pair(-1, 9));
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
        {"number field without number",
         "\"D\"\t\"x\"\t\"A\"\t\"T\"\t\"1\"",
         false,
         {"Zeile 7Meldenummer nicht gefunden "},
         0,
         "",
         0,
         {}},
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
        {"ends after the trigger bit", "\"D\"\t\"5\"\t\"A\"\t\"T\"\t\"2\"", true, {}, 5, "T", 2, {}},
        {"alarm number 0", "\"D\"\t\"0\"\t\"A\"\t\"T\"\t\"2\"", true, {}, 0, "", 0, {}},
        {"alarm number 10001", "\"D\"\t\"10001\"\t\"A\"\t\"T\"\t\"2\"", true, {}, 0, "", 0, {}},
        {"alarm number 10000", "\"D\"\t\"10000\"\t\"A\"\t\"T\"\t\"2\"", true, {}, 10000, "T", 2, {}},
        {"alarm number not an integer", "\"D\"\t\"12abc\"\t\"A\"\t\"T\"\t\"2\"", true, {}, 0, "", 0, {}},
        {"bit not an integer counts 0", "\"D\"\t\"5\"\t\"A\"\t\"T\"\t\"2 \"", true, {}, 5, "T", 0, {}},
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto W = std::make_unique<WINCCIN>();
        const Parsed p = parse(*W, c.line);
        EXPECT_EQ(p.ok, c.ok);
        EXPECT_EQ(p.errors, c.errors);
        EXPECT_EQ(usedRows(*W), c.stored ? 1 : 0);
        if (!c.stored) continue;
        const TWCCIN_ROW& r = W->B[static_cast<std::size_t>(c.stored)];
        EXPECT_EQ(r.ALARM_NR, c.stored);
        EXPECT_EQ(r.TRIGGER_STR, c.trigger);
        EXPECT_EQ(r.TRIGGER_NR, c.bit);
        EXPECT_EQ(r.ACK_HMI_STR + r.ACK_PLC_STR, "");
        EXPECT_EQ(r.ACK_HMI_BIT + r.ACK_PLC_BIT, 0);
        EXPECT_EQ(r.TRIGGER_IDX + r.ACK_HMI_IDX + r.ACK_PLC_IDX, 0);
        ASSERT_EQ(r.LAND_CNT, static_cast<std::int32_t>(c.texts.size()));
        for (std::size_t j = 0; j < c.texts.size(); ++j) {
            EXPECT_EQ(r.TXT[j + 1].LAND, c.texts[j].first);
            EXPECT_EQ(r.TXT[j + 1].TXT, c.texts[j].second);
        }
    }
}

TEST(ExportParser, TakesEveryOptionalField) {
    auto W = std::make_unique<WINCCIN>();
    const Parsed p = parse(
        *W, "x \"D\" y\t\"5\"\t\"Warn\"\t\"T\"\t\"1\"\t\"AckR\"\t\"3\"\t\"T\"\t\"17\"\t\"Grp\"\t\"1\"\t\"de-DE=x\"");
    EXPECT_TRUE(p.ok);
    EXPECT_TRUE(p.errors.empty());
    const TWCCIN_ROW& r = W->B[5];
    EXPECT_EQ(r.ALARM_CLASS_STR, "Warn");
    EXPECT_EQ(r.ACK_HMI_STR, "AckR");
    EXPECT_EQ(r.ACK_HMI_BIT, 3);
    EXPECT_EQ(r.ACK_PLC_STR, "T");
    EXPECT_EQ(r.ACK_PLC_BIT, 17);
    EXPECT_EQ(r.ALARM_GROUP_STR, "Grp");
    EXPECT_EQ(r.REPORTED_STR, "1");
}

TEST(ExportParser, ElevenTextsKeepTenAndReportOnce) {
    std::string line = "\"D\"\t\"5\"\t\"A\"\t\"T\"\t\"1\"\t\t\t\t\t\t\"0\"";
    for (int j = 1; j <= 11; ++j) line += "\t\"l" + std::to_string(j % 10) + "-XX=t" + std::to_string(j) + "\"";
    auto W = std::make_unique<WINCCIN>();
    const Parsed p = parse(*W, line);
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.errors, std::vector<std::string>{"Anzahl der zulässigen Sprachen überschritten"});
    const TWCCIN_ROW& r = W->B[5];
    EXPECT_EQ(r.LAND_CNT, 10);
    EXPECT_EQ(r.TXT[10].LAND, "l0-XX");
    EXPECT_EQ(r.TXT[10].TXT, "t10");
}

TEST(ExportParser, LaterLineReplacesTheWholeRow) {
    auto W = std::make_unique<WINCCIN>();
    parse(*W, "\"D\"\t\"5\"\t\"A\"\t\"T\"\t\"1\"\t\"H\"\t\"1\"\t\t\t\t\"0\"\t\"de-DE=a\"\t\"en-US=b\"");
    parse(*W, "\"D\"\t\"5\"\t\"B\"\t\"U\"\t\"2\"\t\t\t\t\t\t\"0\"\t\"de-DE=c\"");
    const TWCCIN_ROW& r = W->B[5];
    EXPECT_EQ(r.ALARM_CLASS_STR, "B");
    EXPECT_EQ(r.TRIGGER_STR, "U");
    EXPECT_EQ(r.ACK_HMI_STR, "");
    EXPECT_EQ(r.ACK_HMI_BIT, 0);
    EXPECT_EQ(r.LAND_CNT, 1);
    EXPECT_EQ(r.TXT[1].TXT, "c");
    EXPECT_EQ(r.TXT[2].LAND + r.TXT[2].TXT, "");
}
