/*
 * Pins the ten-byte shot frame: four capture values and a fifth field, each an unsigned 16-bit
 * number with the low byte first. Decoding comes first, then is_late_shot and is_ghost classify
 * the decoded frame, so neither has to look at raw bytes.
 */
#include "protocol/shot_frame.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace halvik {
namespace {

using B = std::vector<std::uint8_t>;

TEST(ShotFrame, decodes_five_little_endian_fields_in_order) {
    const B bytes = {0x10, 0x27, 0x20, 0x4E, 0x30, 0x75, 0x40, 0x9C, 0xAF, 0x00};
    EXPECT_EQ(decode_shot_frame(bytes), (ShotFrame{10000, 20000, 30000, 40000, 175}));
    // Values with the top bit set must stay positive: 00 80 is 0x8000 = 32768.
    const B high = {0xFF, 0xFF, 0x01, 0x00, 0x00, 0x01, 0x34, 0x12, 0x00, 0x80};
    EXPECT_EQ(decode_shot_frame(high), (ShotFrame{65535, 1, 256, 0x1234, 0x8000}));
}

TEST(ShotFrame, any_size_but_ten_is_refused) {
    for (std::size_t size : {0u, 9u, 11u, 20u}) {
        EXPECT_THROW(decode_shot_frame(B(size, 1)), std::invalid_argument) << size;
    }
}

// With all four captures zero, the fifth field decides: zero means late, anything else a ghost.
// One capture that is set rules out both, even if the fifth field is zero.
TEST(ShotFrame, late_and_ghost_frames_are_told_apart) {
    struct Case {
        B bytes;
        bool late;
        bool ghost;
    };
    const Case cases[] = {
        {B(10, 0), true, false},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0xAF, 0x00}, false, true},
        {{0x10, 0x27, 0, 0, 0, 0, 0, 0, 0xAF, 0x00}, false, false},  // one capture set
        {{0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0}, false, false},           // last capture set
        {{0x10, 0x27, 0x20, 0x4E, 0x30, 0x75, 0x40, 0x9C, 0xAF, 0x00}, false, false},
    };
    for (const Case& c : cases) {
        const ShotFrame frame = decode_shot_frame(c.bytes);
        EXPECT_EQ(is_late_shot(frame), c.late);
        EXPECT_EQ(is_ghost(frame), c.ghost);
    }
}

}  // namespace
}  // namespace halvik
