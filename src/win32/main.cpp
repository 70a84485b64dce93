// SPDX-License-Identifier: GPL-3.0-or-later
// Velkamorin for Windows: the three windows as native controls.

#include "win32/win32.h"

int main() { return win32::runProgram(); }
