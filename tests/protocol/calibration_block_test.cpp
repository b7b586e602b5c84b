/*
 * Pins both directions of the calibration exchange: decoding the 28-byte block the target sends
 * into a CalibrationRecord, and turning a record back into the bytes the station uploads. Both
 * sides carry fourteen unsigned 16-bit values in the same order, but the block is low byte first
 * and the upload high byte first. target_block builds input for the decoder and upload records
 * what the encoder writes, so the two can be chained into round trips. The rest settles scaling,
 * rounding and the range each value must fit.
 */
#include "protocol/calibration_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace halvik {
namespace {

using B = std::vector<std::uint8_t>;

// A block as the target sends it: each raw value low byte first.
B target_block(const std::array<std::uint16_t, 14>& raw) {
    // 10012 is 0x271C and goes out as 1C 27.
    B bytes;
    for (auto r : raw) {
        bytes.push_back(static_cast<std::uint8_t>(r & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(r >> 8));
    }
    return bytes;
}

// The upload the station writes for the record: each write as one entry.
std::vector<B> upload(const CalibrationRecord& record) {
    std::vector<B> writes;
    write_calibration_upload(record, [&](const Bytes& b) { writes.push_back(b); });
    return writes;
}

// Order of the values: eight microphone coordinates, v at index 8, the two factors at 9 and 10,
// the two offsets at 11 and 12, cal_temp at 13. Coordinates and v are scaled by 100, factors and
// offsets by 1000, cal_temp not at all.
constexpr std::array<std::uint16_t, 14> kDefaultRaw = {
    10012, 11479, 10012, 11521, 10012, 11479, 10012, 11521, 34400, 1000, 1000, 10000, 10000, 175};

// The raw values are unsigned magnitudes, so the decoder must supply the signs. Filling all
// fourteen with the same number shows both the sign pattern and the scale of each field.
TEST(CalibrationBlock, signs_come_from_the_microphone_position_alone) {
    std::array<std::uint16_t, 14> raw;
    raw.fill(10012);  // every pair 1C 27
    const auto record = decode_calibration_block(target_block(raw));
    EXPECT_DOUBLE_EQ(record.M1x, -100.12);
    EXPECT_DOUBLE_EQ(record.M1y, -100.12);
    EXPECT_DOUBLE_EQ(record.M2x, +100.12);
    EXPECT_DOUBLE_EQ(record.M2y, -100.12);
    EXPECT_DOUBLE_EQ(record.M3x, +100.12);
    EXPECT_DOUBLE_EQ(record.M3y, +100.12);
    EXPECT_DOUBLE_EQ(record.M4x, -100.12);
    EXPECT_DOUBLE_EQ(record.M4y, +100.12);
    EXPECT_DOUBLE_EQ(record.v, 100.12);
    EXPECT_DOUBLE_EQ(record.vx_13, 10.012);
    // The offset is 10.012 - 10; the tolerance absorbs the binary rounding of that subtraction.
    EXPECT_NEAR(record.offset_13, 0.012, 1e-12);
    EXPECT_DOUBLE_EQ(record.cal_temp, 10012);
    EXPECT_EQ(target_block(raw)[0], 0x1C);
}

TEST(CalibrationBlock, default_block_decodes_to_the_default_record) {
    EXPECT_EQ(decode_calibration_block(target_block(kDefaultRaw)), CalibrationRecord{});
}

// The shift lets an unsigned value carry negative offsets: raw / 1000 - 10 spans -10.0 at raw 0 to
// 55.535 at raw 65535.
TEST(CalibrationBlock, offsets_travel_shifted_by_ten_millimetres) {
    auto raw = kDefaultRaw;
    raw[11] = 10000;
    raw[12] = 0;
    const auto record = decode_calibration_block(target_block(raw));
    EXPECT_DOUBLE_EQ(record.offset_13, 0.0);
    EXPECT_DOUBLE_EQ(record.offset_24, -10.0);
    raw[12] = 65535;
    EXPECT_DOUBLE_EQ(decode_calibration_block(target_block(raw)).offset_24, 55.535);
}

TEST(CalibrationBlock, wrong_block_size_is_refused) {
    EXPECT_THROW(decode_calibration_block(B(27, 0)), std::invalid_argument);
    EXPECT_THROW(decode_calibration_block(B(29, 0)), std::invalid_argument);
}

// Coordinates and cal_temp are truncated, while factors and offsets are rounded with ties going to
// the even number. An offset is shifted first: (-9.9995 + 10) x 1000 = 0.5, which becomes 0.
TEST(CalibrationUpload, writes_cal_then_values_high_byte_first) {
    CalibrationRecord record;
    record.M1x = -100.129;       // truncated to 10012
    record.vx_13 = 1.0625;       // 1062.5 rounds to the even 1062
    record.vx_24 = 1.0635;       // 1063.5 rounds to the even 1064
    record.offset_13 = 0.0005;   // 10000.5 rounds to 10000
    record.offset_24 = -9.9995;  // 0.5 rounds to 0
    record.cal_temp = 175.9;     // truncated
    const auto writes = upload(record);
    ASSERT_EQ(writes.size(), 5u);
    EXPECT_EQ(writes[0], B{'w'});
    EXPECT_EQ(writes[1], B{'c'});
    EXPECT_EQ(writes[2], B{'a'});
    EXPECT_EQ(writes[3], B{'l'});
    ASSERT_EQ(writes[4].size(), 28u);
    EXPECT_EQ(writes[4][0], 0x27);
    EXPECT_EQ(writes[4][1], 0x1C);
    EXPECT_EQ(calibration_upload_values(record),
              (std::array<std::uint16_t, 14>{10012, 11479, 10012, 11521, 10012, 11479, 10012, 11521,
                                             34400, 1062, 1064, 10000, 0, 175}));
}

// The range check happens after 'w' has gone out but before 'c', so a refused record leaves the
// target with a single character and no values.
TEST(CalibrationUpload, value_out_of_range_fails_after_the_first_character) {
    struct Case {
        const char* name;
        CalibrationRecord record;
    };
    std::vector<Case> cases;
    // Changes one field of a default record, so a failure can be traced to that field.
    auto with = [](auto change) {
        CalibrationRecord r;
        change(r);
        return r;
    };
    cases.push_back({"offset 60 mm", with([](auto& r) { r.offset_13 = 60; })});
    // The magnitude of the shifted offset is what must fit: |-76 + 10| x 1000 = 66000 is above
    // 65535, whereas -75.535 would give exactly 65535.
    cases.push_back({"offset below -75.535 mm", with([](auto& r) { r.offset_24 = -76; })});
    cases.push_back({"negative cal_temp", with([](auto& r) { r.cal_temp = -1; })});
    cases.push_back({"coordinate beyond 655.35", with([](auto& r) { r.M3y = 655.36; })});
    cases.push_back({"speed not a number", with([](auto& r) { r.v = std::nan(""); })});
    cases.push_back({"infinite factor", with([](auto& r) { r.vx_13 = INFINITY; })});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<B> writes;
        EXPECT_THROW(
            write_calibration_upload(c.record, [&](const Bytes& b) { writes.push_back(b); }),
            CalibrationRangeError);
        EXPECT_EQ(writes, std::vector<B>{B{'w'}});
    }
}

// Signs are dropped on upload, so -655.35 fits as 65535. cal_temp is truncated before its range is
// judged, which is why -0.5 passes and -1 does not.
TEST(CalibrationUpload, edges_of_the_range_still_fit) {
    CalibrationRecord record;
    record.M1x = -655.35;
    record.cal_temp = -0.5;    // truncates to 0
    record.offset_13 = -10;    // raw 0
    record.offset_24 = -10.5;  // |1000 * -0.5| = 500
    const auto raw = calibration_upload_values(record);
    EXPECT_EQ(raw[0], 65535);
    EXPECT_EQ(raw[11], 0);
    EXPECT_EQ(raw[12], 500);
    EXPECT_EQ(raw[13], 0);
}

// The target's reply, decoded and uploaded unchanged, must come back byte for byte, even
// where 100 x value is just below an integer in binary (300.03 -> 30002.999...).
TEST(CalibrationUpload, every_raw_value_survives_a_read_and_an_upload) {
    int mismatches = 0;
    // A 32-bit counter is needed: a 16-bit one would wrap from 65535 to 0 and the loop would not
    // end.
    for (std::uint32_t r = 0; r <= 65535; ++r) {
        std::array<std::uint16_t, 14> raw;
        raw.fill(static_cast<std::uint16_t>(r));
        const auto values = calibration_upload_values(decode_calibration_block(target_block(raw)));
        if (values != raw) {
            ADD_FAILURE() << "raw " << r << " came back as " << values[0] << ", " << values[8]
                          << ", " << values[11];
            // Stops at the sixth mismatch, so that a broken scale doesn't flood the log with
            // thousands of failures.
            if (++mismatches > 5) break;
        }
    }
}

TEST(CalibrationUpload, every_speed_from_300_to_360_survives_a_read_and_an_upload) {
    for (std::uint16_t r = 30000; r <= 36000; ++r) {
        auto raw = kDefaultRaw;
        raw[8] = r;
        const auto writes = upload(decode_calibration_block(target_block(raw)));
        ASSERT_EQ(writes.size(), 5u);
        // v is value 8, so it fills bytes 16 and 17; 34400 = 0x8660 gives 0x86, then 0x60.
        ASSERT_EQ(writes[4][16], r >> 8) << r;
        ASSERT_EQ(writes[4][17], r & 0xFF) << r;
    }
}

// Plain truncation of the binary product would lose a unit: 0.29 x 100 is slightly below 29 in a
// double and would be sent as 28. Digits that were really typed are still cut, so 1.005 gives 100.
TEST(CalibrationUpload, typed_decimal_values_truncate_on_their_decimal_digits) {
    struct Case {
        double value;
        std::uint16_t raw;
    };
    for (const Case& c : {Case{300.03, 30003}, Case{-100.129, 10012}, Case{100.12999, 10012},
                          Case{0.29, 29}, Case{-0.57, 57}, Case{1.005, 100}, Case{344, 34400}}) {
        CalibrationRecord record;
        record.v = c.value;
        EXPECT_EQ(calibration_upload_values(record)[8], c.raw) << c.value;
    }
}

}  // namespace
}  // namespace halvik
