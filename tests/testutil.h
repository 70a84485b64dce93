// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers shared by the tests: a temporary folder per test and whole-file access.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/files.h"
#include "text/textfile.h"

namespace testutil {

/// A fresh folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
/// Number of entries in a folder (to see that no temporary file was left).
int countEntries(const std::filesystem::path& dir);

/// The words a file error of the system's files ends in for errno `err`: the program's own
/// German text for the failures it words itself (kept here by hand), the system's for the rest.
std::string systemText(int err);

/// The text of the text::FileError that `run` raises; empty when it raises none, so
/// EXPECT_EQ(fileErrorOf(...), "path: reason") shows a missing error and a wrong text alike.
std::string fileErrorOf(const std::function<void()>& run);

/// A target written in place that hands every step to the real one: a test overrides the
/// step it makes fail or stop.
class ForwardingTarget : public platform::Target {
public:
    explicit ForwardingTarget(std::unique_ptr<platform::Target> real) : real_(std::move(real)) {}
    std::uint64_t size() override { return real_->size(); }
    std::size_t readAt(char* buf, std::size_t n, std::uint64_t offset) override {
        return real_->readAt(buf, n, offset);
    }
    void writeAt(const char* data, std::size_t n, std::uint64_t offset) override { real_->writeAt(data, n, offset); }
    bool reserve(std::uint64_t n) override { return real_->reserve(n); }
    void truncate(std::uint64_t n) override { real_->truncate(n); }
    void sync() override { real_->sync(); }
    std::unique_ptr<platform::Backup> backup() override { return real_->backup(); }
    void guard(const std::string* earlier, const platform::Backup* backup) override { real_->guard(earlier, backup); }

protected:
    std::unique_ptr<platform::Target> real_;
};

/// A file in memory that hands out its bytes at most `chunk` at a time, so lines cross
/// buffer refills.
class MemoryInput final : public text::InputFile {
public:
    MemoryInput(std::string bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
    std::size_t read(char* buf, std::size_t n) override {
        const std::size_t k = std::min({n, chunk_, bytes_.size() - pos_});
        std::memcpy(buf, bytes_.data() + pos_, k);
        pos_ += k;
        return k;
    }

private:
    std::string bytes_;
    std::size_t chunk_;
    std::size_t pos_ = 0;
};

}  // namespace testutil
