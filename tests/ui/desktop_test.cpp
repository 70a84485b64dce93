// What every window offers beyond its own controls: a file dropped onto a name field, copying
// the message list, and the tab order.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <functional>
#include <memory>
#include <ostream>

#include "app/application.h"
#include "fakedialogs.h"
#include "testutil.h"
#include "ui/tneue_awl_quelle_erzeugen.h"
#include "ui/tvelkamorin.h"
#include "ui/twcc_lesen_form.h"

namespace {

const QColor AQUA(0, 255, 255);

struct Windows {
    testutil::FakeDialogs fake;
    app::Application a;
    ui::TVelkamorin main{a.main, fake.dialogs()};
    ui::TNeue_AWL_Quelle_Erzeugen newSource{a.newSource, fake.dialogs()};
    ui::TWCC_lesen_Form exportWindow{a.exportWindow, fake.dialogs()};

    Windows() { main.setOtherWindows(&newSource, &exportWindow); }
    ~Windows() {
        newSource.hide();
        exportWindow.hide();
        main.hide();
    }
};

enum class Win { Main, NewSource, Export };

ui::FormWindow& windowOf(Windows& w, Win which) {
    switch (which) {
        case Win::Main: return w.main;
        case Win::NewSource: return w.newSource;
        case Win::Export: return w.exportWindow;
    }
    return w.main;
}

model::Form& formOf(Windows& w, Win which) {
    switch (which) {
        case Win::Main: return w.a.main;
        case Win::NewSource: return w.a.newSource;
        case Win::Export: return w.a.exportWindow;
    }
    return w.a.main;
}

template <class T>
T* child(QWidget& win, const char* name) {
    T* c = win.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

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
};

const NameField nameFields[] = {
    {Win::Main, "AWL_Quelle_Name_Edit", [](Windows& w) { return w.a.shared.AWL_FINAME_DEFINED; }},
    {Win::Main, "WinFlex_AlarmsName_Edit", [](Windows& w) { return w.a.shared.WCC_FINAME_DEFINED; }},
    {Win::NewSource, "AWL_Name_Edit", [](Windows& w) { return w.a.newSource.AWL_DEFINED; }},
    {Win::Export, "WinFlex_AlarmsName_Edit", [](Windows& w) { return w.a.exportWindow.WCC_DEFINED; }},
    {Win::Export, "AWL_Name_Edit", [](Windows& w) { return w.a.exportWindow.AWL_DEFINED; }},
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
         {"WinccCompatMode", "AWL_Quelle_Name_Edit", "LeseAWLQuelle_Button", "Edit_Meldenummer", "MeldeAnzahl_Edit",
          "Meldeklasse_Edit", "Sprache_Edit", "Edit_Triggervariable", "TriggerBitNr_Edit", "TriggerDB_Nr_Edit",
          "Ack_hmi_Checkbox", "QuittiervariableLesen_Edit", "QuittierbitLesenNr_Edit", "QuittierDB_Nr_Edit",
          "Ack_plc_Checkbox", "QuittierbitSchreiben_Edit", "WinFlex_AlarmsName_Edit", "Schreibe_WinCCF_Button",
          "ListBox1", "Listbox_Reset", "Ende_Button", "Erzeuge_neue_AWLQuelle_Button", "Wcc_zu_AWL"}},
        {Win::NewSource,
         {"AWL_Name_Edit", "Edit_Meldenummer", "MeldeAnzahl_Edit", "Meldeklasse_Edit", "Sprache_Edit",
          "Edit_Triggervariable", "TriggerBitNr_Edit", "TriggerDB_Nr_Edit", "Ack_hmi_Checkbox",
          "QuittiervariableLesen_Edit", "QuittierbitLesenNr_Edit", "QuittierDB_Nr_Edit", "Ack_plc_Checkbox",
          "QuittierbitSchreiben_Edit", "AWL_Gen_Strt_Button", "ListBox1", "Listbox_Reset", "Ende_Button"}},
        {Win::Export,
         {"WinFlex_AlarmsName_Edit", "WinFlex_lesen", "Edit_Meldenummer", "MeldeAnzahl_Edit", "Meldeklasse_Edit",
          "Sprache_Edit", "Sprache_OpenCombo", "Edit_Triggervariable", "Trigger_OpenCombo", "TriggerBitNr_Edit",
          "TriggerDB_Nr_Edit", "Ack_hmi_Checkbox", "QuittiervariableLesen_Edit", "QuittierbitLesenNr_Edit",
          "QuittierDB_Nr_Edit", "Ack_plc_Checkbox", "QuittierbitSchreiben_Edit", "AWL_Name_Edit",
          "AWL_Gen_Strt_Button", "ListBox1", "Listbox_Reset", "Ende_Button"}},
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

/// The models live before the window that binds them.
struct ScrambledModel {
    model::Form scrambledForm;
    model::EditField fieldA{"a"};
    model::EditField fieldB{"b"};
    model::PickList hiddenList;
};

/// Controls created in an order unlike their places: the tab order still reads the rows.
class ScrambledWindow : public ScrambledModel, public ui::FormWindow {
public:
    explicit ScrambledWindow(ui::Dialogs d) : FormWindow(scrambledForm, d) {
        resize(300, 340);
        addButton("unten", "unten", 10, 300, 80, 24, [] {});
        addButton("rechts_oben", "r1", 220, 100, 50, 20, [] {});
        addButton("rechts_unten", "r2", 220, 140, 50, 20, [] {});
        addMessageList(10, 100, 200, 150);
        addEdit("b", fieldB, 120, 52, 80, 24);
        addLabel("Beschriftung", "a:", 0, 50, 10, 24);
        addEdit("a", fieldA, 20, 50, 80, 24);  // two pixels higher than its neighbour, same row
        addButton("oben", "oben", 10, 10, 80, 24, [] {});
        addPickList("versteckt", hiddenList, 120, 10, 80, 24, [] {});
        orderTabsByLayout();
        refresh();
    }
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
    w.exportWindow.show();
    w.exportWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.exportWindow));
    child<QComboBox>(w.exportWindow, "Land_ComboBox")->show();
    const QStringList cycle = tabCycle(w.exportWindow, "Meldeklasse_Edit");
    ASSERT_GE(cycle.size(), 4);
    EXPECT_EQ(cycle.mid(0, 4), (QStringList{"Meldeklasse_Edit", "Sprache_Edit", "Land_ComboBox", "Sprache_OpenCombo"}));
    EXPECT_FALSE(cycle.contains("ComboBox1"));
}

}  // namespace
