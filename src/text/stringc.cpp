// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/stringc.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/utf8.h"

namespace text {

namespace {

// Latin-1 upper half as UTF-8, with the two deliberate gaps: 0xA0 reads as a plain
// space and the soft hyphen 0xAD has no entry.
constexpr TCODETRATAB makeIso() {
    TCODETRATAB t{};
    constexpr const char* upper[96] = {" ", "¡", "¢", "£", "¤", "¥", "¦", "§", "¨", "©", "ª", "«", "¬", "",  "®", "¯",
                                       "°", "±", "²", "³", "´", "µ", "¶", "·", "¸", "¹", "º", "»", "¼", "½", "¾", "¿",
                                       "À", "Á", "Â", "Ã", "Ä", "Å", "Æ", "Ç", "È", "É", "Ê", "Ë", "Ì", "Í", "Î", "Ï",
                                       "Ð", "Ñ", "Ò", "Ó", "Ô", "Õ", "Ö", "×", "Ø", "Ù", "Ú", "Û", "Ü", "Ý", "Þ", "ß",
                                       "à", "á", "â", "ã", "ä", "å", "æ", "ç", "è", "é", "ê", "ë", "ì", "í", "î", "ï",
                                       "ð", "ñ", "ò", "ó", "ô", "õ", "ö", "÷", "ø", "ù", "ú", "û", "ü", "ý", "þ", "ÿ"};
    for (int i = 0; i < 96; ++i) t[static_cast<std::size_t>(32 + i)] = upper[i];
    return t;
}

// Windows-1252 over Latin-1: the range 0x80..0x9F holds the euro sign, typographic quotes and
// dashes, the ellipsis, the bullet, the trade mark sign and eight letters; five of its codes
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) have no character.
constexpr TCODETRATAB makeCp1252() {
    TCODETRATAB t = makeIso();
    constexpr const char* low[32] = {"€", "",  "‚", "ƒ", "„", "…", "†", "‡", "ˆ", "‰", "Š", "‹", "Œ", "", "Ž", "",
                                     "",  "‘", "’", "“", "”", "•", "–", "—", "˜", "™", "š", "›", "œ", "", "ž", "Ÿ"};
    for (int i = 0; i < 32; ++i) t[static_cast<std::size_t>(i)] = low[i];
    return t;
}

// Reverse lookup of a table for characters of two and three UTF-8 bytes, equal in
// effect to searching the table from 0x80 upwards.
struct Reverse {
    std::array<unsigned char, 0x800> two{};  // code point U+0080..U+07FF -> code, 0 = none
    std::vector<std::pair<std::string_view, unsigned char>> longer;
    explicit Reverse(const TCODETRATAB& t) {
        for (int c = 0xFF; c >= 0x80; --c) {  // downwards, so the lowest code wins
            const std::string_view e = t[static_cast<std::size_t>(c - 0x80)];
            if (e.size() == 2) {
                const unsigned cp =
                    ((static_cast<unsigned char>(e[0]) & 0x1Fu) << 6) | (static_cast<unsigned char>(e[1]) & 0x3Fu);
                two[cp] = static_cast<unsigned char>(c);
            } else if (e.size() > 2) {
                longer.insert(longer.begin(), {e, static_cast<unsigned char>(c)});
            }
        }
    }
    /// The code of the two-byte character a b (a in 0xC2..0xDF, b a continuation byte).
    unsigned char two2(unsigned char a, unsigned char b) const {
        const unsigned char c = two[((a & 0x1Fu) << 6) | (b & 0x3Fu)];
        return c != 0 ? c : '?';
    }
    unsigned char find(std::string_view u) const {
        if (u.size() == 2) {
            const auto a = static_cast<unsigned char>(u[0]);
            const auto b = static_cast<unsigned char>(u[1]);
            if (a >= 0xC2 && a <= 0xDF && (b & 0xC0) == 0x80) return two2(a, b);
            return '?';
        }
        for (const auto& [e, c] : longer)
            if (e == u) return c;
        return '?';
    }
};

// Any other table is searched directly: a table passed by reference may be a temporary,
// so nothing about it can be cached by its address.
unsigned char searchTable(std::string_view u, const TCODETRATAB& T) {
    for (std::size_t i = 0; i < T.size(); ++i)
        if (!T[i].empty() && T[i] == u) return static_cast<unsigned char>(0x80 + i);
    return '?';
}

const Reverse* reverseOf(const TCODETRATAB& T) {
    static const Reverse cp(CP1252);
    if (&T == &CP1252) return &cp;
    return nullptr;
}

unsigned char lookup(std::string_view u, const TCODETRATAB& T) {
    if (const Reverse* r = reverseOf(T)) return r->find(u);
    return searchTable(u, T);
}

// The one scan of every conversion to a file's encoding: eight ASCII bytes at a time go to
// putAscii, other ASCII bytes to put; at any other byte, other(i) takes the character that starts
// at i and returns where the next one starts.
template <class PutAscii, class Put, class Other>
[[gnu::always_inline]] inline void scanText(std::string_view ISTR, PutAscii& putAscii, Put& put, Other other) {
    const char* const s = ISTR.data();
    const std::size_t n = ISTR.size();
    std::size_t i = 0;
    while (i < n) {
        if (n - i >= 8) {
            std::uint64_t w;
            std::memcpy(&w, s + i, sizeof w);
            const std::uint64_t high = w & 0x8080808080808080u;
            if (high == 0) {
                putAscii(s + i);
                i += 8;
                continue;
            }
            if constexpr (std::endian::native == std::endian::little) {
                // The ASCII bytes in front of the first other one, without looking at them again.
                for (auto k = std::countr_zero(high) / 8; k > 0; --k) put(static_cast<unsigned char>(s[i++]));
            }
        }
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            put(c);
            ++i;
            continue;
        }
        i = other(i);
    }
}

