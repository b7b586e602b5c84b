// The virtual target's own codec: frames against the golden vectors, and the calibration
// counts it keeps.

#include "firmware_wire.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/protocol_golden.h"

namespace halvik::sim {
namespace {

TEST(TargetWire, shot_frames_are_encoded_as_in_the_table) {
    for (const auto& v : golden::kShotFrames) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(shot_frame_bytes(v.captures, v.temp), v.bytes);
        if (v.late) {
            EXPECT_EQ(late_shot_bytes(), v.bytes);
        }
        if (v.ghost) {
            EXPECT_EQ(ghost_frame_bytes(v.temp), v.bytes);
        }
    }
}

// What the target keeps must be what it reports, count for count, so that a calibration
// set directly and read back is unchanged.
TEST(TargetWire, every_count_survives_its_meaning_and_back) {
    int mismatches = 0;
    for (std::uint32_t r = 0; r <= 65535; ++r) {
        CalibrationCounts counts;
        counts.fill(static_cast<std::uint16_t>(r));
        const auto back = counts_from_calibration(calibration_from_counts(counts));
        if (back != counts) {
            ADD_FAILURE() << "count " << r << " came back as " << back[0] << ", " << back[8] << ", "
                          << back[9] << ", " << back[11];
            if (++mismatches > 5) break;
        }
    }
}

TEST(TargetWire, values_the_upload_cannot_carry_are_refused) {
    const auto with = [](auto change) {
        CalibrationRecord r;
        change(r);
        return r;
    };
    for (const auto& record :
         {with([](auto& r) { r.offset_13 = 60; }), with([](auto& r) { r.offset_24 = -76; }),
          with([](auto& r) { r.cal_temp = -1; }), with([](auto& r) { r.M3y = 655.36; }),
          with([](auto& r) { r.v = std::nan(""); }), with([](auto& r) { r.vx_13 = INFINITY; })}) {
        EXPECT_THROW(counts_from_calibration(record), CountRangeError);
    }
    const auto edges = counts_from_calibration(with([](auto& r) {
        r.M1x = -655.35;
        r.offset_13 = -10;
        r.offset_24 = -10.5;  // |1000 x -0.5|
        r.cal_temp = -0.5;    // truncates to 0
    }));
    EXPECT_EQ(edges[0], 65535);
    EXPECT_EQ(edges[11], 0);
    EXPECT_EQ(edges[12], 500);
    EXPECT_EQ(edges[13], 0);
    EXPECT_THROW(counts_from_upload(Bytes(27, 0)), std::invalid_argument);
}

}  // namespace
}  // namespace halvik::sim
