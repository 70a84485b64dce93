// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Windows API, configured in one place: for the Windows half of the seam and for the Win32
// view, whose toolkit it is. Its short upper-case macros (min, max) are kept out; windows.h comes
// first, as the other headers need what it declares.

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <windowsx.h>

#endif
