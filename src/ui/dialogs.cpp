// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <algorithm>

namespace ui {

namespace {

class QtFileDialog final : public FileDialog {
public:
    std::optional<QString> chooseFile(QWidget* parent, bool allowNew, const QStringList& filters) override {
        // Qt's own dialog speaks the program's language; a desktop's dialog follows the locale.
        const QString filter = filters.join(QStringLiteral(";;"));
        QString selected = filters.value(0);
        const QString path = allowNew ? QFileDialog::getSaveFileName(
                                            parent, QString(), QString(), filter, &selected,
                                            QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog)
                                      : QFileDialog::getOpenFileName(parent, QString(), QString(), filter, &selected,
                                                                     QFileDialog::DontUseNativeDialog);
        if (path.isEmpty()) return std::nullopt;
        return path;
    }
    std::optional<SaveAnswer> saveFile(QWidget* parent, const QString& proposal, const QStringList& filters) override {
        QString selected = filters.value(0);
        // Every writer replaces a file of the same name without asking; this one too.
        const QString path =
            QFileDialog::getSaveFileName(parent, QString(), proposal, filters.join(QStringLiteral(";;")), &selected,
                                         QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
        if (path.isEmpty()) return std::nullopt;
        return SaveAnswer{path, static_cast<int>(std::max<qsizetype>(0, filters.indexOf(selected)))};
    }
};

class QtMessageBox final : public MessageBox {
public:
    void showError(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::critical(parent, title, text);
    }
};

}  // namespace

Dialogs qtDialogs() {
    static QtFileDialog fileDialog;
    static QtMessageBox messageBox;
    return {&fileDialog, &messageBox};
}

}  // namespace ui
