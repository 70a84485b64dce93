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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/application.h"
#include "exportfixture.h"
#include "readsheet.h"
#include "testutil.h"
#include "text/textfile.h"
#include "workbook/workbook.h"

namespace {

using exportfixture::Alarm;
using model::FieldColour;

/// The real file system with faults on request. Every fault raises the FileError the real
/// one would: the path, ": " and the system's description of the error number.
class FaultyFileSystem final : public platform::SystemFileSystem {
public:
    struct Faults {
        int createErr = 0;                      ///< create fails with this error
        std::optional<std::size_t> writeLimit;  ///< writing fails (ENOSPC) beyond this many bytes
        int commitErr = 0;                      ///< completing the save fails with this error
        int openErr = 0;                        ///< opening for reading fails with this error
        std::optional<std::size_t> readLimit;   ///< reading fails (EIO) once this many bytes were read
        int temporaryErr = 0;                   ///< making a temporary file fails with this error
        int temporaryReadErr = 0;               ///< reading a temporary file back fails with this error
        // The steps of a save in place, on the target itself:
        int reserveErr = 0;                           ///< setting aside the room fails with this error
        bool noReserve = false;                       ///< the file system cannot set room aside
        std::optional<std::size_t> targetWriteLimit;  ///< the target takes this many bytes, then ENOSPC
        int truncateErr = 0;                          ///< cutting the target fails once with this error
        int syncErr = 0;                              ///< putting the target on the disk fails once
        bool noRestore = false;                       ///< after the first fault every change fails (EIO)
        // The backup copy of a target written in place:
        int backupErr = 0;                            ///< making it fails with this error
        std::optional<std::size_t> backupWriteLimit;  ///< it takes this many bytes, then ENOSPC
        int backupCommitErr = 0;                      ///< putting it on the disk fails with this error
    };
    static Faults none() { return {}; }
    static Faults atCreate(int err) { return with(&Faults::createErr, err); }
    static Faults afterWriting(std::size_t n) { return with(&Faults::writeLimit, std::optional<std::size_t>(n)); }
    static Faults atCommit(int err) { return with(&Faults::commitErr, err); }
    static Faults atOpen(int err) { return with(&Faults::openErr, err); }
    static Faults afterReading(std::size_t n) { return with(&Faults::readLimit, std::optional<std::size_t>(n)); }
    template <class T>
    static Faults with(T Faults::*field, T value) {
        Faults f;
        f.*field = value;
        return f;
    }

    void arm(const Faults& f) {
        faults = f;
        fired = 0;
    }

    Faults faults;
    int fired = 0;      ///< faults raised since arm()
    int openFiles = 0;  ///< files handed out and not yet closed

    std::unique_ptr<text::InputFile> openRead(const std::string& path) override {
        if (faults.openErr) fail(path, faults.openErr);
        return std::make_unique<Source>(*this, path, SystemFileSystem::openRead(path));
    }
    std::unique_ptr<text::OutputFile> create(const std::string& path) override {
        if (faults.createErr) fail(path, faults.createErr);
        return std::make_unique<Sink>(*this, path, SystemFileSystem::create(path));
    }
    std::unique_ptr<text::TemporaryFile> createTemporary(const std::string& suffix) override {
        if (faults.temporaryErr) fail(std::filesystem::temp_directory_path().string(), faults.temporaryErr);
        return std::make_unique<Temporary>(*this, SystemFileSystem::createTemporary(suffix));
    }

protected:
    std::unique_ptr<platform::Target> inPlace(const std::string& path,
                                              std::unique_ptr<platform::Target> target) override {
        return std::make_unique<FaultyTarget>(*this, path, std::move(target));
    }

private:
    [[noreturn]] void fail(const std::string& path, int err) {
        ++fired;
        text::throwFileError(path, err);
    }

    class Temporary final : public text::TemporaryFile {
    public:
        Temporary(FaultyFileSystem& fs, std::unique_ptr<text::TemporaryFile> real) : fs_(fs), real_(std::move(real)) {}
        const std::string& name() const override { return real_->name(); }
        std::string openName() const override { return real_->openName(); }
        std::string helperFolder() const override { return real_->helperFolder(); }
        std::unique_ptr<text::InputFile> openRead() override {
            if (fs_.faults.temporaryReadErr) fs_.fail(name(), fs_.faults.temporaryReadErr);
            return real_->openRead();
        }
        void write(const char* data, std::size_t n) override { real_->write(data, n); }
        void sync() override { real_->sync(); }
        void keep() override { real_->keep(); }

