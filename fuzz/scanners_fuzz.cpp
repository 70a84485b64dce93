// SPDX-License-Identifier: GPL-3.0-or-later
// The integer conversion, the small scanners of the STL reader and the export parser, and
// the export line parser, on a text made of the input.

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exportlist/line.h"
#include "fuzzutil.h"
#include "text/stringc.h"

namespace {

using fuzzutil::check;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// The integer a text of blanks, sign, base prefix and digits stands for, by the standard
/// library's own digit conversion.
std::optional<std::int32_t> referenceInteger(std::string_view s) {
    std::size_t i = s.find_first_not_of(" \t");
    if (i == std::string_view::npos) return std::nullopt;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
    int base = 10;
    const std::string_view rest = s.substr(i);
    if (rest.starts_with("0x") || rest.starts_with("0X")) {
        base = 16;
        i += 2;
    } else if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
        base = 16;
        ++i;
    } else if (!rest.empty() && (rest[0] == '%' || rest[0] == '&')) {
        base = rest[0] == '%' ? 2 : 8;
        ++i;
    }
    const std::string_view digits = s.substr(i);
    if (digits.empty() || digits[0] == '+' || digits[0] == '-') return std::nullopt;
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (v > (negative ? 2147483648ULL : 2147483647ULL)) return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v));
}

void checkInteger(std::string_view s) {
    const std::optional<std::int32_t> v = text::toInteger(s);
    check(v == referenceInteger(s), "toInteger agrees with the digit conversion of the standard library");
    check(text::integerValue(s) == v.value_or(0), "integerValue is toInteger, or 0");
    if (v) check(text::toInteger(std::to_string(*v)) == v, "a value re-converts from its decimal text");
    check(text::toInteger(" \t" + std::string(s)) == v, "leading blanks and tabs are skipped");
    check(!text::toInteger(std::string(s) + " "), "a trailing blank makes no integer");
}

/// True: the first sign or digit from STRT on starts the number, which is a sign, digits,
/// at most one point and digits, and runs as far as it can within min(length, MAX).
void checkFindNumber(std::string_view s, std::int32_t STRT, std::int32_t MAX) {
    std::int32_t POS = 0;
    std::int32_t LEN = 0;
    if (!text::FIND_NUMBER(s, STRT, MAX, POS, LEN)) return;
    const std::int64_t L = std::min<std::int64_t>(static_cast<std::int64_t>(s.size()), MAX);
    const std::int32_t from = STRT < 1 ? 1 : STRT;
    check(POS >= from && LEN >= 1 && std::int64_t{POS} + LEN - 1 <= L, "FIND_NUMBER lies within the text");
    for (std::int32_t p = from; p < POS; ++p) {
        const char c = s[static_cast<std::size_t>(p - 1)];
        check(c != '+' && c != '-' && !isDigit(c), "FIND_NUMBER takes the first sign or digit");
    }
    const std::string_view t = text::substr1(s, POS, LEN);
    std::size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    const std::size_t firstDigit = i;
    while (i < t.size() && isDigit(t[i])) ++i;
    check(i > firstDigit, "a number has a digit after its sign");
    const bool point = i < t.size() && t[i] == '.';
    if (point) ++i;
    while (i < t.size() && isDigit(t[i])) ++i;
    check(i == t.size(), "a number is sign, digits, point, digits");
    if (std::int64_t{POS} + LEN <= L) {
        const char next = s[static_cast<std::size_t>(POS + LEN - 1)];
        check(!isDigit(next) && next != '.', "a number runs as far as it can");
    }
    // What the reader takes from a header line converts as an integer when it is one.
    if (!point && t.size() - firstDigit <= 9) check(text::toInteger(t).has_value(), "a short number converts");
}

void checkFindQuotestring(std::string_view s, std::int32_t SPOS) {
    const std::string plain = text::FIND_QUOTESTRING(s, SPOS, false);
    const std::string quoted = text::FIND_QUOTESTRING(s, SPOS, true);
    check(plain.find('"') == std::string::npos, "a quoted text holds no quote");
    const std::size_t open = SPOS >= 1 ? s.find('"', static_cast<std::size_t>(SPOS - 1)) : std::string_view::npos;
    const bool pair = open != std::string_view::npos && s.find('"', open + 1) != std::string_view::npos;
    check(quoted.empty() != pair, "FIND_QUOTESTRING finds a pair of quotes from SPOS on");
    if (pair) {
        check(quoted == '"' + plain + '"', "with and without its quotes");
        check(s.compare(open, quoted.size(), quoted) == 0, "the text of the first pair");
    } else {
        check(plain.empty(), "no pair, no text");
    }
}

