/*
 * Converts calibration values between the target's raw 16-bit counts and the record's signed
 * decimals. Decoding applies sign, scale and offset by index; uploading goes through raw_value,
 * which undoes them on the decimal text of each value. Both directions depend on the same index
 * order, so a change to one index range must be made in the other too.
 */
#include "protocol/calibration_block.h"

#include <string>

#include "protocol/decimal_scaling.h"
#include "protocol/wire_numbers.h"

namespace halvik {
namespace {

// Sign of each microphone coordinate by its quadrant: 1 lower left, 2 lower right,
// 3 upper right, 4 upper left.
constexpr std::array<double, 8> kCoordinateSigns = {-1, -1, +1, -1, +1, +1, -1, +1};

constexpr const char* kFieldNames[CalibrationRecord::kCount] = {
    "M1x", "M1y", "M2x",   "M2y",   "M3x",       "M3y",       "M4x",
    "M4y", "v",   "vx_13", "vx_24", "offset_13", "offset_24", "cal_temp"};

std::optional<std::uint64_t> raw_value(std::size_t index, double value) {
    if (index <= 8) {
        return scale_decimal(value, 2, 0, Rounding::TRUNCATE);
    }
    if (index <= 10) {
        return scale_decimal(value, 3, 0, Rounding::HALF_EVEN);
    }
    if (index <= 12) {
        // Undoes r / 1000 - 10: 0.25 gives 250 + 10000 = 10250. Subtracting 10 while decoding can
        // leave binary noise in the last digits, which rounding absorbs and truncation could turn
        // into a lost count.
        return scale_decimal(value, 3, 10'000, Rounding::HALF_EVEN);
    }
    return scale_decimal(value, 0, 0, Rounding::TRUNCATE, /*negative_fails=*/true);
}

}  // namespace

CalibrationRecord decode_calibration_block(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kCalibrationBlockSize) {
        throw std::invalid_argument("a calibration block has 28 bytes, got " +
                                    std::to_string(bytes.size()));
    }
    std::array<double, CalibrationRecord::kCount> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double r = read_u16_le(bytes, 2 * i);
        if (i < 8) {
            values[i] = kCoordinateSigns[i] * r / 100;
        } else if (i == 8) {
            values[i] = r / 100;
        } else if (i <= 10) {
            values[i] = r / 1000;
        } else if (i <= 12) {
            values[i] = r / 1000 - 10;
        } else {
            values[i] = r;
        }
    }
    return CalibrationRecord::from_values(values);
}

std::array<std::uint16_t, CalibrationRecord::kCount> calibration_upload_values(
    const CalibrationRecord& record) {
    const auto values = record.values();
    std::array<std::uint16_t, CalibrationRecord::kCount> raw{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto r = raw_value(i, values[i]);
        if (!r) {
            throw CalibrationRangeError(std::string("calibration value ") + kFieldNames[i] + " = " +
                                        std::to_string(values[i]) + " does not fit the upload");
        }
        raw[i] = static_cast<std::uint16_t>(*r);
    }
    return raw;
}

void write_calibration_upload(const CalibrationRecord& record, const ByteWriter& write) {
    write(Bytes{'w'});
    // Converted before "c" goes out, so a value out of range stops the upload with no data sent.
    const auto raw = calibration_upload_values(record);
    write(Bytes{'c'});
    write(Bytes{'a'});
    write(Bytes{'l'});
    Bytes data;
    data.reserve(kCalibrationBlockSize);
    for (std::uint16_t r : raw) {
        // High byte first, the reverse of decoding: 30003 is 0x7533 and goes out as 0x75, 0x33.
        data.push_back(static_cast<std::uint8_t>(r >> 8));
        data.push_back(static_cast<std::uint8_t>(r & 0xFF));
    }
    write(data);
}

}  // namespace halvik
