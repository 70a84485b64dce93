// SPDX-License-Identifier: GPL-3.0-or-later
// What every window offers beyond its own controls: file dialogs and drops, copying the message
// list, the keyboard, captions that name their controls, a layout that holds, the desktop's icon
// and German Qt texts.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QColorSpace>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>

#include "exportfixture.h"
#include "guiharness.h"
#include "stlsource/writer.h"
#include "testutil.h"

namespace {

using guitest::AQUA;

using guitest::Windows;

enum class Win { Main, NewSource, Export };

ui::FormWindow& windowOf(Windows& w, Win which) {
    switch (which) {
        case Win::Main:
            return w.main;
        case Win::NewSource:
            return w.newSource();
        case Win::Export:
            return w.exportWindow();
    }
    return w.main;
}

model::Form& formOf(Windows& w, Win which) {
    switch (which) {
        case Win::Main:
            return w.a.main;
        case Win::NewSource:
            return w.a.newSource;
        case Win::Export:
            return w.a.exportWindow;
    }
    return w.a.main;
}

using guitest::activate;
using guitest::child;

/// What a file choice can change: the field, the feedback line and the "name chosen" flag.
struct Seen {
    QString text;
    QString feedback;
    QColor feedbackColour;
    bool chosen;
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
    *os << '"' << s.text.toStdString() << "\", feedback \"" << s.feedback.toStdString() << "\" on "
        << s.feedbackColour.name().toStdString() << (s.chosen ? ", chosen" : ", not chosen");
}

struct NameField {
    Win window;
    const char* name;
    std::function<bool(Windows&)> chosen;
    bool written;  ///< the program writes the file: the dialog takes a new name too
};

const NameField nameFields[] = {
    {Win::Main, "AWL_Quelle_Name_Edit", [](Windows& w) { return w.a.shared.AWL_FINAME_DEFINED; }, false},
    {Win::Main, "WinFlex_AlarmsName_Edit", [](Windows& w) { return w.a.shared.WCC_FINAME_DEFINED; }, true},
    {Win::NewSource, "AWL_Name_Edit", [](Windows& w) { return w.a.newSource.AWL_DEFINED; }, true},
    {Win::Export, "WinFlex_AlarmsName_Edit", [](Windows& w) { return w.a.exportWindow.WCC_DEFINED; }, false},
    {Win::Export, "AWL_Name_Edit", [](Windows& w) { return w.a.exportWindow.AWL_DEFINED; }, true},
};

Seen seen(Windows& w, const NameField& f) {
    QWidget& win = windowOf(w, f.window);
    auto* feedback = child<QLabel>(win, "Feedback_1");
    return {child<QLineEdit>(win, f.name)->text(), feedback->text(), feedback->palette().color(QPalette::Window),
            f.chosen(w)};
}

/// Drags the data onto the widget and drops it, as a file manager would; true when both the
/// drag and the drop were accepted.
bool dragAndDrop(QWidget* target, const QMimeData& data) {
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // The file is referred to, never moved away from where it lies.
    if (drop.isAccepted()) {
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    }
    return enter.isAccepted() && drop.isAccepted();
}

std::unique_ptr<QMimeData> files(const QList<QUrl>& urls) {
    auto d = std::make_unique<QMimeData>();
    d->setUrls(urls);
    return d;
}

TEST(FileDrop, DoesWhatTheFileDialogDoes) {
    testutil::TempDir dir;
    const QString path = QString::fromStdString(dir.file("Störmeldungen.AWL"));
    testutil::writeFile(path.toStdString(), "x");
    for (const NameField& f : nameFields) {
        SCOPED_TRACE(f.name);
        Windows dropped;
        Windows chosen;
        const auto data = files({QUrl::fromLocalFile(path)});

        windowOf(chosen, f.window).show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&windowOf(chosen, f.window)));

        EXPECT_TRUE(dragAndDrop(child<QLineEdit>(windowOf(dropped, f.window), f.name), *data));
        chosen.fake.file.answers = {path};
        QTest::mouseDClick(child<QLineEdit>(windowOf(chosen, f.window), f.name), Qt::LeftButton);

        EXPECT_EQ(dropped.fake.file.asked, 0);
        EXPECT_EQ(seen(dropped, f), (Seen{path, path, AQUA, true}));
        EXPECT_EQ(seen(dropped, f), seen(chosen, f));

        // The same file again, after an error report: the text stays, so does whatever the
        // window's file choice does with an unchanged name.
        for (Windows* w : {&dropped, &chosen}) {
            formOf(*w, f.window).ERROR_MSG("Fehler");
            windowOf(*w, f.window).refresh();
        }
        EXPECT_TRUE(dragAndDrop(child<QLineEdit>(windowOf(dropped, f.window), f.name), *data));
        chosen.fake.file.answers = {path};
        QTest::mouseDClick(child<QLineEdit>(windowOf(chosen, f.window), f.name), Qt::LeftButton);
        EXPECT_EQ(seen(dropped, f), seen(chosen, f));
    }
}