void checkPossucc(std::string_view needle, std::string_view hay, std::int32_t STRT) {
    const std::int32_t r = text::POSSUCC(needle, hay, STRT);
    if (r == 0) return;
    check(r >= 2 && STRT >= 1 && r - 1 >= STRT, "POSSUCC finds at or after STRT");
    check(hay.compare(static_cast<std::size_t>(r - 2), needle.size(), needle) == 0, "POSSUCC points past a match");
}

/// firstOfThree against the standard library's search, from every start up to some bytes in.
void checkFirstOfThree(std::string_view s, char a, char b, char c) {
    const char set[] = {a, b, c};
    for (std::size_t from = 0; from <= std::min<std::size_t>(s.size(), 40); ++from) {
        const std::string_view t = s.substr(from);
        check(text::firstOfThree(t, a, b, c) == std::min(t.find_first_of(std::string_view(set, 3)), t.size()),
              "firstOfThree finds the first of the three bytes");
    }
}

void checkStrlnullint(std::int32_t I, std::int32_t W) {
    const std::string d = std::to_string(I);
    const std::size_t width = W > 0 ? static_cast<std::size_t>(W) : 0;
    const std::size_t pad = width > d.size() ? width - d.size() : 0;
    check(text::STRLNULLINT(I, W) == std::string(pad, '0') + d, "STRLNULLINT is the decimal text with zeros in front");
}

/// The fields of a TAB-separated line, read one after the other.
void checkFieldScanners(std::string_view line) {
    std::int32_t strt = 1;
    while (strt > 0) {
        std::int32_t flen = -1;
        std::string f;
        const std::int32_t next = exportlist::GET_QUOTSTR_IN_TABS(line, strt, false, flen, f);
        check(flen == static_cast<std::int32_t>(f.size()), "FLEN is the length of F");
        check(next == 0 || (next > strt && static_cast<std::size_t>(next) <= line.size() + 1 &&
                            line[static_cast<std::size_t>(next - 2)] == '\t'),
              "the next field starts after a TAB");
        const std::size_t from = static_cast<std::size_t>(strt - 1);
        const std::string_view field =
            from >= line.size() ? std::string_view{}
                                : line.substr(from, next > 0 ? static_cast<std::size_t>(next - 2) - from : line.npos);
        check(field.find('\t') == std::string_view::npos, "a field holds no TAB");
        check(f.empty() || field.find('"' + f + '"') != std::string_view::npos, "F is quoted in its field");

        std::string fq;
        exportlist::GET_QUOTSTR_IN_TABS(line, strt, true, flen, fq);
        check(fq.empty() ? f.empty() : fq == '"' + f + '"', "GET_QUOTE keeps the quotes");

        std::string n;
        check(exportlist::GET_NUMBER_IN_TABS(line, strt, true, false, flen, n) == next, "both scanners cut alike");
        check(flen == static_cast<std::int32_t>(n.size()), "FLEN is the length of F");
        std::int32_t pos = 0;
        std::int32_t len = 0;
        check(n.empty() || text::FIND_NUMBER(n, 1, static_cast<std::int32_t>(n.size()), pos, len),
              "a number field holds a number");
        std::string nq;
        exportlist::GET_NUMBER_IN_TABS(line, strt, true, true, flen, nq);
        // An empty pair of quotes is a quoted text only when the quotes are kept.
        if (fq != "\"\"") check(nq == (n.empty() ? std::string() : '"' + n + '"'), "GET_QUOTE quotes a number");
        std::string bare;
        exportlist::GET_NUMBER_IN_TABS(line, strt, false, false, flen, bare);
        check(bare.empty() || f.empty(), "without QUOTES_ALLOWED a quoted field gives nothing");
        strt = next;
    }
}

/// Every field empty or one quoted text without a quote inside: the form this program and
/// WinCC flexible write, where the scanners and the parser (which takes unquoted and spreadsheet
/// fields as well) must agree.
bool plainlyQuoted(std::string_view line) {
    for (std::size_t from = 0; from <= line.size();) {
        const std::size_t tab = std::min(line.find('\t', from), line.size());
        const std::string_view f = line.substr(from, tab - from);
        const auto quotes = std::count(f.begin(), f.end(), '"');
        if (!f.empty() && !(quotes == 2 && f.front() == '"' && f.back() == '"')) return false;
        from = tab + 1;
    }
    return true;
}

