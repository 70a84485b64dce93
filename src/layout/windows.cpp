// SPDX-License-Identifier: GPL-3.0-or-later
// The controls of the three windows, in the order each window makes them.

#include <array>

#include "app/velkamorin.h"
#include "exportfile/wcclesenform.h"
#include "layout/layout.h"
#include "newsource/neueawlquelleerzeugen.h"

namespace layout {

namespace {

template <class F>
F& as(model::Form& f) {
    return static_cast<F&>(f);
}
template <class F, auto M>
model::EditField* edit(model::Form& f) {
    return &(as<F>(f).*M);
}
template <class F, auto M>
bool* state(model::Form& f) {
    return &(as<F>(f).*M);
}
template <class F, auto M>
model::PickList* list(model::Form& f) {
    return &(as<F>(f).*M);
}
template <class F, auto M>
model::Button* buttonColour(model::Form& f) {
    return &(as<F>(f).*M);
}
template <class F, auto M>
void call(model::Form& f, Host&) {
    (as<F>(f).*M)();
}
template <class F, auto M>
void take(model::Form& f, const std::optional<std::string>& chosen) {
    (as<F>(f).*M)(chosen);
}

/// The windows showing the parameter block, in the order of their columns of places.
enum Column { MainColumn, NewSourceColumn, ExportColumn };
using Places = std::array<Rect, 3>;

/// A window's editing-done handlers of the parameter fields; none where it checks nothing.
struct ParameterActions {
    Action firstNumber = nullptr;
    Action count = nullptr;
    Action startBit = nullptr;  ///< both start-bit fields, of the trigger and the acknowledge-read tag
    Action ackWriteStart = nullptr;
};

enum class Check { None, FirstNumber, Count, StartBit, AckWriteStart };

/// A field with the label that names it (none for the acknowledge-read tag: its label names
/// the check box).
struct FieldRow {
    const char* label;
    const char* text;
    Places labelAt;
    const char* name;
    model::EditField* (*field)(model::Form&);
    Places at;
    Check check;
};

using P = model::ParameterForm;

const FieldRow FIELD_ROWS[] = {
    {"Label8",
     "Meldenummer (Anfang)",
     {{{19, 113, 135, 17}, {24, 151, 135, 17}, {24, 151, 135, 17}}},
     "Edit_Meldenummer",
     edit<P, &P::Edit_Meldenummer>,
     {{{164, 110, 90, 24}, {169, 148, 90, 24}, {169, 148, 90, 24}}},
     Check::FirstNumber},
    {"Label15",
     "Anzahl Meldungen\n( mehrfaches von 16)",
     {{{263, 113, 121, 36}, {268, 148, 121, 36}, {268, 148, 121, 36}}},
     "MeldeAnzahl_Edit",
     edit<P, &P::MeldeAnzahl_Edit>,
     {{{394, 110, 45, 24}, {399, 148, 45, 24}, {399, 148, 45, 24}}},
     Check::Count},
    {"Label9",
     "Meldeklasse",
     {{{467, 113, 74, 17}, {464, 151, 74, 17}, {464, 151, 74, 17}}},
     "Meldeklasse_Edit",
     edit<P, &P::Meldeklasse_Edit>,
     {{{551, 110, 130, 24}, {554, 148, 130, 24}, {554, 148, 130, 24}}},
     Check::None},
    {"Label19",
     "Sprache",
     {{{702, 113, 49, 17}, {704, 152, 49, 17}, {700, 152, 49, 17}}},
     "Sprache_Edit",
     edit<P, &P::Sprache_Edit>,
     {{{755, 110, 58, 24}, {760, 148, 54, 24}, {752, 148, 60, 24}}},
     Check::None},
    {"Label7",
     "Triggervariable ",
     {{{52, 153, 87, 17}, {57, 199, 87, 17}, {57, 199, 87, 17}}},
     "Edit_Triggervariable",
     edit<P, &P::Edit_Triggervariable>,
     {{{219, 149, 145, 24}, {221, 195, 145, 24}, {180, 195, 200, 24}}},
     Check::None},
    {"Label10",
     "Bitnummer (Start)",
     {{{371, 153, 104, 17}, {376, 199, 104, 17}, {430, 199, 104, 17}}},
     "TriggerBitNr_Edit",
     edit<P, &P::TriggerBitNr_Edit>,
     {{{482, 149, 50, 24}, {487, 192, 50, 24}, {542, 195, 50, 24}}},
     Check::StartBit},
    {"Label17",
     "DB-Nr",
     {{{549, 153, 36, 17}, {554, 199, 36, 17}, {604, 199, 36, 17}}},
     "TriggerDB_Nr_Edit",
     edit<P, &P::TriggerDB_Nr_Edit>,
     {{{596, 149, 225, 24}, {601, 195, 225, 24}, {648, 195, 200, 24}}},
     Check::None},
    {nullptr,
     nullptr,
     {},
     "QuittiervariableLesen_Edit",
     edit<P, &P::QuittiervariableLesen_Edit>,
     {{{219, 176, 145, 24}, {222, 236, 145, 24}, {280, 240, 136, 24}}},
     Check::None},
    {"Label12",
     "Bitnummer (Start)",
     {{{371, 180, 104, 17}, {376, 240, 104, 17}, {430, 244, 104, 17}}},
     "QuittierbitLesenNr_Edit",
     edit<P, &P::QuittierbitLesenNr_Edit>,
     {{{482, 176, 50, 24}, {487, 236, 50, 24}, {542, 240, 50, 24}}},
     Check::StartBit},
    {"Label18",
     "DB-Nr",
     {{{549, 181, 36, 17}, {554, 241, 36, 17}, {604, 244, 36, 17}}},
     "QuittierDB_Nr_Edit",
     edit<P, &P::QuittierDB_Nr_Edit>,
     {{{596, 176, 226, 24}, {601, 236, 226, 24}, {648, 240, 200, 24}}},
     Check::None},
    {"Label14",
     "Bitnummer (Start)",
     {{{371, 225, 104, 17}, {376, 288, 104, 17}, {430, 289, 104, 17}}},
     "QuittierbitSchreiben_Edit",
     edit<P, &P::QuittierbitSchreiben_Edit>,
     {{{483, 222, 50, 24}, {488, 285, 50, 24}, {542, 285, 50, 24}}},
     Check::AckWriteStart},
};

/// A check box with the label that names it.
struct BoxRow {
    const char* name;
    bool* (*state)(model::Form&);
    Places at;
    const char* label;
    Places labelAt;
    const char* toolTipExport;
};

const BoxRow BOX_ROWS[] = {
    {"Ack_hmi_Checkbox",
     state<P, &P::Ack_hmi_Checkbox>,
     {{{11, 182, 23, 21}, {11, 242, 23, 21}, {11, 242, 23, 21}}},
     "Label11",
     // Its second line starts below the tag field beside it, so the field covers none of it.
     {{{52, 187, 230, 36}, {57, 247, 230, 36}, {40, 236, 230, 36}}},
     "Quittieren aus HMI : dann EIN"},
    {"Ack_plc_Checkbox",
     state<P, &P::Ack_plc_Checkbox>,
     {{{11, 222, 23, 21}, {11, 288, 23, 21}, {11, 288, 23, 21}}},
     "Label13",
     {{{52, 222, 272, 55}, {57, 288, 272, 55}, {40, 284, 336, 36}}},
     "Quittieren aus AG : dann EIN"},
};

const char* const ACK_READ_TEXT = "Quittiervariable lesen\n(in diese Variable SCHREIBT das OP !!)";
const char* const ACK_WRITE_TEXT =
    "Quittiervariable schreiben.. \nper Definition gleiches Array wie Triggervariable\n(aus dieser Variablen LIEST "
    "das OP !!)";
const char* const ACK_WRITE_TEXT_EXPORT = "Quittiervariable schreiben.. (Array = Triggervariable)\n( Ack_PLC )";

/// The labelled parameter fields and the two check boxes, at the window's places.
void addParameterBlock(std::vector<Control>& out, Column column, const ParameterActions& actions) {
    const auto actionOf = [&actions](Check c) -> Action {
        switch (c) {
            case Check::FirstNumber:
                return actions.firstNumber;
            case Check::Count:
                return actions.count;
            case Check::StartBit:
                return actions.startBit;
            case Check::AckWriteStart:
                return actions.ackWriteStart;
            case Check::None:
                break;
        }
        return nullptr;
    };
    for (const BoxRow& b : BOX_ROWS)
        out.push_back({.kind = Kind::CheckBox,
                       .name = b.name,
                       .at = b.at[column],
                       .toolTip = column == ExportColumn ? b.toolTipExport : nullptr,
                       .state = b.state});
    for (const FieldRow& row : FIELD_ROWS) {
        out.push_back({.kind = Kind::Edit,
                       .name = row.name,
                       .at = row.at[column],
                       .toolTip = column == MainColumn && row.check == Check::Count
                                      ? "Die Zahl muß Vielfaches von 16 sein"
                                      : nullptr,
                       .field = row.field,
                       .action = actionOf(row.check)});
        if (row.label != nullptr)
            out.push_back({.kind = Kind::Label,
                           .name = row.label,
                           .caption = row.text,
                           .at = row.labelAt[column],
                           .names = row.name});
    }
    for (std::size_t i = 0; i < std::size(BOX_ROWS); ++i) {
        const BoxRow& b = BOX_ROWS[i];
        const char* text = i == 0 ? ACK_READ_TEXT : column == ExportColumn ? ACK_WRITE_TEXT_EXPORT : ACK_WRITE_TEXT;
        out.push_back(
            {.kind = Kind::Label, .name = b.label, .caption = text, .at = b.labelAt[column], .names = b.name});
    }
}

Control label(const char* name, const char* caption, Rect at, Font font = {}, unsigned anchors = Fixed) {
    return {.kind = Kind::Label, .name = name, .caption = caption, .at = at, .anchors = anchors, .font = font};
}

/// A button that Alt and `mnemonic` press.
Control button(const char* name, const char* caption, char mnemonic, Rect at, Action action, unsigned anchors = Fixed) {
    return {.kind = Kind::Button,
            .name = name,
            .caption = caption,
            .at = at,
            .anchors = anchors,
            .action = action,
            .mnemonic = mnemonic};
}

// The types of file the dialogs offer; a field's own kind first, every file last.
const FileFilter SOURCE_FILES{"AWL-Quellen", "*.AWL *.awl *.db"};
const FileFilter LIST_FILES{"Alarmlisten", "*.csv *.txt"};
const FileFilter SHEET_FILES{"TIA-Tabellen", "*.xlsx"};
const FileFilter ALL_FILES{"Alle Dateien", "*"};

/// A file-name field, growing with the window; its dialog offers `filters`.
Control fileName(const char* name, Rect at, model::EditField* (*field)(model::Form&), FileUse use, FileTaker taker,
                 std::vector<FileFilter> filters) {
    return {.kind = Kind::Edit,
            .name = name,
            .at = at,
            .anchors = GrowRight,
            .field = field,
            .file = use,
            .take = taker,
            .filters = std::move(filters)};
}

/// The feedback line, the message list and "Melde-Reset".
void addReports(std::vector<Control>& out, Rect feedback, Rect list, Rect reset) {
    out.push_back({.kind = Kind::Feedback, .name = "Feedback_1", .at = feedback, .anchors = GrowRight});
    out.push_back({.kind = Kind::MessageList, .name = "ListBox1", .at = list, .anchors = GrowRight | GrowDown});
    out.push_back(button("Listbox_Reset", "Melde-Reset", 'R', reset,
                         call<model::Form, &model::Form::Listbox1_Clear_ButtonClick>, MoveRight));
}

/// The label naming the control; labels made before their control name it here.
void names(std::vector<Control>& controls, const char* labelName, const char* control) {
    for (Control& c : controls)
        if (std::string_view(c.name) == labelName) c.names = control;
}

/// The choice of the encoding a generated source is written in, beside its name field, with
/// the label above it.
template <class F>
void addEncodingChoice(std::vector<Control>& out, Rect at) {
    out.push_back(label("Kodierung_Label", "Kodierung", {at.x, at.y - 18, 80, 17}, {}, MoveRight));
    out.push_back({.kind = Kind::PickList,
                   .name = "Kodierung_ComboBox",
                   .at = at,
                   .anchors = MoveRight,
                   .toolTip = "Windows-1252 wie STEP 7; UTF-8 mit BOM wie TIA Portal, für Texte jeder Sprache",
                   .list = list<F, &F::Kodierung_ComboBox>,
                   .action = call<F, &F::Kodierung_ComboBox_OnCloseUp>});
    names(out, "Kodierung_Label", "Kodierung_ComboBox");
}

}  // namespace

const Window& mainWindow() {
    using M = app::Velkamorin;
    static const Window w = [] {
        Window m{.id = WindowId::Main, .name = "Velkamorin", .title = "Velkamorin", .width = 875, .height = 618};
        auto& c = m.controls;
        c.push_back(label("Label1", "Velkam für WinCCFlex", {11, 16, 269, 32}, {27, false, "Sans"}));
        c.push_back(label("Label3", "V 1.1 vom 20.09.2010", {11, 48, 127, 17}));
        c.push_back(label("Label6", "Display WinCC flex Kompatibilität", {437, 8, 196, 17}));
        c.push_back({.kind = Kind::Toggle,
                     .name = "WinccCompatMode",
                     .caption = "WinCC Flex- kompatibel",
                     .at = {456, 28, 170, 32},
                     .pressed = [](model::Form& f) { return as<M>(f).WinccCompatMode(); },
                     .action = call<M, &M::WinccCompatModeClick>,
                     .mnemonic = 'K'});
        names(c, "Label6", "WinccCompatMode");
        c.push_back(label("Label16", "S7-AWL-Quelle", {11, 79, 114, 20}, {16, true}));
        c.push_back(label("Label5", "(Doppelklick auf Dateiname öffnet Browser)", {182, 60, 249, 17}));
        c.push_back(fileName("AWL_Quelle_Name_Edit", {137, 75, 564, 24}, edit<M, &M::AWL_Quelle_Name_Edit>,
                             FileUse::Read, take<M, &M::Hole_AWL_DateiName_ButtonClick>, {SOURCE_FILES, ALL_FILES}));
        names(c, "Label16", "AWL_Quelle_Name_Edit");
        c.push_back(button("LeseAWLQuelle_Button", "Lese AWLQuelle", 'L', {706, 75, 148, 24},
                           call<M, &M::LeseAWLQuelle_ButtonClick>, MoveRight));

        addParameterBlock(c, MainColumn,
                          {call<M, &M::Edit_MeldenummerChange>, call<M, &M::MeldeAnzahl_EditChange>,
                           call<M, &M::TriggerBitNr_EditChange>, call<M, &M::QuittierbitSchreiben_EditEditingDone>});

        c.push_back(label("Label4", "WinFlex-\nImport-Datei:", {11, 283, 100, 43}, {16, true}));
        c.push_back(fileName("WinFlex_AlarmsName_Edit", {137, 292, 564, 24}, edit<M, &M::WinFlex_AlarmsName_Edit>,
                             FileUse::Write, take<M, &M::WinFlex_AlarmsName_OnDblClick>, {LIST_FILES, ALL_FILES}));
        names(c, "Label4", "WinFlex_AlarmsName_Edit");
        c.push_back(button("Schreibe_WinCCF_Button", "Import-Datei schreiben", 'I', {706, 292, 148, 24},
                           call<M, &M::Schreibe_WinCCF_ButtonClick>, MoveRight));
        // Above its twin, in the free corner right of the acknowledge rows: nothing else moves.
        c.push_back(button(
            "TIA_Tabelle_Button", "TIA-Tabelle schreiben", 'T', {706, 262, 148, 24},
            [](model::Form& f, Host& host) {
                as<M>(f).TIA_Tabelle_ButtonClick(
                    [&host](const std::string& p, const std::vector<model::SaveType>& types) {
                        return host.saveFile(p, types);
                    });
            },
            MoveRight));

        addReports(c, {11, 330, 729, 25}, {11, 362, 729, 204}, {760, 362, 90, 32});
        c.push_back(button(
            "Ende_Button", "ENDE", 'E', {760, 408, 90, 32}, [](model::Form&, Host& h) { h.closeWindow(); }, MoveRight));

        c.push_back(label("Label20", "Zu Projektbeginn: ", {87, 584, 141, 20}, {16, true}, MoveDown));
        c.push_back(button(
            "Erzeuge_neue_AWLQuelle_Button", "Erzeuge neue AWLQuelle", 'N', {232, 580, 236, 28},
            [](model::Form&, Host& h) { h.showWindow(WindowId::NewSource); }, MoveDown));
        c.push_back(button(
            "Wcc_zu_AWL", "Erzeuge AWL-Quelle aus WinCCFlex", 'W', {479, 580, 236, 28},
            [](model::Form&, Host& h) { h.showWindow(WindowId::Export); }, MoveDown));
        m.firstFocus = "WinccCompatMode";
        orderTabs(m);
        return m;
    }();
    return w;
}

const Window& newSourceWindow() {
    using N = newsource::NeueAwlQuelleErzeugen;
    static const Window w = [] {
        Window n{.id = WindowId::NewSource,
                 .name = "Neue_AWL_Quelle_Erzeugen",
                 .title = "Velkamorin AWL-Quelle Erzeugen",
                 .width = 850,
                 .height = 610};
        auto& c = n.controls;
        c.push_back(label("Label1", "Velkam für WinCCFlex", {11, 16, 269, 32}, {27}));
        c.push_back(label("Label2", "Erzeugen einer neuen, vorbesetzten AWL-Quelle", {11, 56, 452, 26}, {21}));
        c.push_back(label("Label5", "(Doppelklick auf Dateiname öffnet Browser)", {116, 92, 249, 17}));
        c.push_back(label("Label16", "S7-AWL-Quelle", {24, 112, 91, 17}));
        c.push_back(fileName("AWL_Name_Edit", {122, 109, 523, 24}, edit<N, &N::AWL_Name_Edit>, FileUse::Write,
                             take<N, &N::Hole_AWL_DateiName_OnDblClick>, {SOURCE_FILES, ALL_FILES}));
        names(c, "Label16", "AWL_Name_Edit");
        addEncodingChoice<N>(c, {651, 109, 170, 24});

        addParameterBlock(c, NewSourceColumn,
                          {call<N, &N::Edit_MeldenummerChange>, call<N, &N::MeldeAnzahl_EditChange>,
                           call<N, &N::TriggerBitNr_EditChange>, call<N, &N::QuittierbitSchreiben_EditEditingDone>});

        c.push_back(button("AWL_Gen_Strt_Button", "Erzeuge neue AWLQuelle", 'E', {616, 311, 165, 31},
                           call<N, &N::AWL_Gen_Strt_ButtonClick>));
        addReports(c, {24, 353, 610, 24}, {24, 385, 705, 215}, {737, 385, 90, 32});
        c.push_back(button(
            "Ende_Button", "ZURÜCK", 'Z', {737, 432, 90, 33}, [](model::Form&, Host& h) { h.hideWindow(); },
            MoveRight));
        // The file name field has the focus when the window first opens.
        n.firstFocus = "AWL_Name_Edit";
        n.escape = "Ende_Button";
        orderTabs(n);
        return n;
    }();
    return w;
}

const Window& exportWindow() {
    using E = exportfile::WccLesenForm;
    static const Window w = [] {
        Window e{.id = WindowId::Export, .name = "WCC_lesen_Form", .title = "WCC lesen", .width = 860, .height = 705};
        auto& c = e.controls;
        c.push_back(label("Label1", "Velkam für WinCCFlex", {11, 16, 269, 32}, {27}));
        c.push_back(label("Label2", "WinCC-Export-Datei lesen und Erzeugen einer AWL-Quelle", {11, 56, 600, 26}, {21}));
        c.push_back(label("Label4", "WinFlex-Export-Datei:", {11, 103, 170, 20}, {16, true}));
        c.push_back(label("Label5", "(Doppelklick auf Dateiname öffnet Browser)", {190, 84, 249, 17}));
        c.push_back(fileName("WinFlex_AlarmsName_Edit", {190, 101, 500, 24}, edit<E, &E::WinFlex_AlarmsName_Edit>,
                             FileUse::Read, take<E, &E::WinFlex_AlarmsName_OnDblClick>,
                             {LIST_FILES, SHEET_FILES, ALL_FILES}));
        names(c, "Label4", "WinFlex_AlarmsName_Edit");
        c.push_back(button("WinFlex_lesen", "Export-Datei lesen", 'L', {700, 101, 148, 24},
                           call<E, &E::WinFlex_lesen_ButtonClick>, MoveRight));

        addParameterBlock(c, ExportColumn, {});
        // The pick lists lie over the language and trigger fields; their buttons over them.
        c.push_back({.kind = Kind::PickList,
                     .name = "Land_ComboBox",
                     .at = {752, 148, 96, 24},
                     .list = list<E, &E::Land_ComboBox>,
                     .action = call<E, &E::Land_ComboBox_OnCloseUp>});
        c.push_back({.kind = Kind::Button,
                     .name = "Sprache_OpenCombo",
                     .caption = "...",
                     .at = {816, 148, 32, 24},
                     .colour = buttonColour<E, &E::Sprache_OpenCombo>,
                     .action = call<E, &E::Land_openCombo_OnClick>,
                     .dropsDown = "Land_ComboBox"});
        c.push_back({.kind = Kind::PickList,
                     .name = "ComboBox1",
                     .at = {180, 195, 236, 24},
                     .list = list<E, &E::ComboBox1>,
                     .action = call<E, &E::ComboBox1_OnCloseUp>});
        c.push_back({.kind = Kind::Button,
                     .name = "Trigger_OpenCombo",
                     .caption = "...",
                     .at = {384, 195, 32, 24},
                     .colour = buttonColour<E, &E::Trigger_OpenCombo>,
                     .action = call<E, &E::Trigger_openCombo_OnClick>,
                     .dropsDown = "ComboBox1"});

        // In the free corner right of the acknowledge rows, one above the other: nothing else moves.
        Control compare = button("Abgleich_Button", "Abgleich mit AWL-Quellen", 'A', {648, 274, 200, 24},
                                 call<E, &E::Abgleich_ButtonClick>, MoveRight);
        compare.toolTip = "Vergleicht die gelesene Liste mit den im Hauptfenster gelesenen AWL-Quellen";
        c.push_back(compare);
        Control update = button(
            "Aktualisieren_Button", "Liste aktualisieren", 'U', {648, 304, 200, 24},
            [](model::Form& f, Host& host) {
                as<E>(f).Aktualisieren_ButtonClick(
                    [&host](const std::string& p, const std::vector<model::SaveType>& t) {
                        return host.saveFile(p, t);
                    });
            },
            MoveRight);
        update.toolTip =
            "Schreibt die gelesene Liste neu aus den im Hauptfenster gelesenen AWL-Quellen; Feldinfo, Hilfetexte, "
            "Meldegruppen und Meldeklassen der Liste bleiben";
        c.push_back(update);

        c.push_back(label("Label16", "S7-AWL-Quelle", {11, 341, 130, 20}, {16, true}));
        c.push_back(fileName("AWL_Name_Edit", {190, 338, 324, 24}, edit<E, &E::AWL_Name_Edit>, FileUse::Write,
                             take<E, &E::Hole_AWL_DateiName_OnDblClick>, {SOURCE_FILES, ALL_FILES}));
        names(c, "Label16", "AWL_Name_Edit");
        addEncodingChoice<E>(c, {520, 338, 170, 24});
        c.push_back(button("AWL_Gen_Strt_Button", "Erzeuge AWLQuelle", 'E', {700, 338, 148, 24},
                           call<E, &E::AWL_Gen_Strt_ButtonClick>, MoveRight));

        addReports(c, {24, 380, 705, 24}, {24, 412, 705, 280}, {745, 412, 90, 32});
        c.push_back(button(
            "Ende_Button", "ZURÜCK", 'Z', {745, 458, 90, 33}, [](model::Form&, Host& h) { h.hideWindow(); },
            MoveRight));
        e.firstFocus = "WinFlex_lesen";
        e.escape = "Ende_Button";
        orderTabs(e);
        return e;
    }();
    return w;
}

}  // namespace layout