TEST(FileDrop, RefusesAnythingButOneLocalFile) {
    testutil::TempDir dir;
    const QString a = QString::fromStdString(dir.file("a.AWL"));
    const QString b = QString::fromStdString(dir.file("b.AWL"));
    testutil::writeFile(a.toStdString(), "x");
    testutil::writeFile(b.toStdString(), "x");
    auto text = std::make_unique<QMimeData>();
    text->setText(a);
    struct Refused {
        const char* what;
        std::unique_ptr<QMimeData> data;
    };
    Refused refused[] = {
        {"two files", files({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)})},
        {"a web address", files({QUrl("http://example.org/a.AWL")})},
        {"a folder", files({QUrl::fromLocalFile(QString::fromStdString(dir.path().string()))})},
        {"plain text", std::move(text)},
    };
    for (const NameField& f : nameFields) {
        for (const Refused& r : refused) {
            SCOPED_TRACE(std::string(f.name) + ", " + r.what);
            Windows w;
            const Seen before = seen(w, f);
            EXPECT_FALSE(dragAndDrop(child<QLineEdit>(windowOf(w, f.window), f.name), *r.data));
            EXPECT_EQ(seen(w, f), before);
            EXPECT_EQ(w.fake.file.asked, 0);
        }
    }
}

TEST(MessageList, CopiesSelectedLinesAndAllLines) {
    for (Win which : {Win::Main, Win::NewSource, Win::Export}) {
        SCOPED_TRACE(static_cast<int>(which));
        Windows w;
        ui::FormWindow& win = windowOf(w, which);
        win.show();
        win.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&win));
        for (const char* line : {"erste Zeile", "zweite Zeile", "dritte Zeile: äöü"})
            formOf(w, which).ListBox1.add(line);
        win.refresh();

        auto* list = child<QListWidget>(win, "ListBox1");
        ASSERT_EQ(list->contextMenuPolicy(), Qt::ActionsContextMenu);
        QStringList menu;
        for (QAction* action : list->actions()) menu << action->text();
        EXPECT_EQ(menu, (QStringList{"Kopieren", "Alles kopieren"}));

        // Selected from the bottom up with the Ctrl key: copied in list order.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(2)).center());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualItemRect(list->item(0)).center());
        ASSERT_EQ(list->selectedItems().size(), 2);
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("erste Zeile\ndritte Zeile: äöü"));

        list->actions().at(1)->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  QString::fromUtf8("erste Zeile\nzweite Zeile\ndritte Zeile: äöü"));

        // Nothing to copy once the list is emptied.
        formOf(w, which).Listbox1_Clear_ButtonClick();
        win.refresh();
        EXPECT_FALSE(list->actions().at(0)->isEnabled());
        EXPECT_FALSE(list->actions().at(1)->isEnabled());
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  QString::fromUtf8("erste Zeile\nzweite Zeile\ndritte Zeile: äöü"));
        win.hide();
    }
}

/// The names of the widgets that Tab visits from the focused one until it comes back.
QStringList tabCycle(QWidget& win, const char* first) {
    child<QWidget>(win, first)->setFocus();
    QStringList visited{first};
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QString name = QApplication::focusWidget()->objectName();
        if (name == first) break;
        visited << name;
    }
    return visited;
}

TEST(Keyboard, TabFollowsTheRowsOfEachWindow) {
    struct Case {
        Win window;
        QStringList order;
    };
    const Case cases[] = {
        {Win::Main,
         {"WinccCompatMode",
          "AWL_Quelle_Name_Edit",
          "LeseAWLQuelle_Button",
          "Edit_Meldenummer",
          "MeldeAnzahl_Edit",
          "Meldeklasse_Edit",
          "Sprache_Edit",
          "Edit_Triggervariable",
          "TriggerBitNr_Edit",
          "TriggerDB_Nr_Edit",
          "Ack_hmi_Checkbox",
          "QuittiervariableLesen_Edit",
          "QuittierbitLesenNr_Edit",
          "QuittierDB_Nr_Edit",
          "Ack_plc_Checkbox",
          "QuittierbitSchreiben_Edit",
          "TIA_Tabelle_Button",
          "WinFlex_AlarmsName_Edit",
          "Schreibe_WinCCF_Button",
          "ListBox1",
          "Listbox_Reset",
          "Ende_Button",
          "Erzeuge_neue_AWLQuelle_Button",
          "Wcc_zu_AWL"}},
        {Win::NewSource,
         {"AWL_Name_Edit", "Kodierung_ComboBox", "Edit_Meldenummer", "MeldeAnzahl_Edit", "Meldeklasse_Edit",
          "Sprache_Edit", "Edit_Triggervariable", "TriggerBitNr_Edit", "TriggerDB_Nr_Edit", "Ack_hmi_Checkbox",
          "QuittiervariableLesen_Edit", "QuittierbitLesenNr_Edit", "QuittierDB_Nr_Edit", "Ack_plc_Checkbox",
          "QuittierbitSchreiben_Edit", "AWL_Gen_Strt_Button", "ListBox1", "Listbox_Reset", "Ende_Button"}},
        {Win::Export,
         {"WinFlex_AlarmsName_Edit",
          "WinFlex_lesen",
          "Edit_Meldenummer",
          "MeldeAnzahl_Edit",
          "Meldeklasse_Edit",
          "Sprache_Edit",
          "Sprache_OpenCombo",
          "Edit_Triggervariable",
          "Trigger_OpenCombo",
          "TriggerBitNr_Edit",
          "TriggerDB_Nr_Edit",
          "Ack_hmi_Checkbox",
          "QuittiervariableLesen_Edit",
          "QuittierbitLesenNr_Edit",
          "QuittierDB_Nr_Edit",
          "Ack_plc_Checkbox",
          "QuittierbitSchreiben_Edit",
          "Abgleich_Button",
          "Aktualisieren_Button",
          "AWL_Name_Edit",
          "Kodierung_ComboBox",
          "AWL_Gen_Strt_Button",
          "ListBox1",
          "Listbox_Reset",
          "Ende_Button"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.window));
        Windows w;
        ui::FormWindow& win = windowOf(w, c.window);
        win.show();
        win.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&win));
        EXPECT_EQ(tabCycle(win, c.order.front().toUtf8().constData()), c.order);
        win.hide();
    }
}

