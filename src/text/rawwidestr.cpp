// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/rawwidestr.h"

#include "text/textfile.h"

namespace text {

TRAWWIDESTRING INRWIDESTR;

void RWIDESTR_DELETE(TRAWWIDESTRING& S) { S.LEN = 0; }

std::int32_t RWIDESTRLENGTH(const TRAWWIDESTRING& S) { return S.LEN; }

void RWIDESTR_ADD(TRAWWIDESTRING& S, std::uint16_t C) {
    if (S.LEN >= 0 && S.LEN < RAW_WIDESTR_MAX) S.W[static_cast<std::size_t>(S.LEN++)] = C;
}

namespace {

// The line's end (CR or LF as a whole unit) ends the line; the unit after a CR is taken
// unseen as its LF, as the file's writer put it there. True when the line ended.
bool takeUnit(BufferedReader& F, TRAWWIDESTRING& WSTR, unsigned a, unsigned b) {
    if (b == 0x00 && (a == 0x0D || a == 0x0A)) {
        if (a == 0x0D) {
            F.get();
            F.get();
        }
        return true;
    }
    RWIDESTR_ADD(WSTR, static_cast<std::uint16_t>(b * 256 + a));
    return false;
}

}  // namespace

std::int32_t MS16READLN(BufferedReader& F, TRAWWIDESTRING& WSTR) {
    RWIDESTR_DELETE(WSTR);
    // The units are taken straight from the reader's block; only a unit cut in two by the
    // block's end goes byte by byte.
    for (;;) {
        const std::string_view block = F.buffered();
        if (block.size() < 2) {
            if (block.empty()) break;
            const int a = F.get();
            const int b = F.get();
            if (b < 0) break;  // odd length: the last byte has no partner
            if (takeUnit(F, WSTR, static_cast<unsigned>(a), static_cast<unsigned>(b))) break;
            continue;
        }
        const auto* u = reinterpret_cast<const unsigned char*>(block.data());
        const std::size_t units = block.size() / 2;
        std::size_t i = 0;
        for (; i < units; ++i) {
            const unsigned a = u[2 * i];
            const unsigned b = u[2 * i + 1];
            if (b == 0x00 && (a == 0x0D || a == 0x0A)) break;
            if (WSTR.LEN < RAW_WIDESTR_MAX)
                WSTR.W[static_cast<std::size_t>(WSTR.LEN++)] = static_cast<std::uint16_t>(b * 256 + a);
        }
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
