// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/rawwidestr.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/textfile.h"

namespace text {

TRAWWIDESTRING INRWIDESTR;

void RWIDESTR_DELETE(TRAWWIDESTRING& S) { S.LEN = 0; }

void RWIDESTR_ADD(TRAWWIDESTRING& S, std::uint16_t C) {
    if (S.LEN >= 0 && S.LEN < RAW_WIDESTR_MAX) S.W[static_cast<std::size_t>(S.LEN++)] = C;
}

namespace {

// The line's end (CR or LF as a whole unit) ends the line; the unit after a CR is taken
// unseen as its LF, as the file's writer put it there. True when the line ended.
bool takeUnit(BufferedReader& F, TRAWWIDESTRING& WSTR, unsigned a, unsigned b, Ms16Line& passed) {
    if (b == 0x00 && (a == 0x0D || a == 0x0A)) {
        if (a == 0x0D) {
            F.get();
            F.get();
        }
        return true;
    }
    if (WSTR.LEN >= RAW_WIDESTR_MAX) passed.cut = true;
    RWIDESTR_ADD(WSTR, static_cast<std::uint16_t>(b * 256 + a));
    return false;
}

/// The index of the first unit CR or LF among the n units of UTF-16LE bytes u, or n.
std::size_t lineEndUnit(const unsigned char* u, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight units at a time (every x86-64 has SSE2): the whole export passes through here.
    const __m128i cr = _mm_set1_epi16(0x0D);
    const __m128i lf = _mm_set1_epi16(0x0A);
    for (; n - i >= 8; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + 2 * i));
        const auto hits =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf))));
        if (hits != 0) return i + static_cast<std::size_t>(std::countr_zero(hits)) / 2;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        // Four units at a time: a line's text has no unit below 0x000E except its tabs.
        constexpr std::uint64_t Ones = 0x0001000100010001u;
        constexpr std::uint64_t Highs = 0x8000800080008000u;
        const auto hasZeroUnit = [](std::uint64_t x) { return ((x - Ones) & ~x & Highs) != 0; };
        for (; n - i >= 4; i += 4) {
            std::uint64_t x;
            std::memcpy(&x, u + 2 * i, sizeof x);
            if (hasZeroUnit(x ^ (Ones * 0x0D)) || hasZeroUnit(x ^ (Ones * 0x0A))) break;
        }
    }
    for (; i < n; ++i)
        if (u[2 * i + 1] == 0x00 && (u[2 * i] == 0x0D || u[2 * i] == 0x0A)) return i;
    return n;
}

}  // namespace

std::int32_t MS16READLN(BufferedReader& F, TRAWWIDESTRING& WSTR) {
    Ms16Line passed;
    return MS16READLN(F, WSTR, passed);
}

std::int32_t MS16READLN(BufferedReader& F, TRAWWIDESTRING& WSTR, Ms16Line& passed) {
    passed = {};
    RWIDESTR_DELETE(WSTR);
    // The units are taken straight from the reader's block; only a unit cut in two by the
    // block's end goes byte by byte.
    for (;;) {
        const std::string_view block = F.buffered();
        if (block.size() < 2) {
            if (block.empty()) break;
            const int a = F.get();
            const int b = F.get();
            if (b < 0) {
                passed.loneByte = true;  // odd length: the last byte has no partner
                break;
            }
            if (takeUnit(F, WSTR, static_cast<unsigned>(a), static_cast<unsigned>(b), passed)) break;
            continue;
        }
        const auto* u = reinterpret_cast<const unsigned char*>(block.data());
        const std::size_t units = block.size() / 2;
        const std::size_t i = lineEndUnit(u, units);
        const std::size_t kept = std::min(i, static_cast<std::size_t>(RAW_WIDESTR_MAX - WSTR.LEN));
        if (kept < i) passed.cut = true;
        std::uint16_t* const to = WSTR.W.data() + WSTR.LEN;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(to, u, 2 * kept);  // the file's units as they lie
        } else {
            for (std::size_t k = 0; k < kept; ++k) to[k] = static_cast<std::uint16_t>(u[2 * k + 1] * 256 + u[2 * k]);
        }
        WSTR.LEN += static_cast<std::int32_t>(kept);
        if (i == units) {
            F.skip(2 * units);
            continue;
        }
        F.skip(2 * i + 2);
        if (u[2 * i] == 0x0D) {
            F.get();
            F.get();
        }
        break;
    }
    return WSTR.LEN;
}

}  // namespace text