struct ScrambledForm : model::Form {
    model::EditField fieldA{"a"};
    model::EditField fieldB{"b"};
    model::PickList hiddenList;
};

ScrambledForm& scrambled(model::Form& f) { return static_cast<ScrambledForm&>(f); }

/// Controls described in an order unlike their places.
layout::Window scrambledDescription() {
    using layout::Kind;
    const layout::Action none = [](model::Form&, layout::Host&) {};
    layout::Window w{.name = "Durcheinander", .title = "Durcheinander", .width = 300, .height = 340};
    w.controls = {
        {.kind = Kind::Button, .name = "unten", .caption = "unten", .at = {10, 300, 80, 24}, .action = none},
        {.kind = Kind::Button, .name = "rechts_oben", .caption = "r1", .at = {220, 100, 50, 20}, .action = none},
        {.kind = Kind::Button, .name = "rechts_unten", .caption = "r2", .at = {220, 140, 50, 20}, .action = none},
        {.kind = Kind::MessageList, .name = "ListBox1", .at = {10, 100, 200, 150}},
        {.kind = Kind::Edit,
         .name = "b",
         .at = {120, 52, 80, 24},
         .field = [](model::Form& f) { return &scrambled(f).fieldB; }},
        {.kind = Kind::Label, .name = "Beschriftung", .caption = "a:", .at = {0, 50, 10, 24}},
        // Two pixels higher than its neighbour, in the same row.
        {.kind = Kind::Edit,
         .name = "a",
         .at = {20, 50, 80, 24},
         .field = [](model::Form& f) { return &scrambled(f).fieldA; }},
        {.kind = Kind::Button, .name = "oben", .caption = "oben", .at = {10, 10, 80, 24}, .action = none},
        {.kind = Kind::PickList,
         .name = "versteckt",
         .at = {120, 10, 80, 24},
         .list = [](model::Form& f) { return &scrambled(f).hiddenList; },
         .action = none},
    };
    layout::orderTabs(w);
    return w;
}

/// The model and the description live before the window that binds them.
struct ScrambledModel {
    ScrambledForm scrambledForm;
    model::PickList& hiddenList = scrambledForm.hiddenList;
    layout::Window description = scrambledDescription();
};

class ScrambledWindow : public ScrambledModel, public ui::FormWindow {
public:
    explicit ScrambledWindow(ui::Dialogs d) : FormWindow(scrambledForm, description, d) {}
};

TEST(Keyboard, TabOrderReadsTheRowsWhateverTheCreationOrder) {
    testutil::FakeDialogs fake;
    ScrambledWindow win(fake.dialogs());
    win.show();
    win.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&win));
    EXPECT_EQ(tabCycle(win, "oben"),
              (QStringList{"oben", "versteckt", "a", "b", "ListBox1", "rechts_oben", "rechts_unten", "unten"}));
    win.hiddenList.visible = false;
    win.refresh();
    EXPECT_EQ(tabCycle(win, "oben"),
              (QStringList{"oben", "a", "b", "ListBox1", "rechts_oben", "rechts_unten", "unten"}));
}

TEST(Keyboard, AnOpenPickListComesRightAfterTheFieldItCovers) {
    Windows w;
    w.exportWindow().show();
    w.exportWindow().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.exportWindow()));
    child<QComboBox>(w.exportWindow(), "Land_ComboBox")->show();
    const QStringList cycle = tabCycle(w.exportWindow(), "Meldeklasse_Edit");
    ASSERT_GE(cycle.size(), 4);
    EXPECT_EQ(cycle.mid(0, 4), (QStringList{"Meldeklasse_Edit", "Sprache_Edit", "Land_ComboBox", "Sprache_OpenCombo"}));
    EXPECT_FALSE(cycle.contains("ComboBox1"));
}

}  // namespace

