// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a program takes from the system at its start: its words and its standard streams.

#include <string>
#include <vector>

namespace platform {

/// A program's arguments after its name: on POSIX the bytes the system gave, on Windows
/// the wide command line in UTF-8.
std::vector<std::string> commandLineWords(int argc, char* argv[]);

/// Standard output and error as bytes: no CR LF translation on Windows, nothing to do on POSIX.
void binaryStandardStreams();

}  // namespace platform
