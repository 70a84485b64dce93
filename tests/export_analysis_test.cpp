// SPDX-License-Identifier: GPL-3.0-or-later
// The tag and language analysis of a parsed export and its report.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "exportfile/analyse.h"
#include "exportfixture.h"
#include "exportlist/line.h"

using namespace exportfile;
using exportfixture::Alarm;

namespace {

/// Everything the analysis says, in order: "<clear>" for a cleared list, "E:" before an error.
struct Log final : model::Report {
    std::vector<std::string> lines;
    void reportLine(const std::string& s) override { lines.push_back(s); }
    void ERROR_MSG(const std::string& s) override { lines.push_back("E:" + s); }
    void reportError(const std::string& s) override { lines.push_back("E:" + s); }
    void reportLoss(const std::string& s) override { lines.push_back("E:" + s); }
    void clearLines() override { lines.push_back("<clear>"); }
};

/// The model, the selection and everything the analysis said, in order.
struct AnalysisRun {
    std::unique_ptr<WINCCIN> W = std::make_unique<WINCCIN>();
    std::int32_t selectedTrigger = 0;
    std::vector<std::string> log;
    bool result = false;

    explicit AnalysisRun(const std::vector<Alarm>& alarms) {
        model::CollectedReport parsing;
        for (std::size_t i = 0; i < alarms.size(); ++i)
            EXPECT_TRUE(exportlist::WCC_MELDEZEILE_EINSORTIEREN(*W, exportfixture::alarmLine(alarms[i]),
                                                                static_cast<std::int32_t>(i + 1), parsing));
        EXPECT_EQ(parsing.lines, std::vector<std::string>{});
        W->B.order();
        Log said;
        result = ANALYSE_WINCCIN(*W, selectedTrigger, said);
        log = said.lines;
    }
};

std::vector<Alarm> block(const std::string& trigger, int firstNr, int firstBit, int count) {
    std::vector<Alarm> v;
    for (int i = 0; i < count; ++i) v.emplace_back(firstNr + i, trigger, firstBit + i);
    return v;
}

}  // namespace

TEST(ExportAnalysis, ReportsSixtyFourAlarmsWithSeparateAcknowledgeRead) {
    std::vector<Alarm> alarms;
    for (int n = 1; n <= 64; ++n)
        alarms.push_back(Alarm(n, "PT_Stör", n - 1).read("PT_Quitt", n - 1).text("de-DE=Text " + std::to_string(n)));
    const AnalysisRun run(alarms);
    EXPECT_TRUE(run.result);
    const std::vector<std::string> expected = {
        "<clear>",
        "Analyse ..",
        "1 unterschiedliche Sprachen",
        "de-DE: 64 Meldetexte",
        "Ergebnis: --------------------------",
        "1 Triggervariablen     :",
        " \"PT_Stör\" bei Meldenummern [1 ..64] und Bits [0 ..63]",
        "1 Quittiervar.Lesen    :",
        " \"PT_Quitt\" bei Meldenummern [1 ..64] und Bits [0 ..63]",
        "Fazit: ----",
        "Block 1: Triggervariable keine Quittierung aus AG,           PT_Quitt",
        "Trigger: \"PT_Stör\" Länge Bereich 64 Gesamt 64 Quittier.Lesen \"PT_Quitt\"  Bereich 64",
        "Plausibilitätscheck fertig ----",
    };
    EXPECT_EQ(run.log, expected);
    EXPECT_TRUE(run.W->VORSCHLAG_MOEGLICH);
    EXPECT_EQ(run.selectedTrigger, 1);
    EXPECT_EQ(run.W->LANG_CNT, 1);
    EXPECT_EQ(run.W->LANG[1].NAME, "de-DE");
    EXPECT_EQ(run.W->B[40].TRIGGER_IDX, 1);
    EXPECT_EQ(run.W->B[40].ACK_HMI_IDX, 1);
    EXPECT_EQ(run.W->B[40].ACK_PLC_IDX, 0);
}

