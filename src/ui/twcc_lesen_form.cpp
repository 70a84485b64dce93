// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/twcc_lesen_form.h"

namespace ui {

TWCC_lesen_Form::TWCC_lesen_Form(exportfile::WccLesenForm& m, Dialogs dialogs, QWidget* parent)
    : FormWindow(m, layout::exportWindow(), dialogs, parent) {}

}  // namespace ui
