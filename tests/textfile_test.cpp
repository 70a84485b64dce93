// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/textfile.h"

#include "platform/library.h"

#include "testutil.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace text;
using platform::libraryFunction;
using platform::systemFileSystem;
namespace fs = std::filesystem;

namespace {

using testutil::MemoryInput;

// Drains a reader over MemoryInput. A call that returns false ends the loop; after it the reader
// must report eof, and one further call must again return false and leave `line` empty, not
// holding the last line read.
std::vector<std::string> readLines(const std::string& bytes, std::size_t chunk) {
    BufferedReader in(std::make_unique<MemoryInput>(bytes, chunk));
    std::vector<std::string> lines;
    std::string line;
    while (in.readLine8(line)) lines.push_back(line);
    EXPECT_TRUE(in.eof());
    EXPECT_FALSE(in.readLine8(line));
    EXPECT_EQ(line, "");
    return lines;
}

/// The same through the reading that shows lines in the read buffer.
std::vector<std::string> readLinesInPlace(const std::string& bytes, std::size_t chunk) {
    BufferedReader in(std::make_unique<MemoryInput>(bytes, chunk));
    std::vector<std::string> lines;
    std::string spill;
    // The view borrows its characters from the read buffer or from `spill`, so each line is copied
    // into `lines` before the next call can change either.
    std::string_view line;
    while (in.readLine8(line, spill)) lines.emplace_back(line);
    EXPECT_TRUE(in.eof());
    EXPECT_FALSE(in.readLine8(line, spill));
    return lines;
}

std::string errorText(const std::string& path, int err) { return path + ": " + testutil::systemText(err); }

// The mask drops the file type and keeps the permission, set-ID and sticky bits: a regular file's
// 0100640 becomes 0640.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

// Takes the whole path of a successful save: create, write, close. The close is what puts the
// content in place; a writer destroyed without it leaves the target as it was. A FileError from
// any step goes to the caller.
void save(const std::string& path, const std::string& bytes) {
    BufferedWriter out(systemFileSystem().create(path));
    out.write(bytes);
    out.close();
}

struct stat statOf(const std::string& path) {
    // The word `struct` is needed here and in the return type, because the function stat hides the
    // type of the same name. If the call fails, the test is marked as failed and zeroes are
    // returned.
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

/// Lowers the file size limit to `limit` bytes until destroyed; writes beyond it fail with EFBIG.
class SizeLimit {
public:
    // By default SIGXFSZ ends the process. It is ignored before the limit goes down, so that a
    // write beyond the limit returns EFBIG instead.
    explicit SizeLimit(rlim_t limit) : oldHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit small = old_;
        // Only the soft limit changes. The hard limit keeps its old value, so the destructor can
        // raise the soft one again without being root.
        small.rlim_cur = limit;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ~SizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        // The handler comes back after the limit, so there is no moment with the low limit in
        // force and the signal able to kill the process.
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int);
};

/// Runs `body` in a child process; returns the child's wait status. The child's result is
/// its exit code (0 = as expected), as gtest's assertions do not cross the fork.
int inChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // 99 stays when `body` throws. The exception is swallowed, as it must not unwind into the
        // child's copy of the test. _exit then ends the child without running exit handlers or
        // flushing stdio buffers inherited from the parent.
        int code = 99;
        try {
            code = body();
        } catch (...) {}
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // This is the raw wait status: callers need WIFEXITED or WIFSIGNALED to tell an exit code from
    // death by a signal.
    return status;
}

// Used both as user number and as group number.
constexpr uid_t NOBODY = 65534;

/// Runs `body` as the ordinary user nobody in a child process, a member of `groups`; the
/// child's exit code. Only root can switch users: otherwise the caller skips.
int asNobody(const std::function<int()>& body, const std::vector<gid_t>& groups = {NOBODY}) {
    const int status = inChild([&] {
        // The order matters: setting groups needs root's rights, which setuid gives up, so the
        // user is switched last. 98 marks a failed switch, apart from the small codes the bodies
        // return.
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) return 98;
        return body();
    });
    // Death by a signal becomes 128 plus its number, as in a shell: SIGTERM (15) gives 143, which
    // cannot be taken for the 0 of success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Sets the process-wide umask for one scope. umask returns the previous mask, which the destructor
// puts back, so that files made later in the test are not affected.
class UmaskGuard {
public:
    explicit UmaskGuard(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskGuard() { ::umask(old_); }

private:
    mode_t old_;
};

}  // namespace

TEST(ReadLine8, LineEndsAndEndOfFileMark) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // A last line without an end still counts, but an end at the very end of the file opens no
    // further empty line. 0x1A ends the text: what stands before it on its line is kept, and at a
    // line start it yields no line. The literals are split after \x1A because the hex escape would
    // otherwise swallow the following "cd". The case with NUL gives its length, as the string
    // would otherwise stop there.
    const std::vector<Case> cases = {
        {"all three line ends", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"CR LF at the end", "a\r\n", {"a"}},
        {"lone CR at the end", "a\r", {"a"}},
        {"empty lines", "\r\n\n\r", {"", "", ""}},
        {"CR CR LF", "a\r\r\n", {"a", ""}},
        {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
        {"0x1A mid-line",
         "ab\x1A"
         "cd\r\nef\r\n",
         {"ab"}},
        {"0x1A at a line start",
         "ab\r\n\x1A"
         "cd\r\n",
         {"ab"}},
        {"0x1A alone", "\x1A", {}},
        {"empty file", "", {}},
        {"8-bit bytes and NUL kept", std::string("\xF6\x80\0x\n", 5), {std::string("\xF6\x80\0x", 4)}},
        {"ends behind whole words of text, a tab passed over",
         "abcdefgh\tijklmno\r\n0123456789abcdef\n0123456\x1A"
         "zz",
         {"abcdefgh\tijklmno", "0123456789abcdef", "0123456"}},
    };
    for (const auto& c : cases) {
        // Small chunks put line ends across two reads: with chunk 2, "a\r\nb" arrives as "a\r" and
        // "\nb", and the LF must still be taken as part of the CR's line end. The largest chunk
        // does not split any of the cases.
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{9}, std::size_t{1} << 20}) {
            SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
            EXPECT_EQ(readLines(c.bytes, chunk), c.lines);
            // Both ways of reading must give the same lines.
            EXPECT_EQ(readLinesInPlace(c.bytes, chunk), c.lines);
        }
    }
}

