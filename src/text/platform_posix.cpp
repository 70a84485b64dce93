// SPDX-License-Identifier: GPL-3.0-or-later
// The file system of POSIX systems (Linux): the seam's half for everything but Windows.
#ifndef _WIN32

#include <dlfcn.h>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "text/library.h"
#include "text/memory.h"
#include "text/textfile.h"

namespace text {

namespace {

class PosixInputFile final : public InputFile {
public:
    PosixInputFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    ~PosixInputFile() override { ::close(fd_); }
    std::size_t read(char* buf, std::size_t n) override {
        for (;;) {
            const ssize_t got = ::read(fd_, buf, n);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno != EINTR) throwFileError(path_, errno);
        }
    }

private:
    std::string path_;
    int fd_;
};

std::string dirOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

std::string baseOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Temporary files of the saves under way, for the signal handler: fixed buffers and
// lock-free flags, the only things a handler may touch. A save beyond the slots still
// works; only an interruption would leave its temporary file behind.
constexpr int SLOT_FREE = 0;
constexpr int SLOT_FILLING = 1;
constexpr int SLOT_ARMED = 2;
struct TempSlot {
    std::atomic<int> state{SLOT_FREE};
    char name[PATH_MAX] = {};
};
// Constant-initialised: its pages are touched only by a save, not by every start.
constinit TempSlot tempSlots[8];
static_assert(std::atomic<int>::is_always_lock_free);

int armTemp(const std::string& name) {
    if (name.size() >= PATH_MAX) return -1;
    for (int i = 0; i < static_cast<int>(std::size(tempSlots)); ++i) {
        int expected = SLOT_FREE;
        if (!tempSlots[i].state.compare_exchange_strong(expected, SLOT_FILLING)) continue;
        std::memcpy(tempSlots[i].name, name.c_str(), name.size() + 1);
        tempSlots[i].state.store(SLOT_ARMED);
        return i;
    }
    return -1;
}

void disarmTemp(int& slot) {
    if (slot >= 0) tempSlots[slot].state.store(SLOT_FREE);
    slot = -1;
}

void removeTempsAndDie(int sig) {
    for (auto& s : tempSlots)
        if (s.state.load() == SLOT_ARMED) ::unlink(s.name);
    // The handler was reset on entry: the signal, once this returns, ends the process as
    // it would have without us.
    ::raise(sig);
}

// Only signals at their default action are taken over: one the program ignores (as after
// nohup) or handles itself stays so.
void installSignalHandlers() {
    for (const int sig : {SIGINT, SIGTERM}) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
        struct sigaction sa {};
        sa.sa_handler = removeTempsAndDie;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND;
        ::sigaction(sig, &sa, nullptr);
    }
    // Beyond the file size limit a write then fails with EFBIG, which is reported and
    // cleaned up, instead of killing the process without a word.
    struct sigaction old {};
    if (::sigaction(SIGXFSZ, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL)
        ::signal(SIGXFSZ, SIG_IGN);
}

// A fresh file beside the target, created with O_EXCL so no other file is ever reused.
// The mode given here passes through the umask like that of any newly created file.
int createTemp(const std::string& target, mode_t mode, std::string& name) {
    static std::atomic<unsigned> counter{0};
    // A name near the system's length limit must not fail for its temporary twin alone.
    const std::string stem =
        dirOf(target) + "/." + baseOf(target).substr(0, 200) + "." + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        name = stem + std::to_string(counter++);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

const char* const INCOMPLETE = " (Datei möglicherweise unvollständig)";

class PosixOutputFile final : public OutputFile {
public:
    PosixOutputFile(std::string shownPath, std::string target)
        : shown_(std::move(shownPath)), target_(std::move(target)) {
        struct stat st {};
        const bool exists = ::stat(target_.c_str(), &st) == 0;
        // A name the system cannot even look up (too long, a file as folder) fails here.
        if (!exists && errno != ENOENT) throwFileError(shown_, errno);
        if (exists) {
            if (S_ISDIR(st.st_mode)) throwFileError(shown_, EISDIR);
            // Root passes access(); a file without any write bit is still meant to be read-only.
            if (::access(target_.c_str(), W_OK) != 0) throwFileError(shown_, errno);
            if ((st.st_mode & 0222) == 0) throwFileError(shown_, EACCES);
            // A device or a FIFO is the destination itself: replacing it by a regular file
            // would break it for everyone else.
            if (!S_ISREG(st.st_mode)) {
                openDirect(Mode::Device);
                return;
            }
            // A new file would split a hard link or take the file from its owner.
            if (st.st_nlink > 1 || st.st_uid != ::geteuid()) {
                openDirect(Mode::InPlace);
                return;
            }
        }
        std::string name;
        fd_ = createTemp(target_, exists ? 0600 : 0666, name);
        if (fd_ < 0) {
            const int err = errno;
            // A folder that takes no new file may still hold a file we may write.
            if (exists && (err == EACCES || err == EPERM || err == EROFS)) {
                openDirect(Mode::InPlace);
                return;
            }
            throwFileError(shown_, err);
        }
        tmp_ = std::move(name);
        slot_ = armTemp(tmp_);
        // The replacement keeps the permissions of the file it replaces.
        if (exists && ::fchmod(fd_, st.st_mode & 07777) != 0) fail(errno);
    }
    ~PosixOutputFile() override { discard(); }
    void write(const char* data, std::size_t n) override {
        while (n > 0) {
            const ssize_t put = ::write(fd_, data, n);
            if (put < 0) {
                if (errno == EINTR) continue;
                fail(errno);
            }
            data += put;
            n -= static_cast<std::size_t>(put);
            written_ += static_cast<std::size_t>(put);
            touched_ = true;
        }
    }
    void commit() override {
        if (mode_ == Mode::InPlace) {
            // Written over from the start, so an earlier, longer file ends here.
            touched_ = true;
            if (::ftruncate(fd_, static_cast<off_t>(written_)) != 0) fail(errno);
        }
        if (mode_ != Mode::Device && ::fsync(fd_) != 0) fail(errno);
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) fail(errno);
        if (mode_ == Mode::Replace && ::rename(tmp_.c_str(), target_.c_str()) != 0) fail(errno);
        disarmTemp(slot_);
        tmp_.clear();
    }

private:
    enum class Mode { Replace, InPlace, Device };

    // Opens the target itself; without O_TRUNC, so a save abandoned before its first
    // byte leaves the file as it was. A FIFO without a reader fails at once (ENXIO)
    // instead of holding the program until one comes; the writes then wait as usual.
    void openDirect(Mode mode) {
        mode_ = mode;
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | (mode == Mode::Device ? O_NONBLOCK : 0));
        if (fd_ < 0) throwFileError(shown_, errno);
        if (mode == Mode::Device && ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK) != 0) fail(errno);
    }
    // A failed save leaves nothing behind, also when the failure is in the constructor
    // (where the destructor would not run). A file written in place has lost its earlier
    // content by then, and the message says so.
    [[noreturn]] void fail(int err) {
        discard();
        if (mode_ == Mode::InPlace && touched_) throw FileError(shown_ + ": " + std::strerror(err) + INCOMPLETE);
        throwFileError(shown_, err);
    }
    void discard() noexcept {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (!tmp_.empty()) ::unlink(tmp_.c_str());
        disarmTemp(slot_);
        tmp_.clear();
    }
    std::string shown_;
    std::string target_;
    std::string tmp_;
    Mode mode_ = Mode::Replace;
    int fd_ = -1;
    int slot_ = -1;
    std::size_t written_ = 0;
    bool touched_ = false;  ///< the target itself has been changed
};

