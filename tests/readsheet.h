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
    std::vector<std::string> messages;  ///< every message of the reading, in order
};

inline ReadSheet readSheet(std::string_view bytes, const workbook::Limits& limits = {}) {
    model::CollectedReport report;
    ReadSheet s{workbook::readSheet(bytes, report, limits), {}};
    s.messages = report.lines;
    return s;
}

inline ReadSheet readSheet(text::InputFile& file, const workbook::Limits& limits = {}) {
    model::CollectedReport report;
    ReadSheet s{workbook::readSheet(file, report, limits), {}};
    s.messages = report.lines;
    return s;
}

}  // namespace testutil