TEST(ReadLine8, VeryLongLineIsKeptWhole) {
    // At 7000 bytes a read, this line takes at least 43 reads, so it has to be put together from
    // many refills. With the chunk of 1 << 20 the reader's own requests set the pieces.
    const std::string longLine(300000, 'x');
    EXPECT_EQ(readLines(longLine + "\r\ny", 1 << 20), (std::vector<std::string>{longLine, "y"}));
    EXPECT_EQ(readLines(longLine + "\r\ny", 7000), (std::vector<std::string>{longLine, "y"}));
    EXPECT_EQ(readLinesInPlace(longLine + "\r\ny", 7000), (std::vector<std::string>{longLine, "y"}));
}

TEST(BufferedReader, BytesThenEnd) {
    // The length is given so that the NUL counts as a byte. The chunk of 1 makes each byte a read
    // of its own.
    BufferedReader in(std::make_unique<MemoryInput>(std::string("\xFF\0", 2), 1));
    EXPECT_FALSE(in.eof());
    // The byte 0xFF must come back as 255. Taken as a signed char it would be -1, the value that
    // get() gives at the end.
    EXPECT_EQ(in.get(), 0xFF);
    EXPECT_EQ(in.get(), 0);
    // eof() turns true as soon as the last byte is taken, without a failed get() first. Loops of
    // the form while (!in.eof()) depend on this.
    EXPECT_TRUE(in.eof());
    EXPECT_EQ(in.get(), -1);
}

TEST(OpenRead, MissingFileAndFolderRaiseFileErrorWithThePath) {
    testutil::TempDir dir;
    const std::string missing = dir.file("missing.awl");
    EXPECT_EQ(testutil::fileErrorOf([&] { systemFileSystem().openRead(missing); }), errorText(missing, ENOENT));
    const std::string folder = dir.path().string();
    // The system lets a folder be opened for reading and complains only at the read, so openRead
    // has to find this out itself to raise the error here.
    EXPECT_EQ(testutil::fileErrorOf([&] { systemFileSystem().openRead(folder); }), errorText(folder, EISDIR));
}

TEST(AtomicWriter, NewFileGetsTheUmaskMode) {
    testutil::TempDir dir;
    // The two masks give different modes from the 0666 a new file starts with: 0666 & ~022 is
    // 0644, and 0666 & ~027 is 0640.
    for (const mode_t mask : {mode_t{022}, mode_t{027}}) {
        SCOPED_TRACE(mask);
        const std::string path = dir.file("new" + std::to_string(mask) + ".txt");
        {
            // The inner scope limits the mask to the save; the checks below run under the usual
            // one.
            const UmaskGuard guard(mask);
            save(path, "abc\r\n");
        }
        EXPECT_EQ(testutil::readFile(path), "abc\r\n");
        EXPECT_EQ(modeOf(path), 0666u & ~mask);
    }
    // One file for each mask and nothing else: no temporary file stayed behind.
    EXPECT_EQ(testutil::countEntries(dir.path()), 2);
}

TEST(AtomicWriter, ReplacesAnExistingFileKeepingItsMode) {
    testutil::TempDir dir;
    const std::string path = dir.file("quelle.awl");
    testutil::writeFile(path, std::string(100, 'o'));
    ::chmod(path.c_str(), 0640);

    // From here to close() the new content must not show under `path`.
    BufferedWriter out(systemFileSystem().create(path));
    // Pieces of every size, one larger than the writer's buffer.
    std::string expected;
    for (const std::size_t n :
         {std::size_t{1}, std::size_t{70000}, std::size_t{5}, std::size_t{65536}, std::size_t{3}}) {
        // The letter follows from the offset at which the piece starts: the pieces at 0, 1 and
        // 70001 are filled with 'a', 'b' and 'j'. A piece lost, doubled or out of order therefore
        // shows in the comparison.
        const std::string piece(n, static_cast<char>('a' + expected.size() % 26));
        out.write(piece);
        expected += piece;
    }
    // Pieces written in place, one larger than the buffer, one that only half fills its room.
    for (const std::size_t n : {std::size_t{10}, std::size_t{70000}, std::size_t{65530}, std::size_t{7}}) {
        // room(n) hands out space for n bytes, and wrote() is told where the used part ends. For
        // 65530 just 32765 bytes are filled, so the writer must go by that end and not by the size
        // asked for.
        char* const p = out.room(n);
        const std::size_t used = n == 65530 ? n / 2 : n;
        std::fill(p, p + used, static_cast<char>('A' + expected.size() % 26));
        out.wrote(p + used);
        // The size is read before append changes it, so this is the same letter as in the fill
        // above.
        expected.append(used, static_cast<char>('A' + expected.size() % 26));
        // An ordinary write straight after shows that the next byte follows the used part without
        // a gap.
        out.write("|");
        expected += '|';
    }
    EXPECT_EQ(testutil::readFile(path), std::string(100, 'o'));  // untouched until closed
    out.close();

    EXPECT_EQ(testutil::readFile(path), expected);
    EXPECT_EQ(modeOf(path), 0640u);
    // The temporary file has taken the place of the old one, so a single entry is left.
    EXPECT_EQ(testutil::countEntries(dir.path()), 1);
}

