// SPDX-License-Identifier: GPL-3.0-or-later
// The window descriptions both views build from: every name they refer to exists, every
// control is bound to what its kind needs, on the real form models, and Tab reads the rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/application.h"
#include "layout/layout.h"
#include "layout/rules.h"
#include "layout/start.h"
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

namespace {

TEST(Layout, EveryButtonHasItsOwnMnemonicInItsCaption) {
    for (const layout::Window* w : {&layout::mainWindow(), &layout::newSourceWindow(), &layout::exportWindow()}) {
        SCOPED_TRACE(w->name);
        std::set<char> letters;
        for (const layout::Control& c : w->controls) {
            if (c.kind != Kind::Button && c.kind != Kind::Toggle) {
                EXPECT_EQ(c.mnemonic, 0) << c.name;
                continue;
            }
            // The "..." buttons of the pick lists have no letter to underline.
            if (std::string_view(c.caption) == "...") continue;
            SCOPED_TRACE(c.name);
            ASSERT_NE(c.mnemonic, 0);
            const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c.mnemonic)));
            EXPECT_TRUE(letters.insert(upper).second) << "Alt+" << upper << " twice";
            EXPECT_NE(layout::captionWithMnemonic(c).find('&'), std::string::npos);
            EXPECT_EQ(layout::byMnemonic(*w, c.mnemonic), layout::indexOf(*w, c.name));
        }
    }
}

TEST(Layout, ACaptionMarksTheFirstPlaceOfItsLetterInEitherCase) {
    struct Case {
        const char* caption;
        char mnemonic;
        const char* marked;
    };
    const Case cases[] = {
        {"Lese AWLQuelle", 'L', "&Lese AWLQuelle"},
        {"WinCC Flex- kompatibel", 'K', "WinCC Flex- &kompatibel"},
        {"Erzeuge AWL-Quelle aus WinCCFlex", 'W', "Erzeuge A&WL-Quelle aus WinCCFlex"},
        {"Drucken & Speichern", 'S', "Drucken && &Speichern"},
        {"ENDE", 0, "ENDE"},
    };
    for (const Case& c : cases) {
        const layout::Control control{.kind = Kind::Button, .caption = c.caption, .mnemonic = c.mnemonic};
        EXPECT_EQ(layout::captionWithMnemonic(control), c.marked);
    }
}

TEST(Layout, NameFieldsOfferTheirOwnKindOfFileFirst) {
    struct Case {
        const layout::Window* window;
        const char* field;
        std::vector<std::string> types;
    };
    const std::string sources = "AWL-Quellen (*.AWL *.awl *.db)", lists = "Alarmlisten (*.csv *.txt)",
                      sheets = "TIA-Tabellen (*.xlsx)", all = "Alle Dateien (*)";
    const Case cases[] = {
        {&layout::mainWindow(), "AWL_Quelle_Name_Edit", {sources, all}},
        {&layout::mainWindow(), "WinFlex_AlarmsName_Edit", {lists, all}},
        {&layout::newSourceWindow(), "AWL_Name_Edit", {sources, all}},
        {&layout::exportWindow(), "WinFlex_AlarmsName_Edit", {lists, sheets, all}},
        {&layout::exportWindow(), "AWL_Name_Edit", {sources, all}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const layout::Control* field = layout::find(*c.window, c.field);
        ASSERT_NE(field, nullptr);
        std::vector<std::string> types;
        for (const layout::FileFilter& f : field->filters) types.push_back(layout::filterText(f));
        EXPECT_EQ(types, c.types);
    }
}

TEST(Rules, PlaceScalesNarrowsAndFollowsTheAnchors) {
    model::Form form;
    form.Feedback_1.width = 0;
    layout::Window w{.width = 400, .height = 300};
    struct Case {
        const char* what;
        unsigned anchors;
        std::int32_t narrowed;  ///< the feedback line's width in the model; 0 = none
        layout::Scale scale;
        int clientWidth, clientHeight;
        layout::Rect expected;
    };
    // The feedback line of {10, 20, 100, 24} in a window designed 400 x 300.
    const Case cases[] = {
        {"as designed", layout::Fixed, 0, {1, 1}, 400, 300, {10, 20, 100, 24}},
        {"a smaller client changes nothing",
         layout::GrowRight | layout::GrowDown,
         0,
         {1, 1},
         300,
         200,
         {10, 20, 100, 24}},
        {"growing right and down", layout::GrowRight | layout::GrowDown, 0, {1, 1}, 450, 330, {10, 20, 150, 54}},
        {"moving right and down", layout::MoveRight | layout::MoveDown, 0, {1, 1}, 450, 330, {60, 50, 100, 24}},
        {"at 150 %", layout::GrowRight, 0, {144, 96}, 600, 450, {15, 30, 150, 36}},
        {"at 150 %, 20 pixels more", layout::GrowRight, 0, {144, 96}, 620, 450, {15, 30, 170, 36}},
        {"narrowed, it keeps its width", layout::GrowRight, 50, {1, 1}, 450, 300, {10, 20, 50, 24}},
        {"a desktop font of 18 pixels", layout::Fixed, 0, {18, 12}, 600, 450, {15, 30, 150, 36}},
        {"rounded to the nearest pixel", layout::Fixed, 0, {13, 12}, 0, 0, {11, 22, 108, 26}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const layout::Control line{.kind = Kind::Feedback, .at = {10, 20, 100, 24}, .anchors = c.anchors};
        form.Feedback_1.width = c.narrowed;
        const layout::Rect r = layout::placeOf(w, line, form, c.scale, c.clientWidth, c.clientHeight);
        EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h}),
                  (std::vector<int>{c.expected.x, c.expected.y, c.expected.w, c.expected.h}));
    }
}

