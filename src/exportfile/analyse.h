// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tag and language analysis of a read export file, with its plain-text report.

#include <cstdint>
#include <functional>
#include <string>

#include "exportfile/wccin.h"

namespace exportfile {

/// How the analysis talks to the export window.
struct AnalysisReport {
    std::function<void()> clearList;                     ///< empties the message list
    std::function<void(const std::string&)> reportLine;  ///< appends a line to the message list
    ErrorReport ERROR_MSG;                               ///< the error report
};

/// Checks the languages, collects the trigger and acknowledge tags with their ranges and
/// assumed block sizes, and reports. True when it ran to the end (then VORSCHLAG_MOEGLICH
/// is true and SELECTED_TRIGGER 1); false at a language error. Expects a model reset
/// before the read.
bool ANALYSE_WINCCIN(WINCCIN& W, std::int32_t& SELECTED_TRIGGER, const AnalysisReport& report);

}  // namespace exportfile
