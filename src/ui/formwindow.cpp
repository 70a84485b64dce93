// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/formwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <exception>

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

double fontScale() {
    const int pixels = QFontInfo(QApplication::font()).pixelSize();
    return std::max(1.0, static_cast<double>(pixels) / DESIGN_FONT_PIXELS);
}

/// Follows the model's message list; the lines reach the widget in one batch per refresh,
/// so ten thousand lines cost one repaint, not ten thousand.
class FormWindow::ListFollower final : public model::MessageList::Observer {
public:
    void appended(const std::string& line) override { pending.push_back(QString::fromStdString(line)); }
    void cleared() override {
        pending.clear();
        clearFirst = true;
    }
    QStringList pending;
    bool clearFirst = false;
};

FormWindow::FormWindow(model::Form& form, Dialogs dialogs, QWidget* parent)
    : QWidget(parent), form_(form), dialogs_(dialogs), follower_(std::make_unique<ListFollower>()) {
    scale_ = fontScale();
    // A window made after its form has reported shows the lines already there.
    for (const std::string& line : form_.ListBox1.lines()) follower_->pending.push_back(QString::fromStdString(line));
    form_.ListBox1.addObserver(follower_.get());
}

QSize FormWindow::designedSize() const {
    return {static_cast<int>(std::lround(design_.width() * scale_)),
            static_cast<int>(std::lround(design_.height() * scale_))};
}

void FormWindow::designSize(int w, int h) {
    design_ = QSize(w, h);
    setMinimumSize(designedSize());
    resize(designedSize());
}

FormWindow::Placement& FormWindow::place(QWidget* w, int x, int y, int wd, int h) {
    placements_.push_back({w, QRect(x, y, wd, h)});
    w->setGeometry(x, y, wd, h);
    return placements_.back();
}

FormWindow::Placement* FormWindow::placementOf(QWidget* w) {
    for (auto& p : placements_)
        if (p.widget == w) return &p;
    return nullptr;
}

void FormWindow::anchor(QWidget* w, unsigned anchors) {
    // Takes effect at the next layout pass: the window lays itself out once it is complete.
    if (Placement* p = placementOf(w)) p->anchors = anchors;
}

void FormWindow::buddy(QLabel* label, QWidget* control) {
    label->setBuddy(control);
    label->installEventFilter(this);
    buddies_.emplace_back(label, control);
}

void FormWindow::escapeClicks(QPushButton* button) { escape_ = button; }

void FormWindow::keyPressEvent(QKeyEvent* event) {
    // Only what no control took: an open pick list, for one, keeps its Escape.
    if (escape_ != nullptr && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        escape_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FormWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shownBefore_ && firstFocus_ != nullptr) firstFocus_->setFocus();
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
    const auto scaled = [this](int v) { return static_cast<int>(std::lround(v * scale_)); };
    const QSize designed = designedSize();
    const int dx = std::max(0, width() - designed.width());
    const int dy = std::max(0, height() - designed.height());
    for (const Placement& p : placements_) {
        // The compatibility display narrows some controls; a narrowed control keeps its width.
        const int w = p.width != nullptr && *p.width > 0 ? *p.width : p.design.width();
        QRect r(scaled(p.design.x()), scaled(p.design.y()), scaled(w), scaled(p.design.height()));
        if ((p.anchors & layout::GrowRight) != 0 && w == p.design.width()) r.setWidth(r.width() + dx);
        if ((p.anchors & layout::MoveRight) != 0) r.moveLeft(r.left() + dx);
        if ((p.anchors & layout::GrowDown) != 0) r.setHeight(r.height() + dy);
        if ((p.anchors & layout::MoveDown) != 0) r.moveTop(r.top() + dy);
        if (p.fontPixels > 0) {
            QFont f = p.widget->font();
            f.setPixelSize(std::max(1, scaled(p.fontPixels)));
            p.widget->setFont(f);
        }
        if (p.fitsCaption) {
            p.widget->move(r.topLeft());
            p.widget->adjustSize();
        } else if (p.widget->geometry() != r) {
            p.widget->setGeometry(r);
        }
    }
}

FormWindow::~FormWindow() { form_.ListBox1.removeObserver(follower_.get()); }