namespace {

TEST(FileDialog, OpensByMouseOrKeyboardAndTakesNewNamesForWrittenFiles) {
    struct Way {
        const char* what;
        std::function<void(QLineEdit*)> open;
    };
    const Way ways[] = {
        {"double click", [](QLineEdit* e) { QTest::mouseDClick(e, Qt::LeftButton); }},
        {"F4", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_F4); }},
        {"Alt+Down", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier); }},
    };
    for (const NameField& f : nameFields) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(f.name) + ", " + way.what);
            Windows w;
            QWidget& win = windowOf(w, f.window);
            activate(win);
            auto* edit = child<QLineEdit>(win, f.name);
            QTest::mouseClick(edit, Qt::LeftButton);
            ASSERT_TRUE(edit->hasFocus());
            w.fake.file.answers = {"/tmp/Gewählt.AWL"};
            way.open(edit);
            EXPECT_EQ(w.fake.file.asked, 1);
            EXPECT_EQ(w.fake.file.lastAllowNew, f.written);
            EXPECT_EQ(seen(w, f),
                      (Seen{QString::fromUtf8("/tmp/Gewählt.AWL"), QString::fromUtf8("/tmp/Gewählt.AWL"), AQUA, true}));
        }
    }
}

TEST(FileDialog, LatinOneNamesOnTheDiskAreFoundByTheirBytes) {
    testutil::TempDir dir;
    // A folder and a file named in Latin-1, as on an older share: "Altä/Stör.AWL".
    const std::string folder = dir.file("Alt\xE4");
    const std::string source = folder + "/St\xF6r.AWL";
    std::filesystem::create_directory(std::filesystem::path(folder));
    {
        stlsource::SourceValues v{"92", "Alarms", "16", "de-DE", "1", "T", "0", false, "", "0", false, "16", true};
        text::BufferedWriter out(platform::systemFileSystem().create(source));
        stlsource::writeSource(out, v, stlsource::placeholderComment);
        out.close();
    }
    // What Qt shows (and a person types) for it is the UTF-8 text of the same letters.
    const QString shown = QString::fromStdString(dir.path().string()) + QString::fromUtf8("/Altä/Stör.AWL");

    Windows w;
    activate(w.main);
    w.fake.file.answers = {shown};
    QTest::mouseDClick(child<QLineEdit>(w.main, "AWL_Quelle_Name_Edit"), Qt::LeftButton);
    EXPECT_EQ(w.a.main.AWL_Quelle_Name_Edit.text(), source);
    QTest::mouseClick(child<QPushButton>(w.main, "LeseAWLQuelle_Button"), Qt::LeftButton);
    EXPECT_TRUE(w.fake.box.texts.isEmpty()) << w.fake.box.texts.join('\n').toStdString();
    EXPECT_EQ(child<QLabel>(w.main, "Feedback_1")->text(), "AWL-Quelle gelesen : 16 Meldungen");

    // A file manager sends the bytes percent-encoded; they arrive as they are.
    const auto data = files({QUrl(QString::fromStdString("file://" + dir.path().string()) + "/Alt%E4/St%F6r.AWL")});
    EXPECT_TRUE(dragAndDrop(child<QLineEdit>(w.main, "WinFlex_AlarmsName_Edit"), *data));
    EXPECT_EQ(w.a.main.WinFlex_AlarmsName_Edit.text(), source);

    // A new name in that folder: the folder as it is on the disk, the new file in UTF-8.
    w.fake.file.answers = {QString::fromStdString(dir.path().string()) + QString::fromUtf8("/Altä/Neu_ü.csv")};
    QTest::mouseDClick(child<QLineEdit>(w.main, "WinFlex_AlarmsName_Edit"), Qt::LeftButton);
    EXPECT_EQ(w.a.main.WinFlex_AlarmsName_Edit.text(), folder + "/Neu_\xC3\xBC.csv");
}

TEST(Keyboard, ReturnPressesTheFocusedButton) {
    Windows w;
    activate(w.exportWindow());
    // "Export-Datei lesen" has the focus when the window opens.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(child<QLabel>(w.exportWindow(), "Feedback_1")->text(), "WinCC-Flex Export-Datei: zuerst Datei-Auswahl");

    activate(w.main);
    auto* read = child<QPushButton>(w.main, "LeseAWLQuelle_Button");
    for (int i = 0; i < 3 && QApplication::focusWidget() != read; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), read);
    QTest::keyClick(read, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(child<QLabel>(w.main, "Feedback_1")->text(), "AWL-Quelle: zuerst Datei-Auswahl");
    EXPECT_EQ(w.a.main.ListBox1.lines().size(), 2U);
}

TEST(Keyboard, EscapeHidesTheSideWindowsButNotTheMainWindow) {
    Windows w;
    for (Win which : {Win::NewSource, Win::Export}) {
        QWidget& win = windowOf(w, which);
        activate(win);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(win.isVisible()) << static_cast<int>(which);
    }
    activate(w.main);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(w.main.isVisible());
}

