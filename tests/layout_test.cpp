// SPDX-License-Identifier: GPL-3.0-or-later
// The window descriptions both views build from: every name they refer to exists, every
// control is bound to what its kind needs, on the real form models, and Tab reads the rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/application.h"
#include "layout/layout.h"
#include "testutil.h"

namespace {

using layout::Kind;

struct Shown {
    const layout::Window* window;
    model::Form* form;
};

std::vector<Shown> windows(app::Application& a) {
    return {{&layout::mainWindow(), &a.main},
            {&layout::newSourceWindow(), &a.newSource},
            {&layout::exportWindow(), &a.exportWindow}};
}

TEST(Layout, EveryNameReferredToIsAControlOfTheWindow) {
    app::Application a;
    for (const Shown& s : windows(a)) {
        const layout::Window& w = *s.window;
        SCOPED_TRACE(w.name);
        std::set<std::string> names;
        for (const layout::Control& c : w.controls) {
            EXPECT_TRUE(names.insert(c.name).second) << c.name << " twice";
            if (c.names != nullptr) {
                const layout::Control* named = layout::find(w, c.names);
                ASSERT_NE(named, nullptr) << c.name << " names " << c.names;
                EXPECT_EQ(c.kind, Kind::Label) << c.name;
                EXPECT_TRUE(layout::takesFocus(named->kind)) << c.names;
            }
            if (c.dropsDown != nullptr) {
                const layout::Control* list = layout::find(w, c.dropsDown);
                ASSERT_NE(list, nullptr) << c.dropsDown;
                EXPECT_EQ(list->kind, Kind::PickList) << c.dropsDown;
            }
        }
        if (w.firstFocus != nullptr) {
            EXPECT_NE(layout::find(w, w.firstFocus), nullptr) << w.firstFocus;
        }
        if (w.escape != nullptr) {
            const layout::Control* back = layout::find(w, w.escape);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->kind, Kind::Button);
        }
    }
}

TEST(Layout, EveryControlIsBoundToADistinctPartOfItsFormModel) {
    app::Application a;
    for (const Shown& s : windows(a)) {
        const layout::Window& w = *s.window;
        SCOPED_TRACE(w.name);
        std::set<const void*> bound;
        const auto distinct = [&bound](const void* p, const char* name) {
            ASSERT_NE(p, nullptr) << name;
            EXPECT_TRUE(bound.insert(p).second) << name << " shares its model part with another control";
        };
        for (const layout::Control& c : w.controls) {
            SCOPED_TRACE(c.name);
            switch (c.kind) {
                case Kind::Edit:
                    ASSERT_NE(c.field, nullptr);
                    distinct(c.field(*s.form), c.name);
                    EXPECT_EQ(c.file != layout::FileUse::None, c.take != nullptr);
                    break;
                case Kind::CheckBox:
                    ASSERT_NE(c.state, nullptr);
                    distinct(c.state(*s.form), c.name);
                    break;
                case Kind::PickList:
                    ASSERT_NE(c.list, nullptr);
                    distinct(c.list(*s.form), c.name);
                    EXPECT_NE(c.action, nullptr) << "a pick list without its close-up";
                    break;
                case Kind::Toggle:
                    EXPECT_NE(c.pressed, nullptr);
                    [[fallthrough]];
                case Kind::Button:
                    EXPECT_NE(c.action, nullptr) << "a button that does nothing";
                    if (c.colour != nullptr) distinct(c.colour(*s.form), c.name);
                    break;
                case Kind::Label:
                case Kind::Feedback:
                case Kind::MessageList:
                    break;
            }
        }
    }
}

TEST(Layout, ControlsLieInsideTheDesignedWindow) {
    for (const layout::Window* w : {&layout::mainWindow(), &layout::newSourceWindow(), &layout::exportWindow()}) {
        SCOPED_TRACE(w->name);
        for (const layout::Control& c : w->controls) {
            EXPECT_GE(c.at.x, 0) << c.name;
            EXPECT_GE(c.at.y, 0) << c.name;
            EXPECT_GT(c.at.w, 0) << c.name;
            EXPECT_GT(c.at.h, 0) << c.name;
            EXPECT_LE(c.at.x + c.at.w, w->width) << c.name;
            EXPECT_LE(c.at.y + c.at.h, w->height) << c.name;
        }
    }
}

TEST(Layout, TabReachesEveryControlThatTakesTheFocusOnce) {
    for (const layout::Window* w : {&layout::mainWindow(), &layout::newSourceWindow(), &layout::exportWindow()}) {
        SCOPED_TRACE(w->name);
        std::vector<std::size_t> focusable;
        for (std::size_t i = 0; i < w->controls.size(); ++i)
            if (layout::takesFocus(w->controls[i].kind)) focusable.push_back(i);
        std::vector<std::size_t> order = w->tabOrder;
        std::sort(order.begin(), order.end());
        EXPECT_EQ(order, focusable);
    }
    // The main window reads its first rows left to right, the message list before the buttons beside it.
    const layout::Window& m = layout::mainWindow();
    std::vector<std::string> first;
    for (std::size_t k = 0; k < 5; ++k) first.push_back(m.controls[m.tabOrder[k]].name);
    EXPECT_EQ(first, (std::vector<std::string>{"WinccCompatMode", "AWL_Quelle_Name_Edit", "LeseAWLQuelle_Button",
                                               "Edit_Meldenummer", "MeldeAnzahl_Edit"}));
}

TEST(Layout, ReadingOrderTakesRowsTopToBottomEachLeftToRight) {
    struct Case {
        const char* what;
        std::vector<layout::Rect> places;
        std::vector<std::size_t> order;
    };
    const Case cases[] = {
        {"one row, made right to left", {{200, 10, 50, 20}, {100, 10, 50, 20}, {0, 10, 50, 20}}, {2, 1, 0}},
        {"a field two pixels higher is in the same row", {{120, 52, 80, 24}, {20, 50, 80, 24}}, {1, 0}},
        {"buttons beside a tall list belong to its row",
         {{10, 300, 80, 24}, {220, 140, 50, 20}, {220, 100, 50, 20}, {10, 100, 200, 150}},
         {3, 2, 1, 0}},
        {"rows top to bottom", {{0, 60, 10, 10}, {50, 0, 10, 10}, {0, 30, 10, 10}}, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(layout::readingOrder(c.places), c.order);
    }
}

}  // namespace
