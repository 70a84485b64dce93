// SPDX-License-Identifier: GPL-3.0-or-later
// The save in place, the same on both systems: the earlier content is kept until the new one
// is complete and written back after any failure, so a save that fails leaves the file as a
// failed rename would.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/files.h"

namespace platform {

namespace {

constexpr std::size_t CHUNK = std::size_t{1} << 20;

const char* const INCOMPLETE = " (Datei möglicherweise unvollständig)";

// While the target holds neither the earlier nor the new content, an interruption by a
// signal writes the earlier content back before the process ends.
class Guard {
public:
    Guard(Target& t, const std::string& earlier) : t_(t) { t_.guard(&earlier); }
    ~Guard() { t_.guard(nullptr); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    Target& t_;
};

class InPlaceFile final : public text::OutputFile {
public:
    InPlaceFile(std::unique_ptr<Target> target, text::FileSystem& fs) : target_(std::move(target)), fs_(fs) {}
    void write(const char* data, std::size_t n) override { content_.append(data, n); }
    void commit() override {
        // Everything that can fail without changing the target comes first: reading the
        // earlier content, setting aside the room for the new one, or else the backup copy.
        std::string earlier = readAll();
        std::unique_ptr<text::TemporaryFile> backup;
        if (content_.size() > earlier.size() && !target_->reserve(content_.size())) {
            backup = fs_.createTemporary(".sicherung");
            backup->write(earlier.data(), earlier.size());
            backup->sync();
        }
        const Guard guard(*target_, earlier);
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
                std::string kept;
                if (backup) {
                    backup->keep();
                    kept = "; frühere Fassung in " + text::shownName(backup->name());
                }
                throw text::FileError(e.what() + std::string(INCOMPLETE) + kept);
            }
            throw;
        }
    }

private:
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
    text::FileSystem& fs_;
    std::string content_;
};

}  // namespace

std::unique_ptr<text::OutputFile> saveInPlace(std::unique_ptr<Target> target, text::FileSystem& fs) {
    return std::make_unique<InPlaceFile>(std::move(target), fs);
}

}  // namespace platform
