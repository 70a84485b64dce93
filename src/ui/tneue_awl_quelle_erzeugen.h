// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The new-source window: generates a pre-filled STL alarm source.

#include "newsource/neueawlquelleerzeugen.h"
#include "ui/formwindow.h"

namespace ui {

class TNeue_AWL_Quelle_Erzeugen : public FormWindow {
    Q_OBJECT
public:
    TNeue_AWL_Quelle_Erzeugen(newsource::NeueAwlQuelleErzeugen& form, Dialogs dialogs, QWidget* parent = nullptr);
};

}  // namespace ui