TEST(ExportAnalysis, BlockLengthFromTheLayoutOfTheTags) {
    struct Case {
        const char* what;
        std::vector<Alarm> alarms;
        std::string fazit;
        std::int32_t bitCnt, bitsAll, hmiCnt, plcCnt;
    };
    std::vector<Alarm> ackWrite;
    for (int n = 1; n <= 64; ++n) ackWrite.push_back(Alarm(n, "T", n - 1).read("H", n - 1).write("T", n + 63));
    std::vector<Alarm> allInOne;
    for (int n = 1; n <= 16; ++n) allInOne.push_back(Alarm(n, "T", n - 1).read("T", n + 31).write("T", n + 15));
    const std::string noPlc = "Block 1: Triggervariable keine Quittierung aus AG,          ";
    const Case cases[] = {
        {"acknowledge-write bits 64..127 in the trigger tag", ackWrite,
         "Block 1: Triggervariable beinhaltet \"Quittierung Schreiben\", H", 64, 128, 64, 64},
        {"both acknowledgements in the trigger tag", allInOne,
         "Block 1: Triggervariable beinhaltet \"Quittierung Schreiben\", beinhaltet \"Quittierung Lesen\",", 16, 48, 16,
         16},
        {"bits 0..16", block("T", 1, 0, 17), noPlc + " keine Quittierung aus HMI", 32, 32, 0, 0},
        {"only bit 0", block("T", 1, 0, 1), noPlc + " keine Quittierung aus HMI", 16, 16, 0, 0},
        {"bits 16..31 still count from bit 0", block("T", 101, 16, 16), noPlc + " keine Quittierung aus HMI", 32, 32, 0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AnalysisRun run(c.alarms);
        ASSERT_TRUE(run.result);
        const auto fazit = std::find(run.log.begin(), run.log.end(), "Fazit: ----");
        ASSERT_LT(fazit + 1, run.log.end());
        EXPECT_EQ(fazit[1], c.fazit);
        EXPECT_EQ(run.W->TRIGGER.V[1].ASSUMED_BIT_CNT, c.bitCnt);
        EXPECT_EQ(run.W->TRIGGER.V[1].ASSUMED_BITS_ALL, c.bitsAll);
        EXPECT_EQ(run.W->ACK_HMI.V[1].ASSUMED_BIT_CNT, c.hmiCnt);
        EXPECT_EQ(run.W->ACK_PLC.V[1].ASSUMED_BIT_CNT, c.plcCnt);
    }
}

TEST(ExportAnalysis, AcknowledgeBlocksPairByPosition) {
    std::vector<Alarm> alarms = block("T1", 1, 0, 16);
    for (auto& a : alarms) a.read("H", a.bit);
    for (auto& a : block("T2", 17, 0, 16)) alarms.push_back(a);
    const AnalysisRun run(alarms);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.W->TRIGGER.CNT, 2);
    EXPECT_EQ(run.W->ACK_HMI.CNT, 1);
    const auto line = std::find(run.log.begin(), run.log.end(), "2 Triggervariablen     :");
    ASSERT_LT(line + 2, run.log.end());
    EXPECT_EQ(line[2], " \"T2\" bei Meldenummern [17 ..32] und Bits [0 ..15]");
    const auto fazit = std::find(run.log.begin(), run.log.end(), "Fazit: ----");
    ASSERT_LT(fazit + 4, run.log.end());
    EXPECT_EQ(fazit[3], "Block 2: Triggervariable keine Quittierung aus AG,           keine Quittierung aus HMI");
    EXPECT_EQ(fazit[4], "Trigger: \"T2\" Länge Bereich 16 Gesamt 16 Quittier.Lesen \"\"  Bereich 0");
    EXPECT_EQ(run.W->B[20].TRIGGER_IDX, 2);
    EXPECT_EQ(run.W->B[20].ACK_HMI_IDX, 0);
}

