// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/encoding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>

#include "text/stringc.h"
#include "text/utf8.h"

namespace text {

namespace {

unsigned char byteAt(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

}  // namespace

std::size_t validUtf8Prefix(std::string_view s, bool cutAllowed) {
    std::size_t i = 0;
    while (i < s.size()) {
        if (byteAt(s, i) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        bool cut = false;
        const std::size_t len = detail::multiByteAt(s.data(), i, s.size(), cp, cut);
        if (len == 0) return cut && cutAllowed ? s.size() : i;
        i += len;
    }
    return i;
}

bool hasNonAscii(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

Sniffed sniffEncoding(std::string_view head, bool whole) {
    if (head.substr(0, 3) == "\xEF\xBB\xBF") return {Encoding::Utf8, 3};
    if (head.substr(0, 2) == "\xFF\xFE") return {Encoding::Utf16Le, 2};
    if (head.substr(0, 2) == "\xFE\xFF") return {Encoding::Utf16Be, 2};
    // Text in 8 bits or UTF-8 never holds a zero byte; UTF-16 of Western text holds one in
    // every second place.
    std::size_t zerosEven = 0;
    std::size_t zerosOdd = 0;
    const std::size_t probe = std::min<std::size_t>(head.size(), 4096);
    for (std::size_t i = 0; i < probe; ++i)
        if (head[i] == '\0') ++(i % 2 == 0 ? zerosEven : zerosOdd);
    // A stray NUL in a text is no UTF-16: at least every fourth unit must show its zero byte.
    if (4 * std::max(zerosEven, zerosOdd) >= probe / 2 && probe >= 2)
        return {zerosOdd >= zerosEven ? Encoding::Utf16Le : Encoding::Utf16Be, 0};
    if (hasNonAscii(head) && validUtf8Prefix(head, !whole) == head.size()) return {Encoding::Utf8, 0};
    return {Encoding::EightBit, 0};
}

Utf16AsUtf8::Utf16AsUtf8(std::unique_ptr<InputFile> file, bool bigEndian)
    : file_(std::move(file)), bigEndian_(bigEndian) {}

std::size_t Utf16AsUtf8::read(char* buf, std::size_t n) {
    while (outPos_ >= out_.size()) {
        if (!fill()) return 0;
    }
    const std::size_t k = std::min(n, out_.size() - outPos_);
    std::memcpy(buf, out_.data() + outPos_, k);
    outPos_ += k;
    return k;
}

bool Utf16AsUtf8::fill() {
    out_.clear();
    outPos_ = 0;
    if (end_) return false;
    std::array<char, 1 << 15> raw;
    const std::size_t got = file_->read(raw.data(), raw.size());
    if (got == 0) end_ = true;
    in_.append(raw.data(), got);
    const auto unitAt = [&](std::size_t i) -> std::uint32_t {
        const auto a = static_cast<unsigned char>(in_[i]);
        const auto b = static_cast<unsigned char>(in_[i + 1]);
        return bigEndian_ ? (a << 8 | b) : (b << 8 | a);
    };
    const auto put = [this](std::uint32_t cp) { appendUtf8(out_, cp); };
    std::size_t i = 0;
    while (i + 2 <= in_.size()) {
        const std::uint32_t u = unitAt(i);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 4 > in_.size() && !end_) break;  // its partner comes with the next block
            if (i + 4 <= in_.size()) {
                const std::uint32_t v = unitAt(i + 2);
                if (v >= 0xDC00 && v <= 0xDFFF) {
                    put(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                    i += 4;
                    continue;
                }
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) {
            out_ += '?';
            ++replaced_;
        } else {
            put(u);
        }
        i += 2;
    }
    in_.erase(0, i);
    // A last lone byte of a file of odd length has no character.
    if (end_ && !in_.empty()) {
        in_.clear();
        out_ += '?';
        ++replaced_;
    }
    return !out_.empty() || !end_;
}

std::size_t HeadFirst::read(char* buf, std::size_t n) {
    if (pos_ < head_.size()) {
        const std::size_t k = std::min(n, head_.size() - pos_);
        std::memcpy(buf, head_.data() + pos_, k);
        pos_ += k;
        return k;
    }
    return file_->read(buf, n);
}

std::string readHead(InputFile& file, std::size_t n) {
    std::string head(n, '\0');
    std::size_t got = 0;
    while (got < n) {
        const std::size_t k = file.read(head.data() + got, n - got);
        if (k == 0) break;
        got += k;
    }
    head.resize(got);
    return head;
}

namespace {

/// The ASCII text of a head in any of the encodings; other characters as 0x80, enough to find
/// keywords and markers.
std::string asciiOf(std::string_view head) {
    const Sniffed s = sniffEncoding(head, false);
    head.remove_prefix(s.bom);
    if (s.encoding != Encoding::Utf16Le && s.encoding != Encoding::Utf16Be) return std::string(head);
    std::string out;
    for (std::size_t i = 0; i + 1 < head.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(head[s.encoding == Encoding::Utf16Le ? i : i + 1]);
        const auto hi = static_cast<unsigned char>(head[s.encoding == Encoding::Utf16Le ? i + 1 : i]);
        out += hi == 0 && lo < 0x80 ? static_cast<char>(lo) : '\x80';
    }
    return out;
}

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

/// The kind that one line shows by its start (blanks and TABs before it skipped), if any.
std::optional<FileKind> kindOfLine(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // A spreadsheet saves a list unquoted: "D" then stands bare in its first field.
    if (line.starts_with("//Meldetyp") || line.starts_with("//Alarm type") || line.starts_with("\"D\"\t") ||
        line.starts_with("D\t"))
        return FileKind::AlarmList;
    // The blocks a STEP 7 source starts with (a UDT is a TYPE).
    static constexpr std::string_view blocks[] = {"DATA_BLOCK", "FUNCTION_BLOCK", "FUNCTION", "ORGANIZATION_BLOCK",
                                                  "TYPE"};
    std::size_t word = 0;
    while (word < line.size() && (std::isalnum(static_cast<unsigned char>(line[word])) || line[word] == '_')) ++word;
    const std::string first = upper(line.substr(0, word));
    for (const std::string_view b : blocks)
        if (first == b) return FileKind::StlSource;
    return std::nullopt;
}

/// What kindOfLine needs of a line: its first characters after the blanks that lead it.
constexpr std::size_t LINE_START = 32;

/// No real file has this much before the line that shows its kind; a file that long with
/// none (a disk image, say) is not read to its end.
constexpr std::size_t KIND_SCAN_MAX = std::size_t{64} << 20;

}  // namespace

FileKind sniffKind(std::string_view head) {
    if (head.substr(0, 4) == std::string_view("PK\x03\x04", 4)) return FileKind::Workbook;
    const std::string text = asciiOf(head);
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        if (const auto kind = kindOfLine(std::string_view(text).substr(pos, end - pos))) return *kind;
        pos = end + 1;
    }
    return FileKind::Other;
}

FileKind kindOfFile(FileSystem& fs, const std::string& path) {
    try {
        const auto file = fs.openRead(path);
        std::string head = readHead(*file, 4096);
        if (head.substr(0, 4) == std::string_view("PK\x03\x04", 4)) return FileKind::Workbook;
        const Sniffed s = sniffEncoding(head, head.size() < 4096);
        const bool wide = s.encoding == Encoding::Utf16Le || s.encoding == Encoding::Utf16Be;
        const std::size_t high = s.encoding == Encoding::Utf16Le ? 1 : 0;  // where a unit's high byte stands
        // Line by line, however long a line is: only its start is kept.
        std::string start;
        bool leading = true;  // still in the blanks that lead the line
        std::size_t scanned = 0;
        std::size_t at = s.bom;
        std::string odd;  // the first byte of a unit that the next block completes
        for (;;) {
            for (; at < head.size(); ++at) {
                char c = head[at];
                if (wide) {
                    if (odd.empty()) {
                        odd = c;
                        continue;
                    }
                    const char pair[2] = {odd[0], c};
                    odd.clear();
                    c = pair[high] == 0 && static_cast<unsigned char>(pair[1 - high]) < 0x80 ? pair[1 - high] : '\x80';
                }
                if (c == '\r' || c == '\n') {
                    if (const auto kind = kindOfLine(start)) return *kind;
                    start.clear();
                    leading = true;
                } else if (leading && (c == ' ' || c == '\t')) {
                    continue;
                } else {
                    leading = false;
                    if (start.size() < LINE_START) start += c;
                }
            }
            scanned += head.size();
            if (scanned >= KIND_SCAN_MAX) return FileKind::Other;
            head = readHead(*file, std::size_t{1} << 16);
            at = 0;
            if (head.empty()) break;
        }
        if (const auto kind = kindOfLine(start)) return *kind;  // a last line without its end
        return FileKind::Other;
    } catch (const FileError&) {
        return FileKind::Other;  // nothing there to lose, or nothing it could read
    }
}

}  // namespace text