// Follows a chain of symbolic links to the name it ends at, which need not exist: saving
// through a dangling link creates the file the link points to.
std::string followLinks(const std::string& path) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::string to(PATH_MAX, '\0');
        const ssize_t len = ::readlink(p.c_str(), to.data(), to.size());
        if (len < 0 || static_cast<std::size_t>(len) >= to.size()) return p;
        to.resize(static_cast<std::size_t>(len));
        p = to.front() == '/' ? to : dirOf(p) + "/" + to;
    }
    return p;  // a loop: looking it up reports ELOOP
}

class PosixFileSystem final : public FileSystem {
public:
    std::unique_ptr<InputFile> openRead(const std::string& path) override {
        // O_NONBLOCK: a FIFO without a writer must not hold the open; it is refused below.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) throwFileError(path, errno);
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            const int err = errno;
            const bool dir = S_ISDIR(st.st_mode);
            const bool notRegular = st.st_mode != 0 && !S_ISREG(st.st_mode);
            ::close(fd);
            // Linux opens a folder for reading; refuse it here rather than at the first read.
            if (dir) throwFileError(path, EISDIR);
            // A device or FIFO may never end (/dev/zero); the system has no error number for it.
            if (notRegular) throw FileError(path + ": Keine reguläre Datei");
            throwFileError(path, err);
        }
        if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
            const int err = errno;
            ::close(fd);
            throwFileError(path, err);
        }
        return std::make_unique<PosixInputFile>(path, fd);
    }
    std::unique_ptr<OutputFile> create(const std::string& path) override {
        static const bool handlersInstalled = (installSignalHandlers(), true);
        (void)handlersInstalled;
        if (path.empty()) throwFileError(path, ENOENT);
        // Saving through a link replaces the file it points to, not the link.
        return std::make_unique<PosixOutputFile>(path, followLinks(path));
    }
    bool sameFile(const std::string& a, const std::string& b) override {
        struct stat sa {
        }, sb{};
        if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
};

}  // namespace

