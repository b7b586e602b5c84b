/*
 * Decodes a shot frame and recognises the two kinds that carry no captures. The temperature
 * separates them, so no frame is both late and a ghost.
 */
#include "protocol/shot_frame.h"

#include <stdexcept>
#include <string>

#include "protocol/wire_numbers.h"

namespace halvik {

ShotFrame decode_shot_frame(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kShotFrameSize) {
        throw std::invalid_argument("a shot frame has 10 bytes, got " +
                                    std::to_string(bytes.size()));
    }
    return {read_u16_le(bytes, 0), read_u16_le(bytes, 2), read_u16_le(bytes, 4),
            read_u16_le(bytes, 6), read_u16_le(bytes, 8)};
}

bool is_late_shot(const ShotFrame& frame) {
    // Compares with a default frame, so the field defaults must stay zero.
    return frame == ShotFrame{};
}

bool is_ghost(const ShotFrame& frame) {
    return frame.ICR1 == 0 && frame.ICR3 == 0 && frame.ICR4 == 0 && frame.ICR5 == 0 &&
           frame.temp != 0;
}

}  // namespace halvik
