// SPDX-License-Identifier: GPL-3.0-or-later
// The POSIX half of the seam (Linux): files, signals, library loading, heap set-up.
#ifndef _WIN32

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/errortexts.h"
#include "platform/files.h"
#include "platform/library.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/saving.h"

namespace platform {

namespace {

using text::FileError;

class PosixInputFile final : public text::InputFile {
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

bool present(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

/// An owned descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// ---- What a signal that ends the process undoes

// The temporary files of the saves under way, and the files being written in place with their
// earlier content and backup copy. Fixed buffers and lock-free flags, the only things a handler
// may touch. A save beyond the slots still works; only an interruption would leave its
// temporary file (or, written in place, its backup copy, which the next run names) behind.
constexpr int SLOT_FREE = 0;
constexpr int SLOT_FILLING = 1;
constexpr int SLOT_ARMED = 2;
/// A restore slot whose file is whole: a signal only removes the backup copy.
constexpr int SLOT_WHOLE = 3;
struct TempSlot {
    std::atomic<int> state{SLOT_FREE};
    int folderFd = -1;  ///< the private folder holding `name`, or -1: `name` is a path
    char name[PATH_MAX] = {};
    char folder[PATH_MAX] = {};  ///< the private folder's path, removed after the file
};
struct RestoreSlot {
    std::atomic<int> state{SLOT_FREE};
    detail::Turns turns;
    std::atomic<pid_t> writer{0};  ///< the saving thread
    int fd = -1;
    const char* bytes = nullptr;
    std::size_t size = 0;
    char backup[PATH_MAX] = {};
};
// Constant-initialised: their pages are touched only by a save, not by every start.
constinit TempSlot tempSlots[8];
constinit RestoreSlot restoreSlots[4];
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<pid_t>::is_always_lock_free);

/// The signals taken over, and those of them that a critical section holds back (not the
/// faults, which a blocked signal would turn into an end without a word).
sigset_t takenSignals;
sigset_t heldSignals;
/// A fault of the program itself: its memory is suspect, so nothing is written from it.
bool isFault(int sig) {
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE || sig == SIGABRT || sig == SIGSYS;
}

/// Holds back the signals taken over while a file is made and noted, or removed and
/// forgotten: an end in between would leave it behind.
class HeldSignals {
public:
    HeldSignals() { ::pthread_sigmask(SIG_BLOCK, &heldSignals, &old_); }
    ~HeldSignals() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t old_;
};

int armTemp(const std::string& name, int folderFd = -1, const std::string& folder = {}) {
    if (name.size() >= PATH_MAX || folder.size() >= PATH_MAX) return -1;
    for (int i = 0; i < static_cast<int>(std::size(tempSlots)); ++i) {
        int expected = SLOT_FREE;
        if (!tempSlots[i].state.compare_exchange_strong(expected, SLOT_FILLING)) continue;
        std::memcpy(tempSlots[i].name, name.c_str(), name.size() + 1);
        std::memcpy(tempSlots[i].folder, folder.c_str(), folder.size() + 1);
        tempSlots[i].folderFd = folderFd;
        tempSlots[i].state.store(SLOT_ARMED);
        return i;
    }
    return -1;
}

void disarmTemp(int& slot) {
    if (slot >= 0) tempSlots[slot].state.store(SLOT_FREE);
    slot = -1;
}

int claimRestore() {
    const int i = detail::claimSlot(restoreSlots, SLOT_FREE, SLOT_FILLING);
    if (i >= 0) restoreSlots[i].writer.store(::gettid());
    return i;
}

/// A change of the saving thread to its file or its restore slot, as a signal's undo sees it.
class Turn final : public detail::Turn {
public:
    explicit Turn(int slot)
        : detail::Turn(slot >= 0 ? &restoreSlots[slot].turns : nullptr, [] {
              for (;;) ::pause();  // the undo ends the process
          }) {}
};

/// Removes every file in the folder open as `fd`, with only the calls a handler may make: a
/// library's helper file made and not yet removed when the signal came goes with the rest.
void emptyFolder(int fd) {
    alignas(8) char buf[4096];
    for (int pass = 0; pass < 2; ++pass) {
        ::lseek(fd, 0, SEEK_SET);
        for (;;) {
            const ssize_t n = ::getdents64(fd, buf, sizeof buf);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                unsigned short length = 0;
                std::memcpy(&length, buf + at + offsetof(struct dirent64, d_reclen), sizeof length);
                const char* name = buf + at + offsetof(struct dirent64, d_name);
                if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) ::unlinkat(fd, name, 0);
                if (length == 0) break;
                at += length;
            }
        }
    }
}

// Only calls a handler may make: pwrite, ftruncate, fsync, unlink, nanosleep. The write the
// signal broke off is not resumed.
void undo(RestoreSlot& r, bool fault) {
    if (r.state.load() < SLOT_ARMED) return;
    detail::takeOver(r.turns, r.writer.load() == ::gettid(), [] {
        const timespec pause{0, 1000000};
        ::nanosleep(&pause, nullptr);
    });
    const int state = r.state.load();
    bool whole = state == SLOT_WHOLE;
    if (state == SLOT_ARMED && !fault) {
        std::size_t done = 0;
        while (done < r.size) {
            const ssize_t put = ::pwrite(r.fd, r.bytes + done, r.size - done, static_cast<off_t>(done));
            if (put <= 0 && errno != EINTR) break;
            if (put > 0) done += static_cast<std::size_t>(put);
        }
        whole = done == r.size && ::ftruncate(r.fd, static_cast<off_t>(r.size)) == 0 && ::fsync(r.fd) == 0;
    }
    // Where the file could not be made whole, its backup copy stays for the next run.
    if (whole && r.backup[0] != '\0') ::unlink(r.backup);
}

std::atomic<int> ending{0};

void cleanUpAndDie(int sig) {
    // A second signal on another thread waits: the first one's clean-up ends the process.
    if (ending.exchange(1) != 0)
        for (;;) ::pause();
    for (auto& s : tempSlots) {
        if (s.state.load() != SLOT_ARMED) continue;
        if (s.folderFd >= 0) {
            emptyFolder(s.folderFd);
            ::rmdir(s.folder);
        } else {
            ::unlink(s.name);
        }
    }
    for (auto& r : restoreSlots) undo(r, isFault(sig));
    // The signal, once unblocked, ends the process as it would have without us. Every signal
    // taken over stays blocked until then: a second one cannot cut the clean-up short.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

// Every signal whose default action ends the process, and that is at that action: one the
// program ignores (as after nohup) or handles itself stays so.
void installSignalHandlers() {
    // Not SIGTRAP, a debugger's.
    std::vector<int> candidates = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGABRT, SIGBUS,   SIGFPE,
                                   SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM,  SIGXCPU,
                                   SIGSYS,  SIGPROF, SIGIO,   SIGVTALRM, SIGPWR,  SIGSTKFLT};
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) candidates.push_back(sig);
    sigemptyset(&takenSignals);
    sigemptyset(&heldSignals);
    std::vector<int> taken;
    for (const int sig : candidates) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
        taken.push_back(sig);
        sigaddset(&takenSignals, sig);
        if (!isFault(sig)) sigaddset(&heldSignals, sig);
    }
    for (const int sig : taken) {
        struct sigaction sa {};
        sa.sa_handler = cleanUpAndDie;
        sa.sa_mask = takenSignals;
        ::sigaction(sig, &sa, nullptr);
    }
    // Beyond the file size limit a write then fails with EFBIG, which is reported and
    // cleaned up, instead of killing the process without a word.
    struct sigaction old {};
    if (::sigaction(SIGXFSZ, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL)
        ::signal(SIGXFSZ, SIG_IGN);
}