TEST(AtomicWriter, RefusedTargetsLeaveEverythingAsItWas) {
    testutil::TempDir dir;
    const std::string readOnly = dir.file("readonly.awl");
    testutil::writeFile(readOnly, "earlier");
    ::chmod(readOnly.c_str(), 0444);  // no write bit at all: refused also for root
    const std::string folder = dir.file("folder");
    fs::create_directory(folder);
    const std::string missingFolder = dir.file("nowhere/x.awl");

    struct Case {
        std::string path;
        int err;
    };
    // The errors must come from create() itself, before any content is handed over.
    for (const auto& c : {Case{readOnly, EACCES}, Case{folder, EISDIR}, Case{missingFolder, ENOENT}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(testutil::fileErrorOf([&] { systemFileSystem().create(c.path); }), errorText(c.path, c.err));
    }
    EXPECT_EQ(testutil::readFile(readOnly), "earlier");
    EXPECT_EQ(modeOf(readOnly), 0444u);
    // The read-only file and the folder, with no temporary file beside them. The next check looks
    // inside the folder as well.
    EXPECT_EQ(testutil::countEntries(dir.path()), 2);
    EXPECT_EQ(testutil::countEntries(folder), 0);
}

TEST(AtomicWriter, UncommittedWriterLeavesNoTrace) {
    testutil::TempDir dir;
    const std::string old = dir.file("old.awl");
    testutil::writeFile(old, "old");
    {
        BufferedWriter out(systemFileSystem().create(old));
        // The writer goes out of scope without close(), and that must discard these bytes.
        out.write(std::string(200000, 'n'));
        EXPECT_EQ(testutil::countEntries(dir.path()), 2);  // the temporary file beside it
    }
    {
        // The same for a target that does not exist: its name must not appear at all, as the final
        // count of one entry shows.
        BufferedWriter out(systemFileSystem().create(dir.file("new.awl")));
        out.write("new");
    }
    EXPECT_EQ(testutil::readFile(old), "old");
    EXPECT_EQ(testutil::countEntries(dir.path()), 1);
}

TEST(AtomicWriter, FailedWriteRemovesTheTemporaryFileAtOnce) {
    testutil::TempDir dir;
    const std::string path = dir.file("old.awl");
    testutil::writeFile(path, "old");
    // The file is used without a BufferedWriter, so that the write reaches the system at once and
    // the error comes from this very call, not from a later flush.
    auto file = systemFileSystem().create(path);

    // A file size limit makes the write fail with EFBIG instead of raising SIGXFSZ.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit oldLimit{};
    ::getrlimit(RLIMIT_FSIZE, &oldLimit);
    // The hard limit is copied unchanged, so that the old soft limit can be set again after the
    // write.
    rlimit small = oldLimit;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 5000 bytes against a limit of 1000. The limit is lifted right afterwards, before the checks,
    // so that it cannot disturb anything else the process writes.
    const std::string what = testutil::fileErrorOf([&] { file->write(std::string(5000, 'x').data(), 5000); });
    ::setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldHandler);

    // The message names the target the user asked for, not the temporary file the write went to.
    EXPECT_EQ(what, errorText(path, EFBIG));
    EXPECT_EQ(testutil::countEntries(dir.path()), 1);  // while the failed file still exists
    // Destroying the file after its failed write must not touch the target either.
    file.reset();
    EXPECT_EQ(testutil::readFile(path), "old");
}

TEST(AtomicWriter, SavingThroughALinkReplacesTheLinkedFile) {
    testutil::TempDir dir;
    const std::string real = dir.file("real.awl");
    const std::string link = dir.file("link.awl");
    testutil::writeFile(real, "old");
    fs::create_symlink(real, link);
    save(link, "new");
    // Renaming the new file over the name of the link would turn the link into a regular file. The
    // link has to be followed first, and the file it leads to replaced.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(testutil::readFile(real), "new");
    EXPECT_EQ(testutil::countEntries(dir.path()), 2);
}

TEST(OpenRead, ThingsThatAreNoRegularFileAreRefusedAtOnce) {
    testutil::TempDir dir;
    const std::string fifo = dir.file("fifo");
    // Opening a FIFO for reading normally waits for a writer, and there is none here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = dir.file("zero-link");
    fs::create_symlink("/dev/zero", link);
    // Each of them would block or never end: a hang here is the failure.
    for (const std::string& path : {std::string("/dev/zero"), fifo, link}) {
        SCOPED_TRACE(path);
        // This reason is a fixed text, not one from strerror, so errorText is of no use here.
        EXPECT_EQ(testutil::fileErrorOf([&] { systemFileSystem().openRead(path); }), path + ": Keine reguläre Datei");
    }
}

TEST(OpenRead, ARegularFileReadsAsUsual) {
    // The open is non-blocking; the reads after it must not be.
    testutil::TempDir dir;
    const std::string path = dir.file("a.awl");
    const std::string bytes(200000, 'q');
    testutil::writeFile(path, bytes);
    BufferedReader in(systemFileSystem().openRead(path));
    std::string got;
    while (!in.eof()) got += static_cast<char>(in.get());
    EXPECT_EQ(got, bytes);
}

TEST(AtomicWriter, ADeviceOrFifoIsWrittenDirectly) {
    testutil::TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::chmod(fifo.c_str(), 0620);
    const std::string link = dir.file("fifo-link");
    fs::create_symlink(fifo, link);
    const std::string bytes(5000, 'f');  // fits the pipe: no second thread needed to read
    for (const std::string& target : {fifo, link}) {
        SCOPED_TRACE(target);
        // Without a reader: refused at once, not waited for.
        EXPECT_EQ(testutil::fileErrorOf([&] { systemFileSystem().create(target); }), errorText(target, ENXIO));
        // A non-blocking open for reading succeeds without a writer. From now on the FIFO has a
        // reader, so the save can open it.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        save(target, bytes);
        // Twice the size sent, so that bytes written too many would show in the comparison.
        std::string received(2 * bytes.size(), '\0');
        const ssize_t got = ::read(reader, received.data(), received.size());
        ::close(reader);
        // read returns -1 on failure. Raised to 0 it gives an empty string and a failed check,
        // where the cast alone would make a huge length.
        EXPECT_EQ(received.substr(0, static_cast<std::size_t>(std::max<ssize_t>(got, 0))), bytes);
        // A save that put a new file in place would leave a regular file here. The type, the mode
        // and the unchanged count show that the bytes went into the FIFO itself.
        EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));
        EXPECT_EQ(modeOf(fifo), 0620u);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(testutil::countEntries(dir.path()), 2);
    }

    // A device node of its own (the null device), so that a fault cannot harm the system's.
    const std::string device = dir.file("null");
    // Making a device node needs rights that an ordinary user lacks. In that case the rest is
    // skipped, after the FIFO checks above have already run.
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 || ::access(device.c_str(), W_OK) != 0)
        GTEST_SKIP() << "no device node can be made or opened here (needs root): " << std::strerror(errno);
    save(device, "abc");
    EXPECT_TRUE(S_ISCHR(statOf(device).st_mode));
    // The same device number as before: the node was written to, not replaced.
    EXPECT_EQ(statOf(device).st_rdev, makedev(1, 3));
    // The FIFO, the link to it and the device node.
    EXPECT_EQ(testutil::countEntries(dir.path()), 3);
}

