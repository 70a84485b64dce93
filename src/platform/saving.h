// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the two halves of the seam share about saving, for the files of this folder only.

#include <string>

namespace platform::detail {

/// The file error for a file whose backup copy stands beside it: a save in place of it did
/// not end.
[[noreturn]] void throwPending(const std::string& path, const std::string& backup);

/// The file error for a backup copy named as a file to read (`reading`) or to save.
[[noreturn]] void throwBackupGiven(const std::string& path, bool reading);

}  // namespace platform::detail
