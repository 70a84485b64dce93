// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The export window: reads a WinCC flexible export, suggests the parameters and generates
// an STL alarm source with the export's texts.

#include "exportfile/wcclesenform.h"
#include "ui/formwindow.h"

namespace ui {

class TWCC_lesen_Form : public FormWindow {
    Q_OBJECT
public:
    TWCC_lesen_Form(exportfile::WccLesenForm& form, Dialogs dialogs, QWidget* parent = nullptr);
};

}  // namespace ui
