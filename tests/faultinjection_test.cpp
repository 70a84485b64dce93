// SPDX-License-Identifier: GPL-3.0-or-later
// I/O faults injected through the file-system seam: every writer against a disk that
// refuses the file, fills up after any number of bytes or fails to complete the save, and
// both readers against files that cannot be opened or fail in the middle. Each failure must
// arrive as one FileError naming the file, keep the earlier file of that name, leave no
// temporary file and leave the window as the failing step found it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/application.h"
#include "exportfixture.h"
#include "testutil.h"
#include "text/textfile.h"

namespace {

using exportfixture::Alarm;
using model::FieldColour;

/// The real file system with faults on request. Every fault raises the FileError the real
/// one would: the path, ": " and the system's description of the error number.
class FaultyFileSystem final : public text::FileSystem {
public:
    struct Faults {
        int createErr = 0;                      ///< create fails with this error
        std::optional<std::size_t> writeLimit;  ///< writing fails (ENOSPC) beyond this many bytes
        int commitErr = 0;                      ///< completing the save fails with this error
        int openErr = 0;                        ///< opening for reading fails with this error
        std::optional<std::size_t> readLimit;   ///< reading fails (EIO) once this many bytes were read
    };
    static Faults none() { return {}; }
    static Faults atCreate(int err) { return with(&Faults::createErr, err); }
    static Faults afterWriting(std::size_t n) { return with(&Faults::writeLimit, std::optional<std::size_t>(n)); }
    static Faults atCommit(int err) { return with(&Faults::commitErr, err); }
    static Faults atOpen(int err) { return with(&Faults::openErr, err); }
    static Faults afterReading(std::size_t n) { return with(&Faults::readLimit, std::optional<std::size_t>(n)); }

    void arm(const Faults& f) {
        faults = f;
        fired = 0;
    }

    Faults faults;
    int fired = 0;      ///< faults raised since arm()
    int openFiles = 0;  ///< files handed out and not yet closed

    std::unique_ptr<text::InputFile> openRead(const std::string& path) override {
        if (faults.openErr) fail(path, faults.openErr);
        return std::make_unique<Source>(*this, path, text::systemFileSystem().openRead(path));
    }
    std::unique_ptr<text::OutputFile> create(const std::string& path) override {
        if (faults.createErr) fail(path, faults.createErr);
        return std::make_unique<Sink>(*this, path, text::systemFileSystem().create(path));
    }

private:
    template <class T>
    static Faults with(T Faults::*field, T value) {
        Faults f;
        f.*field = value;
        return f;
    }
    [[noreturn]] void fail(const std::string& path, int err) {
        ++fired;
        text::throwFileError(path, err);
    }

    class Sink final : public text::OutputFile {
    public:
        Sink(FaultyFileSystem& fs, std::string path, std::unique_ptr<text::OutputFile> real)
            : fs_(fs), path_(std::move(path)), real_(std::move(real)) {
            ++fs_.openFiles;
        }
        ~Sink() override { --fs_.openFiles; }
        void write(const char* data, std::size_t n) override {
            const auto& limit = fs_.faults.writeLimit;
            if (limit && written_ + n > *limit) {
                // The disk takes what still fits, then is full.
                real_->write(data, *limit - written_);
                written_ = *limit;
                fs_.fail(path_, ENOSPC);
            }
            real_->write(data, n);
            written_ += n;
        }
        void commit() override {
            if (fs_.faults.commitErr) fs_.fail(path_, fs_.faults.commitErr);
            real_->commit();
        }

    private:
        FaultyFileSystem& fs_;
        std::string path_;
        std::unique_ptr<text::OutputFile> real_;
        std::size_t written_ = 0;
    };

    class Source final : public text::InputFile {
    public:
        Source(FaultyFileSystem& fs, std::string path, std::unique_ptr<text::InputFile> real)
            : fs_(fs), path_(std::move(path)), real_(std::move(real)) {
            ++fs_.openFiles;
        }
        ~Source() override { --fs_.openFiles; }
        std::size_t read(char* buf, std::size_t n) override {
            const auto& limit = fs_.faults.readLimit;
            if (limit) {
                if (read_ >= *limit) fs_.fail(path_, EIO);
                n = std::min(n, *limit - read_);
            }
            const std::size_t got = real_->read(buf, n);
            read_ += got;
            return got;
        }