TEST(AtomicWriter, SavingThroughADanglingLinkCreatesItsFile) {
    testutil::TempDir dir;
    fs::create_directory(dir.file("sub"));
    // Relative links, one pointing at the next, the last at a file not there yet.
    fs::create_symlink("sub/second", dir.file("first"));
    // A relative link counts from the folder it lies in. So the save goes from "first" to
    // "sub/second" and on to "sub/real.awl", not to a real.awl in the upper folder or the working
    // directory.
    fs::create_symlink("real.awl", dir.file("sub/second"));
    save(dir.file("first"), "neu");
    EXPECT_TRUE(fs::is_symlink(dir.file("first")));
    EXPECT_TRUE(fs::is_symlink(dir.file("sub/second")));
    EXPECT_EQ(testutil::readFile(dir.file("sub/real.awl")), "neu");
    // "first" and "sub" here, the second link and the new file in "sub": nothing was created at a
    // wrong place.
    EXPECT_EQ(testutil::countEntries(dir.path()), 2);
    EXPECT_EQ(testutil::countEntries(dir.file("sub")), 2);
}

TEST(AtomicWriter, AHardLinkedFileIsWrittenInPlace) {
    testutil::TempDir dir;
    const std::string path = dir.file("quelle.awl");
    const std::string other = dir.file("zweiter-name.awl");
    testutil::writeFile(path, std::string(100000, 'o'));
    ::chmod(path.c_str(), 0640);
    fs::create_hard_link(path, other);
    // Putting a new file under `path` would give it another inode and leave the second name with
    // the old content. The inode is noted to show that both names still share one file.
    const ino_t inode = statOf(path).st_ino;

    // Shorter than before: the earlier end must go.
    BufferedWriter out(systemFileSystem().create(path));
    // With "ende" the new content has 70004 bytes, so the last 29996 of the earlier 100000 have to
    // be cut off.
    out.write(std::string(70000, 'n'));
    out.write("ende");
    EXPECT_EQ(testutil::countEntries(dir.path()), 2);  // no temporary file
    out.close();

    const std::string expected = std::string(70000, 'n') + "ende";
    EXPECT_EQ(testutil::readFile(path), expected);
    EXPECT_EQ(testutil::readFile(other), expected);
    EXPECT_EQ(statOf(other).st_ino, inode);
    EXPECT_EQ(statOf(path).st_nlink, 2u);
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_EQ(testutil::countEntries(dir.path()), 2);
}

TEST(AtomicWriter, AFailureInPlaceKeepsTheEarlierFile) {
    testutil::TempDir dir;
    const std::string path = dir.file("quelle.awl");
    testutil::writeFile(path, "earlier");
    // The second name makes the save go in place, where no untouched original is left to fall back
    // on if it fails half way.
    fs::create_hard_link(path, dir.file("link.awl"));

    std::string what;
    {
        const SizeLimit limit(1000);
        auto file = systemFileSystem().create(path);
        // Write and commit are both inside, so the check holds whichever of the two raises the
        // error.
        what = testutil::fileErrorOf([&] {
            file->write(std::string(5000, 'x').data(), 5000);
            file->commit();
        });
    }
    // The room for the new content is not there: refused before the first byte changed.
    EXPECT_EQ(what, errorText(path, EFBIG));
    EXPECT_EQ(testutil::readFile(path), "earlier");
    // Both names still lead to the one file.
    EXPECT_EQ(statOf(path).st_nlink, 2u);
    EXPECT_EQ(testutil::countEntries(dir.path()), 2);

    // Refused before anything was written: the plain message, the file as it was.
    ::chmod(path.c_str(), 0444);
    EXPECT_EQ(testutil::fileErrorOf([&] { systemFileSystem().create(path); }), errorText(path, EACCES));
}

TEST(AtomicWriter, AFileOfAnotherOwnerKeepsItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to the user nobody (65534)";
    testutil::TempDir dir;
    const std::string path = dir.file("fremd.awl");
    // Longer than the "neu" that follows, so a rest not cut off would show.
    testutil::writeFile(path, "earlier, longer");
    ASSERT_EQ(::chown(path.c_str(), NOBODY, NOBODY), 0);
    ::chmod(path.c_str(), 0604);
    // The owner could be lost if a new file took this one's place. The unchanged inode checked
    // below shows that the existing file was written instead.
    const ino_t inode = statOf(path).st_ino;
    save(path, "neu");
    EXPECT_EQ(testutil::readFile(path), "neu");
    EXPECT_EQ(statOf(path).st_uid, NOBODY);
    EXPECT_EQ(statOf(path).st_gid, NOBODY);
    EXPECT_EQ(statOf(path).st_ino, inode);
    // 0604 gives others more than the group, a mode that no usual umask would produce by chance.
    EXPECT_EQ(modeOf(path), 0604u);
    EXPECT_EQ(testutil::countEntries(dir.path()), 1);
}

