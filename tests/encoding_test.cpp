// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/encoding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testutil.h"

using text::Encoding;

namespace {

std::string utf16le(const std::u16string& s) {
    std::string out;
    for (const char16_t u : s) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

std::string utf16be(const std::u16string& s) {
    std::string out;
    for (const char16_t u : s) {
        out += static_cast<char>(u >> 8);
        out += static_cast<char>(u & 0xFF);
    }
    return out;
}

}  // namespace

TEST(Encoding, DecidedFromTheFirstBytes) {
    struct Case {
        const char* what;
        std::string head;
        bool whole;
        Encoding encoding;
        std::size_t bom;
    };
    const std::vector<Case> cases = {
        {"empty", "", true, Encoding::EightBit, 0},
        {"ASCII", "DATA_BLOCK DB 92\r\n", true, Encoding::EightBit, 0},
        {"Windows-1252", "St\xF6rung \x84x\x93", true, Encoding::EightBit, 0},
        {"UTF-8 with BOM", "\xEF\xBB\xBFSt\xC3\xB6rung", true, Encoding::Utf8, 3},
        {"UTF-8 BOM alone", "\xEF\xBB\xBF", true, Encoding::Utf8, 3},
        {"UTF-8 without BOM", "St\xC3\xB6rung", true, Encoding::Utf8, 0},
        {"UTF-8 cut at the end of a partial head", "St\xC3", false, Encoding::Utf8, 0},
        {"the same cut at the end of the file", "St\xC3", true, Encoding::EightBit, 0},
        {"overlong form is no UTF-8", "\xC0\xAF", true, Encoding::EightBit, 0},
        {"surrogate is no UTF-8", "\xED\xA0\x80", true, Encoding::EightBit, 0},
        {"UTF-16LE with BOM", "\xFF\xFE" + utf16le(u"ab"), true, Encoding::Utf16Le, 2},
        {"UTF-16BE with BOM", "\xFE\xFF" + utf16be(u"ab"), true, Encoding::Utf16Be, 2},
        {"UTF-16LE without BOM", utf16le(u"\"D\"\t\"1\""), true, Encoding::Utf16Le, 0},
        {"UTF-16BE without BOM", utf16be(u"\"D\"\t\"1\""), true, Encoding::Utf16Be, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const text::Sniffed s = text::sniffEncoding(c.head, c.whole);
        EXPECT_EQ(s.encoding, c.encoding);
        EXPECT_EQ(s.bom, c.bom);
    }
}

TEST(Encoding, Utf16ReadAsUtf8AcrossBlocks) {
    // Long enough to cross the decoder's blocks, with a surrogate pair at every place.
    std::u16string text;
    for (int i = 0; i < 5000; ++i) text += u"Störung \U0001F600 €\r\n";
    std::string expected;
    for (int i = 0; i < 5000; ++i) expected += "Störung \xF0\x9F\x98\x80 €\r\n";
    for (const bool big : {false, true}) {
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{65536}}) {
            SCOPED_TRACE(chunk);
            text::Utf16AsUtf8 in(std::make_unique<testutil::MemoryInput>(big ? utf16be(text) : utf16le(text), chunk),
                                 big);
            std::string got;
            char buf[777];
            while (const std::size_t n = in.read(buf, sizeof buf)) got.append(buf, n);
            EXPECT_EQ(got, expected);
            EXPECT_EQ(in.replaced(), 0u);
        }
    }
}

TEST(Encoding, Utf16HalfPairsAndOddEndAreMarked) {
    const std::string bytes = utf16le(u"a") + std::string("\x00\xD8", 2) + utf16le(u"b") + "x";
    text::Utf16AsUtf8 in(std::make_unique<testutil::MemoryInput>(bytes, 2), false);
    std::string got;
    char buf[16];
    while (const std::size_t n = in.read(buf, sizeof buf)) got.append(buf, n);
    EXPECT_EQ(got, "a?b?");
    EXPECT_EQ(in.replaced(), 2u);
}

// Whatever comes before the line that shows a file's kind, however long: a source opening
// with a comment line of thousands of characters is still a source.
TEST(Encoding, KindOfAFileHoweverLongItsFirstLines) {
    testutil::TempDir dir;
    const std::string comment = "//" + std::string(5000, 'x') + "\r\n";
    const std::string huge = "// " + std::string(200000, 'y') + "\n";
    const std::string source = "DATA_BLOCK DB 92\r\nTITLE =\r\n";
    const std::string columns = "//Meldetyp\tMeldenummer\tMeldeklasse\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        text::FileKind kind;
    };
    const std::vector<Case> cases = {
        {"a source after a 5000-character comment", comment + source, text::FileKind::StlSource},
        {"after a 200 000-character one and blanks", huge + "\r\n   \t" + source, text::FileKind::StlSource},
        {"its block keyword far down", std::string(300000, '\n') + source, text::FileKind::StlSource},
        {"a last line without its end", comment + "data_block DB 1", text::FileKind::StlSource},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + comment + source, text::FileKind::StlSource},
        {"UTF-16LE with BOM", "\xFF\xFE" + utf16le(u"// " + std::u16string(9000, u'ö') + u"\r\nTYPE UDT 1\r\n"),
         text::FileKind::StlSource},
        {"UTF-16BE without BOM", utf16be(u"// " + std::u16string(9000, u'a') + u"\r\nFUNCTION FC 1 : VOID\r\n"),
         text::FileKind::StlSource},
        {"a list after a long comment",
         "\xFF\xFE" + utf16le(u"// " + std::u16string(70000, u'k') + u"\r\n") + utf16le(u"//Meldetyp\tMeldenummer\r\n"),
         text::FileKind::AlarmList},
        {"a list as a spreadsheet saves it", comment + "D\t1\tAlarms\tT\t0\r\n", text::FileKind::AlarmList},
        {"a workbook", std::string("PK\x03\x04", 4) + std::string(10000, '\0'), text::FileKind::Workbook},
        {"a long text naming no block", comment + "Stoermeldungen DATA_BLOCK Halle 2\r\n" + comment,
         text::FileKind::Other},
        {"a keyword that is only the start of a word", comment + "TYPES of alarms\r\n", text::FileKind::Other},
        {"empty", "", text::FileKind::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("datei");
        testutil::writeFile(path, c.bytes);
        EXPECT_EQ(text::kindOfFile(platform::systemFileSystem(), path), c.kind);
    }
    EXPECT_EQ(text::kindOfFile(platform::systemFileSystem(), dir.file("fehlt")), text::FileKind::Other);
}
