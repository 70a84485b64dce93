// velkamorin-cli: the windows' operations without the windows, for scripts and builds.
// Each subcommand runs the form model of its window as a user would, so every message,
// correction and output byte is the window's own.

#include <QCommandLineParser>
#include <QStringList>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "text/stringc.h"

namespace {

constexpr int EXIT_ERROR = 1;
constexpr int EXIT_USAGE = 2;

const char* const USAGE =
    "Aufruf:\n"
    "  velkamorin-cli new-source AUSGABE [Feldoptionen]\n"
    "  velkamorin-cli import AUSGABE QUELLE [QUELLE ...] [Feldoptionen]\n"
    "  velkamorin-cli export-to-source AUSGABE EXPORT [--pick-trigger NAME|N] [--pick-language CODE|N] [Feldoptionen]\n"
    "  velkamorin-cli analyse EXPORT\n"
    "\n"
    "  new-source        erzeugt eine neue, vorbesetzte AWL-Quelle (Fenster \"Erzeuge neue AWLQuelle\")\n"
    "  import            liest AWL-Quellen (eine je Sprache) und schreibt die WinCC-flexible-Importdatei\n"
    "  export-to-source  liest eine WinCC-flexible-Exportdatei und erzeugt daraus eine AWL-Quelle\n"
    "  analyse           liest eine WinCC-flexible-Exportdatei und zeigt die Analyse\n"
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
    "\n"
    "  --pick-trigger NAME|N    wählt die Triggervariable (Name oder Nummer 1..n)\n"
    "  --pick-language CODE|N   wählt die Sprache (Code oder Nummer 1..n)\n"
    "  --help                   zeigt diese Hilfe\n"
    "\n"
    "Exit-Status: 0 Erfolg, 1 Fehlermeldung der Operation, 2 Aufruf- oder Dateifehler.\n";

struct UsageError {};

/// Prints every line the window appends to its message list, as it is appended.
class ListPrinter final : public model::MessageList::Observer {
public:
    void appended(const std::string& line) override {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    void cleared() override {}
};

/// One field option: the field it names and the editing-done handler of the window, if any.
struct FieldTarget {
    model::EditField* field = nullptr;
    std::function<void()> editingDone;
};

/// The field options of one window, and its two check boxes.
struct WindowFields {
    std::map<QString, FieldTarget> fields;
    bool* ackHmi = nullptr;
    bool* ackPlc = nullptr;
};

const char* const FIELD_OPTIONS[] = {"first",        "count",        "class",        "language",
                                     "trigger-tag",  "trigger-bit",  "db",           "ack-db",
                                     "ack-read-tag", "ack-read-bit", "ack-write-bit"};
const char* const FLAG_OPTIONS[] = {"ack-hmi", "no-ack-hmi", "ack-plc", "no-ack-plc"};

template <class W>
WindowFields commonFields(W& w) {
    WindowFields f;
    f.fields["first"] = {&w.Edit_Meldenummer, {}};
    f.fields["count"] = {&w.MeldeAnzahl_Edit, {}};
    f.fields["class"] = {&w.Meldeklasse_Edit, {}};
    f.fields["language"] = {&w.Sprache_Edit, {}};
    f.fields["trigger-tag"] = {&w.Edit_Triggervariable, {}};
    f.fields["trigger-bit"] = {&w.TriggerBitNr_Edit, {}};
    f.fields["db"] = {&w.TriggerDB_Nr_Edit, {}};
    f.fields["ack-db"] = {&w.QuittierDB_Nr_Edit, {}};
    f.fields["ack-read-tag"] = {&w.QuittiervariableLesen_Edit, {}};
    f.fields["ack-read-bit"] = {&w.QuittierbitLesenNr_Edit, {}};
    f.fields["ack-write-bit"] = {&w.QuittierbitSchreiben_Edit, {}};
    f.ackHmi = &w.Ack_hmi_Checkbox;
    f.ackPlc = &w.Ack_plc_Checkbox;
    return f;
}

template <class W>
void withValidation(WindowFields& f, W& w) {
    f.fields["first"].editingDone = [&w] { w.Edit_MeldenummerChange(); };
    f.fields["count"].editingDone = [&w] { w.MeldeAnzahl_EditChange(); };
    f.fields["trigger-bit"].editingDone = [&w] { w.TriggerBitNr_EditChange(); };
    f.fields["ack-read-bit"].editingDone = [&w] { w.TriggerBitNr_EditChange(); };
    f.fields["ack-write-bit"].editingDone = [&w] { w.QuittierbitSchreiben_EditEditingDone(); };
}

/// The options in the order given, with their values.
std::vector<std::pair<QString, QString>> orderedOptions(const QCommandLineParser& p) {
    std::vector<std::pair<QString, QString>> out;
    std::map<QString, int> seen;
    for (const QString& name : p.optionNames()) {
        const QStringList values = p.values(name);
        const int i = seen[name]++;
        out.emplace_back(name, i < values.size() ? values[i] : QString());
    }
    return out;
}

/// Applies the field options as a user would type them and leave the field. Returns false
/// when the feedback line is left red by a handler: an error the user would see before
/// pressing the final button. A later handler that clears the line (a corrected entry
/// followed by other edits) lets the command go on, as the window would.
bool applyFieldOptions(const std::vector<std::pair<QString, QString>>& options, WindowFields& w, model::Form& form) {
    bool redByHandler = false;
    for (const auto& [name, value] : options) {
        const std::string textBefore = form.Feedback_1.text;
        const model::FieldColour colourBefore = form.Feedback_1.colour;
        if (name == "ack-hmi" || name == "no-ack-hmi") {
            *w.ackHmi = name == "ack-hmi";
        } else if (name == "ack-plc" || name == "no-ack-plc") {
            *w.ackPlc = name == "ack-plc";
        } else if (auto it = w.fields.find(name); it != w.fields.end()) {
            it->second.field->setText(value.toStdString());
            if (it->second.editingDone) it->second.editingDone();
        }
        if (form.Feedback_1.text != textBefore || form.Feedback_1.colour != colourBefore)
            redByHandler = form.Feedback_1.colour == model::FieldColour::Red;
    }
    return !redByHandler;
}

bool lastLineIs(const model::Form& form, const std::string& prefix) {
    const auto& lines = form.ListBox1.lines();
    return !lines.empty() && lines.back().rfind(prefix, 0) == 0;
}

/// A pick by name, or by number 1..n; nothing when it names no entry.
std::optional<int> pickIndex(const model::PickList& list, const QString& pick) {
    const std::string wanted = pick.toStdString();
    for (std::size_t i = 1; i < list.items.size(); ++i)
        if (list.items[i] == wanted) return static_cast<int>(i);
    const auto n = text::toInteger(wanted);
    if (n && *n >= 1 && static_cast<std::size_t>(*n) < list.items.size()) return *n;
    return std::nullopt;
}

int newSource(app::Application& a, const QStringList& pos, const std::vector<std::pair<QString, QString>>& opts) {
    if (pos.size() != 1) throw UsageError{};
    auto& w = a.newSource;
    w.AWL_Name_Edit.setText(pos[0].toStdString());
    w.AWL_DEFINED = true;  // a name given on the command line counts as chosen
    WindowFields f = commonFields(w);
    withValidation(f, w);
    if (!applyFieldOptions(opts, f, w)) return EXIT_ERROR;
    w.AWL_Gen_Strt_ButtonClick();
    return lastLineIs(w, "AWL-Quelle erzeugt") ? 0 : EXIT_ERROR;
}

int importSources(app::Application& a, const QStringList& pos, const std::vector<std::pair<QString, QString>>& opts) {
    if (pos.size() < 2) throw UsageError{};
    auto& w = a.main;
    for (qsizetype i = 1; i < pos.size(); ++i) {
        w.AWL_Quelle_Name_Edit.setText(pos[i].toStdString());
        a.shared.AWL_FINAME_DEFINED = true;
        w.LeseAWLQuelle_ButtonClick();
        if (!a.shared.RAM_VALID) return EXIT_ERROR;
    }
    WindowFields f = commonFields(w);
    withValidation(f, w);
    if (!applyFieldOptions(opts, f, w)) return EXIT_ERROR;
    w.WinFlex_AlarmsName_Edit.setText(pos[0].toStdString());
    a.shared.WCC_FINAME_DEFINED = true;
    w.Schreibe_WinCCF_ButtonClick();
    return lastLineIs(w, "WinCCflexible Import-Datei: ") ? 0 : EXIT_ERROR;
}

bool readExport(exportfile::WccLesen& w, const QString& path) {
    w.WinFlex_AlarmsName_Edit.setText(path.toStdString());
    w.WCC_DEFINED = true;
    w.WinFlex_lesen_ButtonClick();
    return w.WINCCIN_().VORSCHLAG_MOEGLICH;
}

int exportToSource(app::Application& a, const QStringList& pos, const QCommandLineParser& parser,
                   const std::vector<std::pair<QString, QString>>& opts) {
    if (pos.size() != 2) throw UsageError{};
    auto& w = a.exportWindow;
    if (!readExport(w, pos[1])) return EXIT_ERROR;
    if (parser.isSet("pick-trigger")) {
        w.Trigger_openCombo_OnClick();
        const auto idx = pickIndex(w.ComboBox1, parser.value("pick-trigger"));
        if (!idx) throw UsageError{};
        w.ComboBox1.itemIndex = *idx;
        w.ComboBox1_OnCloseUp();
    }
    if (parser.isSet("pick-language")) {
        w.Land_openCombo_OnClick();
        const auto idx = pickIndex(w.Land_ComboBox, parser.value("pick-language"));
        if (!idx) throw UsageError{};
        w.Land_ComboBox.itemIndex = *idx;
        w.Land_ComboBox_OnCloseUp();
    }
    WindowFields f = commonFields(w);
    if (!applyFieldOptions(opts, f, w)) return EXIT_ERROR;
    w.AWL_Name_Edit.setText(pos[0].toStdString());
    w.AWL_DEFINED = true;
    w.AWL_Gen_Strt_ButtonClick();
    return lastLineIs(w, "AWL-Quelle erzeugt") ? 0 : EXIT_ERROR;
}

int usage(FILE* to, int status) {
    std::fputs(USAGE, to);
    return status;
}

int run(const QStringList& args) {
    if (args.size() < 2) return usage(stderr, EXIT_USAGE);
    const QString command = args[1];
    if (command == "--help" || command == "-h") return usage(stdout, 0);
    const bool fieldsAllowed = command == "new-source" || command == "import" || command == "export-to-source";
    if (!fieldsAllowed && command != "analyse") return usage(stderr, EXIT_USAGE);

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(QCommandLineOption(QStringList{"help", "h"}));
    if (fieldsAllowed) {
        for (const char* o : FIELD_OPTIONS) parser.addOption(QCommandLineOption(o, QString(), "TEXT"));
        for (const char* o : FLAG_OPTIONS) parser.addOption(QCommandLineOption(o));
    }
    if (command == "export-to-source") {
        parser.addOption(QCommandLineOption("pick-trigger", QString(), "NAME"));
        parser.addOption(QCommandLineOption("pick-language", QString(), "CODE"));
    }
    QStringList rest = args;
    rest.removeAt(1);
    if (!parser.parse(rest)) {
        std::fprintf(stderr, "%s\n", parser.errorText().toLocal8Bit().constData());
        return usage(stderr, EXIT_USAGE);
    }
    if (parser.isSet("help")) return usage(stdout, 0);
    if (command == "export-to-source" &&
        (parser.values("pick-trigger").size() > 1 || parser.values("pick-language").size() > 1))
        return usage(stderr, EXIT_USAGE);

    const QStringList pos = parser.positionalArguments();
    const auto opts = orderedOptions(parser);

    app::Application a;
    ListPrinter printer;
    for (model::Form* form : std::initializer_list<model::Form*>{&a.main, &a.newSource, &a.exportWindow})
        form->ListBox1.addObserver(&printer);
    try {
        if (command == "new-source") return newSource(a, pos, opts);
        if (command == "import") return importSources(a, pos, opts);
        if (command == "export-to-source") return exportToSource(a, pos, parser, opts);
        if (pos.size() != 1) throw UsageError{};
        return readExport(a.exportWindow, pos[0]) ? 0 : EXIT_ERROR;
    } catch (const UsageError&) {
        std::fflush(stdout);
        return usage(stderr, EXIT_USAGE);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromUtf8(argv[i]);
    try {
        const int status = run(args);
        std::fflush(stdout);
        return status;
    } catch (const text::FileError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.what());
        return EXIT_USAGE;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.what());
        return EXIT_USAGE;
    }
}
