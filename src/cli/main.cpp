// SPDX-License-Identifier: GPL-3.0-or-later
// velkamorin-cli: the windows' operations without the windows, for scripts and builds.
// Each subcommand runs the form model of its window as a user would, so every message,
// correction and output byte is the window's own.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "cli/arguments.h"
#include "platform/files.h"
#include "platform/process.h"
#include "stlsource/reader.h"
#include "text/encoding.h"
#include "text/stringc.h"
#include "text/textfile.h"

namespace {

constexpr int ExitError = 1;
constexpr int ExitUsage = 2;
/// Exit 1 whose reason was said already.
constexpr int ExitStopped = -1;

constexpr std::string_view PROGRAM = "velkamorin-cli";

const char* const SYNOPSIS =
    "Aufruf:\n"
    "  velkamorin-cli new-source AUSGABE [Feldoptionen]\n"
    "  velkamorin-cli import AUSGABE QUELLE [QUELLE ...] [Feldoptionen]\n"
    "  velkamorin-cli tia-sheet AUSGABE QUELLE [QUELLE ...] [--tia-header event|alarm] [Feldoptionen]\n"
    "  velkamorin-cli export-to-source AUSGABE EXPORT [--pick-trigger NAME|N] [--pick-language CODE|N] [Feldoptionen]\n"
    "  velkamorin-cli analyse EXPORT\n"
    "  velkamorin-cli compare LISTE QUELLE [QUELLE ...] [--report DATEI] [Feldoptionen]\n";

const char* const DETAILS =
    "\n"
    "  new-source        erzeugt eine neue, vorbesetzte AWL-Quelle (Fenster \"Erzeuge neue AWLQuelle\")\n"
    "  import            liest AWL-Quellen (eine je Sprache) und schreibt die WinCC-flexible-Importdatei\n"
    "  tia-sheet         wie import, schreibt aber die TIA-Portal-Tabelle DiscreteAlarms (.xlsx)\n"
    "                    --tia-header event (Vorgabe): Textspalten »Event text [xx-XX], Alarm text«\n"
    "                    wie in der aktuellen TIA-Portal-Hilfe; --tia-header alarm: »Alarm text\n"
    "                    [xx-XX], Alarm text« wie ältere Exporte (bis V15.1); gelesen werden beide\n"
    "  export-to-source  liest eine WinCC-flexible-Exportdatei oder eine TIA-Tabelle und erzeugt daraus\n"
    "                    eine AWL-Quelle\n"
    "  analyse           liest eine WinCC-flexible-Exportdatei oder eine TIA-Tabelle und zeigt die Analyse\n"
    "  compare           gleicht eine Alarmliste (Exportdatei oder TIA-Tabelle) mit AWL-Quellen ab:\n"
    "                    Exit 0 in Übereinstimmung, 1 mit Unterschieden; --report DATEI schreibt die\n"
    "                    Unterschiede als Tabelle (CSV, Trennzeichen ;)\n"
    "\n"
    "Feldoptionen (TEXT wie im Fenster eingegeben, in der angegebenen Reihenfolge):\n"
    "  --first TEXT          Meldenummer (Anfang)\n"
    "  --count TEXT          Anzahl Meldungen\n"
    "  --class TEXT          Meldeklasse\n"
    "  --language TEXT       Sprache\n"
    "  --trigger-tag TEXT    Triggervariable\n"
    "  --trigger-bit TEXT    Bitnummer (Start) der Triggervariablen\n"
    "  --db TEXT             DB-Nr der Triggervariablen\n"
    "  --ack-db TEXT         DB-Nr der Quittiervariablen\n"
    "  --ack-read-tag TEXT   Quittiervariable lesen\n"
    "  --ack-read-bit TEXT   Bitnummer (Start) der Quittiervariablen lesen\n"
    "  --ack-write-bit TEXT  Bitnummer (Start) der Quittiervariablen schreiben\n"
    "  --ack-hmi, --no-ack-hmi  Quittieren aus HMI ein/aus\n"
    "  --ack-plc, --no-ack-plc  Quittieren aus AG ein/aus\n"
    "  Die erste Feldoption, die das Fenster als Fehler meldet, bricht den Befehl ab.\n"
    "\n"
    "  --pick-trigger NAME|N    wählt die Triggervariable (Name oder Nummer 1..n)\n"
    "  --pick-language CODE|N   wählt die Sprache (Code oder Nummer 1..n)\n"
    "  --help                   zeigt diese Hilfe\n"
    "  --version                zeigt die Version\n"
    "\n"
    "Exit-Status: 0 Erfolg, 1 Fehlermeldung der Operation, 2 Aufruf- oder Dateifehler.\n";

/// Standard output as the command writes it. The first failure is kept and reported at the
/// end: a script reading the output must not take a cut-off report for a whole one.
class Output {
public:
    void write(std::string_view s) {
        if (std::fwrite(s.data(), 1, s.size(), stdout) != s.size()) failed();
    }
    void line(std::string_view s) {
        write(s);
        write("\n");
    }
    void flush() {
        if (std::fflush(stdout) != 0) failed();
    }
    /// Flushes; the system's description of the first failure, if any.
    std::optional<std::string> finish() {
        flush();
        if (std::ferror(stdout)) failed();
        if (err_ == 0) return std::nullopt;
        return std::string(std::strerror(err_));
    }

private:
    void failed() {
        if (err_ == 0) err_ = errno != 0 ? errno : EIO;
    }
    int err_ = 0;
};

Output out;

/// One line on standard error, after what standard output already holds.
void complain(const std::string& what) {
    out.flush();
    std::string line(PROGRAM);
    line += ": ";
    line += what;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

/// A usage error: the mistake, then how the program is called, each line marked as ours.
int usageError(const std::string& mistake) {
    complain(mistake);
    std::string_view rest = SYNOPSIS;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        complain(std::string(rest.substr(0, end)));
        rest.remove_prefix(end + 1);
    }
    complain("»velkamorin-cli --help« zeigt alle Optionen.");
    return ExitUsage;
}

int help() {
    out.write(SYNOPSIS);
    out.write(DETAILS);
    return 0;
}

int version() {
    out.line(std::string(PROGRAM) + " " + VELKAMORIN_VERSION);
    return 0;
}

/// Prints every line the window appends to its message list, as it is appended.
class ListPrinter final : public model::MessageList::Observer {
public:
    void appended(const std::string& line) override { out.line(line); }
    void cleared() override {}
};

/// One field option: the field it names and the editing-done handler of the window, if any.
struct FieldTarget {
    model::EditField* field = nullptr;
    std::function<void()> editingDone;
};

/// The field options of one window, and its two check boxes.
struct WindowFields {
    std::map<std::string, FieldTarget, std::less<>> fields;
    bool* ackHmi = nullptr;
    bool* ackPlc = nullptr;
};

const std::vector<cli::OptionRule> GENERAL_OPTIONS = {{"help"}, {"h"}, {"version"}};

const std::vector<cli::OptionRule> FIELD_OPTIONS = {{"first", true},
                                                    {"count", true},
                                                    {"class", true},
                                                    {"language", true},
                                                    {"trigger-tag", true},
                                                    {"trigger-bit", true},
                                                    {"db", true},
                                                    {"ack-db", true},
                                                    {"ack-read-tag", true},
                                                    {"ack-read-bit", true},
                                                    {"ack-write-bit", true},
                                                    {"ack-hmi"},
                                                    {"no-ack-hmi"},
                                                    {"ack-plc"},
                                                    {"no-ack-plc"}};

const std::vector<cli::OptionRule> PICK_OPTIONS = {{"pick-trigger", true}, {"pick-language", true}};

/// tia-sheet's choice of the text columns' header, as the save dialog's file type.
const cli::OptionRule SHEET_HEADER_OPTION = {"tia-header", true};
/// compare's table of the differences.
const cli::OptionRule REPORT_OPTION = {"report", true};

/// The save dialog's file type that --tia-header names; a usage error for any other value.
std::size_t sheetType(const cli::Arguments& args) {
    if (args.count(SHEET_HEADER_OPTION.name) == 0) return 0;
    if (args.count(SHEET_HEADER_OPTION.name) > 1) throw cli::UsageError("Option »--tia-header« mehrfach angegeben");
    const std::string value = args.value(SHEET_HEADER_OPTION.name);
    const auto wanted = value == "event"   ? std::optional(workbook::TextHeader::Event)
                        : value == "alarm" ? std::optional(workbook::TextHeader::Alarm)
                                           : std::nullopt;
    const auto& types = app::sheetTypes();
    for (std::size_t i = 0; wanted && i < types.size(); ++i)
        if (types[i].header == *wanted) return i;
    throw cli::UsageError("--tia-header »" + value + "«: erlaubt sind event und alarm");
}

/// A subcommand: its operands (the last one may repeat), the options it takes besides the
/// general ones, the kind of file its output (operand AUSGABE) is, the window it drives and
/// what it does there.
struct Subcommand {
    std::string_view name;
    std::vector<std::string_view> operands;
    bool repeatsLast = false;
    bool fieldOptions = false;
    bool picks = false;
    std::vector<cli::OptionRule> own;
    text::FileKind writes = text::FileKind::Other;
    model::Form& (*window)(app::Application&);
    int (*run)(app::Application&, const cli::Arguments&);
};

/// The field options of a window's parameter fields, with its checks on editing done.
WindowFields parameterFields(model::ParameterForm& w, const model::ParameterChecks& checks) {
    WindowFields f;
    f.fields["first"] = {&w.Edit_Meldenummer, checks.firstNumber};
    f.fields["count"] = {&w.MeldeAnzahl_Edit, checks.count};
    f.fields["class"] = {&w.Meldeklasse_Edit, {}};
    f.fields["language"] = {&w.Sprache_Edit, {}};
    f.fields["trigger-tag"] = {&w.Edit_Triggervariable, {}};
    f.fields["trigger-bit"] = {&w.TriggerBitNr_Edit, checks.startBit};
    f.fields["db"] = {&w.TriggerDB_Nr_Edit, {}};
    f.fields["ack-db"] = {&w.QuittierDB_Nr_Edit, {}};
    f.fields["ack-read-tag"] = {&w.QuittiervariableLesen_Edit, {}};
    f.fields["ack-read-bit"] = {&w.QuittierbitLesenNr_Edit, checks.startBit};
    f.fields["ack-write-bit"] = {&w.QuittierbitSchreiben_Edit, checks.ackWriteStart};
    f.ackHmi = &w.Ack_hmi_Checkbox;
    f.ackPlc = &w.Ack_plc_Checkbox;
    return f;
}

/// The option that stopped a command, with what its window corrected.
struct StoppedOption {
    std::string line;
};

/// Applies the field options in the order given, as a user would type them and leave the
/// field. The first option whose handler turns the feedback line red stops there: later
/// options are not applied. Returns the line for standard error then: the option, the
/// window's message, the values it corrected and how to go on.
std::optional<StoppedOption> applyFieldOptions(std::span<const cli::GivenOption> options, WindowFields& w,
                                               model::Form& form) {
    for (const cli::GivenOption& given : options) {
        const std::string& name = given.name;
        const std::string& value = given.value;
        const model::Feedback before = form.Feedback_1;
        std::map<std::string, std::string> textsBefore;
        for (const auto& [option, target] : w.fields) textsBefore[option] = target.field->text();
        if (name == "ack-hmi" || name == "no-ack-hmi") {
            *w.ackHmi = name == "ack-hmi";
        } else if (name == "ack-plc" || name == "no-ack-plc") {
            *w.ackPlc = name == "ack-plc";
        } else if (auto it = w.fields.find(name); it != w.fields.end()) {
            it->second.field->setText(value);
            textsBefore[name] = value;  // as the user typed it
            if (it->second.editingDone) it->second.editingDone();
        } else {
            continue;  // not a field option: the picks and the sheet's header, applied elsewhere
        }
        const bool changed = form.Feedback_1.text != before.text || form.Feedback_1.colour != before.colour;
        if (!changed || form.Feedback_1.colour != model::FieldColour::Red) continue;
        std::string line = "--" + name + (value.empty() ? "" : " " + value) + ": " + form.Feedback_1.text;
        std::string corrected;
        std::string next;
        for (const auto& [option, target] : w.fields) {
            if (target.field->text() == textsBefore[option]) continue;
            corrected += (corrected.empty() ? "" : ", ") + ("--" + option + " " + target.field->text());
            next = option == name ? "mit »--" + option + " " + target.field->text() + "« weiter"
                                  : "»--" + option + " " + target.field->text() + "« vor »--" + name + "« angeben";
        }
        if (!corrected.empty()) line += "; korrigiert: " + corrected + "; " + next;
        return StoppedOption{line};
    }
    return std::nullopt;
}

/// The message that ended an operation with an error (the red feedback line, else the
/// latest line of the list), after the error reports that gave its cause.
std::vector<std::string> stoppingMessages(const model::Form& form) {
    const auto& lines = form.ListBox1.lines();
    std::string stop;
    if (form.Feedback_1.colour == model::FieldColour::Red && !form.Feedback_1.text.empty())
        stop = form.Feedback_1.text;
    else
        stop = lines.empty() ? std::string("Abbruch") : lines.back();
    std::vector<std::string> said;
    for (const std::string& e : form.errors)
        if (e != stop && std::find(said.begin(), said.end(), e) == said.end()) said.push_back(e);
    said.push_back(stop);
    return said;
}

/// A pick by name, or by number 1..n; nothing when it names no entry.
std::optional<int> pickIndex(const model::PickList& list, const std::string& wanted) {
    for (std::size_t i = 1; i < list.items.size(); ++i)
        if (list.items[i] == wanted) return static_cast<int>(i);
    const auto n = text::toInteger(wanted);
    if (n && *n >= 1 && static_cast<std::size_t>(*n) < list.items.size()) return *n;
    return std::nullopt;
}

/// Exit status of a command an option stopped; its line is said at once on standard error.
int stoppedBy(const StoppedOption& stopped) {
    complain(stopped.line);
    return ExitStopped;
}

int newSource(app::Application& a, const cli::Arguments& args) {
    auto& w = a.newSource;
    w.AWL_Name_Edit.setText(args.operands[0]);
    w.AWL_DEFINED = true;  // a name given on the command line counts as chosen
    WindowFields f = parameterFields(w, w.checks());
    if (const auto stopped = applyFieldOptions(args.options, f, w)) return stoppedBy(*stopped);
    return w.AWL_Gen_Strt_ButtonClick() ? 0 : ExitError;
}

/// A value an option gave the main window before a source was read, as its handlers left it:
/// a later reading that changes it (a header block's value, the count a block gives) would
/// drop it silently.
struct HeldValue {
    std::string option;  ///< as given, "--class Warnings"
    const char* boxName = nullptr;
    const model::EditField* field = nullptr;
    const bool* box = nullptr;
    std::string text;  ///< the field's text
    bool checked = false;
    bool block = false;  ///< the DB field: it holds while the block read is the one it names
};

/// What a reading changed of the values the options gave; nothing when they all hold.
std::optional<std::string> droppedValue(const std::vector<HeldValue>& held, const std::string& source) {
    for (const HeldValue& h : held) {
        std::string now;
        if (h.box != nullptr) {
            if (*h.box == h.checked) continue;
            now = std::string(h.boxName) + (*h.box ? " ein" : " aus");
        } else if (h.block ? stlsource::namesBlock(h.text, h.field->text()) : h.field->text() == h.text) {
            continue;
        } else {
            now = "»" + h.field->text() + "«";
        }
        return h.option + " vor »" + text::shownName(source) + "«: die Quelle setzt " + now +
               "; die Option nach der Quelle angeben";
    }
    return std::nullopt;
}

/// The sources of import, tia-sheet and compare (operands `first` on) read in turn into the
/// main window, each after the field options that stand before it; then the options after the
/// last one. A failed reading, an option a reading overrides and two sources of one language
/// end the command (exit 1, said on standard error); a stopping option returns its status.
std::optional<int> readSources(app::Application& a, const cli::Arguments& args, std::size_t first) {
    auto& w = a.main;
    WindowFields f = parameterFields(w, w.checks());
    std::span<const cli::GivenOption> options = args.options;
    std::vector<HeldValue> held;
    std::map<std::string, std::string> languages;  // language -> the source read in it
    for (std::size_t i = first; i <= args.operands.size(); ++i) {
        // The options that stand before this source (all that are left after the last one).
        std::size_t n = 0;
        while (n < options.size() && (i == args.operands.size() || options[n].operandsBefore <= i)) ++n;
        if (const auto stopped = applyFieldOptions(options.first(n), f, w)) return stoppedBy(*stopped);
        for (const cli::GivenOption& o : options.first(n)) {
            HeldValue h;
            h.option = "--" + o.name + (o.value.empty() ? "" : " " + o.value);
            if (o.name == "ack-hmi" || o.name == "no-ack-hmi") {
                h.box = f.ackHmi;
                h.boxName = "Quittieren aus HMI";
                h.checked = *f.ackHmi;
            } else if (o.name == "ack-plc" || o.name == "no-ack-plc") {
                h.box = f.ackPlc;
                h.boxName = "Quittieren aus AG";
                h.checked = *f.ackPlc;
            } else if (const auto it = f.fields.find(o.name); it != f.fields.end()) {
                h.field = it->second.field;
                h.text = h.field->text();
                h.block = o.name == "db";
            } else {
                continue;
            }
            std::erase_if(held, [&](const HeldValue& e) { return e.field == h.field && e.box == h.box; });
            held.push_back(std::move(h));
        }
        options = options.subspan(n);
        if (i == args.operands.size()) break;

        const std::string& source = args.operands[i];
        w.AWL_Quelle_Name_Edit.setText(source);
        a.shared.AWL_FINAME_DEFINED = true;
        if (!w.LeseAWLQuelle_ButtonClick()) {
            for (const std::string& line : stoppingMessages(w)) complain(line);
            return ExitStopped;
        }
        if (const auto dropped = droppedValue(held, source)) {
            complain(*dropped);
            return ExitStopped;
        }
        const std::string& language = w.Sprache_Edit.text();
        if (const auto [it, fresh] = languages.emplace(language, source); !fresh) {
            complain("Fehler: »" + text::shownName(source) + "« und »" + text::shownName(it->second) +
                     "« haben beide die Sprache " + language + ": eine Quelle je Sprache");
            return ExitStopped;
        }
    }
    return std::nullopt;
}

/// import and tia-sheet: the sources read in turn with the options among them, then the writer.
int importSources(app::Application& a, const cli::Arguments& args, bool sheet) {
    auto& w = a.main;
    if (const auto status = readSources(a, args, 1)) return *status;
    if (sheet) {
        // The save dialog answers with the name given on the command line and the file type
        // that --tia-header names.
        const model::SaveChoice choice{args.operands[0], sheetType(args)};
        const auto named = [&](const std::string&, const std::vector<std::string>&) {
            return std::optional<model::SaveChoice>(choice);
        };
        return w.TIA_Tabelle_ButtonClick(named) ? 0 : ExitError;
    }
    w.WinFlex_AlarmsName_Edit.setText(args.operands[0]);
    a.shared.WCC_FINAME_DEFINED = true;
    return w.Schreibe_WinCCF_ButtonClick() ? 0 : ExitError;
}

bool readExport(exportfile::WccLesenForm& w, const std::string& path) {
    w.WinFlex_AlarmsName_Edit.setText(path);
    w.WCC_DEFINED = true;
    return w.WinFlex_lesen_ButtonClick();
}

/// Picks an entry of a list as the user would: open it, select, close it up.
void pick(model::PickList& list, const std::string& wanted, const char* what, const std::function<void()>& open,
          const std::function<void()>& closeUp) {
    open();
    const auto idx = pickIndex(list, wanted);
    if (!idx) throw cli::UsageError(std::string(what) + " »" + wanted + "« steht nicht in der Liste");
    list.itemIndex = *idx;
    closeUp();
}

int exportToSource(app::Application& a, const cli::Arguments& args) {
    auto& w = a.exportWindow;
    if (!readExport(w, args.operands[1])) return ExitError;
    if (args.count("pick-trigger") != 0)
        pick(
            w.ComboBox1, args.value("pick-trigger"), "Triggervariable", [&w] { w.Trigger_openCombo_OnClick(); },
            [&w] { w.ComboBox1_OnCloseUp(); });
    if (args.count("pick-language") != 0)
        pick(
            w.Land_ComboBox, args.value("pick-language"), "Sprache", [&w] { w.Land_openCombo_OnClick(); },
            [&w] { w.Land_ComboBox_OnCloseUp(); });
    WindowFields f = parameterFields(w, {});  // the export window checks no field
    if (const auto stopped = applyFieldOptions(args.options, f, w)) return stoppedBy(*stopped);
    w.AWL_Name_Edit.setText(args.operands[0]);
    w.AWL_DEFINED = true;
    return w.AWL_Gen_Strt_ButtonClick() ? 0 : ExitError;
}

/// compare: the list read as the export window reads it, the sources as import reads them,
/// the options into the main window's fields, then "Abgleich mit AWL-Quellen".
int compareSources(app::Application& a, const cli::Arguments& args) {
    readExport(a.exportWindow, args.operands[0]);
    if (!a.exportWindow.listRead()) return ExitError;
    if (const auto status = readSources(a, args, 1)) return *status;
    const std::optional<std::string> report =
        args.count(REPORT_OPTION.name) != 0 ? std::optional(args.value(REPORT_OPTION.name)) : std::nullopt;
    switch (a.Abgleich_ButtonClick(report)) {
        case app::Comparison::InStep:
            return 0;
        case app::Comparison::Differs:
            // Not an error: the summary says what differs.
            complain(a.exportWindow.Feedback_1.text);
            return ExitStopped;
        case app::Comparison::Failed:
            break;
    }
    return ExitError;
}

int analyse(app::Application& a, const cli::Arguments& args) {
    // Exit 0 only for a list read whole: what was not read has been reported.
    return readExport(a.exportWindow, args.operands[0]) && a.exportWindow.readLosses() == 0 ? 0 : ExitError;
}

int importFile(app::Application& a, const cli::Arguments& args) { return importSources(a, args, false); }
int sheet(app::Application& a, const cli::Arguments& args) { return importSources(a, args, true); }

model::Form& mainWindow(app::Application& a) { return a.main; }
model::Form& newSourceWindow(app::Application& a) { return a.newSource; }
model::Form& exportWindow(app::Application& a) { return a.exportWindow; }

const Subcommand SUBCOMMANDS[] = {
    {"new-source", {"AUSGABE"}, false, true, false, {}, text::FileKind::StlSource, newSourceWindow, newSource},
    {"import", {"AUSGABE", "QUELLE"}, true, true, false, {}, text::FileKind::AlarmList, mainWindow, importFile},
    {"tia-sheet",
     {"AUSGABE", "QUELLE"},
     true,
     true,
     false,
     {SHEET_HEADER_OPTION},
     text::FileKind::Workbook,
     mainWindow,
     sheet},
    {"export-to-source",
     {"AUSGABE", "EXPORT"},
     false,
     true,
     true,
     {},
     text::FileKind::StlSource,
     exportWindow,
     exportToSource},
    {"analyse", {"EXPORT"}, false, false, false, {}, text::FileKind::Other, exportWindow, analyse},
    {"compare",
     {"LISTE", "QUELLE"},
     true,
     true,
     false,
     {REPORT_OPTION},
     text::FileKind::Other,
     exportWindow,
     compareSources},
};

/// The words before the subcommand may only ask for help or the version.
int generalOption(const std::string& word) {
    const cli::Arguments given = cli::parseArguments({word}, GENERAL_OPTIONS);
    if (given.count("version") != 0) return version();
    if (given.options.empty()) throw cli::UsageError("Unterbefehl fehlt");  // a lone "--"
    return help();
}

/// Checks the operands' count; names the first missing or extra one.
void checkOperands(const Subcommand& sub, const std::vector<std::string>& operands) {
    const std::size_t needed = sub.operands.size();
    if (operands.size() < needed) throw cli::UsageError(std::string(sub.operands[operands.size()]) + " fehlt");
    if (operands.size() > needed && !sub.repeatsLast)
        throw cli::UsageError("überzähliges Argument »" + text::shownName(operands[needed]) + "«");
}

int run(const std::vector<std::string>& words) {
    if (words.empty()) throw cli::UsageError("Unterbefehl fehlt");
    const std::string& command = words[0];
    if (command.size() > 1 && command[0] == '-') return generalOption(command);
    const Subcommand* sub = nullptr;
    for (const Subcommand& s : SUBCOMMANDS)
        if (s.name == command) sub = &s;
    if (!sub) throw cli::UsageError("unbekannter Unterbefehl »" + command + "«");

    std::vector<cli::OptionRule> known = GENERAL_OPTIONS;
    if (sub->fieldOptions) known.insert(known.end(), FIELD_OPTIONS.begin(), FIELD_OPTIONS.end());
    if (sub->picks) known.insert(known.end(), PICK_OPTIONS.begin(), PICK_OPTIONS.end());
    known.insert(known.end(), sub->own.begin(), sub->own.end());
    cli::Arguments args = cli::parseArguments({words.begin() + 1, words.end()}, known);
    if (args.count("help") != 0 || args.count("h") != 0) return help();
    if (args.count("version") != 0) return version();
    checkOperands(*sub, args.operands);
    for (const auto& o : PICK_OPTIONS)
        if (args.count(o.name) > 1) throw cli::UsageError("Option »--" + std::string(o.name) + "« mehrfach angegeben");
    if (sub->name == "tia-sheet") sheetType(args);  // a wrong value is a usage error before anything runs
    if (args.count(REPORT_OPTION.name) > 1) throw cli::UsageError("Option »--report« mehrfach angegeben");

    // An output that is one of the inputs would destroy that input, and one over another kind of
    // this program's files (`import de.AWL en.AWL`, the output name forgotten) a file of its
    // own: refuse before anything runs.
    std::optional<std::string> output;
    std::size_t firstInput = 0;
    if (sub->operands.front() == "AUSGABE") {
        output = args.operands[0];
        firstInput = 1;
    } else if (args.count(REPORT_OPTION.name) != 0) {
        output = args.value(REPORT_OPTION.name);
    }
    if (output) {
        for (std::size_t i = firstInput; i < args.operands.size(); ++i)
            if (platform::systemFileSystem().sameFile(*output, args.operands[i])) {
                complain("Ausgabe »" + text::shownName(*output) + "« ist zugleich eine Eingabe: Abbruch");
                return ExitUsage;
            }
        if (const auto other = app::otherKind(platform::systemFileSystem(), *output, sub->writes)) {
            complain("Ausgabe »" + text::shownName(*output) + "« ist " + *other + ": Abbruch");
            return ExitUsage;
        }
    }

    // Never destroyed: the system takes the tables back at exit, and freeing 100 000 texts
    // one by one first would only cost time. Kept reachable, so leak checkers stay quiet.
    static app::Application* const kept = new app::Application;
    app::Application& a = *kept;
    static ListPrinter printer;
    for (model::Form* form : std::initializer_list<model::Form*>{&a.main, &a.newSource, &a.exportWindow})
        form->ListBox1.addObserver(&printer);
    int status = sub->run(a, args);
    model::Form& window = sub->window(a);
    if (status == ExitError)
        for (const std::string& line : stoppingMessages(window)) complain(line);
    // Exit 0 means that nothing was lost on the way: a loss ends the command with 1.
    // Every window the command drove counts: compare reads in two.
    if (status == 0)
        for (model::Form* form : std::initializer_list<model::Form*>{&a.main, &a.newSource, &a.exportWindow})
            for (const std::string& line : form->losses) {
                complain(line);
                status = ExitError;
            }
    return status == ExitStopped ? ExitError : status;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Linux: the bytes the system gave (a file name need not be UTF-8); Windows: UTF-8.
    const std::vector<std::string> words = platform::commandLineWords(argc, argv);
    platform::binaryStandardStreams();
    int status = ExitUsage;
    try {
        status = run(words);
    } catch (const cli::UsageError& e) {
        status = usageError(e.what());
    } catch (const text::FileError& e) {
        complain(e.what());
    } catch (const std::exception& e) {
        complain(e.what());
    }
    if (const auto failure = out.finish()) {
        complain("Standardausgabe: " + *failure);
        status = ExitUsage;
    }
    return status;
}
