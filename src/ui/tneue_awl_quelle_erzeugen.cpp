// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tneue_awl_quelle_erzeugen.h"

namespace ui {

TNeue_AWL_Quelle_Erzeugen::TNeue_AWL_Quelle_Erzeugen(newsource::NeueAwlQuelleErzeugen& m, Dialogs dialogs,
                                                     QWidget* parent)
    : FormWindow(m, layout::newSourceWindow(), dialogs, parent) {}

}  // namespace ui