void installSignalHandlersOnce() {
    static const bool installed = (installSignalHandlers(), true);
    (void)installed;
}

// ---- Files

// A fresh file, created with O_EXCL so no other file is ever reused. The mode given here
// passes through the umask like that of any newly created file.
int createFresh(const std::string& stem, const std::string& suffix, mode_t mode, std::string& name) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        name = stem + std::to_string(counter++) + suffix;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The temporary twin of a target, beside it. A name near the system's length limit must
// not fail for its temporary twin alone.
int createTemp(const std::string& target, mode_t mode, std::string& name) {
    return createFresh(dirOf(target) + "/." + baseOf(target).substr(0, 200) + "." + std::to_string(::getpid()) + ".",
                       "", mode, name);
}

bool writeAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t put = ::write(fd, data, n);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

/// Puts a folder's entries (a name made, renamed or removed) on the disk; a file system that
/// cannot do so for a folder does it with its own next sync.
void syncFolder(const std::string& dir) {
    const Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

// One save at a time per file: a second save of the same file (in this or another process)
// waits until the first has ended, and so does a reading of a file a save is writing in place.
// A lock held far longer than any save takes is reported.
void lockFile(int fd, const std::string& path, int how = LOCK_EX) {
    using namespace std::chrono;
    const auto giveUp = steady_clock::now() + seconds(30);
    for (;;) {
        if (::flock(fd, how | LOCK_NB) == 0) return;
        if (errno == EINTR) continue;
        // A file system without locks (some network shares) saves as before.
        if (errno != EWOULDBLOCK) return;
        if (steady_clock::now() > giveUp)
            throw FileError(text::shownName(path) + ": wird von einem anderen Programm gespeichert");
        std::this_thread::sleep_for(milliseconds(20));
    }
}

// ---- Extended attributes: the ACL (system.posix_acl_access) and the others a copy keeps

/// The names of a file's extended attributes (`list` is listxattr or flistxattr bound to the
/// file); none where its file system keeps none, nothing where they cannot be read.
template <class List>
std::optional<std::vector<std::string>> attributeNames(List list) {
    std::string buf;
    for (;;) {
        const ssize_t size = list(nullptr, 0);
        if (size < 0) {
            if (errno == ENOTSUP || errno == ENOSYS) return std::vector<std::string>{};
            return std::nullopt;
        }
        buf.resize(static_cast<std::size_t>(size));
        const ssize_t got = list(buf.data(), buf.size());
        if (got >= 0) {
            buf.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE) return std::nullopt;  // grown meanwhile: asked again
    }
    std::vector<std::string> names;
    for (std::size_t at = 0; at < buf.size();) {
        const std::size_t end = buf.find('\0', at);
        names.push_back(buf.substr(at, end - at));
        at = end == std::string::npos ? buf.size() : end + 1;
    }
    return names;
}

std::optional<std::string> attributeValue(const std::string& path, const std::string& name) {
    std::string value;
    for (;;) {
        const ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (size < 0) return std::nullopt;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE) return std::nullopt;
    }
}

