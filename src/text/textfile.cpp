// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/textfile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace text {

void throwFileError(const std::string& path, int err) {
    if (path.empty()) throw FileError(NO_FILE_NAME);
    throw FileError(shownName(path) + ": " + std::strerror(err));
}

std::string shownName(const std::string& path) {
    const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; };
    if (std::none_of(path.begin(), path.end(), control)) return path;
    std::string s = "\"";
    for (const char c : path) {
        switch (c) {
            case '\n':
                s += "\\n";
                break;
            case '\r':
                s += "\\r";
                break;
            case '\t':
                s += "\\t";
                break;
            case '"':
                s += "\\\"";
                break;
            case '\\':
                s += "\\\\";
                break;
            default:
                if (control(c)) {
                    static const char hex[] = "0123456789abcdef";
                    const auto u = static_cast<unsigned char>(c);
                    s += "\\x";
                    s += hex[u >> 4];
                    s += hex[u & 15];
                } else {
                    s += c;
                }
        }
    }
    return s + '"';
}

namespace {

constexpr std::size_t BUF_SIZE = 1 << 16;

bool endsLine(char c) { return c == '\r' || c == '\n' || c == '\x1a'; }

/// The first CR, LF or 0x1A in [p, end), or end. Text bytes lie above 0x1A, so eight of them
/// at a time are passed over with one test.
const char* lineEnd(const char* p, const char* end) {
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    constexpr std::uint64_t Highs = 0x8080808080808080u;
    for (;;) {
        while (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, sizeof w);
            if (((w - Ones * 0x1B) & ~w & Highs) != 0) break;  // some byte below 0x1B
            p += 8;
        }
        const char* const stop = end - p < 8 ? end : p + 8;
        for (; p < stop; ++p)
            if (static_cast<unsigned char>(*p) <= 0x1A && endsLine(*p)) return p;
        if (p == end) return end;
    }
}

}  // namespace

BufferedReader::BufferedReader(std::unique_ptr<InputFile> file) : file_(std::move(file)), buf_(new char[BUF_SIZE]) {}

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
        const char* p = lineEnd(start, end);
        if (static_cast<std::size_t>(p - start) > lineMax_ - std::min(line.size(), lineMax_)) {
            line.append(start, lineMax_ - line.size());
            lineCut_ = true;
            atEnd_ = true;
            pos_ = len_ = 0;
            return true;
        }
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

bool BufferedReader::readLine8(std::string_view& line, std::string& spill) {
    if (pos_ < len_) {
        const char* const start = buf_.get() + pos_;
        const char* const end = buf_.get() + len_;
        const char* p = lineEnd(start, end);
        // The usual case: the line and its end lie in the buffer (a CR with the byte after it,
        // which may be its LF).
        if (p != end && *p != '\x1a' && (*p == '\n' || p + 1 != end) &&
            static_cast<std::size_t>(p - start) <= lineMax_) {
            line = std::string_view(start, static_cast<std::size_t>(p - start));
            if (*p++ == '\r' && *p == '\n') ++p;
            pos_ = static_cast<std::size_t>(p - buf_.get());
            return true;
        }
    }
    if (!readLine8(spill)) return false;
    line = spill;
    return true;
}

BufferedWriter::BufferedWriter(std::unique_ptr<OutputFile> file)
    : file_(std::move(file)), buf_(new char[BUF_SIZE]), size_(BUF_SIZE) {}

void BufferedWriter::write(std::string_view bytes) {
    if (used_ + bytes.size() > size_) {
        flush();
        if (bytes.size() > size_) {
            file_->write(bytes.data(), bytes.size());
            return;
        }
    }
    if (bytes.empty()) return;  // its data() may be null, which memcpy must not get
    std::memcpy(buf_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

char* BufferedWriter::room(std::size_t n) {
    if (used_ + n > size_) {
        flush();
        if (n > size_) {  // one piece larger than the buffer
            buf_.reset(new char[n]);
            size_ = n;
        }
    }
    return buf_.get() + used_;
}

void BufferedWriter::flush() {
    if (used_ != 0) {
        file_->write(buf_.get(), used_);
        used_ = 0;
    }
}

void BufferedWriter::close() {
    flush();
    file_->commit();
}

}  // namespace text