    private:
        FaultyFileSystem& fs_;
        std::string path_;
        std::unique_ptr<text::InputFile> real_;
        std::size_t read_ = 0;
    };
};

std::string describe(const std::string& path, int err) { return path + ": " + std::strerror(err); }

/// The FileError text of one click; empty when it ran through.
std::string fileErrorOf(const std::function<void()>& click) {
    try {
        click();
    } catch (const text::FileError& e) {
        return e.what();
    }
    return {};
}

constexpr std::size_t BUFFER = 65536;  // the size of the readers' and writers' buffers

/// Byte counts below `end` worth failing at: every count of the first few hundred bytes,
/// the counts around every buffer boundary and before the end, and a stride between.
std::vector<std::size_t> byteCounts(std::size_t end) {
    std::set<std::size_t> s;
    const auto add = [&](std::size_t from, std::size_t to) {
        for (std::size_t n = from; n < to && n < end; ++n) s.insert(n);
    };
    add(0, 300);
    for (std::size_t b = BUFFER; b < end + 16; b += BUFFER) add(b - 16, b + 16);
    add(end > 16 ? end - 16 : 0, end);
    for (std::size_t n = 0; n < end; n += 2039) s.insert(n);
    return {s.begin(), s.end()};
}

const std::string EARLIER = std::string("fr\xFChere Datei\r\n", 16) + std::string(70000, 'e');

/// A writer under faults. `prepare` is run before every attempt; `failed(created)` checks the
/// window after a failure, `created` telling whether the file had been created.
struct WriterCheck {
    FaultyFileSystem& fs;
    const testutil::TempDir& dir;
    std::string target;
    std::function<void()> click;
    std::function<void()> prepare;
    std::function<void(bool created)> failed;

    void run() const {
        // The complete file first, to know its size; then an earlier file to protect.
        fs.arm(FaultyFileSystem::none());
        prepare();
        ASSERT_EQ(fileErrorOf(click), "");
        const std::string full = testutil::readFile(target);
        ASSERT_GT(full.size(), 2 * BUFFER) << "the file must cross buffer boundaries";
        testutil::writeFile(target, EARLIER);
        const int entries = testutil::countEntries(dir.path());

        struct Attempt {
            FaultyFileSystem::Faults faults;
            int err;
            bool created;
        };
        std::vector<Attempt> attempts = {{FaultyFileSystem::atCreate(EACCES), EACCES, false},
                                         {FaultyFileSystem::atCommit(EIO), EIO, true}};
        for (const std::size_t n : byteCounts(full.size()))
            attempts.push_back({FaultyFileSystem::afterWriting(n), ENOSPC, true});
        for (const auto& a : attempts) {
            SCOPED_TRACE(a.faults.writeLimit ? "failing after " + std::to_string(*a.faults.writeLimit) + " bytes"
                                             : std::string(a.created ? "failing at commit" : "failing at create"));
            fs.arm(a.faults);
            prepare();
            EXPECT_EQ(fileErrorOf(click), describe(target, a.err));
            EXPECT_EQ(fs.fired, 1);
            EXPECT_EQ(fs.openFiles, 0);
            EXPECT_EQ(testutil::readFile(target), EARLIER);
            EXPECT_EQ(testutil::countEntries(dir.path()), entries);
            failed(a.created);
            if (::testing::Test::HasFailure()) return;  // one failing count tells enough
        }

        // A disk with exactly enough room takes the whole file.
        fs.arm(FaultyFileSystem::afterWriting(full.size()));
        prepare();
        EXPECT_EQ(fileErrorOf(click), "");
        EXPECT_EQ(fs.fired, 0);
        EXPECT_EQ(testutil::readFile(target), full);
        EXPECT_EQ(testutil::countEntries(dir.path()), entries);
    }
};

/// A source for the main window: the new-source generator's file with `count` placeholders.
void newSource(app::Application& a, const std::string& path, const std::string& count, const std::string& lang) {
    a.newSource.AWL_Name_Edit.setText(path);
    a.newSource.MeldeAnzahl_Edit.setText(count);
    a.newSource.AWL_Gen_Strt_ButtonClick();
    ASSERT_EQ(a.newSource.Feedback_1.text, "AWL-Quelle erzeugt");
    // The generator writes "de-DE" whatever the field holds; other languages are put in here.
    if (lang != "de-DE") {
        std::string s = testutil::readFile(path);
        s.replace(s.find("\"de-DE\""), 7, "\"" + lang + "\"");
        testutil::writeFile(path, s);
    }
}

/// An export of `count` alarms with acknowledge-write bits in the trigger tag and texts long
/// enough for a generated source beyond two buffers.
std::string exportFile(int count) {
    std::vector<Alarm> alarms;
    for (int n = 1; n <= count; ++n)
        alarms.push_back(Alarm(n, "DB_Stoer", n - 1)
                             .write("DB_Stoer", count + n - 1)
                             .text("de-DE=Störung " + std::to_string(n) + " am Förderband, Motorschutz ausgelöst"));
    return exportfixture::utf16File(exportfixture::exportLines(alarms, {"de-DE"}));
}

const std::string NEW_SOURCE_TITLE = "---------- Erzeuge neue AWL-Quelle ------- ";

// A 1024-alarm source generated and read in the main window: the list the writers write.
bool readNewSource(app::Application& a, const std::string& source) {
    newSource(a, source, "1024", "de-DE");
    a.main.AWL_Quelle_Name_Edit.setText(source);
    a.main.LeseAWLQuelle_ButtonClick();
    return a.shared.RAM_VALID;
}

}  // namespace

