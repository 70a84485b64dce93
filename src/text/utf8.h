// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The well-formed UTF-8 sequence, as the conversions and the encoding sniffer of this folder
// take it; no other folder includes this header.

#include <cstddef>

namespace text::detail {

/// The length (2 to 4) of the well-formed UTF-8 character whose lead byte is s[i] (0x80 or
/// above), with its code point in cp; 0 when it starts none: a stray continuation byte, an
/// overlong form, a surrogate, a value past U+10FFFF, or a sequence cut short — `cut` then
/// says whether the text ends inside a sequence that is well-formed so far.
[[gnu::always_inline]] inline std::size_t multiByteAt(const char* s, std::size_t i, std::size_t n, char32_t& cp,
                                                      bool& cut) {
    const auto c = static_cast<unsigned char>(s[i]);
    cut = false;
    // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    std::size_t len = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    char32_t v = c & (0x7Fu >> len);
    for (std::size_t k = 1; k < len; ++k) {
        if (i + k >= n) {
            cut = true;
            return 0;
        }
        const auto d = static_cast<unsigned char>(s[i + k]);
        if (k == 1 ? (d < lo || d > hi) : (d & 0xC0) != 0x80) return 0;
        v = v << 6 | (d & 0x3Fu);
    }
    cp = v;
    return len;
}

}  // namespace text::detail
