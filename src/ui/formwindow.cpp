// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/formwindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QFocusEvent>
#include <QFontInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolTip>
#include <QUrl>
#include <algorithm>

#include "platform/files.h"

namespace ui {

QColor colourOf(model::FieldColour c, const QPalette& base) {
    if (const auto rgb = model::rgbOf(c)) return QColor(rgb->r, rgb->g, rgb->b);
    return base.color(c == model::FieldColour::TooltipBackground ? QPalette::ToolTipBase : QPalette::Base);
}

namespace {

/// The compact dialog font the designed layout was drawn for, in pixels.
constexpr int DESIGN_FONT_PIXELS = 12;

/// The bytes of the path of a drop that names exactly one local file; nothing for several
/// files, a folder, a remote URL or plain text. The URL carries the name's bytes
/// percent-encoded, so a name that is not UTF-8 arrives as it is on the disk.
std::optional<std::string> droppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
    const QByteArray path = QByteArray::fromPercentEncoding(urls.front().path(QUrl::FullyEncoded).toLatin1());
    if (path.isEmpty()) return std::nullopt;
    if (platform::isFolder(path.toStdString())) return std::nullopt;
    return path.toStdString();
}

/// A key event in the key map's terms.
layout::Chord chordOf(const QKeyEvent& e) {
    layout::Chord k;
    const Qt::KeyboardModifiers mods = e.modifiers() & ~Qt::KeypadModifier;
    k.ctrl = (mods & Qt::ControlModifier) != 0;
    k.alt = (mods & Qt::AltModifier) != 0;
    k.shift = (mods & Qt::ShiftModifier) != 0;
    k.repeat = e.isAutoRepeat();
    if (e.matches(QKeySequence::Copy)) return {layout::Key::Letter, 'C', true, false, false, k.repeat};
    switch (e.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            k.key = layout::Key::Return;
            break;
        case Qt::Key_Escape:
            k.key = layout::Key::Escape;
            break;
        case Qt::Key_F4:
            k.key = layout::Key::F4;
            break;
        case Qt::Key_Down:
            k.key = layout::Key::Down;
            break;
        default:
            break;
    }
    return k;
}

}  // namespace

std::string fileNameBytes(const QString& path) {
    const std::string encoded = QFile::encodeName(path).toStdString();
    if (encoded.empty() || platform::exists(encoded)) return encoded;
    // Walk the path a component at a time, so that a folder in Latin-1 is found as well as a
    // file; a component that exists in neither form (a new file) keeps its UTF-8 form.
    std::string resolved;
    const QStringList parts = path.split('/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) resolved += '/';
        const QString& part = parts[i];
        const std::string utf8 = QFile::encodeName(part).toStdString();
        std::string chosen = utf8;
        bool latin1 = !part.isEmpty();
        for (const QChar c : part) latin1 = latin1 && c.unicode() <= 0xFF;
        if (latin1 && !platform::exists(resolved + utf8)) {
            const std::string l1 = part.toLatin1().toStdString();
            if (l1 != utf8 && platform::exists(resolved + l1)) chosen = l1;
        }
        resolved += chosen;
    }
    return resolved;
}

layout::Scale fontScale() {
    return {std::max(DESIGN_FONT_PIXELS, QFontInfo(QApplication::font()).pixelSize()), DESIGN_FONT_PIXELS};
}

PickListBox::PickListBox(QWidget* parent) : QComboBox(parent) {
    // Qt reports the chosen entry only after it has closed the list.
    connect(this, &QComboBox::activated, this, [this](int index) { picked_ = index; });
    // The list can also vanish without hidePopup (the window losing the screen).
    view()->window()->installEventFilter(this);
}

void PickListBox::showPopup() {
    open_ = true;
    picked_ = -1;
    QComboBox::showPopup();
}

void PickListBox::hidePopup() {
    QComboBox::hidePopup();
    closing();
}

bool PickListBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched == view()->window()) closing();
    return QComboBox::eventFilter(watched, event);
}

void PickListBox::closing() {
    if (!open_) return;
    open_ = false;
    // QComboBox hides the list first and makes the clicked or entered row current after that,
    // in the same event: the pick is known once that event is done.
    QMetaObject::invokeMethod(
        this, [this] { emit closedUp(picked_); }, Qt::QueuedConnection);
}