// Calls put(code) for each character of ISTR, cut as UTF8CHAR cuts it, without a string per
// character: every 8-bit conversion runs its text through here. Runs of
// eight ASCII bytes go to putAscii(bytes, 8) at once, the rest one character at a time.
// Always inlined: the conversions' put() then keeps its write position in a register.
// miss() is called for each character of more than one byte that the table does not hold.
template <class Put, class PutAscii, class Miss = void (*)()>
[[gnu::always_inline]] inline void eachCode8(
    std::string_view ISTR, const TCODETRATAB& T, Put put, PutAscii putAscii, Miss miss = [] {}) {
    const Reverse* const rev = reverseOf(T);
    const char* const s = ISTR.data();
    const std::size_t n = ISTR.size();
    scanText(ISTR, putAscii, put, [&](std::size_t i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The usual letter beyond ASCII, two bytes (an umlaut): straight through the table.
        if (rev != nullptr && c >= 0xC2 && c <= 0xDF && n - i >= 2 &&
            (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80 &&
            (n - i == 2 || (static_cast<unsigned char>(s[i + 2]) & 0xC0) != 0x80)) {
            const unsigned char code = rev->two2(c, static_cast<unsigned char>(s[i + 1]));
            if (code == '?') miss();
            put(code);
            return i + 2;
        }
        std::size_t end = i + 1;
        if (c >= 0xA0) {
            while (end < n && end - i < 8 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
        }
        const std::string_view ch(s + i, end - i);
        if (ch.size() == 1) {
            put(c);
        } else {
            const unsigned char code = rev ? rev->find(ch) : searchTable(ch, T);
            if (code == '?') miss();
            put(code);
        }
        return end;
    });
}

/// eachCode8 into 8-bit codes from p on; returns the end of what it wrote.
char* put8bit(std::string_view ISTR, const TCODETRATAB& T, char* p, std::size_t* missing = nullptr) {
    std::size_t misses = 0;
    eachCode8(
        ISTR, T, [&p](unsigned char c) { *p++ = static_cast<char>(c); },
        [&p](const char* eight) {
            std::memcpy(p, eight, 8);
            p += 8;
        },
        [&misses] { ++misses; });
    if (missing != nullptr) *missing += misses;
    return p;
}

std::string utf8To8bit(std::string_view ISTR, const TCODETRATAB& T) {
    // Never longer than the UTF-8 text: each character gives one byte.
    std::string out(ISTR.size(), '\0');
    out.resize(static_cast<std::size_t>(put8bit(ISTR, T, out.data()) - out.data()));
    return out;
}

// The UTF-8 form of each 8-bit code of a table, as one fixed-size block.
struct Utf8Code {
    char bytes[4];
    std::size_t len;
    std::size_t none;  ///< 1 for a code without a character (len 0), to count them without a test
};

std::array<Utf8Code, 256> utf8Codes(const TCODETRATAB& T) {
    std::array<Utf8Code, 256> t{};
    for (std::size_t c = 0; c < 256; ++c) {
        const std::string_view e = CHAR8TOUTF8(static_cast<unsigned char>(c), T);
        t[c].len = std::min(e.size(), sizeof t[c].bytes);
        t[c].none = t[c].len == 0;
        std::copy_n(e.begin(), t[c].len, t[c].bytes);
    }
    return t;
}

const std::array<Utf8Code, 256>& cp1252Codes() {
    static const std::array<Utf8Code, 256> codes = utf8Codes(CP1252);
    return codes;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// Calls putAscii(bytes) for each run of eight ASCII bytes, put(cp) for every other
/// character, and malformed(byte) for each byte that starts no well-formed character: the
/// one scan of the writers that keep every character.
template <class PutAscii, class Put, class Malformed>
[[gnu::always_inline]] inline void eachCodePoint(std::string_view ISTR, PutAscii putAscii, Put put,
                                                 Malformed malformed) {
    scanText(ISTR, putAscii, put, [&](std::size_t i) {
        char32_t cp = 0;
        bool cut = false;
        if (const std::size_t len = detail::multiByteAt(ISTR.data(), i, ISTR.size(), cp, cut)) {
            put(cp);
            return i + len;
        }
        malformed(static_cast<unsigned char>(ISTR[i]));
        return i + 1;
    });
}

/// The four units from w on as one word, to test them together: an export's lines are mostly
/// ASCII, and nearly all the rest is up to U+00FF.
std::uint64_t fourUnits(const std::uint16_t* w) {
    std::uint64_t four;
    std::memcpy(&four, w, sizeof four);
    return four;
}

}  // namespace

// Constant-initialised, so conversions run from other static initialisers see them filled.
constinit const TCODETRATAB ISO8859_1 = makeIso();
constinit const TCODETRATAB CP1252 = makeCp1252();

std::string UTF8CHAR(std::string_view STR, std::size_t& IDX, std::size_t& LEN) {
    LEN = 0;
    if (IDX >= STR.size()) return {};
    const auto c = static_cast<unsigned char>(STR[IDX]);
    std::size_t end = IDX + 1;
    // A lead byte takes every directly following continuation byte, at most 8 bytes in all.
    // A stray continuation byte 0x80..0x9F stands alone, so the scan always advances.
    if (c >= 0xA0) {
        while (end < STR.size() && end - IDX < 8 && (static_cast<unsigned char>(STR[end]) & 0xC0) == 0x80) ++end;
    }
    LEN = end - IDX;
    std::string out(STR.substr(IDX, LEN));
    IDX = end;
    return out;
}

std::string_view CHAR8TOUTF8(unsigned char C, const TCODETRATAB& T) {
    static constexpr auto ascii = [] {
        std::array<char, 128> a{};
        for (int i = 0; i < 128; ++i) a[static_cast<std::size_t>(i)] = static_cast<char>(i);
        return a;
    }();
    if (C < 0x80) return {&ascii[C], 1};
    return T[C - 0x80];
}

std::size_t assignCp1252AsUtf8(std::string& out, std::string_view ISTR) {
    // Every line of an STL source comes through here: eight ASCII bytes at a time are copied
    // as they are, the others as one fixed-size block each, into a text whose room is kept
    // from line to line.
    const auto& codes = cp1252Codes();
    out.resize(sizeof(Utf8Code::bytes) * (ISTR.size() + 1));
    char* p = out.data();
    std::size_t dropped = 0;
    const char* s = ISTR.data();
    const char* const end = s + ISTR.size();
    while (s < end) {
        if (end - s >= 8) {
            std::uint64_t w;
            std::memcpy(&w, s, sizeof w);
            const std::uint64_t high = w & 0x8080808080808080u;
            std::memcpy(p, s, sizeof w);
            if (high == 0) {
                p += sizeof w;
                s += sizeof w;
                continue;
            }
            if constexpr (std::endian::native == std::endian::little) {
                // The ASCII bytes in front of the first other one are copied already.
                const auto k = static_cast<std::size_t>(std::countr_zero(high) / 8);
                p += k;
                s += k;
            }
        }
        const auto c = static_cast<unsigned char>(*s++);
        if (c < 0x80) {
            *p++ = static_cast<char>(c);
        } else {
            std::memcpy(p, codes[c].bytes, sizeof(Utf8Code::bytes));
            p += codes[c].len;
            dropped += codes[c].len == 0;
        }
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    return dropped;
}

std::string CP1252TOUTF8STRING(std::string_view ISTR) {
    std::string out;
    assignCp1252AsUtf8(out, ISTR);
    return out;
}

std::string UTF8TOCP1252STRING(std::string_view ISTR) { return utf8To8bit(ISTR, CP1252); }

char* putUtf8AsCp1252(std::string_view ISTR, char* p, std::size_t* missing) {
    return put8bit(ISTR, CP1252, p, missing);
}

namespace {

/// Calls miss(ch) for each character of ISTR that T has no code for, cut as UTF8CHAR cuts
/// them, until miss returns false.
template <class Miss>
void eachUnwritable(std::string_view ISTR, const TCODETRATAB& T, Miss miss) {
    // Every text of a source written goes through here, so the characters are cut in one scan:
    // ASCII and U+00A1..U+00FF but the soft hyphen are in both tables; any other character is
    // in ISO 8859-1 never, in Windows-1252 when the table holds it.
    const std::size_t n = ISTR.size();
    for (std::size_t i = 0; i < n;) {
        if (n - i >= 8) {
            std::uint64_t w;
            std::memcpy(&w, ISTR.data() + i, sizeof w);
            if ((w & 0x8080808080808080u) == 0) {
                i += 8;
                continue;
            }
        }
        const auto c = static_cast<unsigned char>(ISTR[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        if (c >= 0xA0)
            while (end < n && end - i < 8 && (static_cast<unsigned char>(ISTR[end]) & 0xC0) == 0x80) ++end;
        const std::string_view ch = ISTR.substr(i, end - i);
        i = end;
        if (ch.size() == 1) continue;  // a lone byte passes through as it is
        const auto d = static_cast<unsigned char>(ch[1]);
        if (ch.size() == 2 && ((c == 0xC2 && d >= 0xA1 && d != 0xAD) || c == 0xC3)) continue;
        if ((&T == &ISO8859_1 || lookup(ch, T) == '?') && !miss(ch)) return;
    }
}

}  // namespace

std::size_t unwritableCount(std::string_view ISTR, const TCODETRATAB& T) {
    std::size_t missing = 0;
    eachUnwritable(ISTR, T, [&missing](std::string_view) {
        ++missing;
        return true;
    });
    return missing;
}

std::string firstUnwritable(std::string_view ISTR, const TCODETRATAB& T) {
    std::string first;
    eachUnwritable(ISTR, T, [&first](std::string_view ch) {
        first.assign(ch);
        return false;
    });
    return first;
}

char* putUtf8AsMs16(std::string_view ISTR, char* p, std::size_t* missing) {
    std::size_t misses = 0;
    const auto unit = [&p](char32_t u) {
        p[0] = static_cast<char>(u & 0xFF);
        p[1] = static_cast<char>(u >> 8);
        p += 2;
    };
    eachCodePoint(
        ISTR,
        [&p](const char* eight) {
            if constexpr (std::endian::native == std::endian::little) {
                // Each byte spread to the low half of a unit, four at a time.
                const auto spread = [](std::uint32_t four) {
                    std::uint64_t x = four;
                    x = (x | (x << 16)) & 0x0000FFFF0000FFFFu;
                    return (x | (x << 8)) & 0x00FF00FF00FF00FFu;
                };
                std::uint32_t lo, hi;
                std::memcpy(&lo, eight, sizeof lo);
                std::memcpy(&hi, eight + 4, sizeof hi);
                const std::uint64_t units[2] = {spread(lo), spread(hi)};
                std::memcpy(p, units, sizeof units);
            } else {
                for (int k = 0; k < 8; ++k) {
                    p[2 * k] = eight[k];
                    p[2 * k + 1] = '\0';
                }
            }
            p += 16;
        },
        [&unit](char32_t cp) {
            if (cp < 0x10000) {
                unit(cp);
            } else {
                unit(0xD800 + ((cp - 0x10000) >> 10));
                unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
            }
        },
        [&unit, &misses](unsigned char) {
            unit(U'?');
            ++misses;
        });
    if (missing != nullptr) *missing += misses;
    return p;
}

char* putUtf8AsUtf8(std::string_view ISTR, char* p, std::size_t* missing) {
    std::size_t misses = 0;
    eachCodePoint(
        ISTR,
        [&p](const char* eight) {
            std::memcpy(p, eight, 8);
            p += 8;
        },
        [&p](char32_t cp) {
            // The character as it stood: the scan has proved its bytes well-formed.
            if (cp < 0x80) {
                *p++ = static_cast<char>(cp);
            } else if (cp < 0x800) {
                *p++ = static_cast<char>(0xC0 | (cp >> 6));
                *p++ = static_cast<char>(0x80 | (cp & 0x3F));
            } else if (cp < 0x10000) {
                *p++ = static_cast<char>(0xE0 | (cp >> 12));
                *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                *p++ = static_cast<char>(0x80 | (cp & 0x3F));
            } else {
                *p++ = static_cast<char>(0xF0 | (cp >> 18));
                *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                *p++ = static_cast<char>(0x80 | (cp & 0x3F));
            }
        },
        [&p, &misses](unsigned char) {
            *p++ = '?';
            ++misses;
        });
    if (missing != nullptr) *missing += misses;
    return p;
}

std::size_t malformedUtf8Count(std::string_view ISTR) {
    std::size_t misses = 0;
    eachCodePoint(
        ISTR, [](const char*) {}, [](char32_t) {}, [&misses](unsigned char) { ++misses; });
    return misses;
}

std::optional<unsigned char> firstMalformedUtf8(std::string_view ISTR) {
    std::optional<unsigned char> first;
    eachCodePoint(
        ISTR, [](const char*) {}, [](char32_t) {},
        [&first](unsigned char c) {
            if (!first) first = c;
        });
    return first;
}

std::string UTF8TOMS16STRING(std::string_view ISTR) {
    // Never more than one unit per UTF-8 byte (a pair for four bytes): sized once for the
    // longest result.
    std::string out(2 * ISTR.size(), '\0');
    out.resize(static_cast<std::size_t>(putUtf8AsMs16(ISTR, out.data()) - out.data()));
    return out;
}

std::string UTF8TOMS16BOM() { return std::string("\xFF\xFE", 2); }

void assignWin16AsUtf8(std::string& out, const TRAWWIDESTRING& ISTR, Win16Losses* losses) {
    out.clear();
    if (ISTR.LEN <= 0) return;
    // LEN is a plain field; never read past the buffer whatever it says.
    const std::size_t n = std::min(static_cast<std::size_t>(ISTR.LEN), ISTR.W.size());
    if (n == 0) return;
    // The export reader converts every unit of every line through here: in one pass into a
    // scratch buffer with room for the longest form (three bytes a unit, one block past the
    // end, as the table codes are copied four bytes at a time), never filled beforehand; the
    // result is then copied once. Sizing the text first was a second pass over every unit.
    const auto& codes = cp1252Codes();
    const std::size_t first = ISTR.W[0] == 0xFEFF ? 1 : 0;
    thread_local std::unique_ptr<char[]> scratch;
    thread_local std::size_t room = 0;
    if (room < 3 * n + sizeof(Utf8Code::bytes)) {
        room = std::max(3 * n + sizeof(Utf8Code::bytes), 2 * room);
        scratch.reset(new char[room]);
    }
    char* const start = scratch.get();
    char* p = start;
    const auto put = [&p](char32_t cp) {
        if (cp < 0x800) {
            *p++ = static_cast<char>(0xC0 | (cp >> 6));
        } else if (cp < 0x10000) {
            *p++ = static_cast<char>(0xE0 | (cp >> 12));
            *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        } else {
            *p++ = static_cast<char>(0xF0 | (cp >> 18));
            *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        }
        *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    };
    std::size_t dropped = 0;
    std::size_t replaced = 0;
#if defined(__SSE2__)
    const __m128i highBits = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
#endif
    for (std::size_t i = first; i < n; ++i) {
#if defined(__SSE2__)
        // Eight units below U+0080 at a time (every x86-64 has SSE2): most of a list is ASCII.
        if (n - i >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ISTR.W.data() + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, highBits), zero)) == 0xFFFF) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v));
                p += 8;
                i += 7;
                continue;
            }
        }
