// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tag and language analysis of a read export file, with its plain-text report.

#include <cstdint>
#include <string>

#include "exportfile/wccin.h"
#include "model/report.h"

namespace exportfile {

/// Checks the languages, collects the trigger and acknowledge tags with their ranges and
/// assumed block sizes, and reports. True when it ran to the end (then VORSCHLAG_MOEGLICH
/// is true and SELECTED_TRIGGER 1); false at a language error. The report starts on an empty
/// list. Expects a model reset
/// before the read.
bool ANALYSE_WINCCIN(WINCCIN& W, std::int32_t& SELECTED_TRIGGER, model::Report& report);

}  // namespace exportfile
