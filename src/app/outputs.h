// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an output may replace: a file of its own kind or any file that is none of this
// program's, never another kind of the program's files (a source, an alarm list, a workbook)
// nor one of the operation's inputs.

#include <optional>
#include <string>
#include <vector>

#include "text/encoding.h"
#include "text/textfile.h"

namespace app {

/// What the file at `path` is when it is another kind of this program's files than `writes`,
/// as kindName says it; nothing when an output of kind `writes` may replace it.
std::optional<std::string> otherKind(text::FileSystem& fs, const std::string& path, text::FileKind writes);

/// A refused output: a file error naming the file and what it is ("<path>: ist eine
/// Alarmliste und wird nicht ersetzt"), so that a window without a check of its own shows it
/// like any file error; `kind` alone for a window that says it in its own words.
struct RefusedOutput : text::FileError {
    RefusedOutput(const std::string& path, std::string kind_)
        : text::FileError(text::shownName(path) + ": ist " + kind_ + " und wird nicht ersetzt"),
          kind(std::move(kind_)) {}
    std::string kind;
};

/// The file system an output of one kind is saved through: create() throws RefusedOutput for a
/// target that otherKind names or that is the same file as one of the sources read, `inputs`,
/// or as the alarm list read, `list` (however spelt).
class OutputGuard final : public text::FileSystem {
public:
    OutputGuard(text::FileSystem& fs, text::FileKind writes, const std::vector<std::string>* inputs = nullptr,
                const std::string* list = nullptr)
        : fs_(fs), writes_(writes), inputs_(inputs), list_(list) {}
    std::unique_ptr<text::InputFile> openRead(const std::string& path) override { return fs_.openRead(path); }
    std::unique_ptr<text::OutputFile> create(const std::string& path) override;
    std::unique_ptr<text::TemporaryFile> createTemporary(const std::string& suffix) override {
        return fs_.createTemporary(suffix);
    }
    bool sameFile(const std::string& a, const std::string& b) override { return fs_.sameFile(a, b); }

private:
    text::FileSystem& fs_;
    text::FileKind writes_;
    const std::vector<std::string>* inputs_;
    const std::string* list_;
};

}  // namespace app