TEST(Captions, ClickingACaptionTicksItsBoxOrFocusesItsField) {
    for (Win which : {Win::Main, Win::NewSource, Win::Export}) {
        SCOPED_TRACE(static_cast<int>(which));
        Windows w;
        QWidget& win = windowOf(w, which);
        activate(win);
        auto* hmi = child<QCheckBox>(win, "Ack_hmi_Checkbox");
        auto* plc = child<QCheckBox>(win, "Ack_plc_Checkbox");
        QTest::mouseClick(child<QLabel>(win, "Label11"), Qt::LeftButton);
        EXPECT_TRUE(hmi->isChecked());
        EXPECT_FALSE(plc->isChecked());
        QTest::mouseClick(child<QLabel>(win, "Label13"), Qt::LeftButton);
        EXPECT_TRUE(plc->isChecked());
        QTest::mouseClick(child<QLabel>(win, "Label11"), Qt::LeftButton);
        EXPECT_FALSE(hmi->isChecked());
        QTest::mouseClick(child<QLabel>(win, "Label8"), Qt::LeftButton);
        EXPECT_TRUE(child<QLineEdit>(win, "Edit_Meldenummer")->hasFocus());
        EXPECT_EQ(child<QLabel>(win, "Label14")->buddy(), child<QLineEdit>(win, "QuittierbitSchreiben_Edit"));
    }
}

/// Where the lines of a label's caption are drawn, in window coordinates.
std::vector<QRect> captionLines(const QLabel* label) {
    std::vector<QRect> lines;
    const QFontMetrics fm = label->fontMetrics();
    const QRect content = label->contentsRect().translated(label->pos());
    const QStringList texts = label->text().split('\n');
    const int top = content.top() + (content.height() - fm.lineSpacing() * static_cast<int>(texts.size())) / 2;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (texts[i].trimmed().isEmpty()) continue;
        lines.emplace_back(content.left(), top + static_cast<int>(i) * fm.lineSpacing(), fm.horizontalAdvance(texts[i]),
                           fm.height());
    }
    return lines;
}

/// Every caption line and every control inside the window, none over another.
void expectNothingCovered(QWidget& win) {
    struct Area {
        QString what;
        QRect rect;
    };
    std::vector<Area> areas;
    for (QWidget* c : win.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!c->isVisible()) continue;
        auto* label = qobject_cast<QLabel*>(c);
        if (label != nullptr && c->objectName() != "Feedback_1") {
            for (const QRect& r : captionLines(label)) areas.push_back({c->objectName(), r});
        } else {
            areas.push_back({c->objectName(), c->geometry()});
        }
    }
    for (std::size_t i = 0; i < areas.size(); ++i) {
        EXPECT_TRUE(win.rect().contains(areas[i].rect)) << areas[i].what.toStdString() << " is cut off";
        for (std::size_t j = i + 1; j < areas.size(); ++j)
            EXPECT_FALSE(areas[i].rect.intersects(areas[j].rect))
                << areas[i].what.toStdString() << " and " << areas[j].what.toStdString() << " overlap";
    }
}

TEST(Layout, NoControlCoversACaptionAtTheDesktopsFontSize) {
    const QFont desktop = QApplication::font();
    for (const int pixels : {12, 18}) {
        QFont f = desktop;
        f.setPixelSize(pixels);
        QApplication::setFont(f);
        Windows w;
        const QSize mainSize(875 * pixels / 12, 618 * pixels / 12);
        for (Win which : {Win::Main, Win::NewSource, Win::Export}) {
            SCOPED_TRACE(std::to_string(pixels) + " px, window " + std::to_string(static_cast<int>(which)));
            QWidget& win = windowOf(w, which);
            win.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
            expectNothingCovered(win);
            // The designed size, grown with the font, is also the smallest.
            EXPECT_EQ(win.minimumSize(), win.size());
        }
        EXPECT_NEAR(w.main.width(), mainSize.width(), 1);
        EXPECT_NEAR(w.main.height(), mainSize.height(), 1);
    }
    QApplication::setFont(desktop);
}