/// A view that records what the rules ask of it.
struct RecordingView final : layout::View {
    std::vector<std::string> calls;
    std::vector<std::size_t> selected;
    std::vector<std::size_t> unavailable;
    std::optional<std::string> fileAnswer;
    std::string clipboard;

    std::optional<model::SaveChoice> saveFile(const std::string&, const std::vector<model::SaveType>&) override {
        return std::nullopt;
    }
    void showWindow(layout::WindowId) override { calls.push_back("showWindow"); }
    void closeWindow() override { calls.push_back("closeWindow"); }
    void hideWindow() override { calls.push_back("hideWindow"); }
    void refresh() override { calls.push_back("refresh"); }
    void showError(const std::string& title, const std::string& text) override {
        calls.push_back("showError " + title + ": " + text);
    }
    std::optional<std::string> askFileName(const layout::Control& c) override {
        calls.push_back(std::string("askFileName ") + c.name);
        return fileAnswer;
    }
    void dropDown(std::size_t list) override { calls.push_back("dropDown " + std::to_string(list)); }
    bool available(std::size_t c) override {
        return std::find(unavailable.begin(), unavailable.end(), c) == unavailable.end();
    }
    void focus(std::size_t c) override { calls.push_back("focus " + std::to_string(c)); }
    std::vector<std::size_t> selectedRows() override { return selected; }
    void selectRow(std::size_t row) override {
        calls.push_back("selectRow " + std::to_string(row));
        selected = {row};
    }
    void copyText(const std::string& text) override { clipboard = text; }
};

/// A small window: a field with a check and a file dialog, a button that opens a pick list,
/// the list, a check box with its caption, the message list and a back button.
struct SmallForm : model::Form {
    model::EditField name{"a.AWL"};
    model::PickList list;
    bool box = false;
    std::vector<std::string> ran;
};

SmallForm& small(model::Form& f) { return static_cast<SmallForm&>(f); }