// A replaced file keeps its group and mode, the set-group-ID bit too, which changing the
// group clears; where the user may not give the replacement that group, the file is written
// in place instead and keeps it so.
TEST(AtomicWriter, TheGroupAndModeAreKept) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other groups and users";
    const struct group* users = ::getgrnam("users");
    if (users == nullptr) GTEST_SKIP() << "no group users here";
    const gid_t USERS = users->gr_gid;
    // mkdtemp makes the folder for its owner alone. The rights are widened next, as the child
    // running as nobody could not enter it otherwise.
    testutil::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    // `sameInode` states which way the save must have gone: false for a file replaced by a new
    // one, true for one written in place. `before` is the inode number noted ahead of the save.
    const auto check = [](const std::string& path, uid_t uid, gid_t gid, mode_t mode, bool sameInode, ino_t before) {
        const struct stat st = statOf(path);
        EXPECT_EQ(st.st_uid, uid);
        EXPECT_EQ(st.st_gid, gid);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(st.st_ino == before, sameInode);
        EXPECT_EQ(testutil::readFile(path), "neu");
    };

    {
        SCOPED_TRACE("root replaces a file of the group nogroup");
        const std::string path = dir.file("g.awl");
        testutil::writeFile(path, "earlier, longer");
        ASSERT_EQ(::chown(path.c_str(), 0, NOBODY), 0);
        // The mode is set after the owner and group, because changing those can clear the
        // set-group-ID bit.
        ASSERT_EQ(::chmod(path.c_str(), 02640), 0);
        const ino_t before = statOf(path).st_ino;
        save(path, "neu");
        // Root may give the new file any group, so the file is replaced and the group and the bit
        // are carried over.
        check(path, 0, NOBODY, 02640, false, before);
        EXPECT_EQ(testutil::countEntries(dir.path()), 1);
    }

    const std::string folder = dir.file("nobody");
    fs::create_directory(folder);
    // nobody must own the folder to be able to create a temporary file in it. That leaves the
    // group of the target as what decides between the two ways.
    ASSERT_EQ(::chown(folder.c_str(), NOBODY, NOBODY), 0);
    const std::string member = folder + "/users.awl";  // a group nobody is a member of
    const std::string foreign = folder + "/root.awl";  // one it is not
    // Both files belong to nobody and differ in their group: USERS is among the groups given to
    // the child, group 0 is not.
    for (const auto& [path, gid, mode] :
         {std::tuple{member, USERS, mode_t{02664}}, {foreign, gid_t{0}, mode_t{0664}}}) {
        testutil::writeFile(path, "earlier, longer");
        ASSERT_EQ(::chown(path.c_str(), NOBODY, gid), 0);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }
    // Noted in the parent before the child runs, to be compared after it has ended.
    const ino_t memberBefore = statOf(member).st_ino;
    const ino_t foreignBefore = statOf(foreign).st_ino;
    // Both saves run in one child. Exit code 1 means a FileError; 98 and 99 come from the helpers,
    // for a failed switch of user and for any other exception.
    const int code = asNobody(
        [&] {
            try {
                save(member, "neu");
                save(foreign, "neu");
            } catch (const FileError&) {
                return 1;
            }
            return 0;
        },
        {NOBODY, USERS});
    EXPECT_EQ(code, 0);
    {
        SCOPED_TRACE("nobody replaces a file of its group users");
        check(member, NOBODY, USERS, 02664, false, memberBefore);
    }
    {
        SCOPED_TRACE("nobody writes a file of the group root in place");
        check(foreign, NOBODY, 0, 0664, true, foreignBefore);
    }
    // The two files themselves: neither way left a temporary file.
    EXPECT_EQ(testutil::countEntries(folder), 2);
}

TEST(AtomicWriter, AsAnOrdinaryUserAWritableFileInAReadOnlyFolderIsWritten) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the case as the user nobody (65534)";
    testutil::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string folder = dir.file("nur-lesen");
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0755);  // root's: nobody may not add a file
    const std::string mine = folder + "/quelle.awl";
    testutil::writeFile(mine, "earlier, longer");
    // The file belongs to nobody and the folder to root. So the content may be changed, but no
    // temporary file can be put beside it, and the save has to write in place.
    ASSERT_EQ(::chown(mine.c_str(), NOBODY, NOBODY), 0);
    const std::string fresh = folder + "/neu.awl";

    const int code = asNobody([&] {
        try {
            save(mine, "neu");
        } catch (const FileError&) {
            return 1;
        }
        // A new file there is still refused, with the system's reason.
        const std::string error = testutil::fileErrorOf([&] { save(fresh, "x"); });
        // The codes tell the parent what went wrong: 1 the save of the existing file failed, 2 the
        // new file was not refused, 3 it was refused with another text.
        if (error.empty()) return 2;
        return error == errorText(fresh, EACCES) ? 0 : 3;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(testutil::readFile(mine), "neu");
    EXPECT_EQ(statOf(mine).st_uid, NOBODY);
    // The refused new file left nothing behind, and the existing one is still the only entry.
    EXPECT_EQ(testutil::countEntries(folder), 1);
}

TEST(AtomicWriter, InterruptedSaveRemovesItsTemporaryFile) {
    for (const int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        // A null new action makes sigaction just report the current one.
        struct sigaction current {};
        ::sigaction(sig, nullptr, &current);
        if (current.sa_handler == SIG_IGN) {
            // Started in the background or under nohup: the signal is meant to do nothing.
            std::printf("skipped signal %d: ignored in this process\n", sig);
            continue;
        }
        testutil::TempDir dir;
        const std::string path = dir.file("ziel.awl");
        testutil::writeFile(path, "earlier");
        // The child sends a byte through this pipe once its write is done, so the parent cannot
        // send the signal before the temporary file exists.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            auto file = systemFileSystem().create(path);
            file->write(std::string(100000, 'x').data(), 100000);
            const char c = 'r';
            (void)!::write(ready[1], &c, 1);
            // The child never gets to commit or to a destructor: whatever cleans up has to do so
            // on the signal.
            for (;;) ::pause();
        }
        ::close(ready[1]);
        // The parent has closed its own writing end, so if the child dies early, read returns 0
        // and the assertion fails instead of waiting for ever.
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(testutil::countEntries(dir.path()), 2);  // the save under way
        ::kill(pid, sig);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The child has to die of the signal itself. A normal exit after cleaning up would hide
        // the interruption from whoever started the program.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(testutil::countEntries(dir.path()), 1);
        EXPECT_EQ(testutil::readFile(path), "earlier");
    }
}

// A file system whose in-place writes are cut short by a signal, half way through.
class InterruptedInPlace final : public platform::SystemFileSystem {
public:
    explicit InterruptedInPlace(int sig) : sig_(sig) {}

protected:
    // SystemFileSystem passes the target of an in-place write through here. The wrapper takes
    // ownership of it and forwards every call, stepping in at writeAt alone.
    std::unique_ptr<platform::Target> inPlace(const std::string&, std::unique_ptr<platform::Target> t) override {
        return std::make_unique<Cut>(sig_, std::move(t));
    }

private:
    class Cut final : public testutil::ForwardingTarget {
    public:
        Cut(int sig, std::unique_ptr<platform::Target> real) : ForwardingTarget(std::move(real)), sig_(sig) {}
        void writeAt(const char* data, std::size_t n, std::uint64_t at) override {
            real_->writeAt(data, n / 2, at);
            ::raise(sig_);
            real_->writeAt(data + n / 2, n - n / 2, at + n / 2);
        }

    private:
        int sig_;
    };
    int sig_;
};