TEST(Layout, ExtraSpaceGoesToTheNameFieldsAndTheMessageList) {
    struct Case {
        Win window;
        QSize designed;
        QSize larger;
        QStringList growRight;  ///< name fields and the feedback line: wider
        QStringList moveRight;  ///< the buttons to their right
        QStringList moveDown;   ///< below the message list
    };
    const Case cases[] = {
        {Win::Main,
         {875, 618},
         {1300, 900},
         {"AWL_Quelle_Name_Edit", "WinFlex_AlarmsName_Edit", "Feedback_1"},
         {"LeseAWLQuelle_Button", "Schreibe_WinCCF_Button", "TIA_Tabelle_Button", "Listbox_Reset", "Ende_Button"},
         {"Label20", "Erzeuge_neue_AWLQuelle_Button", "Wcc_zu_AWL"}},
        {Win::NewSource,
         {850, 610},
         {1200, 800},
         {"AWL_Name_Edit", "Feedback_1"},
         {"Kodierung_Label", "Kodierung_ComboBox", "Listbox_Reset", "Ende_Button"},
         {}},
        {Win::Export,
         {860, 705},
         {1300, 1000},
         {"WinFlex_AlarmsName_Edit", "AWL_Name_Edit", "Feedback_1"},
         {"WinFlex_lesen", "Abgleich_Button", "Aktualisieren_Button", "Kodierung_Label", "Kodierung_ComboBox",
          "AWL_Gen_Strt_Button", "Listbox_Reset", "Ende_Button"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.window));
        Windows w;
        QWidget& win = windowOf(w, c.window);
        activate(win);
        ASSERT_EQ(win.size(), c.designed);
        std::map<QString, QRect> before;
        for (QWidget* k : win.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            before[k->objectName()] = k->geometry();

        win.resize(c.larger);
        QApplication::processEvents();
        ASSERT_EQ(win.size(), c.larger);
        const int dx = c.larger.width() - c.designed.width();
        const int dy = c.larger.height() - c.designed.height();
        for (QWidget* k : win.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QString name = k->objectName();
            QRect expected = before[name];
            if (name == "ListBox1") expected.adjust(0, 0, dx, dy);
            if (c.growRight.contains(name)) expected.adjust(0, 0, dx, 0);
            if (c.moveRight.contains(name)) expected.translate(dx, 0);
            if (c.moveDown.contains(name)) expected.translate(0, dy);
            EXPECT_EQ(k->geometry(), expected) << name.toStdString();
        }
        expectNothingCovered(win);

        // Never smaller than designed.
        win.resize(400, 300);
        QApplication::processEvents();
        EXPECT_EQ(win.size(), c.designed);
        EXPECT_EQ(child<QListWidget>(win, "ListBox1")->geometry(), before["ListBox1"]);
    }
}

TEST(Layout, TheCompatibilityDisplayNarrowsAGrownWindowAndRestoresIt) {
    Windows w;
    activate(w.main);
    w.main.resize(1300, 900);
    QApplication::processEvents();
    auto* name = child<QLineEdit>(w.main, "AWL_Quelle_Name_Edit");
    auto* list = child<QListWidget>(w.main, "ListBox1");
    ASSERT_EQ(name->width(), 564 + 425);
    auto* compat = child<QPushButton>(w.main, "WinccCompatMode");
    QTest::mouseClick(compat, Qt::LeftButton);
    EXPECT_EQ(name->width(), 56);
    EXPECT_EQ(list->width(), 50);
    QTest::mouseClick(compat, Qt::LeftButton);
    EXPECT_EQ(name->width(), 564 + 425);
    EXPECT_EQ(list->size(), QSize(729 + 425, 204 + 282));
}

TEST(Desktop, WindowsCarryTheIcon) {
    Windows w;
    EXPECT_EQ(QGuiApplication::desktopFileName(), "velkamorin");
    for (Win which : {Win::Main, Win::NewSource, Win::Export}) {
        const QIcon icon = windowOf(w, which).windowIcon();
        EXPECT_FALSE(icon.isNull());
        EXPECT_FALSE(icon.pixmap(48, 48).isNull());
    }
    // Both images, pixel for pixel as their PNG images decode (the PNG's colour space tag aside:
    // nothing converts the icon by it).
    const QIcon icon = QApplication::windowIcon();
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(48, 48), QSize(256, 256)}));
    for (int size : {48, 256}) {
        QImage png(QString(":/velkamorin/velkamorin-%1.png").arg(size));
        ASSERT_FALSE(png.isNull()) << size;
        png.convertTo(QImage::Format_ARGB32_Premultiplied);
        png.setColorSpace(QColorSpace());
        EXPECT_EQ(icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), png) << size;
    }
}

/// The texts of a menu's entries without their accelerator marks and shortcuts.
QStringList entries(const QMenu& menu) {
    QStringList texts;
    for (const QAction* a : menu.actions())
        if (!a->isSeparator()) texts << a->text().section('\t', 0, 0).remove('&');
    return texts;
}

TEST(Desktop, QtsOwnTextsAreGerman) {
    // The test runs under LANG=C: the texts are German whatever the locale.
    Windows w;
    activate(w.main);
    std::unique_ptr<QMenu> menu(child<QLineEdit>(w.main, "Meldeklasse_Edit")->createStandardContextMenu());
    EXPECT_EQ(entries(*menu), (QStringList{QString::fromUtf8("Rückgängig"), "Wiederherstellen", "Ausschneiden",
                                           "Kopieren", QString::fromUtf8("Einfügen"), QString::fromUtf8("Löschen"),
                                           QString::fromUtf8("Alles auswählen")}));

    QFileDialog dialog(&w.main);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(child<QLabel>(dialog, "lookInLabel")->text(), "Suchen in:");
    EXPECT_EQ(child<QLabel>(dialog, "fileNameLabel")->text().remove('&'), "Dateiname:");
    auto* buttons = child<QDialogButtonBox>(dialog, "buttonBox");
    EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text().remove('&'), QString::fromUtf8("Öffnen"));
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text().remove('&'), "Abbrechen");
}

}  // namespace