layout::Window smallWindow() {
    layout::Window w{.name = "Klein", .width = 300, .height = 200};
    w.controls = {
        {.kind = Kind::Edit,
         .name = "Name",
         .at = {10, 10, 100, 24},
         .field = [](model::Form& f) { return &small(f).name; },
         .action = [](model::Form& f, layout::Host&) { small(f).ran.push_back("done"); },
         .file = layout::FileUse::Read,
         .take = [](model::Form& f,
                    const std::optional<std::string>& c) { small(f).ran.push_back("take " + c.value_or("-")); }},
        {.kind = Kind::Button,
         .name = "Offnen",
         .caption = "Öffnen",
         .at = {120, 10, 60, 24},
         .action = [](model::Form& f, layout::Host&) { small(f).list.visible = true; },
         .dropsDown = "Liste",
         .mnemonic = 'F'},
        {.kind = Kind::PickList,
         .name = "Liste",
         .at = {10, 40, 100, 24},
         .list = [](model::Form& f) { return &small(f).list; },
         .action =
             [](model::Form& f, layout::Host&) {
                 small(f).ran.push_back("closed up at " + std::to_string(small(f).list.itemIndex));
             }},
        {.kind = Kind::CheckBox,
         .name = "Box",
         .at = {10, 70, 20, 20},
         .state = [](model::Form& f) { return &small(f).box; }},
        {.kind = Kind::Label, .name = "BoxText", .caption = "Box", .at = {40, 70, 60, 20}, .names = "Box"},
        {.kind = Kind::MessageList, .name = "ListBox1", .at = {10, 100, 200, 90}},
        {.kind = Kind::Button,
         .name = "Zurueck",
         .caption = "ZURÜCK",
         .at = {220, 100, 70, 24},
         .action = [](model::Form&, layout::Host& h) { h.hideWindow(); },
         .mnemonic = 'Z'},
    };
    w.escape = "Zurueck";
    layout::orderTabs(w);
    return w;
}

enum : std::size_t { NAME, OPEN, LIST, BOX, CAPTION, MESSAGES, BACK };

struct RulesTest : ::testing::Test {
    SmallForm form;
    layout::Window window = smallWindow();
    RecordingView view;
    layout::Rules rules{window, form, view};
};