/// Gives the file `to` the extended attributes of `from`, and takes away those it has of its
/// own (an ACL the folder's default gave it). False when one cannot be copied or removed.
bool copyAttributes(const std::string& from, int to) {
    const auto wanted = attributeNames([&](char* b, std::size_t n) { return ::listxattr(from.c_str(), b, n); });
    const auto had = attributeNames([&](char* b, std::size_t n) { return ::flistxattr(to, b, n); });
    if (!wanted || !had) return false;
    for (const std::string& name : *had)
        if (std::find(wanted->begin(), wanted->end(), name) == wanted->end() && ::fremovexattr(to, name.c_str()) != 0 &&
            errno != ENODATA)
            return false;
    for (const std::string& name : *wanted) {
        const std::optional<std::string> value = attributeValue(from, name);
        if (!value || ::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0) return false;
    }
    return true;
}

/// Gives a file made to stand for `st` (of the file `from`) its owner, group, mode and extended
/// attributes, in this order: changing the owner clears the set-ID bits and capabilities, and
/// setting an ACL rewrites the group bits, which the mode then sets again. False (errno set)
/// where one of them cannot be given.
bool takeMetadata(int fd, const std::string& from, const struct stat& st) {
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) return false;
    if (!copyAttributes(from, fd)) {
        if (errno == 0) errno = EPERM;
        return false;
    }
    return ::fchmod(fd, st.st_mode & 07777) == 0;
}