#endif
        if (n - i >= 4) {
            const std::uint64_t four = fourUnits(ISTR.W.data() + i);
            if ((four & 0xFF80FF80FF80FF80u) == 0) {
                if constexpr (std::endian::native == std::endian::little) {
                    // The low byte of each unit, packed into four bytes in one go.
                    const auto bytes =
                        static_cast<std::uint32_t>((four & 0xFF) | ((four >> 8) & 0xFF00) | ((four >> 16) & 0xFF0000) |
                                                   ((four >> 24) & 0xFF000000));
                    std::memcpy(p, &bytes, sizeof bytes);
                } else {
                    for (std::size_t k = 0; k < 4; ++k) p[k] = static_cast<char>(ISTR.W[i + k]);
                }
                p += 4;
                i += 3;
                continue;
            }
            // Four units up to U+00FF (umlauts among letters): through the table, no tests.
            if ((four & 0xFF00FF00FF00FF00u) == 0) {
                for (std::size_t k = 0; k < 4; ++k) {
                    const Utf8Code& u = codes[ISTR.W[i + k]];
                    std::memcpy(p, u.bytes, sizeof u.bytes);
                    p += u.len;
                    dropped += u.none;
                }
                i += 3;
                continue;
            }
        }
        const std::uint16_t w = ISTR.W[i];
        if (w <= 0xFF) {
            // Up to U+00FF through the table, as files written by this program always read.
            const Utf8Code& u = codes[w];
            std::memcpy(p, u.bytes, sizeof u.bytes);
            p += u.len;
            dropped += u.none;
        } else if (w < 0xD800 || w > 0xDFFF) {
            put(w);
        } else if (w <= 0xDBFF && i + 1 < n && ISTR.W[i + 1] >= 0xDC00 && ISTR.W[i + 1] <= 0xDFFF) {
            put(0x10000 + ((char32_t{w} - 0xD800) << 10) + (char32_t{ISTR.W[i + 1]} - 0xDC00));
            ++i;
        } else {
            *p++ = '?';  // half of a pair: no character, but a mark that something stood here
            ++replaced;
        }
    }
    out.assign(start, static_cast<std::size_t>(p - start));
    if (losses) {
        losses->dropped += dropped;
        losses->replaced += replaced;
    }
}