    private:
        FaultyFileSystem& fs_;
        std::unique_ptr<text::TemporaryFile> real_;
    };

    class FaultyBackup final : public platform::Backup {
    public:
        FaultyBackup(FaultyFileSystem& fs, std::unique_ptr<platform::Backup> real) : fs_(fs), real_(std::move(real)) {}
        const std::string& name() const override { return real_->name(); }
        void write(const char* data, std::size_t n) override {
            const auto& limit = fs_.faults.backupWriteLimit;
            if (limit && written_ + n > *limit) {
                real_->write(data, *limit - written_);
                written_ = *limit;
                fs_.fail(name(), ENOSPC);
            }
            real_->write(data, n);
            written_ += n;
        }
        void commit() override {
            if (fs_.faults.backupCommitErr) fs_.fail(name(), fs_.faults.backupCommitErr);
            real_->commit();
        }
        void remove() override { real_->remove(); }

    private:
        FaultyFileSystem& fs_;
        std::unique_ptr<platform::Backup> real_;
        std::size_t written_ = 0;
    };

    class FaultyTarget final : public platform::Target {
    public:
        FaultyTarget(FaultyFileSystem& fs, std::string path, std::unique_ptr<platform::Target> real)
            : fs_(fs), path_(std::move(path)), real_(std::move(real)) {}
        std::uint64_t size() override { return real_->size(); }
        std::size_t readAt(char* buf, std::size_t n, std::uint64_t offset) override {
            return real_->readAt(buf, n, offset);
        }
        void writeAt(const char* data, std::size_t n, std::uint64_t offset) override {
            change();
            const auto& limit = fs_.faults.targetWriteLimit;
            if (limit && !spent_ && written_ + n > *limit) {
                // The disk takes what still fits, then is full.
                real_->writeAt(data, *limit - written_, offset);
                written_ = *limit;
                spent_ = true;
                fault(ENOSPC);
            }
            real_->writeAt(data, n, offset);
            written_ += n;
        }
        bool reserve(std::uint64_t bytes) override {
            if (fs_.faults.reserveErr) fault(fs_.faults.reserveErr);
            if (fs_.faults.noReserve) return false;
            return real_->reserve(bytes);
        }
        void truncate(std::uint64_t bytes) override {
            change();
            if (fs_.faults.truncateErr && !truncated_) {
                truncated_ = true;
                fault(fs_.faults.truncateErr);
            }
            real_->truncate(bytes);
        }
        void sync() override {
            change();
            if (fs_.faults.syncErr && !synced_) {
                synced_ = true;
                fault(fs_.faults.syncErr);
            }
            real_->sync();
        }
        std::unique_ptr<platform::Backup> backup() override {
            if (fs_.faults.backupErr) fs_.fail(platform::backupName(path_), fs_.faults.backupErr);
            return std::make_unique<FaultyBackup>(fs_, real_->backup());
        }
        void guard(const std::string* earlier, const platform::Backup* backup) override {
            real_->guard(earlier, backup);
        }