// Writes the save's bytes to a temporary file renamed over the target at commit, or straight
// into a device, FIFO or standard stream.
class PosixOutputFile final : public text::OutputFile {
public:
    // The temporary file `tmp` (open as fd, noted in `slot` for a signal), renamed over
    // `target` at commit; `lock` held until then.
    PosixOutputFile(std::string path, std::string target, std::string tmp, int fd, int slot, Fd lock)
        : path_(std::move(path)),
          target_(std::move(target)),
          tmp_(std::move(tmp)),
          fd_(fd),
          slot_(slot),
          lock_(std::move(lock)) {}
    // A device, FIFO or stream, written as it comes.
    PosixOutputFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    ~PosixOutputFile() override { discard(); }
    void write(const char* data, std::size_t n) override {
        if (!writeAll(fd_, data, n)) fail(errno);
    }
    void commit() override {
        const bool replace = !tmp_.empty();
        if (replace && ::fsync(fd_) != 0) fail(errno);
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0) fail(errno);
        if (replace) {
            const HeldSignals held;
            if (::rename(tmp_.c_str(), target_.c_str()) != 0) fail(errno);
            disarmTemp(slot_);
            tmp_.clear();
        }
        lock_.reset();
    }

    // Sets the replaced file's owner, group, mode and extended attributes on the temporary
    // file; false when one of them cannot be given (the save then goes in place instead).
    bool takeOver(const struct stat& st) {
        errno = 0;
        if (takeMetadata(fd_, target_, st)) return true;
        if (errno == EPERM || errno == ENOTSUP || errno == EACCES || errno == ENOSPC || errno == E2BIG) return false;
        fail(errno);
    }

private:
    // A failed save leaves nothing behind.
    [[noreturn]] void fail(int err) {
        discard();
        throwFileError(path_, err);
    }
    void discard() noexcept {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        const HeldSignals held;
        if (!tmp_.empty()) ::unlink(tmp_.c_str());
        disarmTemp(slot_);
        tmp_.clear();
    }

    std::string path_;
    std::string target_;
    std::string tmp_;
    int fd_ = -1;
    int slot_ = -1;
    Fd lock_;
};

// The backup copy of a file written in place: written to a temporary twin beside the file and
// renamed to its name, so that a copy under that name is always whole; in the system's
// temporary folder under its final name where the file's folder takes no new file.
class PosixBackup final : public Backup {
public:
    PosixBackup(const std::string& target, const struct stat& st) : name_(backupName(target)) {
        const HeldSignals held;
        int fd = createTemp(name_, 0600, tmp_);
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ENAMETOOLONG)) {
            std::error_code ec;
            std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
            if (ec) dir = "/tmp";
            beside_ = false;
            tmp_.clear();
            // Appended, not "-" + substr: GCC 12 at -O3 takes that for an overlapping copy.
            std::string suffix("-");
            suffix.append(baseOf(name_), 0, 200);
            fd = createFresh((dir / ("velkamorin-" + std::to_string(::getpid()) + "-")).string(), suffix, 0600, name_);
        }
        if (fd < 0) throwFileError(name_, errno);
        fd_.reset(fd);
        slot_ = armTemp(beside_ ? tmp_ : name_);
        // As readable as the file, where the user may give it that owner; else the user's own.
        if (::fchown(fd, st.st_uid, st.st_gid) == 0) {
            copyAttributes(target, fd);
            ::fchmod(fd, st.st_mode & 0777);
        }
    }
    ~PosixBackup() override {
        if (committed_) return;
        fd_.reset();
        const HeldSignals held;
        ::unlink(beside_ && !renamed_ ? tmp_.c_str() : name_.c_str());
        disarmTemp(slot_);
    }
    const std::string& name() const override { return name_; }
    void write(const char* data, std::size_t n) override {
        if (!writeAll(fd_.get(), data, n)) throwFileError(name_, errno);
    }
    void commit() override {
        if (::fsync(fd_.get()) != 0) throwFileError(name_, errno);
        if (::close(fd_.release()) != 0) throwFileError(name_, errno);
        {
            const HeldSignals held;
            if (beside_) {
                if (::rename(tmp_.c_str(), name_.c_str()) != 0) throwFileError(name_, errno);
                renamed_ = true;
            }
            disarmTemp(slot_);
        }
        syncFolder(dirOf(name_));
        committed_ = true;
    }
    void remove() override {
        ::unlink(name_.c_str());
        syncFolder(dirOf(name_));
    }

private:
    std::string name_;
    std::string tmp_;
    Fd fd_;
    int slot_ = -1;
    bool beside_ = true;
    bool renamed_ = false;
    bool committed_ = false;
};