TEST(FaultInjection, ImportFileWriter) {
    FaultyFileSystem fs;
    app::Application a(fs);
    testutil::TempDir dir;
    ASSERT_TRUE(readNewSource(a, dir.file("quelle.AWL")));
    const std::string target = dir.file("Alarme.csv");
    a.main.WinFlex_AlarmsName_Edit.setText(target);

    WriterCheck{fs,
                dir,
                target,
                [&] { a.main.Schreibe_WinCCF_ButtonClick(); },
                [&] {
                    a.main.Listbox1_Clear_ButtonClick();
                    a.main.Feedback_1.text = "vorher";
                    // The same count in another spelling: a success would write back "1024".
                    a.main.MeldeAnzahl_Edit.setText("0x400");
                    a.shared.MELDEANZAHL = -7;
                },
                [&](bool created) {
                    EXPECT_EQ(a.main.ListBox1.lines(),
                              std::vector<std::string>{"---------- WinCC Flexible Importdatei Schreiben ------- "});
                    EXPECT_EQ(a.main.Feedback_1.text, "vorher");
                    EXPECT_EQ(a.main.MeldeAnzahl_Edit.text(), "0x400");
                    // The count is taken after the header, which stays in the buffer: every
                    // failure after create comes after it.
                    EXPECT_EQ(a.shared.MELDEANZAHL, created ? 1024 : -7);
                    EXPECT_TRUE(a.shared.RAM_VALID);
                }}
        .run();
    EXPECT_EQ(a.main.MeldeAnzahl_Edit.text(), "1024");
    EXPECT_EQ(a.main.ListBox1.lines().back(), "WinCCflexible Import-Datei: 1024 Meldungen geschrieben");
}

