// SPDX-License-Identifier: GPL-3.0-or-later
// velkamorin-cli: the windows' operations without the windows, for scripts and builds.
// Each subcommand runs the form model of its window as a user would, so every message,
// correction and output byte is the window's own.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <functional>
#include <iterator>
#include <map>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "cli/arguments.h"
#include "cli/streams.h"
#include "platform/errortexts.h"
#include "platform/files.h"
#include "platform/process.h"
#include "stlsource/reader.h"
#include "stlsource/writer.h"
#include "text/encoding.h"
#include "text/stringc.h"
#include "text/textfile.h"

namespace {

constexpr int ExitError = 1;
constexpr int ExitUsage = 2;
/// Exit 1 whose reason was said already.
constexpr int ExitStopped = -1;

constexpr std::string_view PROGRAM = "velkamorin-cli";

/// The words after a file name "-", in every help.
const char* const STREAMS_TEXT =
    "»-« als Dateiname: die Standardeingabe, wo ein Befehl eine Alarmliste oder AWL-Quelle liest,\n"
    "die Standardausgabe, wo er seine Ausgabedatei schreibt (die Meldungen gehen dann auf die\n"
    "Standardfehlerausgabe). Eine Datei namens »-« als ./- angeben.\n";

const char* const EXIT_TEXT =
    "Exit-Status: 0 Erfolg, nichts verloren; 1 Fehlermeldung der Operation oder etwas der Eingabe\n"
    "nicht übernommen; 2 Aufruf- oder Dateifehler.\n";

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
    /// The German description of the first failure so far, if any.
    std::optional<std::string> failure() const {
        if (err_ == 0) return std::nullopt;
        return platform::errnoText(err_);
    }
    /// Flushes; the first failure, unless it was told already.
    std::optional<std::string> finish() {
        flush();
        if (std::ferror(stdout)) failed();
        return told_ ? std::nullopt : failure();
    }
    /// A file written to standard output: all of it now, or the file error of a save.
    void file(const std::string& bytes) {
        write(bytes);
        flush();
        if (const auto why = failure()) {
            told_ = true;
            throw text::FileError("Standardausgabe: " + *why);
        }
    }

private:
    void failed() {
        if (err_ == 0) err_ = errno != 0 ? errno : EIO;
    }
    int err_ = 0;
    bool told_ = false;
};

Output out;

