#pragma once
// The 10-byte shot frame a target sends for every shot: four captures and a temperature
// reading, each unsigned 16-bit, low byte first.

#include <cstdint>
#include <span>

namespace halvik {

struct ShotFrame {
    std::uint16_t ICR1 = 0;  // microphone 1
    std::uint16_t ICR3 = 0;  // microphone 2
    std::uint16_t ICR4 = 0;  // microphone 3
    std::uint16_t ICR5 = 0;  // microphone 4
    std::uint16_t temp = 0;  // ADC counts
    bool operator==(const ShotFrame&) const = default;
};

inline constexpr std::size_t kShotFrameSize = 10;

// Decodes exactly 10 bytes; throws std::invalid_argument for any other size.
ShotFrame decode_shot_frame(std::span<const std::uint8_t> bytes);
// The target's report of a late shot: ten zero bytes.
bool is_late_shot(const ShotFrame& frame);
// Four zero captures with a non-zero temperature: no shot.
bool is_ghost(const ShotFrame& frame);

}  // namespace halvik