// SIGINT or SIGTERM leaves nothing behind: a temporary file (of a save, or one a library
// writes) is removed, a file written in place gets its earlier content back.
TEST(AtomicWriter, AnInterruptionLeavesNothingBehind) {
    for (const int sig : {SIGINT, SIGTERM}) {
        struct sigaction current {};
        ::sigaction(sig, nullptr, &current);
        if (current.sa_handler == SIG_IGN) {
            std::printf("skipped signal %d: ignored in this process\n", sig);
            continue;
        }
        {
            SCOPED_TRACE("a temporary file, signal " + std::to_string(sig));
            testutil::TempDir dir;
            // TMPDIR is set inside the child, so the parent's environment stays as it is. The file
            // is then expected in the test's own folder, where it can be counted.
            const int status = inChild([&] {
                ::setenv("TMPDIR", dir.path().c_str(), 1);
                const auto file = systemFileSystem().createTemporary(".xlsx");
                file->write("PK", 2);
                if (testutil::countEntries(dir.path()) != 1) return 1;
                ::raise(sig);
                // Reached only if the signal did not end the child. The parent then sees a normal
                // exit and fails the check.
                return 2;
            });
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
            EXPECT_EQ(testutil::countEntries(dir.path()), 0);
        }
        {
            SCOPED_TRACE("a file written in place, signal " + std::to_string(sig));
            testutil::TempDir dir;
            const std::string path = dir.file("quelle.awl");
            // 100009 bytes, against 200000 of new content. Putting the old bytes back is not
            // enough: the file must also have its earlier length again.
            const std::string earlier = "earlier, " + std::string(100000, 'e');
            testutil::writeFile(path, earlier);
            // The second name is what leads create() to the in-place way, and so to the
            // interrupted target.
            fs::create_hard_link(path, dir.file("link.awl"));
            const int status = inChild([&] {
                InterruptedInPlace interrupted(sig);
                BufferedWriter out(interrupted.create(path));
                out.write(std::string(200000, 'n'));
                out.close();
                return 2;
            });
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
            const std::string left = testutil::readFile(path);
            // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not the
            // contents of some 100000 bytes.
            EXPECT_TRUE(left == earlier) << left.size() << " bytes left, " << earlier.size() << " before";
            EXPECT_EQ(testutil::countEntries(dir.path()), 2);
        }
    }
}

TEST(AtomicWriter, BeyondTheFileSizeLimitTheSaveFailsWithAMessage) {
    testutil::TempDir dir;
    const std::string path = dir.file("ziel.awl");
    testutil::writeFile(path, "earlier");
    // In a child with SIGXFSZ as the process found it: the save itself must keep it from
    // killing the process.
    const int status = inChild([&] {
        rlimit small{};
        ::getrlimit(RLIMIT_FSIZE, &small);
        // SizeLimit is not used here because it ignores SIGXFSZ, which would hide whether the save
        // deals with the signal itself.
        small.rlim_cur = 1000;
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return 1;
        const std::string error = testutil::fileErrorOf([&] { save(path, std::string(200000, 'x')); });
        if (error.empty()) return 3;
        // Exit codes: 0 the expected message, 1 the limit could not be set, 2 another message, 3
        // no error at all.
        return error == errorText(path, EFBIG) ? 0 : 2;
    });
    EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    // -1 stands for a child that did not exit normally, so that death by a signal cannot pass as
    // 0.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    EXPECT_EQ(testutil::readFile(path), "earlier");
    EXPECT_EQ(testutil::countEntries(dir.path()), 1);
}

TEST(LibraryFunction, FoundOrAFileErrorNamingTheLibrary) {
    using Length = std::size_t (*)(const char*);
    // libraryFunction returns an untyped address. The cast has to match the real signature of
    // strlen, as nothing checks it.
    const auto length = reinterpret_cast<Length>(libraryFunction("libc.so.6", "strlen"));
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("Velkamorin"), 10u);
    const auto failure = [](const std::string& name, const char* symbol) -> std::string {
        const std::string error = testutil::fileErrorOf([&] { libraryFunction(name, symbol); });
        // Makes a missing error readable in the output of a failed check, where an empty string
        // would say little.
        return error.empty() ? "no error" : error;
    };
    EXPECT_EQ(failure("libc.so.6", "keine_funktion"), "libc.so.6: keine_funktion fehlt");
    // rfind with position 0 tests for a prefix. What follows the library's name is left open, as
    // the reason given for a library that cannot be loaded may differ between systems.
    EXPECT_EQ(failure("libnichtvorhanden.so.9", "f").rfind("libnichtvorhanden.so.9: ", 0), 0u);
}

