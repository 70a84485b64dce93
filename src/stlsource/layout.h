// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The declared types of a data block and where STEP 7 puts them in a block with standard
// access: BOOLs bit by bit, BYTE, CHAR, SINT and USINT at the next byte, every type of two
// bytes or more and every STRUCT, ARRAY and UDT instance at an even byte, a STRUCT, an ARRAY
// and a UDT instance padded to an even end. Used by the reader alone.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace stlsource::detail {

/// Sizes and positions are in bits; beyond this they are all the same to the reader (a data
/// block holds 64 KiB), and the arithmetic never overflows.
inline constexpr std::int64_t BITS_CAP = std::int64_t{1} << 40;

std::int64_t addCapped(std::int64_t a, std::int64_t b);
std::int64_t mulCapped(std::int64_t a, std::int64_t b);

/// Where a value of a type may start: at any bit, the next byte, the next even byte.
enum class Align { Bit, Byte, Word };

struct Type;

/// One declared element of a STRUCT (or of a UDT's STRUCT).
struct Member {
    std::string name;     ///< as declared, without the quotes of a symbolic name
    std::string comment;  ///< the comment of its line, trimmed
    const Type* type = nullptr;
    std::int64_t offset = 0;  ///< bit from the start of its STRUCT
    std::int32_t line = 0;
};

struct Type {
    enum class Kind { Bool, Plain, Struct, Array };
    Kind kind = Kind::Plain;
    std::int64_t bits = 0;
    Align align = Align::Word;
    std::int64_t bools = 0;                                   ///< the BOOLs it holds, capped
    std::int32_t depth = 0;                                   ///< how deep its STRUCTs and ARRAYs nest
    std::size_t id = static_cast<std::size_t>(-1);            ///< its place among the types a reading made
    std::vector<Member> members;                              ///< STRUCT: in the order declared, with their offsets
    const Type* element = nullptr;                            ///< ARRAY: its element type
    std::vector<std::pair<std::int64_t, std::int64_t>> dims;  ///< ARRAY: the bounds of each dimension
    std::int64_t count = 0;                                   ///< ARRAY: its elements
    std::int64_t stride = 0;                                  ///< ARRAY: bits from one element to the next
    std::string udt;        ///< a UDT's STRUCT: the UDT as the source names it ("UDT 100", "\"UDT_Alarm\"")
    std::int32_t line = 0;  ///< where it was declared
};

/// The elementary type of that name, in any letter case; nothing when there is none. STRING
/// takes its length separately.
const Type* elementary(std::string_view name);

/// Lays out the members of one STRUCT as they are declared.
class StructBuilder {
public:
    /// Places the member at the next address its type may take.
    void add(Member m);
    /// The same for a member that is not kept: the offset it takes.
    std::int64_t place(const Type& t);
    std::size_t size() const { return members_.size(); }
    /// The STRUCT, padded to an even end, into `types`.
    const Type& finish(std::deque<Type>& types, std::int32_t line, std::string udt = {});

private:
    std::vector<Member> members_;
    std::int64_t cursor_ = 0;
    std::int64_t bools_ = 0;
    std::int32_t depth_ = 0;
};

/// STRING [n]: n characters and two bytes of lengths, into `types`.
const Type& stringType(std::deque<Type>& types, std::int64_t n);
/// ARRAY [dims] OF element, into `types`.
const Type& arrayType(std::deque<Type>& types, std::vector<std::pair<std::int64_t, std::int64_t>> dims,
                      const Type& element, std::int32_t line);

/// The index of element k of an array as its declaration counts it, "3" or "1,2".
std::string indexText(const Type& array, std::int64_t k, char separator);

}  // namespace stlsource::detail