TEST_F(RulesTest, TheKeyMapTakesWhatItNamesAndPassesTheRest) {
    using layout::Chord;
    using layout::Key;
    struct Case {
        const char* what;
        std::optional<std::size_t> focused;
        Chord chord;
        bool listDropped;
        bool taken;
        std::vector<std::string> ran;    ///< the form's handlers that ran
        std::vector<std::string> calls;  ///< what the view was asked, refreshes left out
    };
    const Case cases[] = {
        {"Return in a field is editing done", NAME, {.key = Key::Return}, false, true, {"done"}, {}},
        {"Shift+Return in a field is not", NAME, {.key = Key::Return, .shift = true}, false, false, {}, {}},
        {"F4 in a name field asks its dialog",
         NAME,
         {.key = Key::F4},
         false,
         true,
         {"take a.AWL"},
         {"askFileName Name"}},
        {"Alt+Down too", NAME, {.key = Key::Down, .alt = true}, false, true, {"take a.AWL"}, {"askFileName Name"}},
        {"Alt+F4 is the system's", NAME, {.key = Key::F4, .alt = true}, false, false, {}, {}},
        {"Down alone moves nothing", NAME, {.key = Key::Down}, false, false, {}, {}},
        {"Return presses the focused button", OPEN, {.key = Key::Return}, false, true, {}, {"dropDown 2"}},
        {"held down, only once", OPEN, {.key = Key::Return, .repeat = true}, false, true, {}, {}},
        {"Escape clicks the back button", NAME, {.key = Key::Escape}, false, true, {}, {"hideWindow"}},
        {"Escape in a dropped list is the list's", LIST, {.key = Key::Escape}, true, false, {}, {}},
        {"Return in a dropped list is the list's", LIST, {.key = Key::Return}, true, false, {}, {}},
        {"Alt and the letter press the button",
         NAME,
         {.key = Key::Letter, .letter = 'z', .alt = true},
         false,
         true,
         {},
         {"focus 6", "hideWindow"}},
        {"a letter nobody has is passed", NAME, {.key = Key::Letter, .letter = 'Q', .alt = true}, false, false, {}, {}},
        {"Ctrl+C in a field is the field's",
         NAME,
         {.key = Key::Letter, .letter = 'C', .ctrl = true},
         false,
         false,
         {},
         {}},
        {"a letter typed is the field's", NAME, {.key = Key::Letter, .letter = 'A'}, false, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallForm f;
        RecordingView v;
        v.fileAnswer = "a.AWL";
        layout::Rules r{window, f, v};
        EXPECT_EQ(r.key(c.focused, c.chord, c.listDropped), c.taken);
        EXPECT_EQ(f.ran, c.ran);
        std::vector<std::string> calls;
        for (const std::string& s : v.calls)
            if (s != "refresh") calls.push_back(s);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(RulesTest, TheGuardRunsOneHandlerAtATimeAndShowsAFailure) {
    int inner = 0;
    rules.run([&] {
        form.ran.push_back("outer");
        // Raised by the handler itself (a field losing the keyboard to its message box): dropped.
        rules.run([&] { ++inner; });
        throw std::runtime_error("a.AWL: Datei fehlt");
    });
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(form.ran, std::vector<std::string>{"outer"});
    EXPECT_EQ(view.calls, (std::vector<std::string>{"refresh", "showError Velkamorin: a.AWL: Datei fehlt", "refresh"}));
    // The next event runs again.
    rules.run([&] { ++inner; });
    EXPECT_EQ(inner, 1);
}

TEST_F(RulesTest, EditingIsDoneOnlyWhenTheFieldIsLeftForTheProgramsOwn) {
    using layout::Leaving;
    const std::pair<Leaving, bool> cases[] = {{Leaving::WithinWindow, true},
                                              {Leaving::ToOwnWindow, true},
                                              {Leaving::ToPopup, false},
                                              {Leaving::ToForeignWindow, false}};
    for (const auto& [to, done] : cases) {
        form.ran.clear();
        rules.left(NAME, to);
        EXPECT_EQ(form.ran.size(), done ? 1U : 0U) << static_cast<int>(to);
    }
}

TEST_F(RulesTest, APickListClosedWithoutAChoiceKeepsItsSelection) {
    form.list.items = {"-", "Erste", "Zweite"};
    form.list.itemIndex = 1;
    rules.closedUp(LIST, std::nullopt);
    // The close-up saw no selection; afterwards the list has its own back.
    EXPECT_EQ(form.ran, std::vector<std::string>{"closed up at -1"});
    EXPECT_EQ(form.list.itemIndex, 1);
    rules.closedUp(LIST, 2);
    EXPECT_EQ(form.ran.back(), "closed up at 2");
    EXPECT_EQ(form.list.itemIndex, 2);
}

TEST_F(RulesTest, AButtonDropsItsListDownOnlyWhenItsHandlerShowedIt) {
    rules.clicked(OPEN);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"refresh", "dropDown 2"}));
    // A handler that leaves the list hidden: nothing drops down.
    window.controls[OPEN].action = [](model::Form& f, layout::Host&) { small(f).list.visible = false; };
    view.calls.clear();
    rules.clicked(OPEN);
    EXPECT_EQ(view.calls, std::vector<std::string>{"refresh"});
}

TEST_F(RulesTest, ACaptionFocusesAndTicksItsBoxWhileTheBoxTakesInput) {
    EXPECT_TRUE(rules.captionClicked(CAPTION));
    EXPECT_TRUE(form.box);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"focus 3", "refresh"}));
    EXPECT_TRUE(rules.captionClicked(CAPTION));
    EXPECT_FALSE(form.box);
    view.unavailable = {BOX};
    EXPECT_FALSE(rules.captionClicked(CAPTION));
    EXPECT_FALSE(form.box);
    EXPECT_FALSE(rules.captionClicked(NAME));  // a field is no caption
}

TEST_F(RulesTest, CopyingTakesTheClickedLineAndTheSelectionInListOrder) {
    for (const char* line : {"eins", "zwei", "drei", "vier"}) form.ListBox1.add(line);
    view.selected = {3, 0};
    rules.copy(true);
    EXPECT_EQ(view.clipboard, "eins\nvier");
    // A right click on a line not selected selects it alone; on a selected one, keeps them.
    rules.rightClicked(1);
    EXPECT_EQ(view.selected, std::vector<std::size_t>{1});
    rules.copy(true);
    EXPECT_EQ(view.clipboard, "zwei");
    view.selected = {1, 2};
    rules.rightClicked(2);
    rules.rightClicked(std::nullopt);  // beside the rows
    EXPECT_EQ(view.selected, (std::vector<std::size_t>{1, 2}));
    rules.copy(false);
    EXPECT_EQ(view.clipboard, "eins\nzwei\ndrei\nvier");
    // Ctrl+C in the list copies the selection only.
    view.selected = {};
    view.clipboard.clear();
    EXPECT_TRUE(rules.key(MESSAGES, {.key = layout::Key::Letter, .letter = 'c', .ctrl = true}));
    EXPECT_EQ(view.clipboard, "");
}

