// SPDX-License-Identifier: GPL-3.0-or-later
// The STL alarm source reader of the main window fed a whole file, read twice, then the
// import-file writer on what it built.

#include <cstdint>
#include <string>
#include <vector>

#include "app/velkamorin.h"
#include "fuzzutil.h"
#include "model/tables.h"

namespace {

using fuzzutil::check;

const std::string READ_FAILED = "AWL-Quelle lesen mit Fehler beendet";

// The tables hold 10000 rows: built once, and brought back to their start state before
// each input, so that a finding reproduces from its file.
model::SharedData& shared() {
    static model::SharedData d;
    return d;
}

fuzzutil::MemoryFileSystem& files() {
    static fuzzutil::MemoryFileSystem fs;
    return fs;
}

/// What one read leaves behind, to compare a second read of the same file with.
struct Outcome {
    bool valid = false;
    std::int32_t count = 0;
    std::int32_t languages = 0;
    std::int32_t rows = 0;
    std::string feedback;
    std::vector<std::string> messages;  ///< the lines the read appended
    std::vector<std::string> fields;
    std::vector<std::pair<std::int32_t, std::string>> bits;  ///< MNR and TEXT of the read rows
};

Outcome readSource(app::Velkamorin& w) {
    model::SharedData& d = shared();
    const std::size_t before = w.ListBox1.lines().size();
    w.LeseAWLQuelle_ButtonClick();
    Outcome o;
    o.valid = d.RAM_VALID;
    o.count = d.AWL_ANZ;
    o.languages = d.RAM.SPRACHE_CNT;
    o.rows = d.RAM.Z_CNT;
    o.feedback = w.Feedback_1.text;
    o.messages.assign(w.ListBox1.lines().begin() + static_cast<std::ptrdiff_t>(before), w.ListBox1.lines().end());
    for (const model::EditField* f :
         {&w.Meldeklasse_Edit, &w.MeldeAnzahl_Edit, &w.Sprache_Edit, &w.Edit_Meldenummer, &w.Edit_Triggervariable,
          &w.TriggerBitNr_Edit, &w.TriggerDB_Nr_Edit, &w.QuittiervariableLesen_Edit, &w.QuittierbitLesenNr_Edit,
          &w.QuittierbitSchreiben_Edit})
        o.fields.push_back(f->text());
    o.fields.push_back(std::string(w.Ack_hmi_Checkbox ? "hmi" : "") + (w.Ack_plc_Checkbox ? "plc" : ""));
    if (d.AWL_ANZ >= 1 && d.AWL_ANZ <= model::DSET_MAX)
        for (std::int32_t I = 1; I <= d.AWL_ANZ; ++I) {
            const model::AWL_SET_TYPE& a = d.AWL[static_cast<std::size_t>(I)];
            o.bits.emplace_back(a.MNR, a.TEXT);
        }
    return o;
}

void checkTables(const app::Velkamorin& w) {
    const model::SharedData& d = shared();
    const model::WCC_RAM_TYPE& RAM = d.RAM;
    check(RAM.SPRACHE_CNT >= 0 && RAM.SPRACHE_CNT <= model::LANG_MAX, "RAM.SPRACHE_CNT in 0..LANG_MAX");
    for (std::int32_t J = 1; J <= model::LANG_MAX; ++J)
        check((J <= RAM.SPRACHE_CNT) == !RAM.HEADLINE[static_cast<std::size_t>(J)].SPRACHE.empty(),
              "the language slots 1..SPRACHE_CNT are the named ones");
    check(RAM.Z_CNT >= 0 && RAM.Z_CNT <= model::DSET_MAX, "RAM.Z_CNT in 0..DSET_MAX");

    if (!d.RAM_VALID) {
        check(d.AWL_ANZ == 0, "a failed read leaves AWL_ANZ 0");
        check(w.Feedback_1.text == READ_FAILED, "a failed read says so");
        return;
    }
    check(d.AWL_ANZ >= 1 && d.AWL_ANZ <= model::DSET_MAX, "RAM_VALID implies AWL_ANZ in 1..DSET_MAX");
    check(w.Feedback_1.text == "AWL-Quelle gelesen : " + std::to_string(d.AWL_ANZ) + " Meldungen",
          "a successful read reports its count");

    std::int32_t J = 1;
    while (J <= RAM.SPRACHE_CNT && RAM.HEADLINE[static_cast<std::size_t>(J)].SPRACHE != w.Sprache_Edit.text()) ++J;
    check(J <= RAM.SPRACHE_CNT, "the language of the source has a slot");

    // Each alarm is a bit of the block, in the order of the block, within the list's bits; its
    // alarm number has the two bytes of its 16-bit word swapped, and it lands in the row of
    // that number. The rows no alarm reaches are gaps.
    std::int32_t previous = -1;
    for (std::int32_t I = 1; I <= d.AWL_ANZ; ++I) {
        const model::AWL_SET_TYPE& a = d.AWL[static_cast<std::size_t>(I)];
        const std::int32_t k = 8 * a.BYTE_NR + a.BIT_NR;
        check(a.BIT_NR >= 0 && a.BIT_NR < 8 && k > previous, "the alarms are bits of the block in its order");
        check(k < model::DSET_MAX, "an alarm's bit lies within the list's bits");
        previous = k;
        check(a.MNR == fuzzutil::wrap(std::int64_t{d.MELDENUMMER_STRT} + (k ^ 8)), "MNR = first + (bit xor 8)");
        check(fuzzutil::trimmed(a.TEXT).size() == a.TEXT.size(), "an alarm text is trimmed");
        check(a.TEXT.find('\0') == std::string::npos, "no alarm text holds a NUL");
        const std::int32_t IDX = (k ^ 8) + 1;
        if (IDX > model::DSET_MAX) continue;
        const model::DSET_TYPE& z = RAM.Z[static_cast<std::size_t>(IDX)];
        check(z.MELDENR == a.MNR && z.SPRACHE[static_cast<std::size_t>(J)].TXT == a.TEXT,
              "each read bit is in its row of the alarm list");
        check(z.TRIGGERVAR == w.Edit_Triggervariable.text(), "the row carries the trigger tag");
        check(RAM.Z_CNT >= IDX, "Z_CNT covers every placed row");
    }
}

/// The import file: byte-order mark, UTF-16 with every surrogate in its pair (it carries every
/// character of the texts), the five header lines and one line per alarm.
void checkImportFile(const app::Velkamorin& w) {
    const model::SharedData& d = shared();
    const std::string& f = files().saved;
    check(f.size() >= 2 && f[0] == '\xFF' && f[1] == '\xFE', "import file starts with the byte-order mark");
    check(f.size() % 2 == 0, "import file is made of 16-bit units");
    std::int32_t lines = 0;
    const auto unit = [&](std::size_t i) {
        return static_cast<unsigned>(static_cast<unsigned char>(f[i])) |
               static_cast<unsigned>(static_cast<unsigned char>(f[i + 1])) << 8;
    };
    for (std::size_t i = 2; i + 1 < f.size(); i += 2) {
        const unsigned u = unit(i);
        if (u >= 0xD800 && u < 0xDC00) {
            check(i + 3 < f.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000,
                  "every surrogate of the import file is in its pair");
            i += 2;
            continue;
        }
        check(u < 0xDC00 || u >= 0xE000, "every surrogate of the import file is in its pair");
        if (u == '\n' && i >= 4 && unit(i - 2) == '\r') ++lines;
    }
    // Texts come from lines of the source, so they hold no line end of their own; a bit that
    // is no alarm has no line.
    std::int32_t rows = 0;
    for (std::int32_t I = 1; I <= d.MELDEANZAHL && I <= model::DSET_MAX; ++I)
        if (d.RAM.Z[static_cast<std::size_t>(I)].MELDENR != 0) ++rows;
    check(lines == 5 + rows, "import file has the header and one line per alarm");
    check(f.size() >= 6 && f.compare(f.size() - 4, 4, std::string("\r\0\n\0", 4)) == 0, "import file ends with CR LF");
    check(w.Feedback_1.text == "WinCCflexible Import-Datei: " + std::to_string(rows) + " Meldungen geschrieben",
          "the writer reports the lines it wrote");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    model::SharedData& d = shared();
    fuzzutil::resetShared(d);
    fuzzutil::MemoryFileSystem& fs = files();
    fs.serve(fuzzutil::bytesOf(data, size));
    fs.clearSaved();

    // A fresh window each time, as after a start.
    app::Velkamorin w(d, fs);
    w.AWL_Quelle_Name_Edit.setText("quelle.awl");

    const Outcome first = readSource(w);
    checkTables(w);

    // The same file again gives the same result and leaves the alarm list as it was.
    const Outcome second = readSource(w);
    checkTables(w);
    check(second.valid == first.valid && second.count == first.count, "a second read gives the same result");
    check(second.languages == first.languages && second.rows == first.rows,
          "a second read leaves the alarm list as it was");
    check(second.feedback == first.feedback && second.messages == first.messages, "a second read reports the same");
    check(second.fields == first.fields, "a second read fills the same fields");
    check(second.bits == first.bits, "a second read gives the same bits");

    if (!d.RAM_VALID) return 0;
    w.WinFlex_AlarmsName_Edit.setText("import.txt");
    fs.clearSaved();
    try {
        w.Schreibe_WinCCF_ButtonClick();
    } catch (const text::FileError&) {
        // The memory file system is full: a file error, reported by the caller.
        check(!fs.committed, "a failed write saves nothing");
        return 0;
    }
    if (fs.committed)
        checkImportFile(w);
    else
        check(w.Feedback_1.colour == model::FieldColour::Red, "a refused write reports an error");
    return 0;
}
