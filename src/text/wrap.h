// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Values from fields and files are arbitrary 32-bit integers: sums and products of them wrap
// like two's complement instead of overflowing.

#include <cstdint>

namespace text {

/// A result computed in 64 bits, narrowed to 32 bits as two's complement arithmetic wraps.
constexpr std::int32_t wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

}  // namespace text