/// One line on standard error, after what standard output already holds. A line break that
/// a message still holds starts a line of its own, marked as ours like every other.
void complain(const std::string& what) {
    out.flush();
    std::string line;
    for (std::size_t from = 0;;) {
        const std::size_t end = what.find('\n', from);
        line += PROGRAM;
        line += ": ";
        line.append(what, from, end == std::string::npos ? std::string::npos : end - from);
        line += '\n';
        if (end == std::string::npos) break;
        from = end + 1;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
}

/// Where the lines of the windows' message lists go: each to standard output as it is
/// appended; to standard error when the command's output file is standard output; with
/// --quiet only the errors and losses, and at the end the command's final line.
class ListPrinter {
public:
    bool quiet = false;
    bool toStandardError = false;

    void follow(model::Form& form) {
        watches_.push_back(std::make_unique<Watch>(*this, form));
        form.ListBox1.addObserver(watches_.back().get());
    }
    /// Decides on the line appended last: a form files an error or a loss only after it has
    /// appended its line, so the line is judged when the next one comes, or at the end.
    void settle() {
        if (!pending_) return;
        const Pending p = std::move(*pending_);
        pending_.reset();
        if (p.form->errors.size() > p.errors || p.form->losses.size() > p.losses) print(p.line);
    }
    /// The window's latest status, when --quiet held it back.
    void finalLine(const model::Form& window) {
        settle();
        const std::string& last = window.Feedback_1.text;
        if (quiet && !last.empty() && last != printed_) print(last);
    }

private:
    struct Pending {
        const model::Form* form;
        std::string line;
        std::size_t errors;
        std::size_t losses;
    };
    class Watch final : public model::MessageList::Observer {
    public:
        Watch(ListPrinter& p, const model::Form& f) : printer_(p), form_(f) {}
        void appended(const std::string& line) override { printer_.appended(form_, line); }
        void cleared() override {}

    private:
        ListPrinter& printer_;
        const model::Form& form_;
    };

    void appended(const model::Form& form, const std::string& line) {
        settle();
        if (!quiet) {
            print(line);
            return;
        }
        pending_ = Pending{&form, line, form.errors.size(), form.losses.size()};
    }
    void print(const std::string& line) {
        printed_ = line;
        if (toStandardError)
            complain(line);
        else
            out.line(line);
    }

    std::vector<std::unique_ptr<Watch>> watches_;
    std::optional<Pending> pending_;
    std::string printed_;
};

ListPrinter printer;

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

/// What may stand before the subcommand: a question to the program itself.
const std::vector<cli::OptionRule> GENERAL_OPTIONS = {
    {"help", false, {}, "zeigt die Hilfe, hinter einem Befehl die des Befehls"},
    {"h"},
    {"version", false, {}, "zeigt Version, Copyright und Lizenz"}};

/// What every subcommand takes besides.
const cli::OptionRule QUIET_OPTION = {"quiet", false, {}, "gibt nur Fehler, Verluste und die letzte Zeile aus"};

const std::vector<cli::OptionRule> FIELD_OPTIONS = {
    {"first", true, "TEXT", "Meldenummer (Anfang)"},
    {"count", true, "TEXT", "Anzahl Meldungen"},
    {"class", true, "TEXT", "Meldeklasse"},
    {"language", true, "TEXT", "Sprache"},
    {"trigger-tag", true, "TEXT", "Triggervariable"},
    {"trigger-bit", true, "TEXT", "Bitnummer (Start) der Triggervariablen"},
    {"db", true, "TEXT", "DB-Nr der Triggervariablen"},
    {"ack-db", true, "TEXT", "DB-Nr der Quittiervariablen"},
    {"ack-read-tag", true, "TEXT", "Quittiervariable lesen"},
    {"ack-read-bit", true, "TEXT", "Bitnummer (Start) der Quittiervariablen lesen"},
    {"ack-write-bit", true, "TEXT", "Bitnummer (Start) der Quittiervariablen schreiben"},
    {"ack-hmi", false, {}, "Quittieren aus HMI ein"},
    {"no-ack-hmi", false, {}, "Quittieren aus HMI aus"},
    {"ack-plc", false, {}, "Quittieren aus AG ein"},
    {"no-ack-plc", false, {}, "Quittieren aus AG aus"}};

const std::vector<cli::OptionRule> PICK_OPTIONS = {
    {"pick-trigger", true, "NAME|N", "wählt die Triggervariable (Name oder Nummer 1..n)"},
    {"pick-language", true, "CODE|N", "wählt die Sprache (Code oder Nummer 1..n)"}};

/// tia-sheet's choice of the text columns' header, as the save dialog's file type.
const cli::OptionRule SHEET_HEADER_OPTION = {"tia-header", true, "event|alarm",
                                             "event (Vorgabe): Textspalten »Event text [xx-XX], Alarm text« wie die\n"
                                             "aktuelle TIA-Portal-Hilfe; alarm: »Alarm text [xx-XX], Alarm text« wie\n"
                                             "ältere Exporte bis V15.1; gelesen werden beide"};
/// compare's table of the differences.
const cli::OptionRule REPORT_OPTION = {"report", true, "DATEI",
                                       "schreibt die Unterschiede auch als Tabelle (CSV, Trennzeichen ;)"};
/// The encoding a generated source is written in: the entry of the window's choice.
const cli::OptionRule ENCODING_OPTION = {
    "encoding", true, "windows-1252|utf-8",
    "Kodierung der AWL-Quelle: Windows-1252 (Vorgabe, STEP 7) oder\nUTF-8 mit Byte-Order-Mark (TIA Portal)"};

/// The entry of the encoding choice that --encoding names (in any letter case); nothing when
/// it is not given, a usage error for any other value.
std::optional<int> encodingEntry(const cli::Arguments& args) {
    if (args.count(ENCODING_OPTION.name) == 0) return std::nullopt;
    if (args.count(ENCODING_OPTION.name) > 1) throw cli::UsageError("Option »--encoding« mehrfach angegeben");
    std::string value = args.value(ENCODING_OPTION.name);
    for (char& c : value)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (std::size_t i = 0; i < std::size(stlsource::SOURCE_ENCODINGS); ++i)
        if (stlsource::SOURCE_ENCODINGS[i].option == value) return static_cast<int>(i);
    throw cli::UsageError("--encoding »" + args.value(ENCODING_OPTION.name) + "«: erlaubt sind windows-1252 und utf-8");
}

/// Takes the encoding --encoding names in the window's choice, as a pick in its list.
void chooseEncoding(const cli::Arguments& args, model::PickList& choice, const std::function<void()>& closeUp) {
    const std::optional<int> entry = encodingEntry(args);
    if (!entry) return;
    choice.itemIndex = *entry;
    closeUp();
}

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
    throw cli::UsageError("--tia-header »" + text::shownName(value) + "«: erlaubt sind event und alarm");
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
    /// Its line in the general help, and the text its own help adds ("\n" between lines).
    std::string_view summary = {};
    std::string_view details = {};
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
        // Values as typed, quoted where they hold a line break or another control character,
        // as file names are: the message stays one line.
        std::string line =
            "--" + name + (value.empty() ? "" : " " + text::shownName(value)) + ": " + form.Feedback_1.text;
        std::string corrected;
        std::string next;
        for (const auto& [option, target] : w.fields) {
            if (target.field->text() == textsBefore[option]) continue;
            const std::string now = text::shownName(target.field->text());
            corrected += (corrected.empty() ? "" : ", ") + ("--" + option + " " + now);
            next = option == name ? "mit »--" + option + " " + now + "« weiter"
                                  : "»--" + option + " " + now + "« vor »--" + name + "« angeben";
        }
        if (!corrected.empty()) line += "; korrigiert: " + corrected + "; " + next;
        return StoppedOption{line};
    }
    return std::nullopt;
}

