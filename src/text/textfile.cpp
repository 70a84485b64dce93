// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/textfile.h"

#include <cstring>
#include <string>

namespace text {

void throwFileError(const std::string& path, int err) { throw FileError(path + ": " + std::strerror(err)); }

namespace {

constexpr std::size_t BUF_SIZE = 1 << 16;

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
        const char* p = start;
        // Text bytes lie above 0x1A, so most bytes take one comparison.
        while (p < end && (static_cast<unsigned char>(*p) > 0x1A || (*p != '\r' && *p != '\n' && *p != '\x1a'))) ++p;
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

BufferedWriter::BufferedWriter(std::unique_ptr<OutputFile> file) : file_(std::move(file)) { buf_.reserve(BUF_SIZE); }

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