// A target written in place: opened for reading and writing, locked for the save.
class PosixTarget final : public Target {
public:
    PosixTarget(std::string path, std::string target, const struct stat& st, Fd fd)
        : path_(std::move(path)), target_(std::move(target)), st_(st), fd_(std::move(fd)) {}
    ~PosixTarget() override { guard(nullptr, nullptr); }
    std::uint64_t size() override {
        struct stat st {};
        if (::fstat(fd_.get(), &st) != 0) throwFileError(path_, errno);
        return static_cast<std::uint64_t>(st.st_size);
    }
    std::size_t readAt(char* buf, std::size_t n, std::uint64_t offset) override {
        for (;;) {
            const ssize_t got = ::pread(fd_.get(), buf, n, static_cast<off_t>(offset));
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno != EINTR) throwFileError(path_, errno);
        }
    }
    void writeAt(const char* data, std::size_t n, std::uint64_t offset) override {
        while (n > 0) {
            ssize_t put = 0;
            {
                const Turn turn(slot_);
                put = ::pwrite(fd_.get(), data, n, static_cast<off_t>(offset));
            }
            if (put < 0) {
                if (errno == EINTR) continue;
                throwFileError(path_, errno);
            }
            data += put;
            n -= static_cast<std::size_t>(put);
            offset += static_cast<std::uint64_t>(put);
        }
    }
    bool reserve(std::uint64_t bytes) override {
#ifdef __linux__
        // Blocks set aside beyond the end without moving it: the file reads as before.
        if (::fallocate(fd_.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes)) == 0) return true;
        const int err = errno;
#else
        const int err = ::posix_fallocate(fd_.get(), 0, static_cast<off_t>(bytes));
        if (err == 0) return true;
#endif
        if (err == EOPNOTSUPP || err == ENOSYS || err == EINVAL) return false;
        throwFileError(path_, err);
    }
    void truncate(std::uint64_t bytes) override {
        int result = 0;
        {
            const Turn turn(slot_);
            result = ::ftruncate(fd_.get(), static_cast<off_t>(bytes));
        }
        if (result != 0) throwFileError(path_, errno);
    }
    void sync() override {
        if (::fsync(fd_.get()) != 0) throwFileError(path_, errno);
    }
    std::unique_ptr<Backup> backup() override { return std::make_unique<PosixBackup>(target_, st_); }
    void guard(const std::string* earlier, const Backup* backup) override {
        const bool armed = earlier != nullptr || backup != nullptr;
        if (slot_ < 0 && armed) slot_ = claimRestore();
        if (slot_ < 0) return;
        RestoreSlot& r = restoreSlots[slot_];
        const std::string name = backup != nullptr ? backup->name() : std::string();
        {
            const Turn turn(slot_);
            r.fd = fd_.get();
            r.bytes = earlier != nullptr ? earlier->data() : nullptr;
            r.size = earlier != nullptr ? earlier->size() : 0;
            // A name too long for the slot: the copy stays after an interruption, and is named.
            const bool fits = name.size() < sizeof r.backup;
            std::memcpy(r.backup, fits ? name.c_str() : "", fits ? name.size() + 1 : 1);
            r.state.store(earlier != nullptr ? SLOT_ARMED : backup != nullptr ? SLOT_WHOLE : SLOT_FREE);
        }
        if (!armed) slot_ = -1;
    }

private:
    std::string path_;
    std::string target_;
    struct stat st_;
    Fd fd_;
    int slot_ = -1;
};

