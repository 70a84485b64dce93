// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's own German words for the file failures users meet, whatever locales the
// system has installed: on Linux, under Wine and on Windows the same text for the same failure.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

/// The German text for an errno value the program words itself (not found, no permission,
/// disk full, read-only file system, is a folder, not a folder, file exists, busy or locked,
/// name too long, too many links); nothing for any other.
std::optional<std::string> germanErrnoText(int err);

/// The same for a Windows error code (GetLastError); nothing for any other.
std::optional<std::string> germanWindowsText(std::uint32_t code);

/// germanErrnoText, or the system's own text (strerror) where it has none.
std::string errnoText(int err);

/// Throws text::FileError with "<shown name>: <errnoText(err)>"; an empty name throws
/// "Dateiname fehlt" instead.
[[noreturn]] void throwFileError(const std::string& path, int err);

}  // namespace platform