FormWindow::FormWindow(model::Form& form, const layout::Window& window, Dialogs dialogs, QWidget* parent)
    : QWidget(parent),
      form_(form),
      window_(window),
      dialogs_(dialogs),
      rules_(window, form, *this),
      follower_(form.ListBox1),
      scale_(fontScale()) {
    setObjectName(window.name);
    setWindowTitle(QString::fromUtf8(window.title));
    setMinimumSize(designedSize());
    resize(designedSize());
    for (std::size_t i = 0; i < window.controls.size(); ++i) widgets_.push_back(make(i));
    for (std::size_t i = 0; i < widgets_.size(); ++i)
        if (const char* named = window.controls[i].names) {
            // Assistive tools read the caption as the control's name; a click on it goes to the rules.
            static_cast<QLabel*>(widgets_[i])->setBuddy(widgets_.at(layout::indexOf(window, named)));
            widgets_[i]->installEventFilter(this);
        }
    for (std::size_t i = 1; i < window.tabOrder.size(); ++i)
        setTabOrder(widgets_[window.tabOrder[i - 1]], widgets_[window.tabOrder[i]]);
    refresh();
}

FormWindow::~FormWindow() = default;

QSize FormWindow::designedSize() const { return {scale_(window_.width), scale_(window_.height)}; }

QWidget* FormWindow::make(std::size_t index) {
    const layout::Control& c = window_.controls[index];
    QWidget* widget = nullptr;
    switch (c.kind) {
        case layout::Kind::Label:
        case layout::Kind::Feedback: {
            auto* label = new QLabel(QString::fromUtf8(c.caption), this);
            if (c.font.family != nullptr) {
                QFont f = label->font();
                f.setFamily(c.font.family);
                label->setFont(f);
            }
            if (c.font.bold) {
                QFont f = label->font();
                f.setBold(true);
                label->setFont(f);
            }
            if (c.kind == layout::Kind::Feedback) {
                feedback_ = label;
                label->setAutoFillBackground(true);
                label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            }
            widget = label;
            break;
        }
        case layout::Kind::Edit: {
            auto* edit = new QLineEdit(QString::fromStdString(c.field(form_)->text()), this);
            edit->installEventFilter(this);
            edit->setAcceptDrops(c.file != layout::FileUse::None);
            connect(edit, &QLineEdit::textChanged, this, [this, index](const QString& t) {
                if (!syncing_) rules_.changed(index, t.toStdString());
            });
            widget = edit;
            break;
        }
        case layout::Kind::Button:
        case layout::Kind::Toggle: {
            auto* button = new QPushButton(QString::fromUtf8(layout::captionWithMnemonic(c)), this);
            button->setCheckable(c.kind == layout::Kind::Toggle);
            button->installEventFilter(this);
            connect(button, &QPushButton::clicked, this, [this, index] { rules_.clicked(index); });
            widget = button;
            break;
        }
        case layout::Kind::CheckBox: {
            auto* box = new QCheckBox(this);
            box->setFocusPolicy(Qt::StrongFocus);
            box->setChecked(*c.state(form_));
            connect(box, &QCheckBox::toggled, this, [this, state = c.state(form_)](bool on) {
                if (!syncing_) *state = on;
            });
            widget = box;
            break;
        }
        case layout::Kind::PickList: {
            auto* box = new PickListBox(this);
            box->setPlaceholderText(QString::fromStdString(c.list(form_)->text));
            connect(box, &PickListBox::closedUp, this, [this, index](int picked) {
                rules_.closedUp(index, picked >= 0 ? std::optional<std::int32_t>(picked) : std::nullopt);
            });
            widget = box;
            break;
        }
        case layout::Kind::MessageList: {
            list_ = new QListWidget(this);
            list_->setUniformItemSizes(true);
            // The lines are the user's record of what happened: they can be selected and copied.
            list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
            list_->installEventFilter(this);
            list_->viewport()->installEventFilter(this);
            copy_ = new QAction("Kopieren", list_);
            copy_->setObjectName("Kopieren");
            copy_->setShortcut(QKeySequence::Copy);
            copy_->setShortcutContext(Qt::WidgetShortcut);
            connect(copy_, &QAction::triggered, this, [this] { rules_.copy(true); });
            copyAll_ = new QAction("Alles kopieren", list_);
            copyAll_->setObjectName("AllesKopieren");
            connect(copyAll_, &QAction::triggered, this, [this] { rules_.copy(false); });
            list_->addActions({copy_, copyAll_});
            list_->setContextMenuPolicy(Qt::ActionsContextMenu);
            connect(list_, &QListWidget::itemSelectionChanged, this,
                    [this] { copy_->setEnabled(rules_.canCopySelected()); });
            widget = list_;
            break;
        }
    }
    widget->setObjectName(c.name);
    if (c.toolTip != nullptr) widget->setToolTip(QString::fromUtf8(c.toolTip));
    return widget;
}

