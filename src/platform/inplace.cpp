// SPDX-License-Identifier: GPL-3.0-or-later
// The save in place, the same on both systems: the earlier content is kept, in memory and in a
// backup copy on the disk, until the new one is complete, and written back after any failure,
// so a save that fails leaves the file as a failed rename would; an end of the process that
// nothing can catch leaves the backup copy, which the next run names.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/saving.h"

namespace platform {

namespace {

constexpr std::size_t CHUNK = std::size_t{1} << 20;

const char* const INCOMPLETE = " (Datei möglicherweise unvollständig)";
const std::string BACKUP_SUFFIX = ".velkamorin-sicherung";

// While the target holds neither the earlier nor the new content, an end of the process by a
// signal writes the earlier content back and removes the backup copy.
class Guard {
public:
    Guard(Target& t, const std::string& earlier, const Backup& backup) : t_(t) { t_.guard(&earlier, &backup); }
    ~Guard() { t_.guard(nullptr, nullptr); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    Target& t_;
};

class InPlaceFile final : public text::OutputFile {
public:
    explicit InPlaceFile(std::unique_ptr<Target> target) : target_(std::move(target)) {}
    void write(const char* data, std::size_t n) override { content_.append(data, n); }
    void commit() override {
        // Everything that can fail without changing the target comes first: reading the
        // earlier content, setting aside the room for the new one, the backup copy.
        const std::string earlier = readAll();
        if (content_.size() > earlier.size()) target_->reserve(content_.size());
        const std::unique_ptr<Backup> backup = target_->backup();
        for (std::size_t at = 0; at < earlier.size(); at += CHUNK)
            backup->write(earlier.data() + at, std::min(CHUNK, earlier.size() - at));
        // Armed before the copy takes its name: an end in between removes it again.
        const Guard guard(*target_, earlier, *backup);
        backup->commit();
        try {
            put(content_);
            if (content_.size() < earlier.size()) target_->truncate(content_.size());
            target_->sync();
        } catch (const text::FileError& e) {
            try {
                put(earlier);
                target_->truncate(earlier.size());
                target_->sync();
            } catch (const text::FileError&) {
                target_->guard(nullptr, nullptr);  // the copy is all there is of the earlier content
                throw text::FileError(e.what() + std::string(INCOMPLETE) + "; frühere Fassung in " +
                                      text::shownName(backup->name()));
            }
            done(*backup);
            throw;
        }
        done(*backup);
    }

private:
    // The target is whole again: its copy goes, and an end of the process meanwhile only
    // removes it.
    void done(Backup& backup) {
        target_->guard(nullptr, &backup);
        backup.remove();
    }
    std::string readAll() {
        const std::uint64_t size = target_->size();
        std::string s;
        s.resize(static_cast<std::size_t>(size));
        std::size_t got = 0;
        while (got < s.size()) {
            const std::size_t n = target_->readAt(s.data() + got, std::min(CHUNK, s.size() - got), got);
            if (n == 0) break;  // shortened meanwhile: what is there is the content
            got += n;
        }
        s.resize(got);
        return s;
    }
    void put(const std::string& bytes) {
        for (std::size_t at = 0; at < bytes.size(); at += CHUNK)
            target_->writeAt(bytes.data() + at, std::min(CHUNK, bytes.size() - at), at);
    }

    std::unique_ptr<Target> target_;
    std::string content_;
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::unique_ptr<text::OutputFile> saveInPlace(std::unique_ptr<Target> target) {
    return std::make_unique<InPlaceFile>(std::move(target));
}

std::string backupName(const std::string& target) { return target + BACKUP_SUFFIX; }

bool isBackupName(const std::string& path) {
    if (path.size() < BACKUP_SUFFIX.size()) return false;
    const std::size_t from = path.size() - BACKUP_SUFFIX.size();
    for (std::size_t i = 0; i < BACKUP_SUFFIX.size(); ++i)
        if (lower(path[from + i]) != BACKUP_SUFFIX[i]) return false;
    return true;
}

}  // namespace platform

namespace platform::detail {

void throwPending(const std::string& path, const std::string& backup) {
    throw text::FileError(text::shownName(path) +
                          ": Speichern nicht abgeschlossen, Inhalt möglicherweise unvollständig; frühere Fassung in " +
                          text::shownName(backup) +
                          " (zum Wiederherstellen über die Datei kopieren, danach die Sicherung löschen)");
}

void throwBackupGiven(const std::string& path, bool reading) {
    throw text::FileError(text::shownName(path) + ": ist eine Sicherungskopie von Velkamorin und wird " +
                          (reading ? "nicht gelesen" : "nicht ersetzt") +
                          " (zum Wiederherstellen über die Datei kopieren)");
}

}  // namespace platform::detail