TEST_F(RulesTest, TabSkipsWhatIsNotAvailableAndWrapsAround) {
    // Reading order: Name, Offnen (row 1), Liste, Box, ListBox1, Zurueck.
    view.unavailable = {LIST};
    EXPECT_EQ(rules.nextInTab(NAME, false), OPEN);
    EXPECT_EQ(rules.nextInTab(OPEN, false), BOX);
    EXPECT_EQ(rules.nextInTab(BACK, false), NAME);
    EXPECT_EQ(rules.nextInTab(NAME, true), BACK);
    EXPECT_EQ(rules.nextInTab(std::nullopt, false), NAME);
    EXPECT_EQ(rules.nextInTab(std::nullopt, true), BACK);
}

TEST(Start, TheCommandLineAsksForHelpVersionOrOneFile) {
    using layout::Start;
    struct Case {
        std::vector<std::string> args;
        bool toolkitLeft;
        Start::Ask ask;
        std::optional<std::string> file;
        std::string refusal;
    };
    const Case cases[] = {
        {{}, false, Start::Ask::Windows, std::nullopt, ""},
        {{"Anlage.AWL"}, false, Start::Ask::Windows, "Anlage.AWL", ""},
        {{"-"}, false, Start::Ask::Windows, "-", ""},
        {{"--", "--help"}, false, Start::Ask::Windows, "--help", ""},
        {{"--help"}, false, Start::Ask::Help, std::nullopt, ""},
        {{"a.AWL", "-h"}, false, Start::Ask::Help, std::nullopt, ""},
        {{"--version"}, false, Start::Ask::Version, std::nullopt, ""},
        {{"--hilfe"}, false, Start::Ask::Refused, std::nullopt, "unbekannte Option »--hilfe«"},
        {{"a.AWL", "b.AWL"}, false, Start::Ask::Refused, std::nullopt, "nur eine Datei, nicht auch »b.AWL«"},
        // Before the toolkit has taken its options out, only --help and --version count.
        {{"-platform", "offscreen", "--version"}, true, Start::Ask::Version, std::nullopt, ""},
        {{"-platform", "offscreen", "a.AWL"}, true, Start::Ask::Windows, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.front());
        const Start s = layout::startOf(c.args, c.toolkitLeft);
        EXPECT_EQ(s.ask, c.ask);
        EXPECT_EQ(s.file, c.file);
        EXPECT_EQ(s.refusal, c.refusal);
    }
}

TEST(Start, HelpAndVersionEndWellARefusalWithTwo) {
    EXPECT_FALSE(layout::answerOf(layout::startOf({"a.AWL"}), "velkamorin", "1.1"));
    const auto help = layout::answerOf(layout::startOf({"--help"}), "velkamorin", "1.1");
    ASSERT_TRUE(help);
    EXPECT_EQ(help->text.substr(0, 27), "Aufruf: velkamorin [DATEI]\n");
    EXPECT_FALSE(help->error);
    EXPECT_EQ(help->status, 0);
    const auto version = layout::answerOf(layout::startOf({"--version"}), "velkamorin", "1.1");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->text.substr(0, 15), "velkamorin 1.1\n");
    EXPECT_NE(
        version->text.find("\nLizenz GPLv3+: GNU GPL Version 3 oder neuer <https://gnu.org/licenses/gpl.html>.\n"),
        std::string::npos);
    EXPECT_EQ(version->status, 0);
    const auto refused = layout::answerOf(layout::startOf({"--x"}), "velkamorin", "1.1");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->text, "velkamorin: unbekannte Option »--x«\n»velkamorin --help« zeigt den Aufruf.\n");
    EXPECT_TRUE(refused->error);
    EXPECT_EQ(refused->status, 2);
}

}  // namespace
