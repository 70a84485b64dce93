// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "-" on the command line: standard input where a command reads a list or a source, standard
// output where it writes its one output file. Only the command line knows the convention; in a
// window "-" is a file of that name.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "text/textfile.h"

namespace cli {

/// The operand that stands for a standard stream.
inline constexpr std::string_view STREAM_OPERAND = "-";

/// The name an output "-" is given inside the program. No file can have it (it holds a NUL), so
/// it is never taken for an input "-", nor looked at as a file that is there.
const std::string& standardOutputName();

/// The system's files with the two standard streams beside them. A reading of "-" gets the
/// bytes of standard input, read whole at the first (every reading gets the same bytes); a save
/// to standardOutputName() gathers its bytes and hands them to `toStandardOutput` when it
/// commits, so that a failed operation writes nothing there. Neither stream is the same file as
/// any other name.
class StandardStreams final : public text::FileSystem {
public:
    StandardStreams(text::FileSystem& fs, std::function<void(const std::string&)> toStandardOutput)
        : fs_(fs), toStandardOutput_(std::move(toStandardOutput)) {}
    std::unique_ptr<text::InputFile> openRead(const std::string& path) override;
    std::unique_ptr<text::OutputFile> create(const std::string& path) override;
    std::unique_ptr<text::TemporaryFile> createTemporary(const std::string& suffix) override {
        return fs_.createTemporary(suffix);
    }
    bool sameFile(const std::string& a, const std::string& b) override;

private:
    text::FileSystem& fs_;
    std::function<void(const std::string&)> toStandardOutput_;
    std::unique_ptr<std::string> input_;  ///< standard input, once read
};

}  // namespace cli
