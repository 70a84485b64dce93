// SPDX-License-Identifier: GPL-3.0-or-later
// The STL road at full capacity: read a 10000-alarm source and write its import file,
// against a baseline that only converts the same bytes with iconv(3) and writes a file of
// the import file's size.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/velkamorin.h"
#include "stlsource/writer.h"

namespace {

struct Files {
    std::filesystem::path dir;
    std::string source;
    std::string output;
    std::string sourceBytes;

    Files() {
        dir = std::filesystem::temp_directory_path() / ("velkamorin-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        source = (dir / "Alarme.AWL").string();
        output = (dir / "Alarme.csv").string();
        stlsource::SourceValues v{"92", "Alarms", "10000", "de-DE", "1", "PT_Störmeldungen  1", "0", true,
                            "PT_Quittierung-OP  1", "0", true, "10000", true};
        // 60 characters with umlauts per alarm text.
        const stlsource::CommentRule rule = [](std::int32_t E) {
            std::string t = " Störung Förderband " + std::to_string(E) + " Überlast Kühlwasser Ölstand ";
            while (t.size() < 66) t += "ä";
            return t;
        };
        text::BufferedWriter out(text::systemFileSystem().create(source));
        stlsource::writeSource(out, v, rule);
        out.close();
        std::ifstream in(source, std::ios::binary);
        sourceBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ~Files() { std::filesystem::remove_all(dir); }
};

Files& files() {
    static Files f;
    return f;
}

void StlRoad(benchmark::State& state) {
    Files& f = files();
    model::SharedData shared;
    app::Velkamorin w(shared);
    w.AWL_Quelle_Name_Edit.setText(f.source);
    w.WinFlex_AlarmsName_Edit.setText(f.output);
    for (auto _ : state) {
        w.LeseAWLQuelle_ButtonClick();
        w.Schreibe_WinCCF_ButtonClick();
        if (!shared.RAM_VALID) state.SkipWithError("reading failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(f.sourceBytes.size()));
    state.counters["import_bytes"] = static_cast<double>(std::filesystem::file_size(f.output));
}
BENCHMARK(StlRoad)->Unit(benchmark::kMillisecond);

void IconvBaseline(benchmark::State& state) {
    Files& f = files();
    // The import file's size, made once by the road itself.
    {
        model::SharedData shared;
        app::Velkamorin w(shared);
        w.AWL_Quelle_Name_Edit.setText(f.source);
        w.WinFlex_AlarmsName_Edit.setText(f.output);
        w.LeseAWLQuelle_ButtonClick();
        w.Schreibe_WinCCF_ButtonClick();
    }
    const auto importSize = static_cast<std::size_t>(std::filesystem::file_size(f.output));
    const std::string target = (f.dir / "baseline.bin").string();
    std::vector<char> converted(f.sourceBytes.size() * 2 + 16);
    for (auto _ : state) {
        // Read the source bytes from the file, as the road does.
        std::ifstream in(f.source, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        iconv_t cd = ::iconv_open("UTF-16LE", "CP1252");
        char* inp = bytes.data();
        std::size_t inLeft = bytes.size();
        char* outp = converted.data();
        std::size_t outLeft = converted.size();
        ::iconv(cd, &inp, &inLeft, &outp, &outLeft);
        ::iconv_close(cd);
        benchmark::DoNotOptimize(converted.data());
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::size_t left = importSize;
        while (left > 0) {
            const std::size_t n = std::min(left, converted.size());
            if (::write(fd, converted.data(), n) < 0) break;
            left -= n;
        }
        ::fsync(fd);
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(f.sourceBytes.size()));
}
BENCHMARK(IconvBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