TEST(ExportAnalysis, LanguageErrorsStopBeforeTheTags) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> texts;  // per row
        std::vector<std::string> errors;
    };
    std::vector<std::string> ten;
    for (int j = 0; j < 10; ++j) ten.push_back("l" + std::to_string(j) + "-XX=t");
    std::vector<std::string> other = ten;
    other[9] = "zz-ZZ=t";
    const Case cases[] = {
        {"different counts",
         {{"de-DE=a", "en-US=b"}, {"de-DE=a"}},
         {"E:unterschiedliche Anzahl der Sprachen in den Zeilen", "E:unterschiedliche Sprachen in gleichen Spalten"}},
        {"swapped columns",
         {{"de-DE=a", "en-US=b"}, {"en-US=b", "de-DE=a"}},
         {"E:unterschiedliche Sprachen in gleichen Spalten"}},
        {"an eleventh language",
         {ten, other},
         {"E:Anzahl der Sprachen überschritten: nur die ersten 10 registriert; 1 Texte weiterer Sprachen, zuerst "
          "zz-ZZ",
          "E:unterschiedliche Sprachen in gleichen Spalten"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Alarm> alarms = block("T", 1, 0, static_cast<int>(c.texts.size()));
        for (std::size_t i = 0; i < alarms.size(); ++i) alarms[i].texts = c.texts[i];
        const AnalysisRun run(alarms);
        EXPECT_FALSE(run.result);
        std::vector<std::string> errors;
        for (const auto& l : run.log)
            if (l.rfind("E:", 0) == 0) errors.push_back(l);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(std::count(run.log.begin(), run.log.end(), "Ergebnis: --------------------------"), 0);
        EXPECT_FALSE(run.W->VORSCHLAG_MOEGLICH);
        EXPECT_EQ(run.selectedTrigger, 0);
        EXPECT_EQ(run.W->TRIGGER.CNT, 0);
        EXPECT_EQ(run.W->B[1].TRIGGER_IDX, 0);
    }
}

TEST(ExportAnalysis, EmptyModelAndRowsWithoutTexts) {
    const AnalysisRun empty({});
    EXPECT_TRUE(empty.result);
    EXPECT_EQ(empty.log, (std::vector<std::string>{"<clear>", "Analyse ..", "0 unterschiedliche Sprachen",
                                                   "Ergebnis: --------------------------", "Fazit: ----",
                                                   "Plausibilitätscheck fertig ----"}));
    EXPECT_TRUE(empty.W->VORSCHLAG_MOEGLICH);
    EXPECT_EQ(empty.selectedTrigger, 1);

    const AnalysisRun noTexts(block("T", 1, 0, 16));
    EXPECT_TRUE(noTexts.result);
    ASSERT_GE(noTexts.log.size(), 5u);
    EXPECT_EQ(noTexts.log[2], "0 unterschiedliche Sprachen");
    EXPECT_EQ(noTexts.log[3], "Ergebnis: --------------------------");
    EXPECT_EQ(noTexts.W->TRIGGER.V[1].ASSUMED_BIT_CNT, 16);
}

TEST(ExportAnalysis, HundredAndFirstTagIsLeftOut) {
    // 625 tags of each kind over 700 alarms: each kind is one line with its counts, never one
    // line per alarm.
    std::vector<Alarm> alarms;
    for (int n = 1; n <= 700; ++n) {
        const std::string tag = std::to_string(n <= 625 ? n : n - 75);
        alarms.push_back(Alarm(n, "T" + tag, 0).read("R" + tag, 0).write("W" + tag, 0));
    }
    const AnalysisRun run(alarms);
    EXPECT_TRUE(run.result);
    std::vector<std::string> errors;
    for (const auto& l : run.log)
        if (l.rfind("E:", 0) == 0) errors.push_back(l);
    EXPECT_EQ(errors,
              (std::vector<std::string>{
                  "E:Zu viele Triggervariablen: maximal 100 erfasst; 525 weitere mit 600 Meldungen nicht erfasst, "
                  "zuerst Meldung 101",
                  "E:Zu viele Quittiervariablen Lesen: maximal 100 erfasst; 525 weitere mit 600 Meldungen nicht "
                  "erfasst, zuerst Meldung 101",
                  "E:Zu viele Quittiervariablen Schreiben: maximal 100 erfasst; 525 weitere mit 600 Meldungen nicht "
                  "erfasst, zuerst Meldung 101"}));
    EXPECT_EQ(run.W->TRIGGER.CNT, 100);
    EXPECT_EQ(run.W->B[100].TRIGGER_IDX, 100);
    EXPECT_EQ(run.W->B[101].TRIGGER_IDX, 0);
    EXPECT_EQ(run.W->TRIGGER.V[100].ALARM_NR_END, 100);
}
