// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two modal dialogs the windows use, behind small interfaces so that tests can
// answer them instead of opening real windows.

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace ui {

/// A save dialog's answer: the chosen path and the index of the file type selected.
struct SaveAnswer {
    QString path;
    int type = 0;
};

/// The open-file dialog (no title, no initial folder).
class FileDialog {
public:
    virtual ~FileDialog() = default;
    /// The chosen file's full path, or nothing when the user cancels. With allowNew the
    /// user may also type the name of a file that does not exist yet. `filters` are the types
    /// of file offered ("AWL-Quellen (*.AWL *.awl *.db)"), the first selected.
    virtual std::optional<QString> chooseFile(QWidget* parent, bool allowNew, const QStringList& filters) = 0;
    /// A save dialog that proposes `proposal` (folder and name) for an output and offers the
    /// file types `filters` ("TIA-Tabelle (*.xlsx)"), the first selected.
    virtual std::optional<SaveAnswer> saveFile(QWidget* parent, const QString& proposal,
                                               const QStringList& filters) = 0;
};

/// The general error message box.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    virtual void showError(QWidget* parent, const QString& title, const QString& text) = 0;
};

/// The dialogs a window reaches.
struct Dialogs {
    FileDialog* fileDialog;
    MessageBox* messageBox;
};

/// The real Qt dialogs.
Dialogs qtDialogs();

}  // namespace ui