// A target with a second name is written in place, so a failure cannot keep the earlier
// file: the bytes written stand over the earlier ones (the real writer's message then says
// the file may be incomplete; here the seam's own fault speaks). The two names must stay
// one file, nothing may be left beside it, and the next save completes both.
TEST(FaultInjection, ImportFileWriterInPlace) {
    FaultyFileSystem fs;
    app::Application a(fs);
    testutil::TempDir dir;
    ASSERT_TRUE(readNewSource(a, dir.file("quelle.AWL")));
    const std::string target = dir.file("Alarme.csv");
    const std::string second = dir.file("Alarme-zweiter-Name.csv");
    testutil::writeFile(target, EARLIER);
    ASSERT_EQ(::link(target.c_str(), second.c_str()), 0);
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    a.main.WinFlex_AlarmsName_Edit.setText(target);
    const auto click = [&] {
        a.main.Listbox1_Clear_ButtonClick();
        a.main.Schreibe_WinCCF_ButtonClick();
    };
    const auto stillOneFile = [&] {
        struct stat st {};
        ASSERT_EQ(::stat(second.c_str(), &st), 0);
        EXPECT_EQ(st.st_ino, before.st_ino);
        EXPECT_EQ(st.st_nlink, 2u);
        EXPECT_EQ(testutil::readFile(target), testutil::readFile(second));
        EXPECT_EQ(testutil::countEntries(dir.path()), 3);
    };

    fs.arm(FaultyFileSystem::none());
    ASSERT_EQ(fileErrorOf(click), "");
    const std::string full = testutil::readFile(target);
    ASSERT_GT(full.size(), EARLIER.size() + BUFFER);
    stillOneFile();

    struct Attempt {
        FaultyFileSystem::Faults faults;
        int err;
        std::string left;  // the file after the failure
    };
    std::vector<Attempt> attempts = {{FaultyFileSystem::atCreate(EACCES), EACCES, EARLIER},
                                     {FaultyFileSystem::atCommit(EIO), EIO, full}};
    for (const std::size_t n : {std::size_t{0}, std::size_t{1}, BUFFER - 1, BUFFER, BUFFER + 1, full.size() - 1})
        attempts.push_back({FaultyFileSystem::afterWriting(n), ENOSPC,
                            full.substr(0, n) + (n < EARLIER.size() ? EARLIER.substr(n) : std::string())});
    for (const auto& at : attempts) {
        SCOPED_TRACE(at.faults.writeLimit ? "failing after " + std::to_string(*at.faults.writeLimit) + " bytes"
                                          : std::string(at.err == EIO ? "failing at commit" : "failing at create"));
        testutil::writeFile(target, EARLIER);  // truncates the one file both names lead to
        fs.arm(at.faults);
        EXPECT_EQ(fileErrorOf(click), describe(target, at.err));
        EXPECT_EQ(fs.fired, 1);
        EXPECT_EQ(fs.openFiles, 0);
        EXPECT_EQ(testutil::readFile(target), at.left);
        EXPECT_EQ(a.main.ListBox1.lines(),
                  std::vector<std::string>{"---------- WinCC Flexible Importdatei Schreiben ------- "});
        stillOneFile();
        if (::testing::Test::HasFailure()) return;
    }

    fs.arm(FaultyFileSystem::afterWriting(full.size()));
    EXPECT_EQ(fileErrorOf(click), "");
    EXPECT_EQ(testutil::readFile(second), full);
    stillOneFile();
}

/// A window's source generator under faults: a failure leaves the title line alone in the
/// list and the feedback line as it was, the alarm count as it was unless the file was
/// created; `also` checks the rest of the window.
template <class Window>
void checkGenerator(FaultyFileSystem& fs, const testutil::TempDir& dir, const std::string& target, Window& w,
                    std::int32_t count, const std::function<void()>& also) {
    WriterCheck{fs,
                dir,
                target,
                [&] { w.AWL_Gen_Strt_ButtonClick(); },
                [&] {
                    w.Listbox1_Clear_ButtonClick();
                    w.Feedback_1.text = "vorher";
                    w.MELDEANZAHL = -7;
                },
                [&](bool created) {
                    EXPECT_EQ(w.ListBox1.lines(), std::vector<std::string>{NEW_SOURCE_TITLE});
                    EXPECT_EQ(w.Feedback_1.text, "vorher");
                    EXPECT_EQ(w.MELDEANZAHL, created ? count : -7);
                    also();
                }}
        .run();
    EXPECT_EQ(w.ListBox1.lines().back(), "AWL-Quelle erzeugt");
}

TEST(FaultInjection, NewSourceGenerator) {
    FaultyFileSystem fs;
    app::Application a(fs);
    testutil::TempDir dir;
    const std::string target = dir.file("neu.AWL");
    auto& w = a.newSource;
    w.AWL_Name_Edit.setText(target);
    w.MeldeAnzahl_Edit.setText("2048");
    w.QuittierbitSchreiben_Edit.setText("2048");
    w.Ack_hmi_Checkbox = w.Ack_plc_Checkbox = true;
    checkGenerator(fs, dir, target, w, 2048, [] {});
}