namespace {

/// The ACL of a file as getfacl shows it, without its header: another reader than the
/// program's.
std::string aclOf(const std::string& path) {
    std::string out;
    FILE* p = ::popen(("getfacl -c -p '" + path + "' 2>&1").c_str(), "r");
    if (p == nullptr) return "no getfacl";
    char buf[256];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    ::pclose(p);
    return out;
}

bool setfacl(const std::string& args) { return std::system(("setfacl " + args + " 2>/dev/null").c_str()) == 0; }

std::string attributeOf(const std::string& path, const char* name) {
    char buf[256];
    const ssize_t n = ::getxattr(path.c_str(), name, buf, sizeof buf);
    return n < 0 ? std::string("(none: ") + std::strerror(errno) + ")" : std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace

// A replaced file keeps its ACL and its other extended attributes, as `cp --preserve=all`
// keeps them, and its exact mode; a file without an ACL takes none from its folder's default.
TEST(AtomicWriter, TheAclAndTheOtherAttributesAreKept) {
    testutil::TempDir dir;
    const std::string path = dir.file("quelle.awl");
    testutil::writeFile(path, "earlier, longer");
    ::chmod(path.c_str(), 0640);
    if (!setfacl("-m u:nobody:rw '" + path + "'")) GTEST_SKIP() << "no ACLs here: setfacl failed";
    if (::setxattr(path.c_str(), "user.halle", "2", 1, 0) != 0)
        GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
    const std::string acl = "user::rw-\nuser:nobody:rw-\ngroup::r--\nmask::rw-\nother::---\n\n";
    ASSERT_EQ(aclOf(path), acl);
    const ino_t before = statOf(path).st_ino;
    save(path, "neu");
    EXPECT_EQ(testutil::readFile(path), "neu");
    EXPECT_NE(statOf(path).st_ino, before);  // replaced, not written in place
    EXPECT_EQ(aclOf(path), acl);
    EXPECT_EQ(modeOf(path), 0660u);  // the group bits show the ACL's mask, as before
    EXPECT_EQ(attributeOf(path, "user.halle"), "2");
    EXPECT_EQ(testutil::countEntries(dir.path()), 1);

    // A folder whose default ACL a new file would take.
    const std::string folder = dir.file("mit-vorgabe");
    fs::create_directory(folder);
    ASSERT_TRUE(setfacl("-d -m u:nobody:r '" + folder + "'"));
    const std::string plain = folder + "/ohne.awl";
    testutil::writeFile(plain, "earlier");
    ASSERT_TRUE(setfacl("-b '" + plain + "'"));
    ::chmod(plain.c_str(), 0604);
    save(plain, "neu");
    EXPECT_EQ(aclOf(plain), "user::rw-\ngroup::---\nother::r--\n\n");
    EXPECT_EQ(modeOf(plain), 0604u);

    // The same for an ordinary user, in a folder of its own.
    if (::geteuid() != 0) return;
    ::chmod(dir.path().c_str(), 0755);
    const std::string own = dir.file("nobody");
    fs::create_directory(own);
    ASSERT_EQ(::chown(own.c_str(), NOBODY, NOBODY), 0);
    const std::string theirs = own + "/quelle.awl";
    testutil::writeFile(theirs, "earlier, longer");
    ASSERT_EQ(::chown(theirs.c_str(), NOBODY, NOBODY), 0);
    ::chmod(theirs.c_str(), 0600);
    ASSERT_TRUE(setfacl("-m u:root:r '" + theirs + "'"));
    const std::string theirAcl = "user::rw-\nuser:root:r--\ngroup::---\nmask::r--\nother::---\n\n";
    ASSERT_EQ(aclOf(theirs), theirAcl);
    const ino_t theirsBefore = statOf(theirs).st_ino;
    EXPECT_EQ(asNobody([&] {
                  try {
                      save(theirs, "neu");
                  } catch (const FileError&) {
                      return 1;
                  }
                  return 0;
              }),
              0);
    EXPECT_EQ(testutil::readFile(theirs), "neu");
    EXPECT_NE(statOf(theirs).st_ino, theirsBefore);
    EXPECT_EQ(aclOf(theirs), theirAcl);
}

// In a temporary folder that everyone may write to and that lacks the sticky bit, another user
// may rename and replace what stands there. The temporary file lies in a folder of its own,
// which that user can neither change nor, by putting another folder in its place, lead the
// library that opens the file by name elsewhere.
TEST(TemporaryFile, AnotherUserCannotSwapIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user (nobody)";
    testutil::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string shared = dir.file("tmp");
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    const std::string victim = dir.file("geheim");
    testutil::writeFile(victim, "geheim");
    ::chmod(victim.c_str(), 0600);

    const char* old = std::getenv("TMPDIR");
    const std::string oldTmp = old != nullptr ? old : "";
    ::setenv("TMPDIR", shared.c_str(), 1);
    auto tmp = systemFileSystem().createTemporary(".xlsx");
    if (old != nullptr)
        ::setenv("TMPDIR", oldTmp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    const std::string name = tmp->name();
    const std::string folder = fs::path(name).parent_path().string();
    ASSERT_EQ(fs::path(folder).parent_path().string(), shared);
    EXPECT_EQ(statOf(folder).st_mode & 07777, 0700u);
    EXPECT_EQ(statOf(folder).st_uid, 0u);

    const int code = asNobody([&] {
        // The file itself is out of reach.
        if (::unlink(name.c_str()) == 0 || errno != EACCES) return 1;
        if (::rename(name.c_str(), (shared + "/weg").c_str()) == 0) return 2;
        // Its folder may be renamed, and another put in its place, with a link to the victim.
        if (::rename(folder.c_str(), (folder + ".weg").c_str()) != 0) return 3;
        if (::mkdir(folder.c_str(), 0777) != 0) return 4;
        if (::symlink(victim.c_str(), name.c_str()) != 0) return 5;
        return 0;
    });
    ASSERT_EQ(code, 0);
    // What the library does with the name it is given.
    FILE* f = std::fopen(tmp->openName().c_str(), "wb");
    ASSERT_NE(f, nullptr) << tmp->openName();
    std::fputs("PK", f);
    std::fclose(f);
    EXPECT_EQ(testutil::readFile(victim), "geheim");
    EXPECT_EQ(testutil::readFile(folder + ".weg/velkamorin.xlsx"), "PK");
    std::string back;
    const auto in = tmp->openRead();
    char buf[16];
    while (const std::size_t n = in->read(buf, sizeof buf)) back.append(buf, n);
    EXPECT_EQ(back, "PK");
}

namespace {

/// A file system whose in-place writes stop half way, after one byte to `ready`; what ends
/// the process then comes from outside.
class HaltedInPlace final : public platform::SystemFileSystem {
public:
    explicit HaltedInPlace(int ready) : ready_(ready) {}

protected:
    std::unique_ptr<platform::Target> inPlace(const std::string&, std::unique_ptr<platform::Target> t) override {
        return std::make_unique<Halt>(ready_, std::move(t));
    }

private:
    class Halt final : public testutil::ForwardingTarget {
    public:
        Halt(int ready, std::unique_ptr<platform::Target> real) : ForwardingTarget(std::move(real)), ready_(ready) {}
        void writeAt(const char* data, std::size_t n, std::uint64_t at) override {
            real_->writeAt(data, n / 2, at);
            const char c = 'h';
            (void)!::write(ready_, &c, 1);
            for (;;) ::pause();
        }

    private:
        int ready_;
    };
    int ready_;
};

bool ignoredHere(int sig) {
    struct sigaction current {};
    ::sigaction(sig, nullptr, &current);
    return current.sa_handler == SIG_IGN;
}

}  // namespace

// Whatever ends the process while a file is written in place, the earlier content is there
// afterwards: written back for every signal a handler can catch (also a second one right after
// the first, also one that another thread receives), and in the backup copy beside the file,
// which the next run names, after SIGKILL. The copy is written before the first byte changes.
TEST(AtomicWriter, EveryEndWhileWritingInPlaceKeepsTheEarlierContent) {
    struct Case {
        const char* what;
        std::vector<int> signals;
        bool otherThread = false;
    };
    const Case cases[] = {
        {"SIGHUP", {SIGHUP}},
        {"SIGINT", {SIGINT}},
        {"SIGQUIT", {SIGQUIT}},
        {"SIGTERM", {SIGTERM}},
        {"SIGUSR1", {SIGUSR1}},
        {"SIGUSR2", {SIGUSR2}},
        {"SIGALRM", {SIGALRM}},
        {"SIGXCPU", {SIGXCPU}},
        {"SIGPIPE", {SIGPIPE}},
        {"SIGVTALRM", {SIGVTALRM}},
        {"two SIGINTs", {SIGINT, SIGINT}},
        {"SIGINT, then SIGTERM", {SIGINT, SIGTERM}},
        {"SIGTERM to another thread", {SIGTERM}, true},
        {"SIGKILL", {SIGKILL}},
    };
    const std::string earlier = "earlier, " + std::string(300000, 'e');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::any_of(c.signals.begin(), c.signals.end(), ignoredHere)) {
            std::printf("skipped %s: ignored in this process\n", c.what);
            continue;
        }
        testutil::TempDir dir;
        const std::string path = dir.file("quelle.awl");
        const std::string backup = path + ".velkamorin-sicherung";
        testutil::writeFile(path, earlier);
        fs::create_hard_link(path, dir.file("link.awl"));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            std::thread other;
            if (c.otherThread) {
                // The writing thread blocks the signal: the other one takes it.
                sigset_t set;
                sigemptyset(&set);
                for (const int sig : c.signals) sigaddset(&set, sig);
                ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
                sigset_t none;
                sigemptyset(&none);
                other = std::thread([none] {
                    ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
                    for (;;) ::pause();
                });
            }
            HaltedInPlace halted(ready[1]);
            BufferedWriter out(halted.create(path));
            out.write(std::string(400000, 'n'));
            out.close();
            ::_exit(2);
        }
        ::close(ready[1]);
        char h = 0;
        ASSERT_EQ(::read(ready[0], &h, 1), 1);
        ::close(ready[0]);
        // Half way: the target partly new, its earlier content beside it.
        EXPECT_EQ(testutil::readFile(backup), earlier);
        EXPECT_NE(testutil::readFile(path), earlier);
        for (const int sig : c.signals) ::kill(pid, sig);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signals.front()) << status;
        if (c.signals.front() != SIGKILL) {
            const std::string left = testutil::readFile(path);
            EXPECT_TRUE(left == earlier) << left.size() << " bytes left, " << earlier.size() << " before";
            EXPECT_EQ(testutil::countEntries(dir.path()), 2);
            continue;
        }
        // Nothing could catch it: the copy stays, and the next run names it until the user
        // has taken it back or removed it.
        EXPECT_EQ(testutil::countEntries(dir.path()), 3);
        const std::string pending = path +
                                    ": Speichern nicht abgeschlossen, Inhalt möglicherweise unvollständig; frühere "
                                    "Fassung in " +
                                    backup +
                                    " (zum Wiederherstellen über die Datei kopieren, danach die Sicherung löschen)";
        EXPECT_EQ(testutil::fileErrorOf([&] { systemFileSystem().openRead(path); }), pending);
        EXPECT_EQ(testutil::fileErrorOf([&] { save(path, "neu"); }), pending);
        EXPECT_EQ(testutil::fileErrorOf([&] { systemFileSystem().openRead(backup); }),
                  backup +
                      ": ist eine Sicherungskopie von Velkamorin und wird nicht gelesen (zum Wiederherstellen über die "
                      "Datei kopieren)");
        EXPECT_EQ(testutil::fileErrorOf([&] { save(backup, "x"); }),
                  backup +
                      ": ist eine Sicherungskopie von Velkamorin und wird nicht ersetzt (zum Wiederherstellen über die "
                      "Datei kopieren)");
        // Copied over the file, which keeps its second name, as the message says.
        fs::copy_file(backup, path, fs::copy_options::overwrite_existing);
        fs::remove(backup);
        EXPECT_EQ(testutil::readFile(dir.file("link.awl")), earlier);
        save(path, "neu");
        EXPECT_EQ(testutil::readFile(dir.file("link.awl")), "neu");
    }
}

