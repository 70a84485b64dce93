// SPDX-License-Identifier: GPL-3.0-or-later
// A sheet whose temporary workbook cannot be created: libxlsxwriter prints its own English
// line to standard error, which must not reach the user; the program's German message names
// the file, and what the program writes to standard error afterwards arrives.
//   library_prints  prints the file error on standard output, then "danach" on standard error

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "alarmline/alarmline.h"
#include "model/tables.h"
#include "platform/files.h"
#include "platform/process.h"
#include "workbook/workbook.h"

namespace {

/// A temporary file in a folder that does not exist: libxlsxwriter fails to create it.
class Missing final : public text::TemporaryFile {
public:
    const std::string& name() const override { return name_; }
    std::unique_ptr<text::InputFile> openRead() override { text::throwFileError(name_, ENOENT); }
    void write(const char*, std::size_t) override {}
    void sync() override {}
    void keep() override {}

private:
    std::string name_ = "fehlt/Arbeitsmappe.xlsx";
};

class NoTemporaryFolder final : public platform::SystemFileSystem {
public:
    std::unique_ptr<text::TemporaryFile> createTemporary(const std::string&) override {
        return std::make_unique<Missing>();
    }
};

}  // namespace

int main() {
    platform::binaryStandardStreams();
    const auto d = std::make_unique<model::SharedData>();
    d->RAM.SPRACHE_CNT = 1;
    d->RAM.HEADLINE[1].SPRACHE = "de-DE";
    d->RAM.Z[1].MELDENR = 1;
    d->RAM.Z[1].SPRACHE[1].TXT = "Motor links";
    NoTemporaryFolder fs;
    try {
        workbook::sheetBytes(fs, d->RAM, 1, alarmline::RowParams{}, "Ziel.xlsx");
        std::fputs("kein Fehler\n", stdout);
    } catch (const text::FileError& e) {
        std::printf("%s\n", e.what());
    }
    std::fflush(stdout);
    std::fputs("danach\n", stderr);
    return 0;
}