std::optional<std::size_t> FormWindow::indexOf(const QObject* widget) const {
    const auto it = std::find(widgets_.begin(), widgets_.end(), widget);
    if (it == widgets_.end()) return std::nullopt;
    return static_cast<std::size_t>(it - widgets_.begin());
}

void FormWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shownBefore_ && window_.firstFocus != nullptr)
        widgets_.at(layout::indexOf(window_, window_.firstFocus))->setFocus();
    shownBefore_ = true;
}

void FormWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Without a window manager nothing keeps the display from making the window smaller than
    // its minimum; it takes its size back once the resize is through.
    if (width() < minimumWidth() || height() < minimumHeight())
        QMetaObject::invokeMethod(
            this, [this] { resize(size().expandedTo(minimumSize())); }, Qt::QueuedConnection);
    layOut();
}

void FormWindow::layOut() {
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        const layout::Control& c = window_.controls[i];
        const layout::Rect r = layout::placeOf(window_, c, form_, scale_, width(), height());
        QWidget* w = widgets_[i];
        if (c.font.pixels > 0) {
            // A font height counts the whole character cell; the glyphs take about four fifths of it.
            QFont f = w->font();
            f.setPixelSize(std::max(1, scale_(c.font.pixels * 4 / 5)));
            w->setFont(f);
        }
        if (c.kind == layout::Kind::Label) {
            // Labels take the size of their caption, so that no caption is ever cut off.
            w->move(r.x, r.y);
            w->adjustSize();
        } else if (w->geometry() != QRect(r.x, r.y, r.w, r.h)) {
            w->setGeometry(r.x, r.y, r.w, r.h);
        }
    }
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    // Only what no control took: an open pick list, for one, keeps its Escape.
    if (!rules_.key(std::nullopt, chordOf(*event))) QWidget::keyPressEvent(event);
}

void FormWindow::showError(const std::string& title, const std::string& text) {
    dialogs_.messageBox->showError(this, QString::fromStdString(title), QString::fromStdString(text));
}

std::optional<std::string> FormWindow::askFileName(const layout::Control& control) {
    QStringList filters;
    for (const layout::FileFilter& f : control.filters) filters << QString::fromUtf8(layout::filterText(f));
    const auto chosen = dialogs_.fileDialog->chooseFile(this, control.file == layout::FileUse::Write, filters);
    if (!chosen) return std::nullopt;
    return fileNameBytes(*chosen);
}

std::optional<model::SaveChoice> FormWindow::saveFile(const std::string& proposal,
                                                      const std::vector<model::SaveType>& types) {
    QStringList filters;
    for (const model::SaveType& t : types)
        filters << QString::fromStdString(t.name) + QStringLiteral(" (") + QString::fromStdString(t.patterns) +
                       QStringLiteral(")");
    const auto chosen =
        dialogs_.fileDialog->saveFile(this, QFile::decodeName(QByteArray::fromStdString(proposal)), filters);
    if (!chosen) return std::nullopt;
    return model::SaveChoice{fileNameBytes(chosen->path), static_cast<std::size_t>(std::max(0, chosen->type))};
}

std::vector<std::size_t> FormWindow::selectedRows() {
    std::vector<std::size_t> rows;
    if (list_ == nullptr) return rows;
    for (const QModelIndex& i : list_->selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(i.row()));
    return rows;
}

void FormWindow::selectRow(std::size_t row) {
    list_->setCurrentRow(static_cast<int>(row), QItemSelectionModel::ClearAndSelect);
}

void FormWindow::copyText(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    if (list_ != nullptr && watched == list_->viewport() && event->type() == QEvent::ToolTip) {
        // A line wider than the list shows whole beside the pointer.
        const auto* help = static_cast<QHelpEvent*>(event);
        const QListWidgetItem* item = list_->itemAt(help->pos());
        if (item != nullptr && list_->fontMetrics().horizontalAdvance(item->text()) >
                                   list_->viewport()->width() - list_->visualItemRect(item).left())
            QToolTip::showText(help->globalPos(), item->text(), list_->viewport());
        else
            QToolTip::hideText();
        return true;
    }
    const std::optional<std::size_t> index = indexOf(watched);
    if (!index) return QWidget::eventFilter(watched, event);
    const layout::Control& c = window_.controls[*index];
    if (c.kind == layout::Kind::Label) {
        if (event->type() != QEvent::MouseButtonRelease) return QWidget::eventFilter(watched, event);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && widgets_[*index]->rect().contains(mouse->position().toPoint()) &&
            rules_.captionClicked(*index))
            return true;
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress && rules_.key(index, chordOf(*static_cast<QKeyEvent*>(event)))) return true;
    if (c.kind == layout::Kind::Edit && editFilter(*index, event)) return true;
    return QWidget::eventFilter(watched, event);
}