/// The alarm line parser: the four mandatory fields, read with the scanners, decide; a
/// number field that holds anything but a decimal number keeps the line out of the list.
void checkAlarmLine(std::string_view line) {
    static exportlist::List L;
    L.clear();
    model::CollectedReport report;
    const bool ok = exportlist::WCC_MELDEZEILE_EINSORTIEREN(L, line, 7, report);
    const std::vector<std::string>& messages = report.lines;
    if (!plainlyQuoted(line)) return;

    const std::int32_t marker = text::POSSUCC("\"D\"", line, 1);
    std::int32_t next = marker > 0 ? text::POSSUCC("\t", line, marker) : 0;
    std::int32_t flen = 0;
    // The fields in order; TIA Portal's "<No value>" stands for an empty one.
    const auto field = [&]() {
        std::string f;
        next = exportlist::GET_QUOTSTR_IN_TABS(line, next, false, flen, f);
        return f == "<No value>" ? std::string() : f;
    };
    const std::string nr = field();
    const std::string cls = field();
    const std::string trigger = field();
    const std::string bit = field();
    field();
    const std::string ackReadBit = field();
    field();
    const std::string ackWriteBit = field();
    const char* missing = nullptr;
    if (nr.empty())
        missing = "Meldenummer nicht gefunden ";
    else if (cls.empty())
        missing = "Alarmklasse nicht gefunden ";
    else if (trigger.empty())
        missing = "TriggerVariable nicht gefunden ";
    else if (bit.empty())
        missing = "Trigger-Bit-Nummer nicht gefunden ";

    if (missing) {
        check(!ok && messages == std::vector<std::string>{std::string("Zeile 7") + missing},
              "a missing mandatory field is reported and ends the parse");
        check(L.B.empty(), "a line without its mandatory fields is not stored");
        return;
    }
    check(ok && messages.size() <= 1, "a line with its mandatory fields is taken");
    const auto number = [](const std::string& t) { return t.empty() || text::decimalValue(t).has_value(); };
    const std::optional<std::int32_t> alarm = text::decimalValue(nr);
    const bool stored = alarm && *alarm >= 1 && number(bit) && number(ackReadBit) && number(ackWriteBit);
    check(L.B.size() == (stored ? 1u : 0u), "a line is stored exactly when its numbers are numbers");
    if (!stored) return;
    const exportlist::TWCCIN_ROW& r = L.B[*alarm];
    check(r.ALARM_NR == *alarm && r.ALARM_CLASS_STR == cls && r.TRIGGER_STR == trigger &&
              r.TRIGGER_NR == *text::decimalValue(bit),
          "the row holds the mandatory fields");
    check(r.LAND_CNT >= 0 && r.LAND_CNT <= model::LANG_MAX, "LAND_CNT in 0..LANG_MAX");
    for (std::int32_t j = 1; j <= model::LANG_MAX; ++j) {
        const auto& t = r.TXT[static_cast<std::size_t>(j)];
        check(j <= r.LAND_CNT ? t.LAND.str().size() == 5 : t.LAND.empty() && t.TXT.empty(),
              "language texts fill the slots from 1");
    }
}

std::int32_t int32At(std::string_view s, std::size_t i) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = v << 8 | (i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u);
    return static_cast<std::int32_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view s = fuzzutil::bytesOf(data, size);
    const auto n = static_cast<std::int32_t>(size);

    checkInteger(s);
    // Each line and TAB-separated piece too, as fields and header values are converted.
    std::size_t from = 0;
    for (int pieces = 0; from <= s.size() && pieces < 64; ++pieces) {
        const std::size_t end = std::min(s.find_first_of("\t\r\n", from), s.size());
        checkInteger(s.substr(from, end - from));
        from = end + 1;
    }

    for (const std::int32_t strt : {INT_MIN, 0, 1, 2, n / 3 + 1, n, n + 1}) {
        for (const std::int32_t max : {n, n / 2, INT_MAX, 0}) checkFindNumber(s, strt, max);
        checkFindQuotestring(s, strt);
        const std::string_view needles[] = {"\"", "\t", "DB", "\"D\"", s.substr(0, 2)};
        for (const std::string_view needle : needles) checkPossucc(needle, s, strt);
    }
    checkStrlnullint(int32At(s, 0), int32At(s, 4) % 24);
    checkStrlnullint(text::integerValue(s), n % 12);

    checkFieldScanners(s);
    checkAlarmLine(s);
    checkFirstOfThree(s, '/', '\'', '"');
    if (size >= 3) checkFirstOfThree(s.substr(3), s[0], s[1], s[2]);  // any bytes, also beyond ASCII
    return 0;
}