namespace {

TEST(FileDialog, EachNameFieldOffersItsOwnKindFirst) {
    const QString sources = "AWL-Quellen (*.AWL *.awl *.db)";
    const QString lists = "Alarmlisten (*.csv *.txt)";
    const QString sheets = "TIA-Tabellen (*.xlsx)";
    const QString all = "Alle Dateien (*)";
    const struct {
        Win window;
        const char* field;
        QStringList filters;
    } cases[] = {
        {Win::Main, "AWL_Quelle_Name_Edit", {sources, all}},
        {Win::Main, "WinFlex_AlarmsName_Edit", {lists, all}},
        {Win::NewSource, "AWL_Name_Edit", {sources, all}},
        {Win::Export, "WinFlex_AlarmsName_Edit", {lists, sheets, all}},
        {Win::Export, "AWL_Name_Edit", {sources, all}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        Windows w;
        QWidget& win = windowOf(w, c.window);
        activate(win);
        QTest::mouseDClick(child<QLineEdit>(win, c.field), Qt::LeftButton);
        EXPECT_EQ(w.fake.file.filters, QList<QStringList>{c.filters});
    }
}

/// Runs `inside` once a modal dialog is open, from within its own event loop.
void whenModal(const std::function<void(QWidget*)>& inside) {
    QTimer::singleShot(20, [inside] {
        if (QWidget* modal = QApplication::activeModalWidget())
            inside(modal);
        else
            whenModal(inside);
    });
}

/// The names a file dialog lists in its folder, once it has read them.
QStringList listedNames(QFileDialog& dialog) {
    auto* view = child<QListView>(dialog, "listView");
    QStringList names;
    if (view == nullptr) return names;
    (void)QTest::qWaitFor([&] {
        names.clear();
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < view->model()->rowCount(root); ++r)
            names << view->model()->index(r, 0, root).data().toString();
        return names.size() >= 3;
    });
    names.sort();
    return names;
}

TEST(FileDialog, TheSystemsDialogListsTheFieldsKindOfFile) {
    testutil::TempDir dir;
    for (const char* name : {"Quelle.AWL", "alt.awl", "Baustein.db", "Liste.csv", "Tabelle.xlsx"})
        testutil::writeFile(dir.file(name), "x");
    const QString before = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir.path().string()));
    testutil::FakeMessageBox box;
    app::Application a;
    ui::ProgramWindows windows(a, {ui::qtDialogs().fileDialog, &box});
    activate(windows.main);

    QStringList offered, listed;
    QString selected;
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        offered = dialog->nameFilters();
        selected = dialog->selectedNameFilter();
        listed = listedNames(*dialog);
        auto* name = child<QLineEdit>(*dialog, "fileNameEdit");
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, "Quelle.AWL");
        QTest::keyClick(name, Qt::Key_Return);
    });
    QTest::mouseDClick(child<QLineEdit>(windows.main, "AWL_Quelle_Name_Edit"), Qt::LeftButton);
    QDir::setCurrent(before);

    EXPECT_EQ(offered, (QStringList{"AWL-Quellen (*.AWL *.awl *.db)", "Alle Dateien (*)"}));
    EXPECT_EQ(selected, "AWL-Quellen (*.AWL *.awl *.db)");
    EXPECT_EQ(listed, (QStringList{"Baustein.db", "Quelle.AWL", "alt.awl"}));
    EXPECT_EQ(a.main.AWL_Quelle_Name_Edit.text(), dir.file("Quelle.AWL"));
    windows.main.hide();
}

TEST(Keyboard, AltAndTheUnderlinedLetterPressTheButton) {
    const struct {
        Win window;
        Qt::Key letter;
        const char* button;
    } cases[] = {
        {Win::Main, Qt::Key_K, "WinccCompatMode"},
        {Win::Main, Qt::Key_L, "LeseAWLQuelle_Button"},
        {Win::Main, Qt::Key_I, "Schreibe_WinCCF_Button"},
        {Win::Main, Qt::Key_T, "TIA_Tabelle_Button"},
        {Win::Main, Qt::Key_R, "Listbox_Reset"},
        {Win::Main, Qt::Key_N, "Erzeuge_neue_AWLQuelle_Button"},
        {Win::Main, Qt::Key_W, "Wcc_zu_AWL"},
        {Win::Main, Qt::Key_E, "Ende_Button"},
        {Win::NewSource, Qt::Key_E, "AWL_Gen_Strt_Button"},
        {Win::NewSource, Qt::Key_R, "Listbox_Reset"},
        {Win::NewSource, Qt::Key_Z, "Ende_Button"},
        {Win::Export, Qt::Key_L, "WinFlex_lesen"},
        {Win::Export, Qt::Key_A, "Abgleich_Button"},
        {Win::Export, Qt::Key_U, "Aktualisieren_Button"},
        {Win::Export, Qt::Key_E, "AWL_Gen_Strt_Button"},
        {Win::Export, Qt::Key_R, "Listbox_Reset"},
        {Win::Export, Qt::Key_Z, "Ende_Button"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        Windows w;
        QWidget& win = windowOf(w, c.window);
        activate(win);
        QSignalSpy clicked(child<QPushButton>(win, c.button), &QPushButton::clicked);
        QTest::keyClick(QApplication::focusWidget(), c.letter, Qt::AltModifier);
        // The button shows itself pressed for a moment, then clicks.
        EXPECT_TRUE(QTest::qWaitFor([&clicked] { return !clicked.isEmpty(); }, 2000));
        EXPECT_EQ(clicked.count(), 1);
    }
    // The main window's read button, pressed with Alt+L, says what it misses.
    Windows w;
    activate(w.main);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
    auto* feedback = child<QLabel>(w.main, "Feedback_1");
    EXPECT_TRUE(QTest::qWaitFor([feedback] { return feedback->text() == "AWL-Quelle: zuerst Datei-Auswahl"; }, 2000));
}

/// Rests the pointer on the widget, as a person does, until the tool tip shows; its text.
QString toolTipAt(QWidget* widget, QPoint at) {
    // The tip shown before goes first.
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000)) return {};
    QTest::mouseMove(widget, at);
    if (!QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000)) return {};
    return QToolTip::text();
}

