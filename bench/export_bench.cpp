// SPDX-License-Identifier: GPL-3.0-or-later
// Export window at full capacity: 10000 alarm lines, 10 languages, 80-character texts
// with umlauts. Reading, analysing and generating is measured against a baseline that only
// converts the same file bytes with iconv(3) and writes an output of the generated size.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "exportfile/wcclesenform.h"
#include "text/stringc.h"
#include "text/textfile.h"

namespace {

namespace fs = std::filesystem;

constexpr int ALARMS = 10000;
const char* const LANGS[] = {"de-DE", "en-US", "fr-FR", "it-IT", "es-ES", "nl-NL", "sv-SE", "da-DK", "pl-PL", "cs-CZ"};

/// 80 characters (not bytes) of alarm text.
std::string alarmText(int nr, const char* lang) {
    std::string t = std::string("Störung Förderband Ü") + std::to_string(nr) + " " + lang + " Motorschutz ausgelöst: ";
    std::size_t chars = 0;
    for (const unsigned char c : t) chars += (c & 0xC0) != 0x80;
    for (const char* fill = "äöüßÄÖÜ"; chars < 80; ++chars) {
        const std::size_t at = (chars % 7) * 2;
        t.append(fill + at, 2);
    }
    return t;
}

std::string exportFileBytes() {
    std::string header =
        "//Meldetyp\tMeldenummer\tMeldeklasse\tTrigger-Variable\tBitnummer Trigger-Variable\t"
        "Quittiervariable Lesen\tBit Quittiervariable Lesen\tQuittiervariable Schreiben\t"
        "Bit Quittiervariable Schreiben\tMeldegruppe\tProtokolliert";
    for (const char* l : LANGS) header += std::string("\tText[") + l + "]";
    std::string out = text::UTF8TOMS16BOM();
    const auto line = [&out](const std::string& s) { out += text::UTF8TOMS16STRING(s + "\r\n"); };
    line("// WinCC flexible 2008 SP1 Advanced K 1.3 SP 1 HF 3 (1.02.03)");
    line("// Exportdatei");
    line("// (Datum)");
    line("// @V1.0.0");
    line(header);
    for (int n = 1; n <= ALARMS; ++n) {
        const std::string nr = std::to_string(n);
        std::string l = "\"D\"\t\"" + nr + "\"\t\"Alarms\"\t\"PT_Störmeldungen\"\t\"" + std::to_string(n - 1) +
                        "\"\t\"PT_Quittierung\"\t\"" + std::to_string(n - 1) + "\"\t\"PT_Störmeldungen\"\t\"" +
                        std::to_string(n - 1 + ALARMS) + "\"\t\t\"0\"";
        for (const char* lang : LANGS) l += std::string("\t\"") + lang + "=" + alarmText(n, lang) + "\"";
        line(l);
    }
    return out;
}

/// The export file in a temporary folder, and the size of the source generated from it.
struct Setup {
    fs::path dir;
    std::string exportPath;
    std::string sourcePath;
    std::string baselinePath;
    std::size_t exportSize = 0;
    std::size_t sourceSize = 0;

    Setup() {
        std::string tmpl = (fs::temp_directory_path() / "velkamorin_bench_XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp");
        dir = tmpl;
        exportPath = (dir / "Export.txt").string();
        sourcePath = (dir / "Quelle.AWL").string();
        baselinePath = (dir / "Baseline.out").string();
        const std::string bytes = exportFileBytes();
        exportSize = bytes.size();
        std::ofstream(exportPath, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ~Setup() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

/// One complete run of the export window: read, analyse, suggest, pick a language, generate.
void runWindow(exportfile::WccLesenForm& w, const Setup& s) {
    w.WinFlex_AlarmsName_Edit.setText(s.exportPath);
    w.WinFlex_lesen_ButtonClick();
    w.Land_openCombo_OnClick();
    w.Land_ComboBox.itemIndex = 3;
    w.Land_ComboBox_OnCloseUp();
    w.AWL_Name_Edit.setText(s.sourcePath);
    w.AWL_Gen_Strt_ButtonClick();
}

void BM_ExportReadAnalyseGenerate(benchmark::State& state) {
    Setup& s = setup();
    model::SharedData shared;
    auto w = std::make_unique<exportfile::WccLesenForm>(shared);
    runWindow(*w, s);
    if (w->Feedback_1.text != "AWL-Quelle erzeugt") {
        state.SkipWithError(("unexpected result: " + w->Feedback_1.text).c_str());
        return;
    }
    s.sourceSize = fs::file_size(s.sourcePath);
    for (auto _ : state) {
        // Cold, as a process meets it: fresh tables and a fresh window every time.
        model::SharedData fresh;
        exportfile::WccLesenForm cold(fresh);
        runWindow(cold, s);
        benchmark::DoNotOptimize(cold.MELDEANZAHL);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(s.exportSize));
    state.counters["source_bytes"] = static_cast<double>(s.sourceSize);
}

/// Reads the file with read(2) in 64 KiB blocks, converts them from UTF-16LE to UTF-8 with
/// iconv and saves an output of the generated source's size the same way the generator saves.
void BM_IconvBaseline(benchmark::State& state) {
    Setup& s = setup();
    if (s.sourceSize == 0) {
        model::SharedData shared;
        auto w = std::make_unique<exportfile::WccLesenForm>(shared);
        runWindow(*w, s);
        s.sourceSize = fs::file_size(s.sourcePath);
    }
    const std::string output(s.sourceSize, 'x');
    std::vector<char> in(1 << 16);
    std::vector<char> out(in.size() * 2);
    for (auto _ : state) {
        const int fd = ::open(s.exportPath.c_str(), O_RDONLY);
        iconv_t cd = ::iconv_open("UTF-8", "UTF-16LE");
        for (ssize_t r; (r = ::read(fd, in.data(), in.size())) > 0;) {
            char* src = in.data();
            auto srcLeft = static_cast<std::size_t>(r);
            char* dst = out.data();
            std::size_t dstLeft = out.size();
            ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
            benchmark::DoNotOptimize(out.data());
        }
        ::iconv_close(cd);
        ::close(fd);
        text::BufferedWriter wr(platform::systemFileSystem().create(s.baselinePath));
        wr.write(output);
        wr.close();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(s.exportSize));
}

}  // namespace

BENCHMARK(BM_ExportReadAnalyseGenerate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconvBaseline)->Unit(benchmark::kMillisecond);
