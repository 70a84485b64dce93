// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three windows as the program builds them, with dialogs that answer from the test, and
// the reach into one window's real widgets by objectName: what the GUI tests share.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/application.h"
#include "fakedialogs.h"
#include "ui/startup.h"

namespace guitest {

const QColor AQUA(0, 255, 255);
const QColor RED(255, 0, 0);
const QColor YELLOW(255, 255, 0);

/// The application's forms and their three windows, wired to each other as in the program.
struct Windows {
    testutil::FakeDialogs fake;
    app::Application a;
    ui::ProgramWindows windows{a, fake.dialogs()};
    ui::TVelkamorin& main = windows.main;
    /// The other two windows, made here if the main window has not opened them yet.
    ui::TNeue_AWL_Quelle_Erzeugen& newSource() { return windows.newSource(); }
    ui::TWCC_lesen_Form& exportWindow() { return windows.exportWindow(); }

    Windows() = default;
    ~Windows() {
        if (auto* w = windows.newSourceIfMade()) w->hide();
        if (auto* w = windows.exportWindowIfMade()) w->hide();
        main.hide();
    }
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;
};

template <class T>
T* child(QWidget& win, const char* name) {
    T* c = win.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

/// Shows the window and waits until the display shows it.
inline void expose(QWidget& win) {
    win.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&win));
}

/// Shows the window and gives it the keyboard, as a click into it would.
inline void activate(QWidget& win) {
    win.show();
    win.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&win));
}

/// Lets the events that a click or key press left behind run.
inline void settle() { QCoreApplication::processEvents(); }

/// One window's controls, reached as a person reaches them: clicks and keys.
class Controls {
public:
    explicit Controls(QWidget& w) : window_(w) {}

    template <class T>
    T* get(const char* name) {
        return child<T>(window_, name);
    }
    QString text(const char* name) { return get<QLineEdit>(name)->text(); }
    QString feedback() { return get<QLabel>("Feedback_1")->text(); }
    QColor feedbackColour() { return get<QLabel>("Feedback_1")->palette().color(QPalette::Window); }
    QColor base(const char* name) { return get<QLineEdit>(name)->palette().color(QPalette::Base); }
    QColor button(const char* name) { return get<QPushButton>(name)->palette().color(QPalette::Button); }
    QStringList listLines() {
        QStringList l;
        auto* list = get<QListWidget>("ListBox1");
        for (int i = 0; i < list->count(); ++i) l << list->item(i)->text();
        return l;
    }
    void click(const char* name) { QTest::mouseClick(get<QPushButton>(name), Qt::LeftButton); }
    void doubleClick(const char* name) { QTest::mouseDClick(get<QLineEdit>(name), Qt::LeftButton); }
    /// Clicks into the field, selects all it holds and types the text over it; the field
    /// keeps the keyboard.
    QLineEdit* overtype(const char* name, const QString& text) {
        auto* e = get<QLineEdit>(name);
        QTest::mouseClick(e, Qt::LeftButton);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e, text);
        return e;
    }
    /// Types the text over the field's and confirms it with Enter.
    void type(const char* name, const QString& text) { QTest::keyClick(overtype(name, text), Qt::Key_Return); }
    /// Drops a shown drop-down list down with a click on it and clicks the entry's row, as a
    /// person does.
    void chooseRow(const char* name, int entry) {
        auto* box = get<QComboBox>(name);
        QTest::mouseClick(box, Qt::LeftButton);
        QAbstractItemView* view = box->view();
        ASSERT_TRUE(view->isVisible()) << name;
        const QPoint row = view->visualRect(view->model()->index(entry, 0)).center();
        QTest::mouseMove(view->viewport(), row);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, row);
        settle();
        EXPECT_FALSE(view->isVisible()) << name;
    }

private:
    QWidget& window_;
};

}  // namespace guitest