TEST(FaultInjection, ExportGenerator) {
    FaultyFileSystem fs;
    app::Application a(fs);
    testutil::TempDir dir;
    auto& w = a.exportWindow;
    const std::string exportPath = dir.file("export.txt");
    testutil::writeFile(exportPath, exportFile(1280));
    w.WinFlex_AlarmsName_Edit.setText(exportPath);
    w.WinFlex_lesen_ButtonClick();
    ASSERT_EQ(w.SELECTED_LANG, 1);
    ASSERT_EQ(w.MeldeAnzahl_Edit.text(), "1280");
    const std::string target = dir.file("aus_export.AWL");
    w.AWL_Name_Edit.setText(target);
    checkGenerator(fs, dir, target, w, 1280, [&] {
        EXPECT_TRUE(w.winccin().VORSCHLAG_MOEGLICH);
        EXPECT_EQ(w.SELECTED_TRIGGER, 1);
        EXPECT_EQ(w.SELECTED_LANG, 1);
    });
}

TEST(FaultInjection, StlReader) {
    FaultyFileSystem fs;
    app::Application a(fs);
    testutil::TempDir dir;
    auto& w = a.main;
    const std::string first = dir.file("de.AWL");
    const std::string second = dir.file("en.AWL");
    newSource(a, first, "2048", "de-DE");
    newSource(a, second, "2048", "en-US");
    const std::string secondBytes = testutil::readFile(second);
    ASSERT_GT(secondBytes.size(), BUFFER);

    // A list read before, in another language: no failure may add to it or validate it again.
    w.AWL_Quelle_Name_Edit.setText(first);
    w.LeseAWLQuelle_ButtonClick();
    ASSERT_TRUE(a.shared.RAM_VALID);
    w.Meldeklasse_Edit.setText("Vorher");
    w.AWL_Quelle_Name_Edit.setText(second);
    const auto listUnchanged = [&] {
        EXPECT_EQ(a.shared.RAM.SPRACHE_CNT, 1);
        EXPECT_EQ(a.shared.RAM.HEADLINE[2].SPRACHE, "");
        EXPECT_EQ(a.shared.RAM.Z[1].SPRACHE[1].TXT, "stoertext 0001");
        EXPECT_EQ(a.shared.RAM.Z[2048].SPRACHE[2].TXT, "");
    };

    {
        SCOPED_TRACE("failing at open");
        w.Listbox1_Clear_ButtonClick();
        const std::string feedback = w.Feedback_1.text;
        fs.arm(FaultyFileSystem::atOpen(EACCES));
        EXPECT_EQ(fileErrorOf([&] { w.LeseAWLQuelle_ButtonClick(); }), describe(second, EACCES));
        EXPECT_EQ(fs.fired, 1);
        EXPECT_TRUE(a.shared.RAM_VALID);    // the list read before can still be written
        EXPECT_EQ(a.shared.AWL_ANZ, 2048);  // the tables as they were
        EXPECT_EQ(a.shared.AWL[1].TEXT, "stoertext 0009");
        listUnchanged();
        EXPECT_EQ(w.ListBox1.lines(), std::vector<std::string>{"---------- AWL-Quelle lesen ------- "});
        EXPECT_EQ(w.Feedback_1.text, feedback);
        EXPECT_EQ(w.Meldeklasse_Edit.text(), "Vorher");
        EXPECT_EQ(w.Meldeklasse_Edit.colour, FieldColour::Yellow);
    }

    std::vector<std::size_t> counts = byteCounts(secondBytes.size());
    counts.push_back(secondBytes.size());  // every byte read, then the end of the file fails
    for (const std::size_t n : counts) {
        SCOPED_TRACE("failing after " + std::to_string(n) + " bytes");
        a.shared.RAM_VALID = true;
        w.Listbox1_Clear_ButtonClick();
        fs.arm(FaultyFileSystem::afterReading(n));
        EXPECT_EQ(fileErrorOf([&] { w.LeseAWLQuelle_ButtonClick(); }), describe(second, EIO));
        EXPECT_EQ(fs.fired, 1);
        EXPECT_EQ(fs.openFiles, 0);
        EXPECT_FALSE(a.shared.RAM_VALID);
        EXPECT_EQ(a.shared.AWL_ANZ, 0);
        listUnchanged();
        EXPECT_EQ(w.ListBox1.lines(), std::vector<std::string>{"---------- AWL-Quelle lesen ------- "});
        EXPECT_EQ(w.Feedback_1.text, "");
        EXPECT_EQ(w.Feedback_1.colour, FieldColour::WindowBackground);
        if (::testing::Test::HasFailure()) break;
    }

    fs.arm(FaultyFileSystem::afterReading(secondBytes.size() + 1));
    w.LeseAWLQuelle_ButtonClick();
    EXPECT_TRUE(a.shared.RAM_VALID);
    EXPECT_EQ(a.shared.RAM.SPRACHE_CNT, 2);
    EXPECT_EQ(w.Feedback_1.text, "AWL-Quelle gelesen : 2048 Meldungen");
}

