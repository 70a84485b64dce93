// SPDX-License-Identifier: GPL-3.0-or-later
// The STL road at full capacity, cold as a process meets it: ten 10000-alarm sources in ten
// languages read into fresh tables and written as one import file, against a baseline that
// reads the same bytes with read(2) in 64 KiB blocks, converts them with iconv(3) and writes
// a file of the import file's size.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/velkamorin.h"
#include "stlsource/writer.h"

namespace {

const char* const LANGS[] = {"de-DE", "en-US", "fr-FR", "it-IT", "es-ES", "nl-NL", "pl-PL", "cs-CZ", "sv-SE", "da-DK"};

struct Files {
    std::filesystem::path dir;
    std::vector<std::string> sources;
    std::string output;
    std::size_t sourceBytes = 0;

    Files() {
        dir = std::filesystem::temp_directory_path() / ("velkamorin-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        output = (dir / "Alarme.csv").string();
        for (const char* lang : LANGS) {
            const std::string source = (dir / (std::string("Alarme_") + lang + ".AWL")).string();
            stlsource::SourceValues v{
                "92", "Alarms", "10000", lang, "1", "PT_Störmeldungen  1", "0", true, "PT_Quittierung-OP  1",
                "0",  true,     "10000", true};
            // 80 characters with umlauts per alarm text.
            const stlsource::CommentRule rule = [lang](std::int32_t E) {
                std::string t = std::string(" ") + lang + " Störung Förderband " + std::to_string(E) +
                                " Überlast Kühlwasser Ölstand ";
                std::size_t chars = 0;
                for (const unsigned char c : t) chars += (c & 0xC0) != 0x80;
                for (; chars < 80; ++chars) t += "ä";
                return t;
            };
            text::BufferedWriter out(platform::systemFileSystem().create(source));
            stlsource::writeSource(out, v, rule);
            out.close();
            sources.push_back(source);
            sourceBytes += std::filesystem::file_size(source);
        }
    }
    ~Files() { std::filesystem::remove_all(dir); }
};

Files& files() {
    static Files f;
    return f;
}

/// Fresh tables, every source read, the import file written: one process's work.
bool importRoad(const Files& f) {
    model::SharedData shared;
    app::Velkamorin w(shared);
    for (const std::string& s : f.sources) {
        w.AWL_Quelle_Name_Edit.setText(s);
        w.LeseAWLQuelle_ButtonClick();
        if (!shared.RAM_VALID) return false;
    }
    w.WinFlex_AlarmsName_Edit.setText(f.output);
    w.Schreibe_WinCCF_ButtonClick();
    return w.Feedback_1.text == "WinCCflexible Import-Datei: 10000 Meldungen geschrieben";
}

void StlRoad(benchmark::State& state) {
    Files& f = files();
    for (auto _ : state) {
        if (!importRoad(f)) state.SkipWithError("import failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(f.sourceBytes));
    state.counters["import_bytes"] = static_cast<double>(std::filesystem::file_size(f.output));
}
BENCHMARK(StlRoad)->Unit(benchmark::kMillisecond);

void IconvBaseline(benchmark::State& state) {
    Files& f = files();
    // The import file's size, made once by the road itself.
    if (!importRoad(f)) {
        state.SkipWithError("import failed");
        return;
    }
    const auto importSize = static_cast<std::size_t>(std::filesystem::file_size(f.output));
    const std::string target = (f.dir / "baseline.bin").string();
    std::vector<char> in(1 << 16);
    std::vector<char> converted(2 * in.size() + 16);
    for (auto _ : state) {
        const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        iconv_t cd = ::iconv_open("UTF-16LE", "CP1252");
        std::size_t written = 0;
        for (const std::string& s : f.sources) {
            const int fd = ::open(s.c_str(), O_RDONLY);
            for (ssize_t r; (r = ::read(fd, in.data(), in.size())) > 0;) {
                char* inp = in.data();
                auto inLeft = static_cast<std::size_t>(r);
                char* outp = converted.data();
                std::size_t outLeft = converted.size();
                ::iconv(cd, &inp, &inLeft, &outp, &outLeft);
                const auto n = static_cast<std::size_t>(outp - converted.data());
                if (written + n <= importSize && ::write(out, converted.data(), n) > 0) written += n;
            }
            ::close(fd);
        }
        ::iconv_close(cd);
        // Up to the import file's size, as the road writes it.
        for (std::size_t n; written < importSize; written += n) {
            n = std::min(importSize - written, converted.size());
            if (::write(out, converted.data(), n) < 0) break;
        }
        ::fsync(out);  // the road saves durably too
        ::close(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(f.sourceBytes));
}
BENCHMARK(IconvBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
