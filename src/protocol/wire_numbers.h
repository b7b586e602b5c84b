#pragma once
// Every number the target sends is unsigned 16-bit, low byte first.

#include <cstddef>
#include <cstdint>
#include <span>

namespace halvik {

inline std::uint16_t read_u16_le(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

}  // namespace halvik