// A file of its own for a library, in a folder of its own: no other user may add, swap or
// remove anything there, whatever the temporary folder allows.
class PosixTemporaryFile final : public text::TemporaryFile {
public:
    explicit PosixTemporaryFile(const std::string& suffix) : base_("velkamorin" + suffix) {
        std::error_code ec;
        std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
        if (ec) dir = "/tmp";
        std::string folder = (dir / ("velkamorin-" + std::to_string(::getpid()) + "-XXXXXX")).string();
        const HeldSignals held;
        if (::mkdtemp(folder.data()) == nullptr) throwFileError(dir.string(), errno);
        folder_ = folder;
        name_ = folder_ + "/" + base_;
        folderFd_.reset(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folderFd_.get() >= 0)
            fd_.reset(
                ::openat(folderFd_.get(), base_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd_.get() < 0) {
            const int err = errno;
            ::rmdir(folder_.c_str());
            throwFileError(name_, err);
        }
        slot_ = armTemp(base_, folderFd_.get(), folder_);
        // The process's own handle of the folder, where the system shows it (/proc): a name
        // through it leads into this folder even if another has taken its name meanwhile.
        const std::string pinned = "/proc/self/fd/" + std::to_string(folderFd_.get());
        struct stat viaName {
        }, own{};
        if (::stat(pinned.c_str(), &viaName) == 0 && ::fstat(folderFd_.get(), &own) == 0 &&
            viaName.st_dev == own.st_dev && viaName.st_ino == own.st_ino)
            openName_ = pinned + "/" + base_;
        else
            openName_ = name_;
    }
    ~PosixTemporaryFile() override {
        fd_.reset();
        const HeldSignals held;
        if (!kept_) {
            emptyFolder(folderFd_.get());
            ::rmdir(folder_.c_str());
        }
        disarmTemp(slot_);
    }
    const std::string& name() const override { return name_; }
    std::string openName() const override { return openName_; }
    std::string helperFolder() const override { return openName_.substr(0, openName_.rfind('/')); }
    std::unique_ptr<text::InputFile> openRead() override {
        const int fd = ::openat(folderFd_.get(), base_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) throwFileError(name_, errno);
        return std::make_unique<PosixInputFile>(name_, fd);
    }
    void write(const char* data, std::size_t n) override {
        if (!writeAll(fd_.get(), data, n)) throwFileError(name_, errno);
    }
    void sync() override {
        if (::fsync(fd_.get()) != 0) throwFileError(name_, errno);
    }
    void keep() override {
        kept_ = true;
        disarmTemp(slot_);
    }

private:
    std::string base_;
    std::string folder_;
    std::string name_;
    std::string openName_;
    Fd folderFd_;
    Fd fd_;
    int slot_ = -1;
    bool kept_ = false;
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

// The descriptor a name for one of the process's own open files stands for (/dev/stdout,
// /dev/fd/1, /proc/self/fd/1), or -1. Writing there means writing to that stream, wherever
// it leads (a pipe, a terminal, a file the shell opened for appending).
int streamOf(const std::string& path) {
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (path.rfind(prefix, 0) != 0 || path.size() == prefix.size() || path.size() > prefix.size() + 9) continue;
        int fd = 0;
        for (std::size_t i = prefix.size(); i < path.size(); ++i) {
            if (path[i] < '0' || path[i] > '9') return -1;
            fd = fd * 10 + (path[i] - '0');
        }
        return fd;
    }
    return -1;
}

}  // namespace

std::unique_ptr<text::InputFile> SystemFileSystem::openRead(const std::string& path) {
    if (path.empty()) throw FileError(text::NO_FILE_NAME);
    const std::string real = followLinks(path);
    if (isBackupName(path) || isBackupName(real)) detail::throwBackupGiven(path, true);
    // O_NONBLOCK: a FIFO without a writer must not hold the open; it is refused below.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) throwFileError(path, errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        // Linux opens a folder for reading; refuse it here rather than at the first read.
        if (S_ISDIR(st.st_mode)) throwFileError(path, EISDIR);
        // A device or FIFO may never end (/dev/zero); the system has no error number for it.
        if (st.st_mode != 0) throw FileError(text::shownName(path) + ": Keine reguläre Datei");
        throwFileError(path, err);
    }
    if (::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0) throwFileError(path, errno);
    if (const std::string backup = backupName(real); present(backup)) {
        // A save in place under way holds the file's lock: its end is waited for.
        lockFile(fd.get(), path, LOCK_SH);
        ::flock(fd.get(), LOCK_UN);
        if (present(backup)) detail::throwPending(path, backup);
    }
    return std::make_unique<PosixInputFile>(path, fd.release());
}