TEST(LongLines, TheFeedbackLineAndTheMessageListShowTheWholeTextOnHover) {
    Windows w;
    activate(w.main);
    const QString longName =
        "/home/projekte/Anlage_Nord/Halle_3/Linie_17/Station_4/Steuerung/Quellen/Meldungen/"
        "Stoermeldungen_der_Foerderanlage_mit_allen_Antrieben_und_Sensoren_Stand_2026.AWL";
    auto* name = child<QLineEdit>(w.main, "AWL_Quelle_Name_Edit");
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, longName);
    auto* feedback = child<QLabel>(w.main, "Feedback_1");
    ASSERT_EQ(feedback->text(), longName);
    ASSERT_GT(feedback->fontMetrics().horizontalAdvance(longName), feedback->width());
    EXPECT_EQ(toolTipAt(feedback, {20, feedback->height() / 2}), longName);

    // A line wider than the list shows whole on hover; one that fits needs nothing.
    const QString longLine = "Fehler Zeile 12: " + longName + " " + longName;
    w.a.main.ListBox1.add(longLine.toStdString());
    w.a.main.ListBox1.add("kurz");
    w.main.refresh();
    auto* list = child<QListWidget>(w.main, "ListBox1");
    const QPoint onLong = list->visualItemRect(list->item(0)).center();
    EXPECT_EQ(toolTipAt(list->viewport(), onLong), longLine);
    QTest::mouseMove(list->viewport(), list->visualItemRect(list->item(1)).center());
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));
}

TEST(Start, AFileGivenAtStartOpensInTheWindowThatReadsIt) {
    testutil::TempDir dir;
    const std::string source = dir.file("Meldungen.AWL");
    {
        stlsource::SourceValues v{"92", "Alarms", "16", "de-DE", "1", "T", "0", false, "", "0", false, "16", false};
        text::BufferedWriter out(platform::systemFileSystem().create(source));
        stlsource::writeSource(out, v, stlsource::placeholderComment);
        out.close();
    }
    const std::string list = dir.file("Export.txt");
    {
        std::vector<exportfixture::Alarm> alarms;
        for (int i = 1; i <= 16; ++i) alarms.push_back(exportfixture::Alarm(i, "T", i - 1).text("de-DE=a"));
        testutil::writeFile(list, exportfixture::utf16File(exportfixture::exportLines(alarms, {"de-DE"})));
    }
    const std::string sheet = dir.file("Tabelle.xlsx");
    testutil::writeFile(sheet, std::string("PK\x03\x04", 4) + std::string(60, '\0'));
    const std::string missing = dir.file("Fehlt.txt");
    const struct {
        const std::string& file;
        bool exportWindow;
        const char* read;  ///< after a click on the window's read button; nullptr: not clicked
    } cases[] = {
        {source, false, "AWL-Quelle gelesen : 16 Meldungen"},
        {list, true, "WinCC flexible Exportdatei gelesen : 16 Meldungen"},
        {sheet, true, nullptr},
        {missing, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Windows w;
        activate(w.main);
        w.windows.open(c.file);
        ui::FormWindow* win = &w.main;
        const char* field = "AWL_Quelle_Name_Edit";
        const char* read = "LeseAWLQuelle_Button";
        if (c.exportWindow) {
            ASSERT_NE(w.windows.exportWindowIfMade(), nullptr);
            win = w.windows.exportWindowIfMade();
            field = "WinFlex_AlarmsName_Edit";
            read = "WinFlex_lesen";
        }
        EXPECT_TRUE(win->isVisible());
        EXPECT_EQ(child<QLineEdit>(*win, field)->text(), QString::fromStdString(c.file));
        // Shown as a name the user chose: in the feedback line, on aqua.
        EXPECT_EQ(child<QLabel>(*win, "Feedback_1")->text(), QString::fromStdString(c.file));
        EXPECT_EQ(child<QLabel>(*win, "Feedback_1")->palette().color(QPalette::Window), AQUA);
        if (!c.exportWindow) {
            EXPECT_EQ(w.windows.exportWindowIfMade(), nullptr);
        }
        if (c.read == nullptr) continue;
        QTest::mouseClick(child<QPushButton>(*win, read), Qt::LeftButton);
        EXPECT_EQ(child<QLabel>(*win, "Feedback_1")->text(), c.read);
    }
}

}  // namespace
