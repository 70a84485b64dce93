// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the fuzz targets share: the check that stops a run on a broken property, a file in
// memory handed out in pieces of varying size, and a file system that serves the input for
// every name and keeps what is saved.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/tables.h"
#include "platform/files.h"
#include "text/textfile.h"

namespace fuzzutil {

/// Stops the run when a property does not hold; the message names it.
inline void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::fflush(stderr);
        __builtin_trap();
    }
}

/// The bytes in pieces of changing size, so that lines, CR LF pairs and UTF-16 units
/// cross the reader's refills at every offset.
class ChunkedInput final : public text::InputFile {
public:
    explicit ChunkedInput(std::string_view bytes) : bytes_(bytes) {}
    std::size_t read(char* buf, std::size_t n) override {
        static constexpr std::size_t pieces[] = {1, 7, 2, 64, 3, 4096, 5};
        const std::size_t k = std::min({n, pieces[calls_++ % std::size(pieces)], bytes_.size() - pos_});
        if (k > 0) std::memcpy(buf, bytes_.data() + pos_, k);
        pos_ += k;
        return k;
    }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    std::size_t calls_ = 0;
};

/// Every name opens the bytes given to serve(); a save is kept in memory up to a capacity,
/// beyond which writing fails as on a full disk. The capacity holds a source of 10000 alarms
/// with their acknowledge elements; long texts in each element may still exceed it.
class MemoryFileSystem final : public text::FileSystem {
public:
    static constexpr std::size_t CAPACITY = 8 * 1024 * 1024;

    void serve(std::string_view bytes) { input_ = bytes; }
    /// Forgets the last save.
    void clearSaved() {
        committed = false;
        saved.clear();
    }

    std::unique_ptr<text::InputFile> openRead(const std::string&) override {
        return std::make_unique<ChunkedInput>(input_);
    }
    std::unique_ptr<text::OutputFile> create(const std::string& path) override {
        return std::make_unique<Output>(*this, path);
    }
    // A library that writes only to a named file gets a real one.
    std::unique_ptr<text::TemporaryFile> createTemporary(const std::string& suffix) override {
        return platform::systemFileSystem().createTemporary(suffix);
    }

    bool committed = false;  ///< a save completed since clearSaved()
    std::string saved;       ///< the bytes of that save

private:
    class Output final : public text::OutputFile {
    public:
        Output(MemoryFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
        void write(const char* data, std::size_t n) override {
            if (n > CAPACITY - bytes_.size()) text::throwFileError(path_, ENOSPC);
            bytes_.append(data, n);
        }
        void commit() override {
            fs_.saved = std::move(bytes_);
            fs_.committed = true;
        }

    private:
        MemoryFileSystem& fs_;
        std::string path_;
        std::string bytes_;
    };

    std::string_view input_;
};

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// Without the bytes 0..32 at either end, as the STL reader trims an alarm text.
inline std::string_view trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
    return s;
}

/// The tables and common parameters as at a start, so that each input runs on fresh state
/// and a finding reproduces from its file alone. Fresh tables make no rows, so this is cheap.
inline void resetShared(model::SharedData& d) { d = model::SharedData{}; }

/// 32-bit two's-complement sum.
inline std::int32_t wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

}  // namespace fuzzutil