FileSystem& systemFileSystem() {
    static PosixFileSystem fs;
    return fs;
}

std::vector<std::string> commandLineWords(int argc, char* argv[]) {
    // The words stay the bytes the system gave: a file name need not be UTF-8.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void binaryStandardStreams() {}  // POSIX streams never translate line ends

void preferLargePages(void* p, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    // Only whole large pages inside the range; the pages around it are left as they are.
    constexpr std::uintptr_t Large = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t first = (begin + Large - 1) & ~(Large - 1);
    const std::uintptr_t last = (begin + bytes) & ~(Large - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

void preferLargeHeap() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    // glibc grows its heap with brk: have it take room for a full table set at its next
    // growth, make it grow now, and ask for large pages there. Without this, filling the
    // tables costs a page fault per 4 KiB.
    static bool done = false;
    if (done) return;
    done = true;
    constexpr std::size_t Ahead = std::size_t{64} << 20;
    if (::mallopt(M_TOP_PAD, static_cast<int>(Ahead)) != 1) return;  // another allocator
    // The tables' blocks too come from there rather than from mappings of their own.
    ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(Ahead / 4));
    const auto top = [] { return reinterpret_cast<std::uintptr_t>(::sbrk(0)); };
    const std::uintptr_t before = top();
    void* blocks[8] = {};
    std::size_t n = 0;
    while (n < std::size(blocks) && top() - before < Ahead) blocks[n++] = std::malloc(std::size_t{64} << 10);
    const auto from = reinterpret_cast<std::uintptr_t>(blocks[0]);
    // Only a block of the brk heap itself; a sanitizer's allocator serves from elsewhere.
    if (from != 0 && from < top() && top() - from < 2 * Ahead && top() - before >= Ahead)
        preferLargePages(blocks[0], top() - from);
    for (std::size_t i = 0; i < n; ++i) std::free(blocks[i]);
#endif
}

void* libraryFunction(const std::string& name, const char* symbol) {
    // Never closed: the functions stay in use until the process ends.
    void* const library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = ::dlerror();
        throw FileError(name + ": " + (why != nullptr ? why : "nicht ladbar"));
    }
    ::dlerror();
    void* const f = ::dlsym(library, symbol);
    if (f == nullptr) throw FileError(name + ": " + symbol + " fehlt");
    return f;
}

}  // namespace text

#endif  // !_WIN32