void FormWindow::run(const std::function<void()>& handler) {
    // One handler at a time. An event the running handler raises itself (a field losing the
    // focus as the handler's message box opens) is dropped, not run afterwards: it is no
    // action of the user's.
    if (inHandler_) return;
    inHandler_ = true;
    try {
        handler();
    } catch (const std::exception& e) {
        refresh();
        dialogs_.messageBox->showError(this, QApplication::applicationName(), QString::fromStdString(e.what()));
    }
    inHandler_ = false;
    refresh();
}

std::optional<std::string> FormWindow::chooseFile(bool allowNew) {
    const auto chosen = dialogs_.fileDialog->chooseFile(this, allowNew);
    if (!chosen) return std::nullopt;
    return fileNameBytes(*chosen);
}

std::optional<model::SaveChoice> FormWindow::saveWorkbook(const std::string& proposal,
                                                          const std::vector<std::string>& types) {
    QStringList names;
    for (const std::string& t : types) names << QString::fromStdString(t);
    const auto chosen =
        dialogs_.fileDialog->saveWorkbook(this, QFile::decodeName(QByteArray::fromStdString(proposal)), names);
    if (!chosen) return std::nullopt;
    return model::SaveChoice{fileNameBytes(chosen->path), static_cast<std::size_t>(std::max(0, chosen->type))};
}

QLabel* FormWindow::addLabel(const char* name, const QString& text, int x, int y, int w, int h) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    // Labels size themselves to their caption, so no caption is ever cut off.
    place(l, x, y, w, h).fitsCaption = true;
    l->adjustSize();
    return l;
}

QLabel* FormWindow::addLabel(const char* name, const QString& text, int x, int y, int w, int h, int pixelSize,
                             bool bold, const char* family) {
    QLabel* l = addLabel(name, text, x, y, w, h);
    QFont f = l->font();
    if (family != nullptr) f.setFamily(family);
    f.setBold(bold);
    l->setFont(f);
    // A font height counts the whole character cell; the glyphs take about four fifths of it.
    placementOf(l)->fontPixels = pixelSize * 4 / 5;
    return l;
}

QLineEdit* FormWindow::addEdit(const char* name, model::EditField& field, int x, int y, int w, int h) {
    auto* e = new QLineEdit(QString::fromStdString(field.text()), this);
    e->setObjectName(name);
    place(e, x, y, w, h).width = &field.width;
    e->installEventFilter(this);
    edits_.push_back({e, &field, {}, {}, {}});
    connect(e, &QLineEdit::textChanged, this, [this, &field](const QString& t) {
        if (syncing_) return;
        run([&field, t] { field.setText(t.toStdString()); });
    });
    return e;
}

QPushButton* FormWindow::addButton(const char* name, const QString& caption, int x, int y, int w, int h,
                                   std::function<void()> onClick, model::Button* colour) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    place(b, x, y, w, h);
    b->installEventFilter(this);
    connect(b, &QPushButton::clicked, this, [this, onClick = std::move(onClick)] { run(onClick); });
    buttons_.push_back({b, colour});
    return b;
}

