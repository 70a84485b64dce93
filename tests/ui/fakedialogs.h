// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dialogs that answer from the test instead of opening modal windows.

#include <QStringList>
#include <deque>
#include <optional>

#include "ui/dialogs.h"

namespace testutil {

struct FakeFileDialog : ui::FileDialog {
    /// The next answers; a null QString (or none left) is a cancel.
    std::deque<QString> answers;
    int asked = 0;
    bool lastAllowNew = false;
    /// The types of file each open or save dialog offered, in order.
    QList<QStringList> filters;
    std::optional<QString> chooseFile(QWidget*, bool allowNew, const QStringList& offered) override {
        filters << offered;
        return next(allowNew);
    }
    std::optional<QString> next(bool allowNew) {
        ++asked;
        lastAllowNew = allowNew;
        if (answers.empty()) return std::nullopt;
        const QString a = answers.front();
        answers.pop_front();
        if (a.isNull()) return std::nullopt;
        return a;
    }
    /// The save dialog answers its path from the same queue, its file type from
    /// typeAnswers (none left: the first type).
    QStringList proposals;
    QList<QStringList> offeredTypes;
    std::deque<int> typeAnswers;
    std::optional<ui::SaveAnswer> saveFile(QWidget* parent, const QString& proposal,
                                           const QStringList& types) override {
        proposals << proposal;
        offeredTypes << types;
        int type = 0;
        if (!typeAnswers.empty()) {
            type = typeAnswers.front();
            typeAnswers.pop_front();
        }
        (void)parent;
        const std::optional<QString> path = next(true);
        if (!path) return std::nullopt;
        return ui::SaveAnswer{*path, type};
    }
};

struct FakeMessageBox : ui::MessageBox {
    QStringList titles;
    QStringList texts;
    void showError(QWidget*, const QString& title, const QString& text) override {
        titles << title;
        texts << text;
    }
};

struct FakeDialogs {
    FakeFileDialog file;
    FakeMessageBox box;
    ui::Dialogs dialogs() { return {&file, &box}; }
};

}  // namespace testutil
