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
