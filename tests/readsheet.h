// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A TIA sheet read as the tests look at it: what was read, and the messages told on the way.

#include <string>
#include <string_view>
#include <vector>

#include "model/report.h"
#include "text/textfile.h"
#include "workbook/workbook.h"

namespace testutil {

struct ReadSheet : workbook::Sheet {
    /// every message of the reading, in order, and after them its summary
    std::vector<std::string> messages;
};

inline ReadSheet readSheet(std::string_view bytes, const workbook::Limits& limits = {}) {
    model::CollectedReport report;
    ReadSheet s{workbook::readSheet(bytes, report, limits), {}};
    s.messages = report.lines;
    s.messages.insert(s.messages.end(), s.summary.begin(), s.summary.end());
    return s;
}

inline ReadSheet readSheet(text::InputFile& file, const workbook::Limits& limits = {}) {
    model::CollectedReport report;
    ReadSheet s{workbook::readSheet(file, report, limits), {}};
    s.messages = report.lines;
    s.messages.insert(s.messages.end(), s.summary.begin(), s.summary.end());
    return s;
}

}  // namespace testutil
