// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared libraries loaded when first needed rather than at every start of the programs.

#include <string>

namespace platform {

/// Loads the shared library `name` (as the system's loader finds it) once per process and
/// returns the address of its function `symbol`. Throws text::FileError "<name>: <reason>" when the
/// library or the function cannot be had.
void* libraryFunction(const std::string& name, const char* symbol);

}  // namespace platform