std::string WIN16TOUTF8STRING(const TRAWWIDESTRING& ISTR) {
    std::string out;
    assignWin16AsUtf8(out, ISTR);
    return out;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string STRLNULLINT(std::int32_t I, std::int32_t POS_CNT) {
    // Every element line of a generated source numbers itself through here.
    char digits[12];
    const auto n = static_cast<std::size_t>(std::to_chars(std::begin(digits), std::end(digits), I).ptr - digits);
    const std::size_t width = POS_CNT > 0 ? static_cast<std::size_t>(POS_CNT) : 0;
    std::string s(width > n ? width - n : 0, '0');
    s.append(digits, n);
    return s;
}

std::int32_t POSSUCC(std::string_view NEEDLE, std::string_view HAYSTACK, std::int32_t STRT) {
    if (NEEDLE.empty() || STRT < 1 || static_cast<std::size_t>(STRT) > HAYSTACK.size()) return 0;
    const std::size_t p = HAYSTACK.find(NEEDLE, static_cast<std::size_t>(STRT - 1));
    if (p == std::string_view::npos) return 0;
    return static_cast<std::int32_t>(p) + 2;
}

bool FIND_NUMBER(std::string_view S, std::int32_t STRT, std::int32_t MAX, std::int32_t& POS, std::int32_t& LEN) {
    if (S.empty()) return false;
    const std::int64_t L = std::min<std::int64_t>(static_cast<std::int64_t>(S.size()), MAX);
    std::int64_t p = STRT < 1 ? 1 : STRT;
    auto at = [&](std::int64_t i) { return S[static_cast<std::size_t>(i - 1)]; };
    while (p <= L && !(at(p) == '+' || at(p) == '-' || isDigit(at(p)))) ++p;
    if (p > L) return false;
    const std::int64_t start = p;
    if (!isDigit(at(p))) {
        ++p;
        if (p > L || !isDigit(at(p))) return false;
    }
    bool point = false;
    while (p <= L) {
        const char c = at(p);
        if (isDigit(c)) {
            ++p;
        } else if (c == '.') {
            if (point) return false;  // a second point spoils the number
            point = true;
            ++p;
        } else {
            break;
        }
    }
    POS = static_cast<std::int32_t>(start);
    LEN = static_cast<std::int32_t>(p - start);
    return true;
}

std::string FIND_QUOTESTRING(std::string_view S, std::int32_t SPOS, bool QUOTE_INCLUDED) {
    if (S.empty() || SPOS < 1 || static_cast<std::size_t>(SPOS) > S.size()) return {};
    const std::size_t open = S.find('"', static_cast<std::size_t>(SPOS - 1));
    if (open == std::string_view::npos) return {};
    const std::size_t close = S.find('"', open + 1);
    if (close == std::string_view::npos) return {};
    if (QUOTE_INCLUDED) return std::string(S.substr(open, close - open + 1));
    return std::string(S.substr(open + 1, close - open - 1));
}

std::optional<std::int32_t> toInteger(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    unsigned base = 10;
    if (i < s.size()) {
        const char c = s[i];
        if (c == '$' || c == 'x' || c == 'X') {
            base = 16;
            ++i;
        } else if (c == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
            base = 16;
            i += 2;
        } else if (c == '%') {
            base = 2;
            ++i;
        } else if (c == '&') {
            base = 8;
            ++i;
        }
    }
    // Digits only from here: from_chars reads no sign into an unsigned value.
    const char* first = s.data() + i;
    const char* last = s.data() + s.size();
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value, static_cast<int>(base));
    if (error != std::errc() || end != last) return std::nullopt;
    if (value > (negative ? 2147483648ULL : 2147483647ULL)) return std::nullopt;
    const auto wide = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    return static_cast<std::int32_t>(wide);
}

std::optional<std::int32_t> decimalValue(std::string_view s) {
    std::size_t i = 0;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        i = 1;
    }
    if (i == s.size()) return std::nullopt;
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
        if (v > 2147483648ULL) return std::nullopt;
    }
    if (!negative && v > 2147483647ULL) return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v));
}

std::int32_t integerValue(std::string_view s) { return toInteger(s).value_or(0); }

std::size_t firstOfThree(std::string_view s, char a, char b, char c) {
    const char* const start = s.data();
    const char* p = start;
    const char* const end = p + s.size();
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    const __m128i vc = _mm_set1_epi8(c);
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)), _mm_cmpeq_epi8(v, vc));
        if (const auto m = static_cast<unsigned>(_mm_movemask_epi8(hit)))
            return static_cast<std::size_t>(p - start) + static_cast<std::size_t>(std::countr_zero(m));
    }
#endif
    for (; p < end; ++p)
        if (*p == a || *p == b || *p == c) break;
    return static_cast<std::size_t>(p - start);
}

std::string_view substr1(std::string_view s, std::int32_t pos, std::int32_t len) {
    if (pos < 1 || len <= 0 || static_cast<std::size_t>(pos) > s.size()) return {};
    return s.substr(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(len));
}

}  // namespace text