// A second signal while a save, a temporary workbook and a save in place are under way comes
// while the first one's clean-up runs (its temporary files gone, the file written in place
// still being written back): that clean-up runs to its end, and the process ends by the first.
TEST(AtomicWriter, ASecondSignalWaitsForTheCleanUp) {
    if (ignoredHere(SIGINT) || ignoredHere(SIGTERM)) GTEST_SKIP() << "SIGINT or SIGTERM is ignored in this process";
    testutil::TempDir dir;
    const std::string temp = dir.file("tmp");
    fs::create_directory(temp);
    const std::string plain = dir.file("x.csv");
    testutil::writeFile(plain, "earlier");
    const std::string big = dir.file("quelle.awl");
    // Large enough that writing it back takes longer than the second signal needs to come.
    const std::string earlier = "earlier, " + std::string(std::size_t{48} << 20, 'e');
    testutil::writeFile(big, earlier);
    fs::create_hard_link(big, dir.file("link.awl"));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("TMPDIR", temp.c_str(), 1);
        const auto book = systemFileSystem().createTemporary(".xlsx");
        const auto out = systemFileSystem().create(plain);
        out->write("neu", 3);
        HaltedInPlace halted(ready[1]);
        BufferedWriter inPlace(halted.create(big));
        inPlace.write(std::string(std::size_t{50} << 20, 'n'));
        inPlace.close();
        ::_exit(2);
    }
    ::close(ready[1]);
    char r = 0;
    ASSERT_EQ(::read(ready[0], &r, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(testutil::countEntries(dir.path()), 6);  // with the save's twin and the backup copy
    ::kill(pid, SIGINT);
    // The temporary files go first: then the clean-up is under way.
    while (testutil::countEntries(temp) != 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_EQ(testutil::readFile(plain), "earlier");
    const std::string left = testutil::readFile(big);
    EXPECT_TRUE(left == earlier) << left.size() << " bytes left, " << earlier.size() << " before";
    EXPECT_EQ(testutil::countEntries(dir.path()), 4);  // the two files, the link, the temporary folder
    EXPECT_EQ(testutil::countEntries(temp), 0);
}
