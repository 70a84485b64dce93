// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sheet's libraries (libxlsxwriter, minizip, expat) are loaded by their file names with the
// first sheet written or read, not at every start of the programs: loading them and what they
// bring (libcrypto, zlib) would cost each run more than writing a small source. The build
// defines VELKAMORIN_<LIBRARY> as that file name; where it could not read one, the library is
// linked as usual and the functions are taken directly.

#include "platform/library.h"

namespace workbook {

/// The function `symbol` of `library`, typed as F; throws FileError when it cannot be had.
template <class F>
F loaded(const char* library, const char* symbol) {
    return reinterpret_cast<F>(platform::libraryFunction(library, symbol));
}

/// One library's table of functions, filled at its first use; a library that could not be
/// loaded is tried again next time.
template <class Functions>
const Functions& loadedOnce() {
    static const Functions functions;
    return functions;
}

}  // namespace workbook

/// A library function: loaded from `library` (a file-name macro) or taken directly.
#define WORKBOOK_LOADED(library, f) ::workbook::loaded<decltype(&::f)>(library, #f)
