// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reading of a whole text list: WinCC flexible's export and this program's import file
// (UTF-16LE), the same saved by spreadsheets and editors (UTF-16 either way round, UTF-8,
// Windows-1252; TAB-, ";"- or ","-separated), line by line into a List.

#include <memory>
#include <string>

#include "exportlist/list.h"
#include "model/report.h"
#include "text/textfile.h"

namespace exportlist {

/// A report that passes everything on to another one and keeps, in a list's `said`, every
/// message that tells of something not read.
class SaidReport final : public model::Report {
public:
    SaidReport(model::Report& to, List& list) : to_(to), list_(list) {}
    void reportLine(const std::string& S) override { to_.reportLine(S); }
    void ERROR_MSG(const std::string& S) override {
        list_.said.push_back(S);
        to_.ERROR_MSG(S);
    }
    void reportError(const std::string& S) override {
        list_.said.push_back(S);
        to_.reportError(S);
    }
    void reportLoss(const std::string& S) override {
        list_.said.push_back(S);
        to_.reportLoss(S);
    }
    void clearLines() override { to_.clearLines(); }

private:
    model::Report& to_;
    List& list_;
};

/// Reads a text list. `head` holds the first bytes of the file (its whole when `whole`),
/// `rest` what follows them. Each line's own messages (a missing field) go to `report` as
/// they arise; what the reading cannot take is counted into the list's summary, once per
/// kind. `INBUF` holds the line being interpreted. Throws text::FileError when reading fails.
List readTextList(std::string head, bool whole, std::unique_ptr<text::InputFile> rest, model::Report& report,
                  std::string& INBUF);
/// The same into L, cleared first: the rows' room of an earlier reading is used again.
void readTextList(List& L, std::string head, bool whole, std::unique_ptr<text::InputFile> rest, model::Report& report,
                  std::string& INBUF);

}  // namespace exportlist