std::unique_ptr<text::OutputFile> SystemFileSystem::create(const std::string& path) {
    installSignalHandlersOnce();
    if (path.empty()) throw FileError(text::NO_FILE_NAME);
    if (const int stream = streamOf(path); stream >= 0) {
        const int fd = ::fcntl(stream, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) throwFileError(path, errno);
        return std::make_unique<PosixOutputFile>(path, fd);
    }
    // Saving through a link replaces the file it points to, not the link.
    const std::string target = followLinks(path);
    if (isBackupName(path) || isBackupName(target)) detail::throwBackupGiven(path, false);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    // A name the system cannot even look up (too long, a file as folder) fails here.
    if (!exists && errno != ENOENT) throwFileError(path, errno);
    // Checked with the file's lock held: a save in place under way has then ended.
    const auto refusePending = [&] {
        if (const std::string backup = backupName(target); present(backup)) detail::throwPending(path, backup);
    };
    const auto inPlaceSave = [&] {
        Fd fd(::open(target.c_str(), O_RDWR | O_CLOEXEC));
        if (fd.get() < 0) throwFileError(path, errno);
        lockFile(fd.get(), path);
        refusePending();
        return saveInPlace(inPlace(path, std::make_unique<PosixTarget>(path, target, st, std::move(fd))));
    };
    Fd lock;
    if (exists) {
        if (S_ISDIR(st.st_mode)) throwFileError(path, EISDIR);
        // Root passes access(); a file without any write bit is still meant to be read-only.
        if (::access(target.c_str(), W_OK) != 0) throwFileError(path, errno);
        if ((st.st_mode & 0222) == 0) throwFileError(path, EACCES);
        // A device or a FIFO is the destination itself: replacing it by a regular file
        // would break it for everyone else. A FIFO without a reader fails at once (ENXIO)
        // instead of holding the program until one comes; the writes then wait as usual.
        if (!S_ISREG(st.st_mode)) {
            Fd fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
            if (fd.get() < 0 || ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0)
                throwFileError(path, errno);
            return std::make_unique<PosixOutputFile>(path, fd.release());
        }
        // A new file would split a hard link or take the file from its owner.
        if (st.st_nlink > 1 || st.st_uid != ::geteuid()) return inPlaceSave();
        // The file replaced is locked as the one written in place is: the second save
        // renames only after the first has.
        lock.reset(::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (lock.get() >= 0) lockFile(lock.get(), path);
    }
    refusePending();
    std::unique_ptr<PosixOutputFile> out;
    {
        const HeldSignals held;
        std::string name;
        const int fd = createTemp(target, exists ? 0600 : 0666, name);
        if (fd < 0) {
            const int err = errno;
            // A folder that takes no new file may still hold a file we may write.
            if (exists && (err == EACCES || err == EPERM || err == EROFS)) {
                lock.reset();
                return inPlaceSave();
            }
            throwFileError(path, err);
        }
        const int slot = armTemp(name);
        out = std::make_unique<PosixOutputFile>(path, target, name, fd, slot, std::move(lock));
    }
    if (exists && !out->takeOver(st)) {
        out.reset();
        return inPlaceSave();
    }
    return out;
}

std::unique_ptr<text::TemporaryFile> SystemFileSystem::createTemporary(const std::string& suffix) {
    installSignalHandlersOnce();
    return std::make_unique<PosixTemporaryFile>(suffix);
}

bool SystemFileSystem::sameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

SystemFileSystem& systemFileSystem() {
    static SystemFileSystem fs;
    return fs;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> commandLineWords(int argc, char* argv[]) {
    // The words stay the bytes the system gave: a file name need not be UTF-8.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void binaryStandardStreams() {}  // POSIX streams never translate line ends

void closedPipesFailWrites() { ::signal(SIGPIPE, SIG_IGN); }

// The stream is swapped, not its file descriptor: nothing the process writes to descriptor 2
// directly is lost.
struct StandardErrorDropped::Saved {
    FILE* stream = stderr;
    char* buf = nullptr;
    std::size_t size = 0;
    FILE* sink = ::open_memstream(&buf, &size);
};

StandardErrorDropped::StandardErrorDropped() : saved_(std::make_unique<Saved>()) {
    if (saved_->sink != nullptr) stderr = saved_->sink;
}

StandardErrorDropped::~StandardErrorDropped() {
    if (saved_->sink != nullptr) {
        stderr = saved_->stream;
        std::fclose(saved_->sink);
    }
    std::free(saved_->buf);
}

std::string narrowName(const std::string& path) { return path; }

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
        throw text::FileError(name + ": " + (why != nullptr ? why : "nicht ladbar"));
    }
    ::dlerror();
    void* const f = ::dlsym(library, symbol);
    if (f == nullptr) throw text::FileError(name + ": " + symbol + " fehlt");
    return f;
}

}  // namespace platform

#endif  // !_WIN32