QCheckBox* FormWindow::addCheckBox(const char* name, bool& state, int x, int y, int w, int h) {
    auto* c = new QCheckBox(this);
    c->setObjectName(name);
    place(c, x, y, w, h);
    c->setChecked(state);
    connect(c, &QCheckBox::toggled, this, [this, &state](bool on) {
        if (!syncing_) state = on;
    });
    checks_.push_back({c, &state});
    return c;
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

PickListBox* FormWindow::addPickList(const char* name, model::PickList& list, int x, int y, int w, int h,
                                     std::function<void()> onCloseUp) {
    auto* c = new PickListBox(this);
    c->setObjectName(name);
    place(c, x, y, w, h);
    c->setPlaceholderText(QString::fromStdString(list.text));
    // Closing the list on an entry applies that entry; closing it without a choice is the
    // close-up with no selection, which changes nothing, and the list keeps its selection.
    connect(c, &PickListBox::closedUp, this, [this, &list, onCloseUp](int picked) {
        if (picked >= 0) {
            list.itemIndex = picked;
            run(onCloseUp);
            return;
        }
        const std::int32_t kept = list.itemIndex;
        run([&list, &onCloseUp, kept] {
            list.itemIndex = -1;
            onCloseUp();
            list.itemIndex = kept;
        });
    });
    picks_.push_back({c, &list});
    return c;
}

void FormWindow::openPickList(PickListBox* box, const std::function<void()>& handler) {
    handler();
    refresh();
    if (!box->isHidden()) box->showPopup();
}

QLabel* FormWindow::addFeedback(int x, int y, int w, int h) {
    feedback_ = addLabel("Feedback_1", QString(), x, y, w, h);
    Placement* p = placementOf(feedback_);
    p->fitsCaption = false;
    p->width = &form_.Feedback_1.width;
    feedback_->setGeometry(x, y, w, h);
    feedback_->setAutoFillBackground(true);
    feedback_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return feedback_;
}

QListWidget* FormWindow::addMessageList(int x, int y, int w, int h) {
    list_ = new QListWidget(this);
    list_->setObjectName("ListBox1");
    place(list_, x, y, w, h).width = &form_.ListBox1.width;
    list_->setUniformItemSizes(true);
    // The lines are the user's record of what happened: they can be selected and copied.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->installEventFilter(this);
    copy_ = new QAction("Kopieren", list_);
    copy_->setObjectName("Kopieren");
    copy_->setShortcut(QKeySequence::Copy);
    copy_->setShortcutContext(Qt::WidgetShortcut);
    copy_->setEnabled(false);
    connect(copy_, &QAction::triggered, this, [this] { copyMessages(true); });
    copyAll_ = new QAction("Alles kopieren", list_);
    copyAll_->setObjectName("AllesKopieren");
    copyAll_->setEnabled(false);
    connect(copyAll_, &QAction::triggered, this, [this] { copyMessages(false); });
    list_->addAction(copy_);
    list_->addAction(copyAll_);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(list_, &QListWidget::itemSelectionChanged, this,
            [this] { copy_->setEnabled(list_->selectionModel()->hasSelection()); });
    return list_;
}

void FormWindow::copyMessages(bool selectedOnly) {
    QStringList lines;
    if (selectedOnly) {
        // In list order, whatever order the user selected them in.
        QModelIndexList rows = list_->selectionModel()->selectedRows();
        if (rows.isEmpty()) return;
        std::sort(rows.begin(), rows.end(),
                  [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        for (const QModelIndex& i : rows) lines << i.data().toString();
    } else {
        if (list_->count() == 0) return;
        for (int i = 0; i < list_->count(); ++i) lines << list_->item(i)->text();
    }
    QGuiApplication::clipboard()->setText(lines.join('\n'));
}

QLineEdit* FormWindow::onEditingDone(QLineEdit* edit, std::function<void()> handler) {
    for (auto& b : edits_)
        if (b.widget == edit) b.editingDone = std::move(handler);
    return edit;
}

void FormWindow::onDoubleClick(QLineEdit* edit, std::function<void()> handler) {
    for (auto& b : edits_)
        if (b.widget == edit) b.doubleClick = std::move(handler);
}

void FormWindow::onFileDrop(QLineEdit* edit, std::function<void(const std::string&)> handler) {
    edit->setAcceptDrops(true);
    for (auto& b : edits_)
        if (b.widget == edit) b.fileDrop = std::move(handler);
}

void FormWindow::orderTabsByLayout() {
    // The order follows the places the controls have on the screen.
    layOut();
    std::vector<QWidget*> widgets;
    std::vector<layout::Rect> places;
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if ((w->focusPolicy() & Qt::TabFocus) == 0) continue;
        widgets.push_back(w);
        places.push_back({w->x(), w->y(), w->width(), w->height()});
    }
    const std::vector<std::size_t> order = layout::readingOrder(places);
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(widgets[order[i - 1]], widgets[order[i]]);
}

void FormWindow::build(const layout::Window& window) {
    setObjectName(window.name);
    setWindowTitle(QString::fromUtf8(window.title));
    designSize(window.width, window.height);
    std::vector<QWidget*> made;
    const auto bound = [this](layout::Action action) -> std::function<void()> {
        if (action == nullptr) return {};
        return [this, action] { action(form_, *this); };
    };
    for (const layout::Control& c : window.controls) {
        const layout::Rect& r = c.at;
        const QString caption = QString::fromUtf8(c.caption);
        QWidget* widget = nullptr;
        switch (c.kind) {
            case layout::Kind::Label:
                widget = c.font.pixels > 0
                             ? addLabel(c.name, caption, r.x, r.y, r.w, r.h, c.font.pixels, c.font.bold, c.font.family)
                             : addLabel(c.name, caption, r.x, r.y, r.w, r.h);
                break;
            case layout::Kind::Edit: {
                model::EditField& field = *c.field(form_);
                QLineEdit* edit = addEdit(c.name, field, r.x, r.y, r.w, r.h);
                if (c.action != nullptr) onEditingDone(edit, bound(c.action));
                if (c.file != layout::FileUse::None) {
                    const bool allowNew = c.file == layout::FileUse::Write;
                    onDoubleClick(edit, [this, take = c.take, allowNew] { take(form_, chooseFile(allowNew)); });
                    onFileDrop(edit, [this, take = c.take](const std::string& path) { take(form_, path); });
                }
                widget = edit;
                break;
            }
            case layout::Kind::Button:
            case layout::Kind::Toggle: {
                std::function<void()> click = bound(c.action);
                if (c.dropsDown != nullptr)
                    click = [this, click, list = QString::fromUtf8(c.dropsDown)] {
                        openPickList(findChild<PickListBox*>(list), click);
                    };
                QPushButton* b =
                    addButton(c.name, caption, r.x, r.y, r.w, r.h, click, c.colour ? c.colour(form_) : nullptr);
                if (c.kind == layout::Kind::Toggle) {
                    b->setCheckable(true);
                    toggles_.push_back({b, c.pressed});
                }
                widget = b;
                break;
            }
            case layout::Kind::CheckBox:
                widget = addCheckBox(c.name, *c.state(form_), r.x, r.y, r.w, r.h);
                break;
            case layout::Kind::PickList:
                widget = addPickList(c.name, *c.list(form_), r.x, r.y, r.w, r.h, bound(c.action));
                break;
            case layout::Kind::Feedback:
                widget = addFeedback(r.x, r.y, r.w, r.h);
                break;
            case layout::Kind::MessageList:
                widget = addMessageList(r.x, r.y, r.w, r.h);
                break;
        }
        anchor(widget, c.anchors);
        if (c.toolTip != nullptr) widget->setToolTip(QString::fromUtf8(c.toolTip));
        made.push_back(widget);
    }
    const auto widgetOf = [&window, &made](const char* name) { return made.at(layout::indexOf(window, name)); };
    for (std::size_t i = 0; i < made.size(); ++i)
        if (window.controls[i].names != nullptr)
            buddy(static_cast<QLabel*>(made[i]), widgetOf(window.controls[i].names));
    for (std::size_t i = 1; i < window.tabOrder.size(); ++i)
        setTabOrder(made[window.tabOrder[i - 1]], made[window.tabOrder[i]]);
    if (window.firstFocus != nullptr) focusFirst(widgetOf(window.firstFocus));
    if (window.escape != nullptr) escapeClicks(static_cast<QPushButton*>(widgetOf(window.escape)));
}

bool FormWindow::dropFilter(EditBinding& b, QEvent* event) {
    auto* drop = static_cast<QDropEvent*>(event);
    const std::optional<std::string> path = droppedFile(drop->mimeData());
    if (!path) {
        drop->ignore();
        return true;
    }
    // A copy: the file stays where it is, whatever the source proposed.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (event->type() == QEvent::Drop) run([handler = b.fileDrop, &path] { handler(*path); });
    return true;
}

FormWindow::EditBinding* FormWindow::bindingOf(QObject* o) {
    for (auto& b : edits_)
        if (b.widget == o) return &b;
    return nullptr;
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && list_ != nullptr && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        // Ctrl+C copies the selected lines (also when the shortcut is off for want of a
        // selection); the list's own copy would take the current line, selected or not.
        copyMessages(true);
        return true;
    }
    if (auto* button = qobject_cast<QPushButton*>(watched)) {
        if (buttonFilter(button, event)) return true;
        return QWidget::eventFilter(watched, event);
    }
    if (auto* label = qobject_cast<QLabel*>(watched)) {
        if (labelFilter(label, event)) return true;
        return QWidget::eventFilter(watched, event);
    }
    EditBinding* b = bindingOf(watched);
    if (b == nullptr) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::FocusOut: {
            // Qt's editingFinished skips an unchanged focus-out; leaving the field is editing
            // done whether or not the text changed. A popup, or a dialog or message box of the
            // program opening over the field, takes the focus for a moment: that is not leaving
            // it. Activating another of the program's windows is; another program is not.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            bool leaving = reason != Qt::PopupFocusReason;
            if (reason == Qt::ActiveWindowFocusReason) {
                const auto* next = qobject_cast<FormWindow*>(QApplication::activeWindow());
                leaving = next != nullptr && next != this;
            }
            if (b->editingDone && leaving) run(b->editingDone);
            break;
        }
        case QEvent::KeyPress: {
            const auto* keyEvent = static_cast<QKeyEvent*>(event);
            const int key = keyEvent->key();
            const Qt::KeyboardModifiers mods = keyEvent->modifiers() & ~Qt::KeypadModifier;
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && b->editingDone) {
                run(b->editingDone);
                return true;
            }
            // The keyboard's way to a field's file dialog, as for a drop-down list.
            if (b->doubleClick &&
                ((key == Qt::Key_F4 && mods == Qt::NoModifier) || (key == Qt::Key_Down && mods == Qt::AltModifier))) {
                run(b->doubleClick);
                return true;
            }
            break;
        }
        case QEvent::MouseButtonDblClick:
            if (b->doubleClick) {
                run(b->doubleClick);
                return true;
            }
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (b->fileDrop) return dropFilter(*b, event);
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

bool FormWindow::buttonFilter(QPushButton* button, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Return presses the focused button, as Space does.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->isAutoRepeat()) return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    button->click();
    return true;
}

