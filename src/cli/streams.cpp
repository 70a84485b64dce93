// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/streams.h"

#include <algorithm>
#include <cstring>

#include "platform/process.h"

namespace cli {

namespace {

/// Far above any list the tables take (10000 lines of 10000 UTF-16 units), far below what
/// would take the memory: an endless pipe ends in a message.
constexpr std::size_t StandardInputMax = std::size_t{256} << 20;

class MemoryInput final : public text::InputFile {
public:
    explicit MemoryInput(std::string_view bytes) : rest_(bytes) {}
    std::size_t read(char* buf, std::size_t n) override {
        const std::size_t k = std::min(n, rest_.size());
        if (k != 0) std::memcpy(buf, rest_.data(), k);
        rest_.remove_prefix(k);
        return k;
    }

private:
    std::string_view rest_;
};

class GatheredOutput final : public text::OutputFile {
public:
    explicit GatheredOutput(const std::function<void(const std::string&)>& deliver) : deliver_(deliver) {}
    void write(const char* data, std::size_t n) override { bytes_.append(data, n); }
    void commit() override { deliver_(bytes_); }

private:
    const std::function<void(const std::string&)>& deliver_;
    std::string bytes_;
};

}  // namespace

const std::string& standardOutputName() {
    static const std::string name("\0-", 2);
    return name;
}

std::unique_ptr<text::InputFile> StandardStreams::openRead(const std::string& path) {
    if (path == standardOutputName()) throw text::FileError("Standardausgabe: nicht lesbar");
    if (path != STREAM_OPERAND) return fs_.openRead(path);
    if (!input_) input_ = std::make_unique<std::string>(platform::readStandardInput(StandardInputMax));
    return std::make_unique<MemoryInput>(*input_);
}

std::unique_ptr<text::OutputFile> StandardStreams::create(const std::string& path) {
    if (path != standardOutputName()) return fs_.create(path);
    return std::make_unique<GatheredOutput>(toStandardOutput_);
}

bool StandardStreams::sameFile(const std::string& a, const std::string& b) {
    const auto stream = [](const std::string& name) { return name == STREAM_OPERAND || name == standardOutputName(); };
    if (stream(a) || stream(b)) return false;
    return fs_.sameFile(a, b);
}

}  // namespace cli
