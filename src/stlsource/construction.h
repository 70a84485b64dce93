// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns the alarm-bit table into rows of the in-memory alarm list, in alarm-number order,
// under the language of the main window.

#include <cstdint>

#include "model/mainfields.h"
#include "model/tables.h"

namespace stlsource {

/// Converts AWL rows 1..AWL_ANZ into RAM. A language that is new when all ten slots hold
/// others is refused: the message goes to the list, RAM stays unchanged, result false.
bool AWL_TO_WCC(model::MainFields& f, model::SharedData& d);

}  // namespace stlsource