/// The message that ended an operation with an error (the red feedback line), after the error
/// reports that gave its cause. An operation that ended without a red line said its cause
/// among its errors, which then come last; only where it said none does the latest line of
/// the list stand for it (not a closing line such as "Plausibilitätscheck fertig ----" after them).
std::vector<std::string> stoppingMessages(const model::Form& form) {
    const auto& lines = form.ListBox1.lines();
    const bool red = form.Feedback_1.colour == model::FieldColour::Red && !form.Feedback_1.text.empty();
    const std::string stop = red ? form.Feedback_1.text : std::string();
    std::vector<std::string> said;
    for (const std::string& e : form.errors)
        if (e != stop && std::find(said.begin(), said.end(), e) == said.end()) said.push_back(e);
    if (red)
        said.push_back(stop);
    else if (said.empty())
        said.push_back(lines.empty() ? std::string("Abbruch") : lines.back());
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
    chooseEncoding(args, w.Kodierung_ComboBox, [&w] { w.Kodierung_ComboBox_OnCloseUp(); });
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
        // The block is no value to set afterwards: the source has the one it has.
        if (h.block)
            return h.option + ": »" + text::shownName(source) + "« enthält keinen solchen Baustein, gelesen ist " + now;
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
        if (i == args.operands.size()) {
            // After the last source its texts stand under the language read: another language
            // given there would hold nowhere.
            for (const cli::GivenOption& o : options.first(n)) {
                if (o.name != "language" || languages.count(w.Sprache_Edit.text()) != 0) continue;
                complain("--language " + text::shownName(o.value) +
                         " nach der letzten Quelle wirkt nicht mehr: die Texte sind unter ihrer Sprache gelesen; die "
                         "Option vor die Quelle stellen");
                return ExitStopped;
            }
            break;
        }
        options = options.subspan(n);

        const std::string& source = args.operands[i];
        w.AWL_Quelle_Name_Edit.setText(source);
        a.shared.AWL_FINAME_DEFINED = true;
        if (!w.LeseAWLQuelle_ButtonClick()) {
            // On standard error already when the output goes to standard output.
            if (!printer.toStandardError)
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
        const auto named = [&](const std::string&, const std::vector<model::SaveType>&) {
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

/// The entries a pick may name, with the numbers it may name them by: "1 »A«, 2 »B«".
std::string numbered(const std::vector<std::string>& names) {
    if (names.empty()) return "die Liste ist leer";
    std::string s;
    for (std::size_t i = 0; i < names.size(); ++i)
        s += (i == 0 ? "" : ", ") + std::to_string(i + 1) + " »" + text::shownName(names[i]) + "«";
    return s;
}

/// Picks an entry of a list as the user would: open it, select, close it up.
void pick(model::PickList& list, const std::string& wanted, const char* what, const std::function<void()>& open,
          const std::function<void()>& closeUp) {
    open();
    const auto idx = pickIndex(list, wanted);
    if (!idx) {
        // Entry 0 is the list's "-", which picks nothing.
        const std::vector<std::string> entries(list.items.begin() + (list.items.empty() ? 0 : 1), list.items.end());
        throw cli::UsageError(std::string(what) + " »" + text::shownName(wanted) +
                              "« steht nicht in der Liste; zur Wahl: " + numbered(entries));
    }
    list.itemIndex = *idx;
    closeUp();
}

/// The picks the export window still waits for, each as the option that makes it and the
/// entries to choose from: the command line's words for the window's "zuerst ... wählen".
std::vector<std::string> openPicks(const exportfile::WccLesenForm& w) {
    std::vector<std::string> open;
    const exportfile::WINCCIN& m = w.winccin();
    if (w.SELECTED_TRIGGER < 1) {
        std::vector<std::string> tags;
        for (std::int32_t k = 1; k <= m.TRIGGER.CNT; ++k) tags.push_back(m.TRIGGER.V[k].NAME);
        open.push_back("Triggervariable nicht gewählt: »--pick-trigger N« angeben; zur Wahl: " + numbered(tags));
    }
    // With one language, picking the trigger tag takes it as well.
    if (w.SELECTED_LANG < 1 && (w.SELECTED_TRIGGER >= 1 || m.LANG_CNT != 1)) {
        std::vector<std::string> languages;
        for (std::int32_t j = 1; j <= m.LANG_CNT; ++j) languages.push_back(m.LANG[j].NAME);
        open.push_back("Sprache nicht gewählt: »--pick-language CODE« angeben; zur Wahl: " + numbered(languages));
    }
    return open;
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
    chooseEncoding(args, w.Kodierung_ComboBox, [&w] { w.Kodierung_ComboBox_OnCloseUp(); });
    if (const std::vector<std::string> open = openPicks(w); !open.empty()) {
        for (const std::string& line : open) complain(line);
        return ExitStopped;
    }
    w.AWL_Name_Edit.setText(args.operands[0]);
    w.AWL_DEFINED = true;
    return w.AWL_Gen_Strt_ButtonClick() ? 0 : ExitError;
}

/// Exit status of a comparison that could not be made, as diff and cmp have it; the lines
/// that say why go to standard error (the main window's, where its reading stopped).
constexpr int ExitNotCompared = 2;

/// compare: the list read as the export window reads it, the sources as import reads them,
/// the options into the main window's fields, then "Abgleich mit AWL-Quellen". Exit 0 in
/// step, 1 with differences, 2 when there was nothing to compare or it could not be made.
int compareSources(app::Application& a, const cli::Arguments& args) {
    readExport(a.exportWindow, args.operands[0]);
    const auto notCompared = [](const model::Form& window) {
        if (!printer.toStandardError)
            for (const std::string& line : stoppingMessages(window)) complain(line);
        return ExitNotCompared;
    };
    if (!a.exportWindow.listRead()) return notCompared(a.exportWindow);
    if (readSources(a, args, 1)) return ExitNotCompared;
    const std::optional<std::string> report =
        args.count(REPORT_OPTION.name) != 0 ? std::optional(args.value(REPORT_OPTION.name)) : std::nullopt;
    switch (a.Abgleich_ButtonClick(report)) {
        case app::Comparison::InStep:
            return 0;
        case app::Comparison::Differs:
            // Not an error: the summary says what differs, on standard error once.
            if (!printer.toStandardError) complain(a.exportWindow.Feedback_1.text);
            return ExitStopped;
        case app::Comparison::Failed:
            break;
    }
    return notCompared(a.exportWindow);
}

/// update: the list and the sources read as compare reads them, then "Liste aktualisieren",
/// whose save dialog answers with OUTPUT, an import file or (ending in .xlsx) a sheet.
int updateList(app::Application& a, const cli::Arguments& args) {
    readExport(a.exportWindow, args.operands[1]);
    if (!a.exportWindow.listRead()) return ExitError;
    if (const auto status = readSources(a, args, 2)) return *status;
    const std::string& output = args.operands[0];
    const auto named = [&](const std::string&, const std::vector<model::SaveType>& types) {
        return std::optional<model::SaveChoice>(model::SaveChoice{output, app::saveTypeOfName(types, output)});
    };
    // A class given on the command line is every alarm's; without it each keeps the list's.
    return a.Aktualisieren_ButtonClick(named, args.count("class") != 0) ? 0 : ExitError;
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
    {"new-source",
     {"AUSGABE"},
     false,
     true,
     false,
     {ENCODING_OPTION},
     text::FileKind::StlSource,
     newSourceWindow,
     newSource,
     "erzeugt eine neue, vorbesetzte AWL-Quelle (Fenster \"Erzeuge neue AWLQuelle\")",
     "Schreibt eine AWL-Quelle mit nummerierten Platzhaltertexten nach AUSGABE, mit den Werten der\n"
     "Feldoptionen (Fenster \"Erzeuge neue AWLQuelle\")."},
    {"import",
     {"AUSGABE", "QUELLE"},
     true,
     true,
     false,
     {},
     text::FileKind::AlarmList,
     mainWindow,
     importFile,
     "liest AWL-Quellen (eine je Sprache) und schreibt die WinCC-flexible-Importdatei",
     "Liest jede QUELLE mit \"Lese AWLQuelle\" (eine je Sprache) und schreibt die Importdatei für\n"
     "WinCC flexible nach AUSGABE (\"Import-Datei schreiben\"). Eine Feldoption vor einer QUELLE gilt\n"
     "vor deren Lesen, eine nach der letzten danach."},
    {"tia-sheet",
     {"AUSGABE", "QUELLE"},
     true,
     true,
     false,
     {SHEET_HEADER_OPTION},
     text::FileKind::Workbook,
     mainWindow,
     sheet,
     "wie import, schreibt aber die TIA-Portal-Tabelle DiscreteAlarms (.xlsx)",
     "Wie import, schreibt aber die Meldetabelle für TIA Portal: eine Arbeitsmappe (.xlsx) mit dem\n"
     "Arbeitsblatt DiscreteAlarms, eine Textspalte je Sprache (\"TIA-Tabelle schreiben\")."},
    {"export-to-source",
     {"AUSGABE", "EXPORT"},
     false,
     true,
     true,
     {ENCODING_OPTION},
     text::FileKind::StlSource,
     exportWindow,
     exportToSource,
     "liest eine WinCC-flexible-Exportdatei oder eine TIA-Tabelle und erzeugt daraus eine AWL-Quelle",
     "Liest die Alarmliste EXPORT (Exportdatei von WinCC flexible oder TIA-Tabelle, am Inhalt\n"
     "erkannt) und erzeugt daraus die AWL-Quelle AUSGABE. Hat die Liste mehrere Triggervariablen oder\n"
     "Sprachen, wählen --pick-trigger und --pick-language; die Feldoptionen setzen nur die Texte der\n"
     "Felder."},
    {"analyse",
     {"EXPORT"},
     false,
     false,
     false,
     {},
     text::FileKind::Other,
     exportWindow,
     analyse,
     "liest eine WinCC-flexible-Exportdatei oder eine TIA-Tabelle und zeigt die Analyse",
     "Liest EXPORT wie export-to-source und gibt die Analyse aus: Sprachen, Trigger- und\n"
     "Quittiervariablen mit Meldenummern und Bits. Exit 0, wenn die Liste ganz gelesen wurde und ein\n"
     "Vorschlag möglich ist."},
    {"compare",
     {"LISTE", "QUELLE"},
     true,
     true,
     false,
     {REPORT_OPTION},
     text::FileKind::Other,
     exportWindow,
     compareSources,
     "gleicht eine Alarmliste (Exportdatei oder TIA-Tabelle) mit AWL-Quellen ab",
     "Gleicht die Alarmliste LISTE (wie export-to-source gelesen) mit den AWL-Quellen (wie import\n"
     "gelesen) ab, Meldung für Meldung über Triggervariable und Bit. Feldinfo, Hilfetexte, Meldegruppen\n"
     "und Protokollierung der Liste sind kein Unterschied. Exit 0 in Übereinstimmung, 1 mit\n"
     "Unterschieden, 2 wenn kein Abgleich möglich war (keine Liste, keine Meldung, zwei Meldungen auf\n"
     "einem Triggerbit, Aufruf- oder Dateifehler), wie diff und cmp."},
    {"update",
     {"AUSGABE", "LISTE", "QUELLE"},
     true,
     true,
     false,
     {},
     text::FileKind::AlarmList,
     exportWindow,
     updateList,
     "schreibt eine Alarmliste neu aus AWL-Quellen und behält, was nur das Panel hat",
     "Liest die Alarmliste LISTE und die AWL-Quellen wie compare und schreibt AUSGABE aus den Quellen:\n"
     "eine Importdatei, oder die TIA-Tabelle DiscreteAlarms, wenn AUSGABE auf .xlsx endet (\"Liste\n"
     "aktualisieren\"). Jede Meldung auf derselben Triggervariablen und demselben Bit behält Feldinfo,\n"
     "Hilfe- und Infotexte, Meldegruppe, Protokollierung, Meldeklasse (außer mit --class), Name,\n"
     "weitere Spalten und die Texte der Sprachen ohne Quelle; die ID ist ihre Meldenummer. Meldet, wie\n"
     "viele Meldungen neu, geändert, unverändert und nur in der Liste sind (nicht geschrieben, die\n"
     "erste genannt). Exit 0, wenn alles geschrieben wurde."},
};

/// The subcommand being run, once it is known: a usage error points to its help.
const Subcommand* current = nullptr;

std::string commandNames() {
    std::string s;
    for (const Subcommand& sub : SUBCOMMANDS) s += (s.empty() ? "" : ", ") + std::string(sub.name);
    return s;
}

/// A subcommand's usage line after the program's name, its options as the table gives them.
std::string synopsis(const Subcommand& sub) {
    // Appended piece by piece: GCC 12 takes "literal" + std::string&& for an overlapping copy.
    std::string s(sub.name);
    for (const std::string_view operand : sub.operands) s.append(" ").append(operand);
    if (sub.repeatsLast) s.append(" [").append(sub.operands.back()).append(" ...]");
    std::vector<cli::OptionRule> shown = sub.own;
    if (sub.picks) shown.insert(shown.begin(), PICK_OPTIONS.begin(), PICK_OPTIONS.end());
    for (const cli::OptionRule& o : shown) {
        s.append(" [--").append(o.name);
        if (o.takesValue) s.append(" ").append(o.value.empty() ? "WERT" : o.value);
        s.append("]");
    }
    if (sub.fieldOptions) s += " [Feldoptionen]";
    return s;
}

/// One option of the help: its name and value, its text beside it (below it when the name is
/// long), every line of the text at the same column; `lead` before the text.
std::string optionLine(const cli::OptionRule& o, std::string_view lead = {}) {
    constexpr std::size_t Column = 28;
    std::string line = "  --" + std::string(o.name);
    if (o.takesValue) line += " " + std::string(o.value.empty() ? "WERT" : o.value);
    std::string text(lead);
    text += o.help;
    if (text.empty()) return line + "\n";
    line += line.size() + 2 <= Column ? std::string(Column - line.size(), ' ') : "\n" + std::string(Column, ' ');
    for (std::size_t pos = 0;;) {
        const std::size_t end = text.find('\n', pos);
        line += text.substr(pos, end - pos) + "\n";
        if (end == std::string::npos) break;
        line += std::string(Column, ' ');
        pos = end + 1;
    }
    return line;
}

std::string fieldOptionsText() {
    std::string s = "Feldoptionen (TEXT wie im Fenster eingegeben, in der angegebenen Reihenfolge):\n";
    for (const cli::OptionRule& o : FIELD_OPTIONS) s += optionLine(o);
    return s + "  Die erste Feldoption, die das Fenster als Fehler meldet, bricht den Befehl ab.\n";
}

std::string generalOptionsText() {
    std::string s = optionLine(QUIET_OPTION);
    for (const cli::OptionRule& o : GENERAL_OPTIONS)
        if (!o.help.empty()) s += optionLine(o);
    return s;
}

int help() {
    std::string s = "Aufruf:\n";
    for (const Subcommand& sub : SUBCOMMANDS) s += "  velkamorin-cli " + synopsis(sub) + "\n";
    s += "  velkamorin-cli BEFEHL --help\n  velkamorin-cli --version\n\nBefehle:\n";
    for (const Subcommand& sub : SUBCOMMANDS) {
        std::string name(sub.name);
        s += "  " + name + std::string(name.size() < 18 ? 18 - name.size() : 1, ' ') + std::string(sub.summary) + "\n";
    }
    s += "\n" + fieldOptionsText() + "\nWeitere Optionen:\n";
    // Each option of one or more commands once, with the commands that take it.
    std::vector<std::pair<cli::OptionRule, std::string>> own;
    for (const Subcommand& sub : SUBCOMMANDS) {
        std::vector<cli::OptionRule> options = sub.own;
        if (sub.picks) options.insert(options.begin(), PICK_OPTIONS.begin(), PICK_OPTIONS.end());
        for (const cli::OptionRule& o : options) {
            const auto known =
                std::find_if(own.begin(), own.end(), [&o](const auto& e) { return e.first.name == o.name; });
            if (known == own.end())
                own.emplace_back(o, std::string(sub.name));
            else
                known->second += ", " + std::string(sub.name);
        }
    }
    for (const auto& [o, commands] : own) s += optionLine(o, "(" + commands + ") ");
    s += generalOptionsText() + "\n" + STREAMS_TEXT + "\n" + EXIT_TEXT;
    out.write(s);
    return 0;
}

/// COMMAND --help: that command's usage and the options it takes.
int commandHelp(const Subcommand& sub) {
    std::string s = "Aufruf: velkamorin-cli " + synopsis(sub) + "\n\n" + std::string(sub.details) + "\n";
    if (sub.fieldOptions) s += "\n" + fieldOptionsText();
    s += "\nOptionen:\n";
    if (sub.picks)
        for (const cli::OptionRule& o : PICK_OPTIONS) s += optionLine(o);
    for (const cli::OptionRule& o : sub.own) s += optionLine(o);
    s += generalOptionsText() + "\n" + STREAMS_TEXT + "\n" + EXIT_TEXT;
    out.write(s);
    return 0;
}

int version() {
    out.line(std::string(PROGRAM) + " " + VELKAMORIN_VERSION);
    out.write("Copyright (C) " VELKAMORIN_COPYRIGHT
              "\n"
              "Lizenz GPLv3+: GNU GPL Version 3 oder neuer <https://gnu.org/licenses/gpl.html>.\n"
              "Dies ist freie Software: Sie dürfen sie verändern und weitergeben.\n"
              "Es gibt KEINE GARANTIE, soweit das Gesetz es zulässt.\n");
    return 0;
}

/// A usage error: the mistake, then where the help is, each line marked as ours.
int usageError(const std::string& mistake) {
    complain(mistake);
    const std::string ask = current != nullptr ? std::string(PROGRAM) + " " + std::string(current->name) + " --help"
                                               : std::string(PROGRAM) + " --help";
    complain("»" + ask + "« zeigt Aufruf und Optionen.");
    return ExitUsage;
}

/// The words before the subcommand may only ask for help or the version.
int generalOption(const std::string& word) {
    const cli::Arguments given = cli::parseArguments({word}, GENERAL_OPTIONS);
    if (given.count("version") != 0) return version();
    if (given.options.empty()) throw cli::UsageError("Unterbefehl fehlt (" + commandNames() + ")");  // a lone "--"
    return help();
}

/// Checks the operands' count; names the first missing or extra one.
void checkOperands(const Subcommand& sub, const std::vector<std::string>& operands) {
    const std::size_t needed = sub.operands.size();
    if (operands.size() < needed) throw cli::UsageError(std::string(sub.operands[operands.size()]) + " fehlt");
    if (operands.size() > needed && !sub.repeatsLast)
        throw cli::UsageError("überzähliges Argument »" + text::shownName(operands[needed]) + "«");
}

/// The system's files with "-" as the standard streams; a file written to standard output
/// goes there whole when its save commits.
cli::StandardStreams& files() {
    static cli::StandardStreams streams(platform::systemFileSystem(),
                                        [](const std::string& bytes) { out.file(bytes); });
    return streams;
}

/// "-" as the output file (operand or --report) becomes standard output, and the message lines
/// make room for it on standard error. Standard input can be read once only.
void takeStreams(const Subcommand& sub, cli::Arguments& args) {
    const std::size_t firstInput = sub.operands.front() == "AUSGABE" ? 1 : 0;
    if (std::count(args.operands.begin() + static_cast<std::ptrdiff_t>(firstInput), args.operands.end(),
                   cli::STREAM_OPERAND) > 1)
        throw cli::UsageError("»-« (Standardeingabe) mehrfach angegeben: sie lässt sich nur einmal lesen");
    if (firstInput == 1 && args.operands[0] == cli::STREAM_OPERAND) {
        args.operands[0] = cli::standardOutputName();
        printer.toStandardError = true;
    }
    for (cli::GivenOption& o : args.options)
        if (o.name == REPORT_OPTION.name && o.value == cli::STREAM_OPERAND) {
            o.value = cli::standardOutputName();
            printer.toStandardError = true;
        }
}

int run(std::vector<std::string> words) {
    // --quiet is every command's: it may stand before the command too, as scripts put it.
    bool quiet = false;
    while (!words.empty() && words.front() == "--" + std::string(QUIET_OPTION.name)) {
        quiet = true;
        words.erase(words.begin());
    }
    if (quiet && !words.empty()) words.insert(words.begin() + 1, "--" + std::string(QUIET_OPTION.name));
    if (words.empty()) throw cli::UsageError("Unterbefehl fehlt (" + commandNames() + ")");
    const std::string& command = words[0];
    if (command.size() > 1 && command[0] == '-') return generalOption(command);
    for (const Subcommand& s : SUBCOMMANDS)
        if (s.name == command) current = &s;
    if (!current)
        throw cli::UsageError("unbekannter Unterbefehl »" + text::shownName(command) + "« (" + commandNames() + ")");
    const Subcommand* const sub = current;

    std::vector<cli::OptionRule> known = GENERAL_OPTIONS;
    known.push_back(QUIET_OPTION);
    if (sub->fieldOptions) known.insert(known.end(), FIELD_OPTIONS.begin(), FIELD_OPTIONS.end());
    if (sub->picks) known.insert(known.end(), PICK_OPTIONS.begin(), PICK_OPTIONS.end());
    known.insert(known.end(), sub->own.begin(), sub->own.end());
    cli::Arguments args = cli::parseArguments({words.begin() + 1, words.end()}, known);
    if (args.count("help") != 0 || args.count("h") != 0) return commandHelp(*sub);
    if (args.count("version") != 0) return version();
    checkOperands(*sub, args.operands);
    for (const auto& o : PICK_OPTIONS)
        if (args.count(o.name) > 1) throw cli::UsageError("Option »--" + std::string(o.name) + "« mehrfach angegeben");
    if (sub->name == "tia-sheet") sheetType(args);  // a wrong value is a usage error before anything runs
    encodingEntry(args);
    if (args.count(REPORT_OPTION.name) > 1) throw cli::UsageError("Option »--report« mehrfach angegeben");
    takeStreams(*sub, args);
    printer.quiet = args.count(QUIET_OPTION.name) != 0;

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
    // update writes a sheet when its name says so, else an import file.
    const text::FileKind writes =
        sub->name == "update" && output && app::namesWorkbook(*output) ? text::FileKind::Workbook : sub->writes;
    if (output && *output != cli::standardOutputName()) {
        for (std::size_t i = firstInput; i < args.operands.size(); ++i)
            if (files().sameFile(*output, args.operands[i])) {
                complain("Ausgabe »" + text::shownName(*output) + "« ist zugleich eine Eingabe: Abbruch");
                return ExitUsage;
            }
        if (const auto other = app::otherKind(files(), *output, writes)) {
            complain("Ausgabe »" + text::shownName(*output) + "« ist " + *other + ": Abbruch");
            return ExitUsage;
        }
    }

    // Never destroyed: the system takes the tables back at exit, and freeing 100 000 texts
    // one by one first would only cost time. Kept reachable, so leak checkers stay quiet.
    static app::Application* const kept = new app::Application(files());
    app::Application& a = *kept;
    for (model::Form* form : std::initializer_list<model::Form*>{&a.main, &a.newSource, &a.exportWindow})
        printer.follow(*form);
    int status = sub->run(a, args);
    model::Form& window = sub->window(a);
    printer.finalLine(window);
    // On standard error already, the lines need no repeating there.
    const bool repeat = !printer.toStandardError;
    if (status == ExitError && repeat)
        for (const std::string& line : stoppingMessages(window)) complain(line);
    // Exit 0 means that nothing was lost on the way: a loss ends the command with 1.
    // Every window the command drove counts: compare reads in two.
    if (status == 0)
        for (model::Form* form : std::initializer_list<model::Form*>{&a.main, &a.newSource, &a.exportWindow})
            for (const std::string& line : form->losses) {
                if (repeat) complain(line);
                status = ExitError;
            }
    return status == ExitStopped ? ExitError : status;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Linux: the bytes the system gave (a file name need not be UTF-8); Windows: UTF-8.
    const std::vector<std::string> words = platform::commandLineWords(argc, argv);
    platform::binaryStandardStreams();
    // A reader of standard output that has gone is a failed write, said at the end (exit 2).
    platform::closedPipesFailWrites();
    int status = ExitUsage;
    try {
        status = run(words);
    } catch (const cli::UsageError& e) {
        status = usageError(e.what());
    } catch (const text::FileError& e) {
        complain(e.what());
    } catch (const std::bad_alloc&) {
        // Said without asking for memory: there may be none.
        std::fflush(stdout);
        static const char OUT_OF_MEMORY[] = "velkamorin-cli: zu wenig Arbeitsspeicher: Abbruch\n";
        std::fwrite(OUT_OF_MEMORY, 1, sizeof OUT_OF_MEMORY - 1, stderr);
    } catch (const std::exception& e) {
        complain(e.what());
    }
    printer.settle();
    if (const auto failure = out.finish()) {
        complain("Standardausgabe: " + *failure);
        status = ExitUsage;
    }
    return status;
}
