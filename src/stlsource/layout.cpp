// SPDX-License-Identifier: GPL-3.0-or-later
#include "stlsource/layout.h"

#include <algorithm>
#include <array>

namespace stlsource::detail {

std::int64_t addCapped(std::int64_t a, std::int64_t b) { return std::min(a + b, BITS_CAP); }

std::int64_t mulCapped(std::int64_t a, std::int64_t b) {
    if (a <= 0 || b <= 0) return 0;
    return a > BITS_CAP / b ? BITS_CAP : std::min(a * b, BITS_CAP);
}

namespace {

std::int64_t roundUp(std::int64_t bits, std::int64_t to) { return std::min((bits + to - 1) / to * to, BITS_CAP); }

Type plain(std::int64_t bytes, Align align) {
    Type t;
    t.bits = bytes * 8;
    t.align = align;
    return t;
}

struct Named {
    std::string_view name;
    Type type;
};

/// Every elementary type a data block may declare, with its size in bytes.
const std::array<Named, 30>& elementaryTypes() {
    static const std::array<Named, 30> types = [] {
        Type b;
        b.kind = Type::Kind::Bool;
        b.bits = 1;
        b.align = Align::Bit;
        b.bools = 1;
        return std::array<Named, 30>{{
            {"BOOL", b},
            {"BYTE", plain(1, Align::Byte)},
            {"CHAR", plain(1, Align::Byte)},
            {"SINT", plain(1, Align::Byte)},
            {"USINT", plain(1, Align::Byte)},
            {"WORD", plain(2, Align::Word)},
            {"INT", plain(2, Align::Word)},
            {"UINT", plain(2, Align::Word)},
            {"S5TIME", plain(2, Align::Word)},
            {"DATE", plain(2, Align::Word)},
            {"WCHAR", plain(2, Align::Word)},
            {"DWORD", plain(4, Align::Word)},
            {"DINT", plain(4, Align::Word)},
            {"UDINT", plain(4, Align::Word)},
            {"REAL", plain(4, Align::Word)},
            {"TIME", plain(4, Align::Word)},
            {"TIME_OF_DAY", plain(4, Align::Word)},
            {"TOD", plain(4, Align::Word)},
            {"LREAL", plain(8, Align::Word)},
            {"LWORD", plain(8, Align::Word)},
            {"LINT", plain(8, Align::Word)},
            {"ULINT", plain(8, Align::Word)},
            {"LTIME", plain(8, Align::Word)},
            {"LTIME_OF_DAY", plain(8, Align::Word)},
            {"LTOD", plain(8, Align::Word)},
            {"DATE_AND_TIME", plain(8, Align::Word)},
            {"DT", plain(8, Align::Word)},
            {"LDT", plain(8, Align::Word)},
            {"DATE_AND_LTIME", plain(8, Align::Word)},
            {"DTL", plain(12, Align::Word)},
        }};
    }();
    return types;
}

/// The address a value of `t` takes at or after `cursor`.
std::int64_t placed(std::int64_t cursor, const Type& t) {
    switch (t.align) {
        case Align::Bit:
            return cursor;
        case Align::Byte:
            return roundUp(cursor, 8);
        case Align::Word:
            break;
    }
    return roundUp(cursor, 16);
}

}  // namespace

const Type* elementary(std::string_view name) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (const Named& n : elementaryTypes())
        if (n.name.size() == name.size() &&
            std::equal(name.begin(), name.end(), n.name.begin(), [&](char a, char b) { return upper(a) == b; }))
            return &n.type;
    return nullptr;
}

std::int64_t StructBuilder::place(const Type& t) {
    const std::int64_t offset = placed(cursor_, t);
    cursor_ = addCapped(offset, t.bits);
    bools_ = addCapped(bools_, t.bools);
    depth_ = std::max(depth_, t.depth);
    return offset;
}

void StructBuilder::add(Member m) {
    m.offset = place(*m.type);
    members_.push_back(std::move(m));
}

const Type& StructBuilder::finish(std::deque<Type>& types, std::int32_t line, std::string udt) {
    Type& t = types.emplace_back();
    t.id = types.size() - 1;
    t.kind = Type::Kind::Struct;
    t.bits = roundUp(cursor_, 16);
    t.bools = bools_;
    t.depth = depth_ + 1;
    t.members = std::move(members_);
    t.udt = std::move(udt);
    t.line = line;
    return t;
}

const Type& stringType(std::deque<Type>& types, std::int64_t n) {
    Type& t = types.emplace_back(plain(n + 2, Align::Word));
    t.id = types.size() - 1;
    return t;
}

const Type& arrayType(std::deque<Type>& types, std::vector<std::pair<std::int64_t, std::int64_t>> dims,
                      const Type& element, std::int32_t line) {
    Type& t = types.emplace_back();
    t.id = types.size() - 1;
    t.kind = Type::Kind::Array;
    t.count = 1;
    for (const auto& [lo, hi] : dims) t.count = mulCapped(t.count, hi - lo + 1);
    t.dims = std::move(dims);
    t.element = &element;
    // BOOLs lie bit by bit and bytes byte by byte; every larger element starts at an even byte.
    t.stride = element.align == Align::Word ? roundUp(element.bits, 16) : element.bits;
    t.bits = roundUp(mulCapped(t.count, t.stride), 16);
    t.bools = mulCapped(t.count, element.bools);
    t.depth = element.depth + 1;
    t.line = line;
    return t;
}

std::string indexText(const Type& array, std::int64_t k, char separator) {
    // The last index runs fastest, as STEP 7 stores a multi-dimensional array.
    std::vector<std::int64_t> index(array.dims.size());
    for (std::size_t d = array.dims.size(); d-- > 0;) {
        const std::int64_t n = array.dims[d].second - array.dims[d].first + 1;
        index[d] = array.dims[d].first + k % n;
        k /= n;
    }
    std::string s;
    for (std::size_t d = 0; d < index.size(); ++d) {
        if (d > 0) s += separator;
        s += std::to_string(index[d]);
    }
    return s;
}

}  // namespace stlsource::detail
