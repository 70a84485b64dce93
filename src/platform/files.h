// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's files behind the seam the operations use (text::FileSystem): the POSIX half
// (posix.cpp) and the Windows half (windows.cpp), and the save in place both share.

#include <cstdint>
#include <memory>
#include <string>

#include "text/textfile.h"

namespace platform {

/// The file a save writes in place, open for reading and writing and locked against other
/// saves until the object goes. Every failure throws text::FileError naming the file.
class Target {
public:
    virtual ~Target() = default;
    virtual std::uint64_t size() = 0;
    /// Reads up to n bytes at `offset`; 0 only at the end of the file.
    virtual std::size_t readAt(char* buf, std::size_t n, std::uint64_t offset) = 0;
    /// Writes all n bytes at `offset`.
    virtual void writeAt(const char* data, std::size_t n, std::uint64_t offset) = 0;
    /// Sets aside room on the disk for `size` bytes without changing the content; false
    /// where the file system cannot, a FileError where the room is not there.
    virtual bool reserve(std::uint64_t size) = 0;
    virtual void truncate(std::uint64_t size) = 0;
    virtual void sync() = 0;
    /// From now on, until guard(nullptr): SIGINT or SIGTERM writes `earlier` back into the
    /// file before the process ends (POSIX; Ctrl+C on Windows ends the process as before).
    virtual void guard(const std::string* earlier) = 0;
};

/// A save written into `target` itself. The new content is gathered until commit(); then,
/// before the target's first byte changes, its final size is reserved (where the file system
/// cannot, a backup copy of the earlier content is written to a temporary file of `fs`
/// first), and the earlier content is written back after any failure. Only when that too
/// fails does the message add " (Datei möglicherweise unvollständig)" and name a backup
/// copy, which is then kept.
std::unique_ptr<text::OutputFile> saveInPlace(std::unique_ptr<Target> target, text::FileSystem& fs);

/// The real file system. Its first save takes over SIGINT and SIGTERM where they have their
/// default action (a temporary file under way is removed, a file written in place gets its
/// earlier content back, before the process ends) and ignores SIGXFSZ (a write beyond the
/// size limit fails with EFBIG); on Windows it takes names as UTF-8, replaces with
/// ReplaceFileW/MoveFileExW, and removes a temporary file under way on Ctrl+C.
class SystemFileSystem : public text::FileSystem {
public:
    std::unique_ptr<text::InputFile> openRead(const std::string& path) override;
    std::unique_ptr<text::OutputFile> create(const std::string& path) override;
    std::unique_ptr<text::TemporaryFile> createTemporary(const std::string& suffix) override;
    bool sameFile(const std::string& a, const std::string& b) override;

protected:
    /// Every target written in place passes through here: tests make its steps fail.
    virtual std::unique_ptr<Target> inPlace(const std::string& path, std::unique_ptr<Target> target) {
        (void)path;
        return target;
    }
};

SystemFileSystem& systemFileSystem();

/// True when something of that name exists (a dangling link too).
bool exists(const std::string& path);
/// True when the name leads to a folder (links followed).
bool isFolder(const std::string& path);

}  // namespace platform