TEST(FaultInjection, ExportReader) {
    FaultyFileSystem fs;
    app::Application a(fs);
    testutil::TempDir dir;
    auto& w = a.exportWindow;
    const std::string path = dir.file("export.txt");
    const std::string bytes = exportFile(700);
    ASSERT_GT(bytes.size(), 2 * BUFFER);
    testutil::writeFile(path, bytes);
    w.WinFlex_AlarmsName_Edit.setText(path);

    const auto readAfterSuccess = [&](const FaultyFileSystem::Faults& faults) {
        fs.arm(FaultyFileSystem::none());
        w.WinFlex_lesen_ButtonClick();
        ASSERT_TRUE(w.winccin().VORSCHLAG_MOEGLICH);
        ASSERT_EQ(w.SELECTED_LANG, 1);
        w.Listbox1_Clear_ButtonClick();
        fs.arm(faults);
        EXPECT_EQ(fileErrorOf([&] { w.WinFlex_lesen_ButtonClick(); }),
                  describe(path, faults.openErr ? faults.openErr : EIO));
        EXPECT_EQ(fs.fired, 1);
        EXPECT_EQ(fs.openFiles, 0);
        EXPECT_FALSE(w.winccin().VORSCHLAG_MOEGLICH);
        EXPECT_EQ(w.SELECTED_TRIGGER, 0);
        EXPECT_EQ(w.SELECTED_LANG, 0);
        EXPECT_EQ(w.winccin().TRIGGER.CNT, 0);
        EXPECT_EQ(w.winccin().LANG_CNT, 0);
    };

    {
        SCOPED_TRACE("failing at open");
        readAfterSuccess(FaultyFileSystem::atOpen(EACCES));
        EXPECT_EQ(w.winccin().B[1].ALARM_NR, -1);
        EXPECT_EQ(w.ListBox1.lines(), std::vector<std::string>{"---------- WinCC-Exportdatei lesen ------- "});
        EXPECT_EQ(w.Feedback_1.text, "WinCC flexible Exportdatei gelesen : 700 Meldungen");  // untouched
    }

    std::vector<std::size_t> counts = byteCounts(bytes.size());
    counts.push_back(bytes.size());
    for (const std::size_t n : counts) {
        SCOPED_TRACE("failing after " + std::to_string(n) + " bytes");
        readAfterSuccess(FaultyFileSystem::afterReading(n));
        EXPECT_EQ(w.ListBox1.lines(),
                  (std::vector<std::string>{"---------- WinCC-Exportdatei lesen ------- ", "Start .."}));
        EXPECT_EQ(w.Feedback_1.text, "");
        EXPECT_EQ(w.Feedback_1.colour, FieldColour::WindowBackground);
        if (::testing::Test::HasFailure()) break;
    }

    // Until a read succeeds again, the generator refuses.
    w.AWL_Name_Edit.setText(dir.file("x.AWL"));
    w.AWL_Gen_Strt_ButtonClick();
    EXPECT_EQ(w.Feedback_1.text, "Triggervariable noch nicht ausgewählt: zuerst Triggervariable wählen");
    EXPECT_EQ(testutil::countEntries(dir.path()), 1);
}
