#include "text/textfile.h"

#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

using namespace text;
namespace fs = std::filesystem;

namespace {

using testutil::MemoryInput;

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

std::string errorText(const std::string& path, int err) { return path + ": " + std::strerror(err); }

unsigned modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

void save(const std::string& path, const std::string& bytes) {
    BufferedWriter out(systemFileSystem().create(path));
    out.write(bytes);
    out.close();
}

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
    const std::vector<Case> cases = {
        {"all three line ends", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"CR LF at the end", "a\r\n", {"a"}},
        {"lone CR at the end", "a\r", {"a"}},
        {"empty lines", "\r\n\n\r", {"", "", ""}},
        {"CR CR LF", "a\r\r\n", {"a", ""}},
        {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
        {"0x1A mid-line", "ab\x1A" "cd\r\nef\r\n", {"ab"}},
        {"0x1A at a line start", "ab\r\n\x1A" "cd\r\n", {"ab"}},
        {"0x1A alone", "\x1A", {}},
        {"empty file", "", {}},
        {"8-bit bytes and NUL kept", std::string("\xF6\x80\0x\n", 5), {std::string("\xF6\x80\0x", 4)}},
    };
    for (const auto& c : cases) {
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{1} << 20}) {
            SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
            EXPECT_EQ(readLines(c.bytes, chunk), c.lines);
        }
    }
}

TEST(ReadLine8, VeryLongLineIsKeptWhole) {
    const std::string longLine(300000, 'x');
    EXPECT_EQ(readLines(longLine + "\r\ny", 1 << 20), (std::vector<std::string>{longLine, "y"}));
    EXPECT_EQ(readLines(longLine + "\r\ny", 7000), (std::vector<std::string>{longLine, "y"}));
}

TEST(BufferedReader, BytesThenEnd) {
    BufferedReader in(std::make_unique<MemoryInput>(std::string("\xFF\0", 2), 1));
    EXPECT_FALSE(in.eof());
    EXPECT_EQ(in.get(), 0xFF);
    EXPECT_EQ(in.get(), 0);
    EXPECT_TRUE(in.eof());
    EXPECT_EQ(in.get(), -1);
}

TEST(OpenRead, MissingFileAndFolderRaiseFileErrorWithThePath) {
    testutil::TempDir dir;
    const std::string missing = dir.file("missing.awl");
    try {
        systemFileSystem().openRead(missing);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.what(), errorText(missing, ENOENT));
    }
    const std::string folder = dir.path().string();
    try {
        systemFileSystem().openRead(folder);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.what(), errorText(folder, EISDIR));
    }
}

TEST(AtomicWriter, NewFileGetsTheUmaskMode) {
    testutil::TempDir dir;
    for (const mode_t mask : {mode_t{022}, mode_t{027}}) {
        SCOPED_TRACE(mask);
        const std::string path = dir.file("new" + std::to_string(mask) + ".txt");
        {
            const UmaskGuard guard(mask);
            save(path, "abc\r\n");
        }
        EXPECT_EQ(testutil::readFile(path), "abc\r\n");
        EXPECT_EQ(modeOf(path), 0666u & ~mask);
    }
    EXPECT_EQ(testutil::countEntries(dir.path()), 2);
}

TEST(AtomicWriter, ReplacesAnExistingFileKeepingItsMode) {
    testutil::TempDir dir;
    const std::string path = dir.file("quelle.awl");
    testutil::writeFile(path, std::string(100, 'o'));
    ::chmod(path.c_str(), 0640);

    BufferedWriter out(systemFileSystem().create(path));
    // Pieces of every size, one larger than the writer's buffer.
    std::string expected;
    for (const std::size_t n : {std::size_t{1}, std::size_t{70000}, std::size_t{5}, std::size_t{65536}, std::size_t{3}}) {
        const std::string piece(n, static_cast<char>('a' + expected.size() % 26));
        out.write(piece);
        expected += piece;
    }
    EXPECT_EQ(testutil::readFile(path), std::string(100, 'o'));  // untouched until closed
    out.close();

    EXPECT_EQ(testutil::readFile(path), expected);
    EXPECT_EQ(modeOf(path), 0640u);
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
    for (const auto& c : {Case{readOnly, EACCES}, Case{folder, EISDIR}, Case{missingFolder, ENOENT}}) {
        SCOPED_TRACE(c.path);
        try {
            systemFileSystem().create(c.path);
            FAIL() << "no error";
        } catch (const FileError& e) {
            EXPECT_EQ(e.what(), errorText(c.path, c.err));
        }
    }
    EXPECT_EQ(testutil::readFile(readOnly), "earlier");
    EXPECT_EQ(modeOf(readOnly), 0444u);
    EXPECT_EQ(testutil::countEntries(dir.path()), 2);
    EXPECT_EQ(testutil::countEntries(folder), 0);
}

TEST(AtomicWriter, UncommittedWriterLeavesNoTrace) {
    testutil::TempDir dir;
    const std::string old = dir.file("old.awl");
    testutil::writeFile(old, "old");
    {
        BufferedWriter out(systemFileSystem().create(old));
        out.write(std::string(200000, 'n'));
        EXPECT_EQ(testutil::countEntries(dir.path()), 2);  // the temporary file beside it
    }
    {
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
    auto file = systemFileSystem().create(path);

    // A file size limit makes the write fail with EFBIG instead of raising SIGXFSZ.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit oldLimit{};
    ::getrlimit(RLIMIT_FSIZE, &oldLimit);
    rlimit small = oldLimit;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string what;
    try {
        file->write(std::string(5000, 'x').data(), 5000);
    } catch (const FileError& e) {
        what = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(what, errorText(path, EFBIG));
    EXPECT_EQ(testutil::countEntries(dir.path()), 1);  // while the failed file still exists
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
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(testutil::readFile(real), "new");
    EXPECT_EQ(testutil::countEntries(dir.path()), 2);
}
