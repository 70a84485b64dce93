// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Conversions between UTF-8 (all text in memory) and the file encodings, and the small
// scanners that the readers and writers share. Positions are 1-based byte positions.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/rawwidestr.h"

namespace text {

/// A code table: the UTF-8 form of each 8-bit code 0x80..0xFF (index code - 0x80); empty = none.
using TCODETRATAB = std::array<std::string_view, 128>;

extern const TCODETRATAB ISO8859_1;
extern const TCODETRATAB CP1252;

/// The character starting at byte offset IDX (advanced past it); LEN = its byte count.
/// The program cuts characters inline; this is the plain form of that cut, kept as the
/// reference the conversions fuzzer holds the converters to.
std::string UTF8CHAR(std::string_view STR, std::size_t& IDX, std::size_t& LEN);
/// One 8-bit code as UTF-8; empty when the table has no character for it.
std::string_view CHAR8TOUTF8(unsigned char C, const TCODETRATAB& T);
// The whole-text conversions that return a new string (CP1252TOUTF8STRING, UTF8TOCP1252STRING,
// UTF8TOMS16STRING, WIN16TOUTF8STRING) are the form the tests and fuzzers use, as reference
// and to build their files; the program writes in place (assign…, put…).
std::string CP1252TOUTF8STRING(std::string_view ISTR);
/// CP1252TOUTF8STRING into `out`, reusing its room; returns the bytes dropped (codes without a
/// character).
std::size_t assignCp1252AsUtf8(std::string& out, std::string_view ISTR);
std::string UTF8TOCP1252STRING(std::string_view ISTR);
/// UTF8TOCP1252STRING written from p on (room for ISTR.size() bytes); returns its end.
/// `missing`, when given, is raised by the characters written as "?" for want of a code.
char* putUtf8AsCp1252(std::string_view ISTR, char* p, std::size_t* missing = nullptr);
/// Characters of ISTR that T has no code for: each is written as "?".
std::size_t unwritableCount(std::string_view ISTR, const TCODETRATAB& T);
/// The first character of ISTR that T has no code for (its UTF-8 bytes); empty when none.
std::string firstUnwritable(std::string_view ISTR, const TCODETRATAB& T);
/// UTF-16LE of a UTF-8 text, as the import file holds it: every character as its unit, one
/// beyond U+FFFF as its surrogate pair; a byte that starts no well-formed character (UTF-16
/// has nothing to hold it as) as one "?".
std::string UTF8TOMS16STRING(std::string_view ISTR);
/// UTF8TOMS16STRING(ISTR) written from p on (room for 2 * ISTR.size() bytes); returns its end.
/// `missing`, when given, is raised by the bytes written as "?".
char* putUtf8AsMs16(std::string_view ISTR, char* p, std::size_t* missing = nullptr);
/// ISTR as well-formed UTF-8 from p on (room for ISTR.size() bytes): every character as it
/// is, a byte that starts no well-formed character as "?"; returns its end. `missing`, when
/// given, is raised by the bytes written as "?".
char* putUtf8AsUtf8(std::string_view ISTR, char* p, std::size_t* missing = nullptr);
/// Bytes of ISTR that start no well-formed UTF-8 character: what the UTF-16 and UTF-8
/// writers put down as "?".
std::size_t malformedUtf8Count(std::string_view ISTR);
/// The first byte of ISTR that starts no well-formed UTF-8 character; nullopt when none.
std::optional<unsigned char> firstMalformedUtf8(std::string_view ISTR);
/// The UTF-16LE byte-order mark 0xFF 0xFE.
std::string UTF8TOMS16BOM();
/// A UTF-16 line to UTF-8: units up to U+00FF through the CP1252 table, every other unit as
/// the character it is (a surrogate pair as one character, a lone surrogate as "?"); a
/// leading byte-order mark is skipped.
std::string WIN16TOUTF8STRING(const TRAWWIDESTRING& ISTR);
/// What a UTF-16 line held that has no character of its own in the text made of it.
struct Win16Losses {
    std::size_t dropped = 0;   ///< units up to U+00FF the table has no character for (U+00AD, U+0081 ...)
    std::size_t replaced = 0;  ///< halves of a surrogate pair without their partner, written as "?"
};
/// WIN16TOUTF8STRING into `out`, reusing its room; `losses`, when given, counts what had no character.
void assignWin16AsUtf8(std::string& out, const TRAWWIDESTRING& ISTR, Win16Losses* losses = nullptr);

/// Appends the UTF-8 form of the code point cp (any of U+0000..U+10FFFF).
void appendUtf8(std::string& out, char32_t cp);

/// I in decimal, padded on the left with "0" to at least POS_CNT characters.
std::string STRLNULLINT(std::int32_t I, std::int32_t POS_CNT);
/// Position just after the first character of the first NEEDLE at or after STRT; 0 if none.
std::int32_t POSSUCC(std::string_view NEEDLE, std::string_view HAYSTACK, std::int32_t STRT);
/// The first number (sign, digits, one decimal point) from STRT to min(length, MAX).
bool FIND_NUMBER(std::string_view S, std::int32_t STRT, std::int32_t MAX, std::int32_t& POS, std::int32_t& LEN);
/// The first text in double quotes at or after SPOS; empty when there is no pair.
std::string FIND_QUOTESTRING(std::string_view S, std::int32_t SPOS, bool QUOTE_INCLUDED);

/// The integer a whole text stands for: blanks/tabs, sign, base prefix ($ x X 0x 0X % &),
/// digits; signed 32-bit. Anything else is no integer.
std::optional<std::int32_t> toInteger(std::string_view s);
/// toInteger, with 0 for a text that is not an integer.
std::int32_t integerValue(std::string_view s);
/// A number as the program and the panel's tools write it in their files: decimal digits with
/// an optional sign, nothing else, within 32 bits. Nothing for any other text ("5 ", "5.0",
/// "0x3", "$A", "1e3").
std::optional<std::int32_t> decimalValue(std::string_view s);

/// The 0-based position of the first byte of s that is a, b or c; s.size() when none is. The
/// STL reader finds every line's comment through here, so it passes 16 bytes at a time where
/// SSE2 is (every x86-64).
std::size_t firstOfThree(std::string_view s, char a, char b, char c);

/// 1-based substring of at most len bytes; positions outside the text give what remains.
std::string_view substr1(std::string_view s, std::int32_t pos, std::int32_t len);

}  // namespace text