bool FormWindow::editFilter(std::size_t index, QEvent* event) {
    const layout::Control& c = window_.controls[index];
    switch (event->type()) {
        case QEvent::FocusOut: {
            // Qt's editingFinished skips an unchanged focus-out; the rules judge every one. A
            // window activated instead of this one is the program's own or a foreign one.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            layout::Leaving to = layout::Leaving::WithinWindow;
            if (reason == Qt::PopupFocusReason) to = layout::Leaving::ToPopup;
            if (reason == Qt::ActiveWindowFocusReason) {
                const auto* next = qobject_cast<FormWindow*>(QApplication::activeWindow());
                to = next != nullptr && next != this ? layout::Leaving::ToOwnWindow : layout::Leaving::ToForeignWindow;
            }
            rules_.left(index, to);
            return false;
        }
        case QEvent::MouseButtonDblClick:
            if (c.file == layout::FileUse::None) return false;
            rules_.askFile(index);
            return true;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            if (c.file == layout::FileUse::None) return false;
            auto* drop = static_cast<QDropEvent*>(event);
            const std::optional<std::string> path = droppedFile(drop->mimeData());
            if (!path) {
                drop->ignore();
                return true;
            }
            // A copy: the file stays where it is, whatever the source proposed.
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            if (event->type() == QEvent::Drop) rules_.dropped(index, *path);
            return true;
        }
        default:
            return false;
    }
}

void FormWindow::flushMessages() {
    if (list_ == nullptr) return;
    layout::ListFollower::Batch batch = follower_.take();
    if (batch.clearFirst) list_->clear();
    if (!batch.lines.empty()) {
        QStringList lines;
        lines.reserve(static_cast<qsizetype>(batch.lines.size()));
        for (const std::string& line : batch.lines) lines << QString::fromStdString(line);
        list_->addItems(lines);
        list_->scrollToBottom();
    }
    copy_->setEnabled(rules_.canCopySelected());
    copyAll_->setEnabled(rules_.canCopyAll());
}

void FormWindow::refresh() {
    syncing_ = true;
    const QPalette base = QApplication::palette();
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        const layout::Control& c = window_.controls[i];
        QWidget* w = widgets_[i];
        QPalette p = w->palette();
        if (c.kind == layout::Kind::Edit) {
            const model::EditField& field = *c.field(form_);
            auto* edit = static_cast<QLineEdit*>(w);
            const QString t = QString::fromStdString(field.text());
            if (edit->text() != t) edit->setText(t);
            p.setColor(QPalette::Base, colourOf(field.colour, base));
            w->setPalette(p);
        } else if (c.colour != nullptr) {
            const model::FieldColour colour = c.colour(form_)->colour;
            p.setColor(QPalette::Button, colour == model::FieldColour::WindowBackground ? base.color(QPalette::Button)
                                                                                        : colourOf(colour, base));
            w->setPalette(p);
        } else if (c.kind == layout::Kind::CheckBox) {
            static_cast<QCheckBox*>(w)->setChecked(*c.state(form_));
        } else if (c.kind == layout::Kind::Toggle) {
            static_cast<QPushButton*>(w)->setChecked(c.pressed(form_));
        } else if (c.kind == layout::Kind::PickList) {
            const model::PickList& list = *c.list(form_);
            auto* box = static_cast<PickListBox*>(w);
            QStringList items;
            for (const auto& s : list.items) items << QString::fromStdString(s);
            QStringList shown;
            for (int k = 0; k < box->count(); ++k) shown << box->itemText(k);
            if (shown != items) {
                box->clear();
                box->addItems(items);
                // A row cut by the list's width shows whole on hover.
                for (int k = 0; k < box->count(); ++k) box->setItemData(k, items[k], Qt::ToolTipRole);
            }
            if (box->currentIndex() != list.itemIndex) box->setCurrentIndex(list.itemIndex);
            if (box->isHidden() == list.visible) box->setHidden(!list.visible);
        }
    }
    if (feedback_ != nullptr) {
        const QString t = QString::fromStdString(form_.Feedback_1.text);
        if (feedback_->text() != t) feedback_->setText(t);
        // The whole text on hover, also where the line is too narrow for it.
        feedback_->setToolTip(t.trimmed().isEmpty() ? QString() : t);
        QPalette p = feedback_->palette();
        p.setColor(QPalette::Window, colourOf(form_.Feedback_1.colour, base));
        feedback_->setPalette(p);
    }
    flushMessages();
    // The model's widths (the compatibility display) take effect through the layout.
    layOut();
    syncing_ = false;
}

}  // namespace ui
