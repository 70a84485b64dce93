// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns the alarm-bit table into rows of the in-memory alarm list, in alarm-number order,
// under the language of the source read.

#include <cstdint>
#include <string>

#include "model/parameters.h"
#include "model/tables.h"

namespace stlsource {

/// Converts AWL rows 1..AWL_ANZ, read with the first alarm number `first`, into RAM under
/// `language`; the tags and the class come from the window's fields. A language that is new
/// when all ten slots hold others is refused: the message goes to the list, RAM stays
/// unchanged, result false.
bool AWL_TO_WCC(model::ParameterForm& f, model::SharedData& d, const std::string& language, std::int32_t first);

}  // namespace stlsource
