// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File access for the readers and writers: one exception type for every file
// failure, buffered byte reading, and atomic saving (a temporary file beside the
// target, renamed over it when complete; written in place where a new file would lose
// a link, the owner or a device).

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace text {

/// A failing open, read, write or close; what() is the system's description with the file name.
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Throws FileError with `shownName(path) + ": " + strerror(err)`; an empty name throws
/// "Dateiname fehlt" instead.
[[noreturn]] void throwFileError(const std::string& path, int err);

/// A file name as messages show it: unchanged, unless it holds a control character (a line
/// end, a tab); then in double quotes with such characters, quotes and backslashes escaped
/// as in C, so that the message stays one line.
std::string shownName(const std::string& path);

/// The text of a FileError for a file name that is empty.
inline constexpr const char* NO_FILE_NAME = "Dateiname fehlt";

/// Raw byte source of one open file.
class InputFile {
public:
    virtual ~InputFile() = default;
    /// Reads up to n bytes into buf; returns 0 only at the end of the file. Throws FileError.
    virtual std::size_t read(char* buf, std::size_t n) = 0;
};

/// Raw byte sink of one file being saved. Nothing replaces the target before commit();
/// destroying an uncommitted file discards everything written. A target written in place
/// (see FileSystem::create) changes with every write instead.
class OutputFile {
public:
    virtual ~OutputFile() = default;
    /// Writes all n bytes or throws FileError.
    virtual void write(const char* data, std::size_t n) = 0;
    /// Completes the save: the target now holds exactly what was written. Throws FileError.
    virtual void commit() = 0;
};

/// A new file for a library that writes only to a named file: on POSIX in a folder of its own
/// (mode 0700) made in the system's temporary folder, so that no other user can put anything
/// in its place. Removed, with its folder, when the object goes, and when a signal (Windows:
/// Ctrl+C) ends the process while it exists.
class TemporaryFile {
public:
    virtual ~TemporaryFile() = default;
    /// The file's name as messages show it.
    virtual const std::string& name() const = 0;
    /// The name to give a library that opens the file itself: on Linux it leads through the
    /// process's own handle of the private folder, which no renaming in the temporary folder
    /// can redirect; elsewhere name().
    virtual std::string openName() const { return name(); }
    /// A folder of the file's own where that library may put its helper files, removed with
    /// the file however the process ends; empty where there is none (then the library takes
    /// its own).
    virtual std::string helperFolder() const { return {}; }
    /// Reads the file from its start: the file this object made, whatever its name now
    /// leads to. Throws FileError naming name().
    virtual std::unique_ptr<InputFile> openRead() = 0;
    /// Appends all n bytes or throws FileError.
    virtual void write(const char* data, std::size_t n) = 0;
    /// Puts what was written on the disk. Throws FileError.
    virtual void sync() = 0;
    /// Leaves the file where it is when the object goes (it then holds something to keep).
    virtual void keep() = 0;
};

/// The seam between the operations and the operating system; tests swap in failing ones.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    /// Opens a regular file for reading; anything else (a device, a FIFO) is refused at once
    /// with "<path>: Keine reguläre Datei", a folder with EISDIR.
    virtual std::unique_ptr<InputFile> openRead(const std::string& path) = 0;
    /// Starts saving `path`. An existing target that is not writable, or a folder, is refused
    /// here; a new file gets the mode 0666 less the umask, a replaced one keeps its mode,
    /// owner, group and extended attributes (its ACL among them) as far as the user may set
    /// them. Through a symbolic link (also a dangling one) the file it points to is saved. A
    /// target with several hard links, of another owner, a group or attributes the user cannot
    /// give, or in a folder that takes no new file is written in place: its earlier content
    /// stays, in a backup copy beside it too, until the new one is complete, and comes back
    /// after any failure; only where even that fails does the message add
    /// " (Datei möglicherweise unvollständig)" and name the copy. Two saves of one target never
    /// interleave: the second waits for the first. A device, a FIFO or a standard stream
    /// (/dev/stdout, /dev/fd/N) is written directly.
    virtual std::unique_ptr<OutputFile> create(const std::string& path) = 0;
    /// Makes a TemporaryFile whose name ends in `suffix`. Throws FileError.
    virtual std::unique_ptr<TemporaryFile> createTemporary(const std::string& suffix) = 0;
    /// True when both names lead to one existing file (same device and inode, links
    /// followed), however they are spelt. A name that cannot be looked up is no file.
    virtual bool sameFile(const std::string& a, const std::string& b) { return a == b; }
};

/// Buffered reading of an InputFile, byte by byte or by 8-bit text lines.
class BufferedReader {
public:
    explicit BufferedReader(std::unique_ptr<InputFile> file);
    /// True when no byte is left.
    bool eof() { return pos_ >= len_ && !fill(); }
    /// The next byte, or -1 at the end of the file. Inline: the UTF-16 reader takes every
    /// byte through it.
    int get() {
        if (pos_ >= len_ && !fill()) return -1;
        return static_cast<unsigned char>(buf_[pos_++]);
    }
    /// The bytes read ahead and not taken yet, read ahead anew when none are left; empty at
    /// the end of the file. Valid until the next call on this reader.
    std::string_view buffered() {
        if (pos_ >= len_ && !fill()) return {};
        return {buf_.get() + pos_, len_ - pos_};
    }
    /// Takes the first n bytes of buffered() (n at most its size).
    void skip(std::size_t n) { pos_ += n; }
    /// Reads one 8-bit text line without its end (CR LF, LF or a lone CR). The byte 0x1A
    /// counts as the end of the file. Returns false when no line was left.
    bool readLine8(std::string& line);
    /// The same without copying where it can: `line` shows the line in the read buffer, or
    /// in `spill` where it crosses the buffer's end. Valid until the next call on this reader.
    bool readLine8(std::string_view& line, std::string& spill);
    /// Lines longer than `bytes` are cut there: the line handed out is its first `bytes`,
    /// lineCut() is true, and the reader stops (no further line), so that one endless line
    /// cannot take the memory. Unlimited until set.
    void limitLines(std::size_t bytes) { lineMax_ = bytes; }
    bool lineCut() const { return lineCut_; }

private:
    bool fill();
    std::unique_ptr<InputFile> file_;
    std::unique_ptr<char[]> buf_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool atEnd_ = false;
    std::size_t lineMax_ = static_cast<std::size_t>(-1);
    bool lineCut_ = false;
};

/// Buffered writing to an OutputFile; close() flushes and commits.
class BufferedWriter {
public:
    explicit BufferedWriter(std::unique_ptr<OutputFile> file);
    void write(std::string_view bytes);
    /// Room for n bytes in the buffer itself, to write in place (flushed first when they would
    /// not fit); wrote() then says where the writing ended.
    char* room(std::size_t n);
    void wrote(char* end) { used_ = static_cast<std::size_t>(end - buf_.get()); }
    void close();

private:
    void flush();
    std::unique_ptr<OutputFile> file_;
    // Never filled beforehand: a small output touches only the pages it writes.
    std::unique_ptr<char[]> buf_;
    std::size_t size_;
    std::size_t used_ = 0;  // the bytes to write are the first used_
};

}  // namespace text
