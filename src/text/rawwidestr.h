// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The UTF-16 line buffer and the line reader of the export file.

#include <array>
#include <cstdint>

namespace text {

class BufferedReader;

/// Units kept of one UTF-16 line; further units of the line are dropped.
inline constexpr std::int32_t RAW_WIDESTR_MAX = 10000;

/// The 16-bit units of one line; W[0] .. W[LEN - 1] are valid.
struct TRAWWIDESTRING {
    std::int32_t LEN = 0;
    std::array<std::uint16_t, RAW_WIDESTR_MAX + 1> W{};
};

/// The line buffer of the export reader, reused for every line it reads.
extern TRAWWIDESTRING INRWIDESTR;

void RWIDESTR_DELETE(TRAWWIDESTRING& S);
/// Appends C while fewer than RAW_WIDESTR_MAX units are stored.
void RWIDESTR_ADD(TRAWWIDESTRING& S, std::uint16_t C);

/// Reads one UTF-16LE line (ended by CR LF or a lone LF, the end not stored) into WSTR
/// and returns its length. The unit after a CR is taken as its LF, whatever it is. A last
/// lone byte of a file of odd length is ignored. Throws FileError when reading fails.
std::int32_t MS16READLN(BufferedReader& F, TRAWWIDESTRING& WSTR);

/// What MS16READLN passed over of a line besides its end.
struct Ms16Line {
    bool cut = false;       ///< units beyond RAW_WIDESTR_MAX were dropped
    bool loneByte = false;  ///< the file ended with a byte that has no partner
};
/// MS16READLN, telling what it passed over.
std::int32_t MS16READLN(BufferedReader& F, TRAWWIDESTRING& WSTR, Ms16Line& passed);

}  // namespace text
