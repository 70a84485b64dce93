// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a program takes from the system at its start: its words and its standard streams.

#include <memory>
#include <string>
#include <vector>

namespace platform {

/// A program's arguments after its name: on POSIX the bytes the system gave, on Windows
/// the wide command line in UTF-8.
std::vector<std::string> commandLineWords(int argc, char* argv[]);

/// Standard output and error as bytes: no CR LF translation on Windows, nothing to do on POSIX.
void binaryStandardStreams();

/// Standard input read whole, as bytes (untranslated on Windows too). Throws text::FileError
/// "Standardeingabe: ..." when reading fails or more than `limit` bytes come.
std::string readStandardInput(std::size_t limit);

/// A write to a pipe whose reader has gone (`… | head -c 1`) fails with EPIPE instead of ending
/// the process by SIGPIPE: the program says so and ends with its own status. Nothing to do on
/// Windows, where such a write fails anyway.
void closedPipesFailWrites();

/// While it lives, what the C library's standard error gets is dropped: for libraries that print
/// their failures there themselves, unprefixed and in English, where the program tells them in
/// its own words. Nothing else may write to standard error meanwhile (another thread, say): on
/// POSIX the stream is swapped for one in memory, on Windows its descriptor leads to NUL.
class StandardErrorDropped {
public:
    StandardErrorDropped();
    ~StandardErrorDropped();
    StandardErrorDropped(const StandardErrorDropped&) = delete;
    StandardErrorDropped& operator=(const StandardErrorDropped&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

/// The name of an existing file as the C library's narrow functions (fopen) take it: on POSIX
/// the name itself; on Windows its bytes in the ANSI code page, or the short (8.3) name where the
/// code page cannot hold a character of it.
std::string narrowName(const std::string& path);

}  // namespace platform
