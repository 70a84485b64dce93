// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A TIA sheet read as the tests look at it: what was read, and the messages told on the way.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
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

/// Column `column` (from 0) of the sheet DiscreteAlarms below its header row, as openpyxl
/// reads it: another reader than the program's own, for what that one passes over (the Name).
inline std::vector<std::string> sheetColumn(const std::string& path, int column) {
    const std::string out = path + ".column.txt";
    const std::string cmd =
        "/usr/bin/python3 -c \"import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1])['DiscreteAlarms']\n"
        "for row in ws.iter_rows(min_row=2, values_only=True): print(row[" +
        std::to_string(column) + "])\" '" + path + "' > '" + out + "'";
    std::vector<std::string> values;
    if (std::system(cmd.c_str()) != 0) return {"python3-openpyxl fehlt oder scheitert"};
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) values.push_back(line);
    std::remove(out.c_str());
    return values;
}

}  // namespace testutil
