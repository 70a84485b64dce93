// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/rawwidestr.h"

#include "testutil.h"
#include "text/stringc.h"
#include "text/textfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace text;
using platform::systemFileSystem;

namespace {

using testutil::MemoryInput;

using Units = std::vector<std::uint16_t>;

std::vector<Units> readAll(BufferedReader& in) {
    std::vector<Units> lines;
    TRAWWIDESTRING w;
    while (!in.eof()) {
        const std::int32_t n = MS16READLN(in, w);
        EXPECT_EQ(n, w.LEN);
        lines.emplace_back(w.W.begin(), w.W.begin() + n);
    }
    return lines;
}

std::vector<Units> readAll(const std::string& bytes, std::size_t chunk) {
    BufferedReader in(std::make_unique<MemoryInput>(bytes, chunk));
    return readAll(in);
}

// UTF-16LE bytes of units given as ASCII text.
std::string le(const std::string& ascii) {
    std::string out;
    for (const char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

}  // namespace

TEST(Ms16Readln, LineEnds) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Units> lines;
    };
    const std::vector<Case> cases = {
        {"CR LF", le("A\r\nB"), {{'A'}, {'B'}}},
        {"LF alone", le("A\n"), {{'A'}}},
        {"CR LF at the end", le("AB\r\n"), {{'A', 'B'}}},
        {"last line without end", le("A\r\nBC"), {{'A'}, {'B', 'C'}}},
        {"empty lines", le("\r\n\n"), {{}, {}}},
        {"empty file", "", {}},
        {"byte-order mark stays", "\xFF\xFE" + le("A\r\nB"), {{0xFEFF, 'A'}, {'B'}}},
        {"high bytes kept", std::string("\xAC\x20\x0D\x01\x0A\x01", 6), {{0x20AC, 0x010D, 0x010A}}},
        {"unit after CR taken as LF", le("A\rBC"), {{'A'}, {'C'}}},
        {"CR as last unit", le("A\r"), {{'A'}}},
        {"CR and a lone byte", le("A\r") + "x", {{'A'}}},
        {"odd length", le("AB") + "C", {{'A', 'B'}}},
        {"odd length after a line end", le("A\n") + "C", {{'A'}, {}}},
        {"long lines, units with CR or LF as one byte only",
         le("ABCDEFGH\tIJ\r\nKLMNOPQ\nRS") + std::string("\x0D\x0A\x00\x0D", 4) + le("xyzw\r\n"),
         {{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', '\t', 'I', 'J'},
          {'K', 'L', 'M', 'N', 'O', 'P', 'Q'},
          {'R', 'S', 0x0A0D, 0x0D00, 'x', 'y', 'z', 'w'}}},
    };
    for (const auto& c : cases) {
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{10}, std::size_t{1} << 20}) {
            SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
            EXPECT_EQ(readAll(c.bytes, chunk), c.lines);
        }
    }
}

TEST(Ms16Readln, LongLineIsCutAndTheNextLineStartsCleanly) {
    std::string bytes;
    for (int i = 0; i < RAW_WIDESTR_MAX + 5; ++i) bytes += std::string{static_cast<char>('a' + i % 26), '\0'};
    bytes += le("\r\nB\r\n");
    BufferedReader in(std::make_unique<MemoryInput>(bytes, 4096));
    TRAWWIDESTRING w;
    ASSERT_EQ(MS16READLN(in, w), RAW_WIDESTR_MAX);
    EXPECT_EQ(w.W[0], 'a');
    EXPECT_EQ(w.W[RAW_WIDESTR_MAX - 1], 'a' + (RAW_WIDESTR_MAX - 1) % 26);
    ASSERT_EQ(MS16READLN(in, w), 1);
    EXPECT_EQ(w.W[0], 'B');
    EXPECT_TRUE(in.eof());
}

TEST(RawWideString, AddStopsAtCapacityAndDeleteEmpties) {
    TRAWWIDESTRING w;
    for (int i = 0; i < RAW_WIDESTR_MAX; ++i) RWIDESTR_ADD(w, 'x');
    RWIDESTR_ADD(w, 'y');
    EXPECT_EQ(w.LEN, RAW_WIDESTR_MAX);
    EXPECT_EQ(w.W[RAW_WIDESTR_MAX - 1], 'x');
    EXPECT_EQ(w.W[RAW_WIDESTR_MAX], 0);
    RWIDESTR_DELETE(w);
    EXPECT_EQ(w.LEN, 0);
    RWIDESTR_ADD(w, 'z');
    EXPECT_EQ(w.LEN, 1);
    EXPECT_EQ(w.W[0], 'z');
}

TEST(Ms16Readln, ReadsARealFileIntoUtf8Lines) {
    testutil::TempDir dir;
    const std::string path = dir.file("export.txt");
    // Mark, a tab-separated line, then ö, the euro sign (U+20AC) and a last line without end.
    testutil::writeFile(path, "\xFF\xFE" + le("1\tAlarm\r\n") + std::string("\xF6\x00\xAC\x20", 4) + le("\r\nend"));
    BufferedReader in(systemFileSystem().openRead(path));
    std::vector<std::string> lines;
    while (!in.eof()) {
        MS16READLN(in, INRWIDESTR);
        lines.push_back(WIN16TOUTF8STRING(INRWIDESTR));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"1\tAlarm", "ö€", "end"}));
}
