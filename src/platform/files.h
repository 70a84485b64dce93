// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's files behind the seam the operations use (text::FileSystem): the POSIX half
// (posix.cpp) and the Windows half (windows.cpp), and the save in place both share.

#include <cstdint>
#include <memory>
#include <string>

#include "text/textfile.h"

namespace platform {

/// The copy of a file's earlier content that a save in place writes before it changes the
/// file: beside it (named by backupName), where the next run finds it after an end of the
/// process that nothing could catch (SIGKILL, a power cut); in the system's temporary folder
/// where the file's folder takes no new file. Every failure throws text::FileError naming it.
class Backup {
public:
    /// Removes what a backup that was never committed left (its temporary twin).
    virtual ~Backup() = default;
    /// The name it has once committed.
    virtual const std::string& name() const = 0;
    /// Appends all n bytes.
    virtual void write(const char* data, std::size_t n) = 0;
    /// Puts it on the disk under its name: from here on it survives any end of the process.
    virtual void commit() = 0;
    /// Removes the committed copy: the file it saved holds a whole content again.
    virtual void remove() = 0;
};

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
    /// Starts the backup copy of this file. Throws FileError when it cannot be made.
    virtual std::unique_ptr<Backup> backup() = 0;
    /// What an end of the process by a signal (on Windows: Ctrl+C, Ctrl+Break, the console
    /// closed) undoes from now on, until the next call: with `earlier`, that content is written
    /// back into the file, and then `backup` removed; without it, `backup` alone is removed
    /// (the file is whole); with neither, nothing. A write under way on another thread is let
    /// finish first, and none starts after.
    virtual void guard(const std::string* earlier, const Backup* backup) = 0;
};

/// A save written into `target` itself. The new content is gathered until commit(); then,
/// before the target's first byte changes, its final size is reserved and a backup copy of the
/// earlier content is written and synced; after any failure the earlier content is written
/// back, and the backup goes once the target is whole again (new or earlier). Only when even
/// the writing back fails does the message add " (Datei möglicherweise unvollständig)" and
/// name the backup copy, which is then kept.
std::unique_ptr<text::OutputFile> saveInPlace(std::unique_ptr<Target> target);

/// The name of the backup copy of the file `target` beside it: "<target>.velkamorin-sicherung".
std::string backupName(const std::string& target);
/// True when the name is one of a backup copy (its last part ends so, in any letter case):
/// such a file is neither read nor replaced.
bool isBackupName(const std::string& path);

/// The real file system. Its first save takes over every signal that would end the process
/// where it has its default action (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGALRM,
/// SIGXCPU and the others: a temporary file under way is removed, a file written in place gets
/// its earlier content back, before the process ends as the signal says; a second signal waits
/// until that is done) and ignores SIGXFSZ (a write beyond the size limit fails with EFBIG); on
/// Windows it takes names as UTF-8, replaces with ReplaceFileW/MoveFileExW, and does the same
/// on Ctrl+C, Ctrl+Break or a closed console.
///
/// A file whose backup copy stands beside it (a save in place that did not end: killed, or
/// the power gone) is neither read nor replaced: the message names the copy, which the user
/// renames back to restore the earlier content, or removes. A save under way in another
/// process is waited for first.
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
