#include "text/textfile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace text {

void throwFileError(const std::string& path, int err) {
    throw FileError(path + ": " + std::strerror(err));
}

namespace {

constexpr std::size_t BUF_SIZE = 1 << 16;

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
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A fresh file beside the target, created with O_EXCL so no other file is ever reused.
// The mode given here passes through the umask like that of any newly created file.
int createTemp(const std::string& target, mode_t mode, std::string& name) {
    static std::atomic<unsigned> counter{0};
    // A name near the system's length limit must not fail for its temporary twin alone.
    const std::string stem = dirOf(target) + "/." + baseOf(target).substr(0, 200) + "." + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        name = stem + std::to_string(counter++);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

class PosixOutputFile final : public OutputFile {
public:
    PosixOutputFile(std::string shownPath, std::string target) : shown_(std::move(shownPath)), target_(std::move(target)) {
        struct stat st {};
        const bool exists = ::stat(target_.c_str(), &st) == 0;
        // A name the system cannot even look up (too long, a file as folder) fails here.
        if (!exists && errno != ENOENT) throwFileError(shown_, errno);
        if (exists) {
            if (S_ISDIR(st.st_mode)) throwFileError(shown_, EISDIR);
            // Root passes access(); a file without any write bit is still meant to be read-only.
            if (::access(target_.c_str(), W_OK) != 0) throwFileError(shown_, errno);
            if ((st.st_mode & 0222) == 0) throwFileError(shown_, EACCES);
        }
        std::string name;
        fd_ = createTemp(target_, exists ? 0600 : 0666, name);
        if (fd_ < 0) throwFileError(shown_, errno);
        tmp_ = std::move(name);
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
        }
    }
    void commit() override {
        if (::fsync(fd_) != 0) fail(errno);
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) fail(errno);
        if (::rename(tmp_.c_str(), target_.c_str()) != 0) fail(errno);
        tmp_.clear();
    }

private:
    // A failed save leaves nothing behind, also when the failure is in the constructor
    // (where the destructor would not run).
    [[noreturn]] void fail(int err) {
        discard();
        throwFileError(shown_, err);
    }
    void discard() noexcept {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (!tmp_.empty()) ::unlink(tmp_.c_str());
        tmp_.clear();
    }
    std::string shown_;
    std::string target_;
    std::string tmp_;
    int fd_ = -1;
};

class PosixFileSystem final : public FileSystem {
public:
    std::unique_ptr<InputFile> openRead(const std::string& path) override {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throwFileError(path, errno);
        // Linux opens a folder for reading; refuse it here rather than at the first read.
        struct stat st {};
        if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
            const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
            ::close(fd);
            throwFileError(path, err);
        }
        return std::make_unique<PosixInputFile>(path, fd);
    }
    std::unique_ptr<OutputFile> create(const std::string& path) override {
        if (path.empty()) throwFileError(path, ENOENT);
        // Saving through a link replaces the file it points to, not the link.
        std::string target = path;
        struct stat lst {};
        if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
            char resolved[PATH_MAX];
            if (::realpath(path.c_str(), resolved) != nullptr) target = resolved;
        }
        return std::make_unique<PosixOutputFile>(path, target);
    }
    bool sameFile(const std::string& a, const std::string& b) override {
        struct stat sa {}, sb {};
        if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
};

}  // namespace

FileSystem& systemFileSystem() {
    static PosixFileSystem fs;
    return fs;
}

BufferedReader::BufferedReader(std::unique_ptr<InputFile> file)
    : file_(std::move(file)), buf_(new char[BUF_SIZE]) {}

bool BufferedReader::fill() {
    if (atEnd_) return false;
    len_ = file_->read(buf_.get(), BUF_SIZE);
    pos_ = 0;
    if (len_ == 0) atEnd_ = true;
    return len_ > 0;
}

bool BufferedReader::readLine8(std::string& line) {
    line.clear();
    if (eof()) return false;
    bool atLineStart = true;
    for (;;) {
        if (pos_ >= len_ && !fill()) return true;
        const char* start = buf_.get() + pos_;
        const char* end = buf_.get() + len_;
        const char* p = start;
        while (p < end && *p != '\r' && *p != '\n' && *p != '\x1a') ++p;
        line.append(start, p);
        pos_ = static_cast<std::size_t>(p - buf_.get());
        if (p != start) atLineStart = false;
        if (p == end) continue;
        const char c = *p;
        if (c == '\x1a') {
            // 0x1A ends the file, as old DOS tools wrote it; standing at the start of a
            // line it leaves no line at all.
            atEnd_ = true;
            pos_ = len_ = 0;
            return !line.empty() || !atLineStart;
        }
        ++pos_;
        if (c == '\r') {
            if (pos_ >= len_) fill();
            if (pos_ < len_ && buf_[pos_] == '\n') ++pos_;
        }
        return true;
    }
}

BufferedWriter::BufferedWriter(std::unique_ptr<OutputFile> file) : file_(std::move(file)) {
    buf_.reserve(BUF_SIZE);
}

void BufferedWriter::write(std::string_view bytes) {
    if (buf_.size() + bytes.size() > BUF_SIZE) {
        flush();
        if (bytes.size() > BUF_SIZE) {
            file_->write(bytes.data(), bytes.size());
            return;
        }
    }
    buf_.append(bytes);
}

void BufferedWriter::flush() {
    if (!buf_.empty()) {
        file_->write(buf_.data(), buf_.size());
        buf_.clear();
    }
}

void BufferedWriter::close() {
    flush();
    file_->commit();
}

}  // namespace text
