#include "ui/formwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <algorithm>
#include <exception>

namespace ui {

QColor colourOf(model::FieldColour c, const QPalette& base) {
    switch (c) {
        case model::FieldColour::Red: return QColor(255, 0, 0);
        case model::FieldColour::Aqua: return QColor(0, 255, 255);
        case model::FieldColour::Yellow: return QColor(255, 255, 0);
        case model::FieldColour::TooltipBackground: return base.color(QPalette::ToolTipBase);
        case model::FieldColour::WindowBackground: break;
    }
    return base.color(QPalette::Base);
}

namespace {

/// The path of a drop that names exactly one local file; nothing for several files, a folder,
/// a remote URL or plain text.
std::optional<QString> droppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
    const QString path = urls.front().toLocalFile();
    if (path.isEmpty() || QFileInfo(path).isDir()) return std::nullopt;
    return path;
}

}  // namespace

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
    : QWidget(parent), form_(form), dialogs_(dialogs), follower_(new ListFollower) {
    form_.ListBox1.addObserver(follower_);
}

FormWindow::~FormWindow() {
    form_.ListBox1.removeObserver(follower_);
    delete follower_;
}

void FormWindow::run(const std::function<void()>& handler) {
    // A handler may raise an event of its own (a field leaving focus while a message box
    // opens); it waits for the running one, as a single-threaded event loop would.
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
    return chosen->toStdString();
}

QLabel* FormWindow::addLabel(const char* name, const QString& text, int x, int y, int w, int h) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->setGeometry(x, y, w, h);
    // Labels size themselves to their caption, so no caption is ever cut off.
    l->adjustSize();
    return l;
}

QLabel* FormWindow::addLabel(const char* name, const QString& text, int x, int y, int w, int h, int pixelSize,
                             bool bold, const char* family) {
    QLabel* l = addLabel(name, text, x, y, w, h);
    QFont f = l->font();
    if (family != nullptr) f.setFamily(family);
    // A font height counts the whole character cell; the glyphs take about four fifths of it.
    f.setPixelSize(pixelSize * 4 / 5);
    f.setBold(bold);
    l->setFont(f);
    l->adjustSize();
    return l;
}

QLineEdit* FormWindow::addEdit(const char* name, model::EditField& field, int x, int y, int w, int h) {
    auto* e = new QLineEdit(QString::fromStdString(field.text()), this);
    e->setObjectName(name);
    e->setGeometry(x, y, w, h);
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
    b->setGeometry(x, y, w, h);
    connect(b, &QPushButton::clicked, this, [this, onClick = std::move(onClick)] { run(onClick); });
    buttons_.push_back({b, colour});
    return b;
}

QCheckBox* FormWindow::addCheckBox(const char* name, bool& state, int x, int y, int w, int h) {
    auto* c = new QCheckBox(this);
    c->setObjectName(name);
    c->setGeometry(x, y, w, h);
    c->setChecked(state);
    connect(c, &QCheckBox::toggled, this, [this, &state](bool on) {
        if (!syncing_) state = on;
    });
    checks_.push_back({c, &state});
    return c;
}

void PickListBox::showPopup() {
    open_ = true;
    QComboBox::showPopup();
}

void PickListBox::hidePopup() {
    QComboBox::hidePopup();
    if (open_) {
        open_ = false;
        emit closedUp();
    }
}

PickListBox* FormWindow::addPickList(const char* name, model::PickList& list, int x, int y, int w, int h,
                                     std::function<void()> onCloseUp) {
    auto* c = new PickListBox(this);
    c->setObjectName(name);
    c->setGeometry(x, y, w, h);
    c->setPlaceholderText(QString::fromStdString(list.text));
    // Closing the dropped-down list applies what is selected then, chosen or not.
    connect(c, &PickListBox::closedUp, this, [this, c, &list, onCloseUp] {
        list.itemIndex = c->currentIndex();
        run(onCloseUp);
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
    feedback_->setGeometry(x, y, w, h);
    feedback_->setAutoFillBackground(true);
    feedback_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return feedback_;
}

QListWidget* FormWindow::addMessageList(int x, int y, int w, int h) {
    list_ = new QListWidget(this);
    list_->setObjectName("ListBox1");
    list_->setGeometry(x, y, w, h);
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

void FormWindow::onEditingDone(QLineEdit* edit, std::function<void()> handler) {
    for (auto& b : edits_)
        if (b.widget == edit) b.editingDone = std::move(handler);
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
    std::vector<QWidget*> widgets;
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if ((w->focusPolicy() & Qt::TabFocus) != 0) widgets.push_back(w);
    std::stable_sort(widgets.begin(), widgets.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    // A row is the topmost remaining widget and every widget whose top lies within its height:
    // fields of one row are not all aligned to the pixel, and buttons beside a tall list
    // belong to the list's row.
    std::vector<QWidget*> ordered;
    for (auto first = widgets.begin(); first != widgets.end();) {
        const int bottom = (*first)->y() + (*first)->height();
        auto last = std::find_if(first, widgets.end(), [bottom](QWidget* w) { return w->y() >= bottom; });
        std::vector<QWidget*> row(first, last);
        std::stable_sort(row.begin(), row.end(), [](QWidget* a, QWidget* b) {
            return a->x() != b->x() ? a->x() < b->x() : a->y() < b->y();
        });
        ordered.insert(ordered.end(), row.begin(), row.end());
        first = last;
    }
    for (std::size_t i = 1; i < ordered.size(); ++i) setTabOrder(ordered[i - 1], ordered[i]);
}

bool FormWindow::dropFilter(EditBinding& b, QEvent* event) {
    auto* drop = static_cast<QDropEvent*>(event);
    const std::optional<QString> path = droppedFile(drop->mimeData());
    if (!path) {
        drop->ignore();
        return true;
    }
    // A copy: the file stays where it is, whatever the source proposed.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (event->type() == QEvent::Drop) {
        const std::string chosen = path->toStdString();
        run([handler = b.fileDrop, &chosen] { handler(chosen); });
    }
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
    EditBinding* b = bindingOf(watched);
    if (b == nullptr) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::FocusOut: {
            // Qt's editingFinished skips an unchanged focus-out; leaving the field is editing
            // done whether or not the text changed. Another window or a popup taking the
            // focus for a moment is not leaving the field.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (b->editingDone && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                run(b->editingDone);
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && b->editingDone) {
                run(b->editingDone);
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
        default: break;
    }
    return QWidget::eventFilter(watched, event);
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
        if (b.field->width > 0 && b.widget->width() != b.field->width)
            b.widget->resize(b.field->width, b.widget->height());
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
        if (form_.Feedback_1.width > 0 && feedback_->width() != form_.Feedback_1.width)
            feedback_->resize(form_.Feedback_1.width, feedback_->height());
    }
    flushMessages();
    if (list_ != nullptr && form_.ListBox1.width > 0 && list_->width() != form_.ListBox1.width)
        list_->resize(form_.ListBox1.width, list_->height());
    refreshWindow();
    syncing_ = false;
}

}  // namespace ui