bool FormWindow::labelFilter(QLabel* label, QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !label->rect().contains(mouse->position().toPoint())) return false;
    for (const auto& [l, control] : buddies_) {
        if (l != label || !control->isEnabled() || !control->isVisible()) continue;
        control->setFocus(Qt::MouseFocusReason);
        if (auto* box = qobject_cast<QCheckBox*>(control)) box->click();
        return true;
    }
    return false;
}

void FormWindow::flushMessages() {
    if (list_ == nullptr) return;
    if (follower_->clearFirst) {
        list_->clear();
        follower_->clearFirst = false;
    }
    if (!follower_->pending.isEmpty()) {
        list_->addItems(follower_->pending);
        follower_->pending.clear();
        list_->scrollToBottom();
    }
    copy_->setEnabled(list_->selectionModel()->hasSelection());
    copyAll_->setEnabled(list_->count() > 0);
}

void FormWindow::refresh() {
    syncing_ = true;
    const QPalette base = QApplication::palette();
    for (auto& b : edits_) {
        const QString t = QString::fromStdString(b.field->text());
        if (b.widget->text() != t) b.widget->setText(t);
        QPalette p = b.widget->palette();
        p.setColor(QPalette::Base, colourOf(b.field->colour, base));
        b.widget->setPalette(p);
    }
    for (auto& b : buttons_) {
        if (b.colour == nullptr) continue;
        QPalette p = b.widget->palette();
        p.setColor(QPalette::Button, b.colour->colour == model::FieldColour::WindowBackground
                                         ? base.color(QPalette::Button)
                                         : colourOf(b.colour->colour, base));
        b.widget->setPalette(p);
    }
    for (auto& c : checks_)
        if (c.widget->isChecked() != *c.state) c.widget->setChecked(*c.state);
    for (auto& t : toggles_)
        if (t.widget->isChecked() != t.pressed(form_)) t.widget->setChecked(t.pressed(form_));
    for (auto& k : picks_) {
        QStringList items;
        for (const auto& s : k.list->items) items << QString::fromStdString(s);
        QStringList shown;
        for (int i = 0; i < k.widget->count(); ++i) shown << k.widget->itemText(i);
        if (shown != items) {
            k.widget->clear();
            k.widget->addItems(items);
        }
        if (k.widget->currentIndex() != k.list->itemIndex) k.widget->setCurrentIndex(k.list->itemIndex);
        if (k.widget->isHidden() == k.list->visible) k.widget->setHidden(!k.list->visible);
    }
    if (feedback_ != nullptr) {
        const QString t = QString::fromStdString(form_.Feedback_1.text);
        if (feedback_->text() != t) feedback_->setText(t);
        QPalette p = feedback_->palette();
        p.setColor(QPalette::Window, colourOf(form_.Feedback_1.colour, base));
        feedback_->setPalette(p);
    }
    flushMessages();
    // The model's widths (the compatibility display) take effect through the layout.
    layOut();
    refreshWindow();
    syncing_ = false;
}

}  // namespace ui
