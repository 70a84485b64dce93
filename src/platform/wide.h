// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text as Windows' own calls take it: UTF-16 ("wide") strings, from and to the UTF-8 the rest
// of the program holds. For the Windows half of the seam and the Win32 view alone.

#include <string>

namespace platform {

#ifdef _WIN32
std::wstring wide(const std::string& utf8);
std::string utf8(const std::wstring& wide);
#endif

}  // namespace platform
