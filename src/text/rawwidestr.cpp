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

std::int32_t MS16READLN(BufferedReader& F, TRAWWIDESTRING& WSTR) {
    RWIDESTR_DELETE(WSTR);
    while (!F.eof()) {
        const int a = F.get();
        const int b = F.get();
        if (b < 0) break;  // odd length: the last byte has no partner
        if (a == 0x0D && b == 0x00) {
            // The LF that should follow is taken unseen, as the file's writer put it there.
            F.get();
            F.get();
            break;
        }
        if (a == 0x0A && b == 0x00) break;
        RWIDESTR_ADD(WSTR, static_cast<std::uint16_t>(b * 256 + a));
    }
    return WSTR.LEN;
}

}  // namespace text