    private:
        void change() {
            if (fs_.faults.noRestore && failed_) fault(EIO);
        }
        [[noreturn]] void fault(int err) {
            failed_ = true;
            fs_.fail(path_, err);
        }
        FaultyFileSystem& fs_;
        std::string path_;
        std::unique_ptr<platform::Target> real_;
        std::size_t written_ = 0;
        bool spent_ = false;
        bool truncated_ = false;
        bool synced_ = false;
        bool failed_ = false;
    };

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

using testutil::fileErrorOf;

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

/// Points the system's temporary folder (TMPDIR) at `dir` until destroyed, so that a test sees
/// every temporary file made there.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const testutil::TempDir& dir) {
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        ::setenv("TMPDIR", dir.path().c_str(), 1);
    }
    ~TemporaryFolder() {
        if (old_)
            ::setenv("TMPDIR", old_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

private:
    std::optional<std::string> old_;
};

/// A writer under faults. `prepare` is run before every attempt; `failed(created)` checks the
/// window after a failure, `created` telling whether the file had been created.
struct WriterCheck {
    FaultyFileSystem& fs;
    const testutil::TempDir& dir;
    std::string target;
    std::function<void()> click;
    std::function<void()> prepare;
    std::function<void(bool created)> failed;
    std::size_t atLeast = 2 * BUFFER;  ///< the complete file's size at least
    /// What of a file must be the same in two saves: by default every byte.
    std::function<std::string(const std::string&)> meaning = [](const std::string& bytes) { return bytes; };
    std::size_t slack = 0;  ///< how much a later save's size may differ from the first's
    /// The byte counts to fail after, of a complete file of `size` bytes: by default byteCounts.
    std::function<std::vector<std::size_t>(std::size_t size)> counts = byteCounts;

    void run() const {
        // The complete file first, to know its size; then an earlier file to protect.
        fs.arm(FaultyFileSystem::none());
        prepare();
        ASSERT_EQ(fileErrorOf(click), "");
        const std::string full = testutil::readFile(target);
        ASSERT_GT(full.size(), atLeast) << "the file must cross buffer boundaries";
        testutil::writeFile(target, EARLIER);
        const int entries = testutil::countEntries(dir.path());

        struct Attempt {
            FaultyFileSystem::Faults faults;
            int err;
            bool created;
        };
        std::vector<Attempt> attempts = {{FaultyFileSystem::atCreate(EACCES), EACCES, false},
                                         {FaultyFileSystem::atCommit(EIO), EIO, true}};
        for (const std::size_t n : counts(full.size() - slack))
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
        fs.arm(FaultyFileSystem::afterWriting(full.size() + slack));
        prepare();
        EXPECT_EQ(fileErrorOf(click), "");
        EXPECT_EQ(fs.fired, 0);
        EXPECT_EQ(meaning(testutil::readFile(target)), meaning(full));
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

/// A German text of alarm n: umlauts, long enough for a generated source beyond two buffers.
std::string german(int n) { return "Störung " + std::to_string(n) + " am Förderband, Motorschutz ausgelöst"; }

/// An export of `count` alarms with acknowledge-write bits in the trigger tag; `text` gives
/// alarm n's text.
std::string exportFile(int count, const std::function<std::string(int)>& text = german) {
    std::vector<Alarm> alarms;
    for (int n = 1; n <= count; ++n)
        alarms.push_back(Alarm(n, "DB_Stoer", n - 1).write("DB_Stoer", count + n - 1).text("de-DE=" + text(n)));
    return exportfixture::utf16File(exportfixture::exportLines(alarms, {"de-DE"}));
}

const std::string NEW_SOURCE_TITLE = "---------- Erzeuge neue AWL-Quelle ------- ";

/// Texts of other scripts, with a character beyond U+FFFF: pairs of units in the import file,
/// characters of two to four bytes in a UTF-8 source, across the buffers' edges.
std::string otherScripts(int n) { return "电机 " + std::to_string(n) + " Błąd łożyska, Přehřátí 𝄞 čerpadla"; }

// A 1024-alarm source generated and read in the main window: the list the writers write. With
// `otherScriptTexts` the source is UTF-8 and its placeholders are texts of other scripts.
bool readNewSource(app::Application& a, const std::string& source, bool otherScriptTexts = false) {
    a.newSource.Kodierung_ComboBox.itemIndex = otherScriptTexts ? 1 : 0;
    newSource(a, source, "1024", "de-DE");
    if (otherScriptTexts) {
        std::string s = testutil::readFile(source);
        for (int n = 1; n <= 1024; ++n) {
            char placeholder[32];
            std::snprintf(placeholder, sizeof placeholder, "// stoertext %04d\r\n", n);
            s.replace(s.find(placeholder), std::strlen(placeholder), "//" + otherScripts(n) + "\r\n");
        }
        testutil::writeFile(source, s);
    }
    a.main.AWL_Quelle_Name_Edit.setText(source);
    a.main.LeseAWLQuelle_ButtonClick();
    return a.shared.RAM_VALID;
}

}  // namespace

// The texts of the placeholders, and of other scripts (every one needs UTF-16, one beyond
// U+FFFF a pair of units), crossing the buffers' edges.
TEST(FaultInjection, ImportFileWriter) {
    for (const bool otherScriptTexts : {false, true}) {
        SCOPED_TRACE(otherScriptTexts ? "other scripts" : "placeholders");
        FaultyFileSystem fs;
        app::Application a(fs);
        testutil::TempDir dir;
        ASSERT_TRUE(readNewSource(a, dir.file("quelle.AWL"), otherScriptTexts));
        ASSERT_EQ(a.shared.RAM.Z[1].SPRACHE[1].TXT, otherScriptTexts ? otherScripts(1) : "stoertext 0001");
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
                    [&](bool) {
                        EXPECT_EQ(a.main.ListBox1.lines(),
                                  std::vector<std::string>{"---------- WinCC Flexible Importdatei Schreiben ------- "});
                        EXPECT_EQ(a.main.Feedback_1.text, "vorher");
                        EXPECT_EQ(a.main.MeldeAnzahl_Edit.text(), "0x400");
                        // The count written is kept only once the file is in place.
                        EXPECT_EQ(a.shared.MELDEANZAHL, -7);
                        EXPECT_TRUE(a.shared.RAM_VALID);
                    }}
            .run();
        EXPECT_EQ(a.main.MeldeAnzahl_Edit.text(), "1024");
        EXPECT_EQ(a.main.ListBox1.lines().back(), "WinCCflexible Import-Datei: 1024 Meldungen geschrieben");
        EXPECT_EQ(a.main.losses, std::vector<std::string>{});
    }
}

// A target with a second name is written in place, after a backup copy of its earlier content
// beside it. Whatever fails there — the seam before the target is touched, the backup copy, or
// any step on the target itself — the earlier file is back byte for byte, the two names stay
// one file, nothing is left beside it (the backup copy neither) or in the temporary folder,
// and the next save completes both.
TEST(FaultInjection, ImportFileWriterInPlace) {
    FaultyFileSystem fs;
    app::Application a(fs);
    testutil::TempDir dir;
    testutil::TempDir temp;
    const TemporaryFolder tmpdir(temp);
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

    using F = FaultyFileSystem;
    using Faults = F::Faults;
    const std::string backup = target + ".velkamorin-sicherung";
    struct Attempt {
        Faults faults;
        int err;
        std::string what;
        std::string named = {};  ///< the file the message names; empty: the target
    };
    std::vector<Attempt> attempts = {{F::atCreate(EACCES), EACCES, "failing at create"},
                                     {F::atCommit(EIO), EIO, "failing at commit"},
                                     {F::with(&Faults::syncErr, EIO), EIO, "failing to put it on the disk"},
                                     {F::with(&Faults::backupErr, EACCES), EACCES, "no backup copy", backup},
                                     {F::with(&Faults::backupCommitErr, EIO), EIO, "backup not on the disk", backup}};
    for (const std::size_t n : byteCounts(full.size()))
        attempts.push_back({F::afterWriting(n), ENOSPC, "the seam failing after " + std::to_string(n) + " bytes"});
    for (const std::size_t n : {std::size_t{0}, std::size_t{1}, BUFFER, full.size() - 1}) {
        Faults f = F::with(&Faults::targetWriteLimit, std::optional<std::size_t>(n));
        attempts.push_back({f, ENOSPC, "the target full after " + std::to_string(n) + " bytes"});
        f.noReserve = true;
        attempts.push_back({f, ENOSPC, "without room set aside, full after " + std::to_string(n) + " bytes"});
    }
    for (const std::size_t n : {std::size_t{0}, std::size_t{1}, BUFFER, EARLIER.size() - 1})
        attempts.push_back({F::with(&Faults::backupWriteLimit, std::optional<std::size_t>(n)), ENOSPC,
                            "the backup copy full after " + std::to_string(n) + " bytes", backup});
    // The earlier file shorter and longer than the new one: cutting it is a step too.
    const std::string longer = EARLIER + std::string(full.size(), 'l');
    for (const std::string& earlier : {EARLIER, longer}) {
        std::vector<Attempt> these = attempts;
        // Room is set aside only for a content longer than the earlier one; cutting the
        // earlier end is only needed for a shorter one.
        if (earlier == longer)
            these.push_back({F::with(&Faults::truncateErr, EIO), EIO, "failing to cut the earlier end"});
        else
            these.push_back({F::with(&Faults::reserveErr, ENOSPC), ENOSPC, "no room for the new content"});
        for (const auto& at : these) {
            SCOPED_TRACE(at.what + ", earlier file of " + std::to_string(earlier.size()) + " bytes");
            testutil::writeFile(target, earlier);  // truncates the one file both names lead to
            fs.arm(at.faults);
            EXPECT_EQ(fileErrorOf(click), describe(at.named.empty() ? target : at.named, at.err));
            EXPECT_EQ(fs.fired, 1);
            EXPECT_EQ(fs.openFiles, 0);
            const std::string left = testutil::readFile(target);
            EXPECT_TRUE(left == earlier) << left.size() << " bytes left, " << earlier.size() << " before";
            EXPECT_EQ(a.main.ListBox1.lines(),
                      std::vector<std::string>{"---------- WinCC Flexible Importdatei Schreiben ------- "});
            stillOneFile();
            EXPECT_EQ(testutil::countEntries(temp.path()), 0);
            if (::testing::Test::HasFailure()) return;
        }
    }

    // Only where the earlier content cannot be written back either does the message say the
    // file may be incomplete, and name the backup copy, which is then kept. Until the user has
    // taken it back or removed it, the file is neither read nor replaced.
    const std::string pending = target +
                                ": Speichern nicht abgeschlossen, Inhalt möglicherweise unvollständig; frühere Fassung "
                                "in " +
                                backup +
                                " (zum Wiederherstellen über die Datei kopieren, danach die Sicherung löschen)";
    for (const bool reserved : {true, false}) {
        SCOPED_TRACE(reserved ? "room set aside" : "no room set aside");
        testutil::writeFile(target, EARLIER);
        Faults f = F::with(&Faults::targetWriteLimit, std::optional<std::size_t>(BUFFER));
        f.noReserve = !reserved;
        f.noRestore = true;
        fs.arm(f);
        EXPECT_EQ(fileErrorOf(click),
                  describe(target, ENOSPC) + " (Datei möglicherweise unvollständig); frühere Fassung in " + backup);
        EXPECT_EQ(testutil::readFile(backup), EARLIER);
        EXPECT_EQ(testutil::countEntries(temp.path()), 0);
        EXPECT_EQ(fs.openFiles, 0);
        fs.arm(FaultyFileSystem::none());
        EXPECT_EQ(fileErrorOf(click), pending);
        EXPECT_EQ(fileErrorOf([&] { fs.openRead(target); }), pending);
        EXPECT_EQ(testutil::readFile(backup), EARLIER);
        std::filesystem::remove(backup);
        stillOneFile();
    }

    fs.arm(FaultyFileSystem::afterWriting(full.size()));
    EXPECT_EQ(fileErrorOf(click), "");
    EXPECT_EQ(testutil::readFile(second), full);
    stillOneFile();
}

// The sheet is built in a temporary file of the seam, then saved as every output is: faults
// in either keep the earlier file and leave no temporary file in the temporary folder.
TEST(FaultInjection, SheetWriter) {
    FaultyFileSystem fs;
    app::Application a(fs);
    testutil::TempDir dir;
    testutil::TempDir temp;
    const TemporaryFolder tmpdir(temp);
    ASSERT_TRUE(readNewSource(a, dir.file("quelle.AWL")));
    const std::string target = dir.file("Alarme.xlsx");
    const auto click = [&] {
        a.main.TIA_Tabelle_ButtonClick([&](const std::string&, const std::vector<model::SaveType>&) {
            return std::optional<model::SaveChoice>(model::SaveChoice{target, 0});
        });
    };
    const auto prepare = [&] {
        a.main.Listbox1_Clear_ButtonClick();
        a.main.Feedback_1.text = "vorher";
    };
    const auto unchanged = [&] {
        EXPECT_EQ(a.main.ListBox1.lines(), std::vector<std::string>{"---------- TIA-Tabelle Schreiben ------- "});
        EXPECT_EQ(a.main.Feedback_1.text, "vorher");
        EXPECT_EQ(testutil::countEntries(temp.path()), 0);
    };
    // The workbook carries the time it was made: two saves agree in their rows.
    const auto rows = [](const std::string& bytes) {
        const testutil::ReadSheet sheet = testutil::readSheet(bytes);
        std::string r = std::to_string(sheet.alarms.size()) + " rows";
        for (const workbook::Alarm& al : sheet.alarms)
            r += "|" + std::to_string(al.id) + " " + al.triggerTag + " " + std::to_string(al.triggerBit) + " " +
                 (al.texts.empty() ? "" : al.texts.front());
        return r;
    };
    // Its time stamp is compressed with the rest: the size may differ by a few bytes.
    WriterCheck{fs, dir, target, click, prepare, [&](bool) { unchanged(); }, BUFFER / 4, rows, 64}.run();
    EXPECT_EQ(a.main.ListBox1.lines().back(), "TIA-Tabelle: 1024 Meldungen geschrieben");

    using Faults = FaultyFileSystem::Faults;
    const std::string full = testutil::readFile(target);
    testutil::writeFile(target, EARLIER);
    for (const int err : {ENOSPC, EACCES}) {
        SCOPED_TRACE("no temporary file to be had");
        prepare();
        fs.arm(FaultyFileSystem::with(&Faults::temporaryErr, err));
        EXPECT_EQ(fileErrorOf(click), describe(temp.path().string(), err));
        EXPECT_EQ(fs.fired, 1);
        EXPECT_EQ(testutil::readFile(target), EARLIER);
        unchanged();
    }
    {
        SCOPED_TRACE("the temporary file cannot be read back");
        prepare();
        fs.arm(FaultyFileSystem::with(&Faults::temporaryReadErr, EIO));
        const std::string what = fileErrorOf(click);
        EXPECT_EQ(what.rfind(temp.path().string() + "/velkamorin-", 0), 0u) << what;
        EXPECT_TRUE(what.ends_with(".xlsx: " + std::string(std::strerror(EIO)))) << what;
        EXPECT_EQ(fs.fired, 1);
        EXPECT_EQ(fs.openFiles, 0);
        EXPECT_EQ(testutil::readFile(target), EARLIER);
        unchanged();
    }
    fs.arm(FaultyFileSystem::none());
    EXPECT_EQ(fileErrorOf(click), "");
    EXPECT_EQ(rows(testutil::readFile(target)), rows(full));
    EXPECT_EQ(rows(full).substr(0, 10), "1024 rows|");
}

// "Liste aktualisieren" writes through the same guarded save as every output, as an import file
// and as a sheet: a fault keeps the earlier file, leaves no temporary file and says nothing of
// an update done.
TEST(FaultInjection, UpdateWriters) {
    FaultyFileSystem fs;
    app::Application a(fs);
    testutil::TempDir dir;
    testutil::TempDir temp;
    const TemporaryFolder tmpdir(temp);
    ASSERT_TRUE(readNewSource(a, dir.file("quelle.AWL")));
    const std::string list = dir.file("Panel.csv");
    a.main.WinFlex_AlarmsName_Edit.setText(list);
    ASSERT_TRUE(a.main.Schreibe_WinCCF_ButtonClick());
    auto& w = a.exportWindow;
    w.WinFlex_AlarmsName_Edit.setText(list);
    w.WinFlex_lesen_ButtonClick();
    ASSERT_TRUE(w.listRead());

    const auto rows = [](const std::string& bytes) {
        const testutil::ReadSheet sheet = testutil::readSheet(bytes);
        std::string r = std::to_string(sheet.alarms.size()) + " rows";
        for (const workbook::Alarm& al : sheet.alarms)
            r += "|" + std::to_string(al.id) + " " + al.triggerTag + " " + std::to_string(al.triggerBit);
        return r;
    };
    const struct {
        const char* name;
        std::size_t type;  ///< of the dialog's: the import file first, then the sheet
        bool sheet;
    } targets[] = {{"Neu.csv", 0, false}, {"Neu.xlsx", 1, true}};
    for (const auto& t : targets) {
        SCOPED_TRACE(t.name);
        const std::string target = dir.file(t.name);
        const auto click = [&] {
            w.Aktualisieren_ButtonClick([&](const std::string&, const std::vector<model::SaveType>&) {
                return std::optional<model::SaveChoice>(model::SaveChoice{target, t.type});
            });
        };
        const auto prepare = [&] {
            w.Listbox1_Clear_ButtonClick();
            w.Feedback_1.text = "vorher";
        };
        WriterCheck check{fs, dir, target, click, prepare, [&](bool) {
                              EXPECT_EQ(w.ListBox1.lines(),
                                        std::vector<std::string>{"---------- Liste aktualisieren ------- "});
                              EXPECT_EQ(w.Feedback_1.text, "vorher");
                              EXPECT_EQ(testutil::countEntries(temp.path()), 0);
                          }};
        if (t.sheet) {
            // The sheet's own save is tried at every count in SheetWriter; here a few suffice.
            check.atLeast = BUFFER / 4;
            check.meaning = rows;
            check.slack = 64;
            check.counts = [](std::size_t size) { return std::vector<std::size_t>{0, 1, BUFFER / 8, size - 1}; };
        }
        check.run();
        EXPECT_EQ(w.ListBox1.lines().back(),
                  "Alarmliste aktualisiert: 1024 Meldungen geschrieben (0 neu, 0 geändert, 1024 unverändert)");
        EXPECT_EQ(w.losses, std::vector<std::string>{});
    }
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

/// Reads an export of `count` alarms with the texts `text` gives into the export window: one
/// trigger tag, one language, so the suggestion fills the fields.
void readExport(exportfile::WccLesenForm& w, const testutil::TempDir& dir, int count,
                const std::function<std::string(int)>& text) {
    const std::string exportPath = dir.file("export.txt");
    testutil::writeFile(exportPath, exportFile(count, text));
    w.WinFlex_AlarmsName_Edit.setText(exportPath);
    w.WinFlex_lesen_ButtonClick();
    ASSERT_EQ(w.SELECTED_LANG, 1);
    ASSERT_EQ(w.MeldeAnzahl_Edit.text(), std::to_string(count));
}

/// Both encodings of a generated source: Windows-1252, and UTF-8 with its byte-order mark for
/// texts of other scripts.
struct Encoding {
    const char* name;
    std::int32_t entry;                    ///< of the window's choice
    std::function<std::string(int)> text;  ///< alarm n's text in the export
    std::string start;                     ///< the file's first bytes
};
const Encoding ENCODINGS[] = {
    {"Windows-1252", 0, german, "DATA_BLOCK"},
    {"UTF-8", 1, otherScripts,
     "\xEF\xBB\xBF"
     "DATA_BLOCK"},
};

TEST(FaultInjection, NewSourceGenerator) {
    for (const Encoding& e : ENCODINGS) {
        SCOPED_TRACE(e.name);
        FaultyFileSystem fs;
        app::Application a(fs);
        testutil::TempDir dir;
        const std::string target = dir.file("neu.AWL");
        auto& w = a.newSource;
        w.AWL_Name_Edit.setText(target);
        w.MeldeAnzahl_Edit.setText("2048");
        w.QuittierbitSchreiben_Edit.setText("2048");
        w.Ack_hmi_Checkbox = w.Ack_plc_Checkbox = true;
        w.Kodierung_ComboBox.itemIndex = e.entry;
        if (e.entry == 1) w.Edit_Triggervariable.setText("PT_Błędy_电机");
        checkGenerator(fs, dir, target, w, 2048, [] {});
        EXPECT_EQ(testutil::readFile(target).substr(0, e.start.size()), e.start);
    }
}

TEST(FaultInjection, ExportGenerator) {
    for (const Encoding& e : ENCODINGS) {
        SCOPED_TRACE(e.name);
        FaultyFileSystem fs;
        app::Application a(fs);
        testutil::TempDir dir;
        auto& w = a.exportWindow;
        readExport(w, dir, 1280, e.text);
        w.Kodierung_ComboBox.itemIndex = e.entry;
        const std::string target = dir.file("aus_export.AWL");
        w.AWL_Name_Edit.setText(target);
        checkGenerator(fs, dir, target, w, 1280, [&] {
            EXPECT_TRUE(w.winccin().VORSCHLAG_MOEGLICH);
            EXPECT_EQ(w.SELECTED_TRIGGER, 1);
            EXPECT_EQ(w.SELECTED_LANG, 1);
            EXPECT_EQ(w.Kodierung_ComboBox.itemIndex, e.entry);
        });
        const std::string src = testutil::readFile(target);
        EXPECT_EQ(src.substr(0, e.start.size()), e.start);
        if (e.entry == 1) {
            EXPECT_NE(src.find("   stoer_0009 : BOOL ; //" + e.text(9) + "\r\n"), std::string::npos);
        }
    }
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
