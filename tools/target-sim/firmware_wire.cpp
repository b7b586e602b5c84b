/*
 * Builds the byte sequences the target sends and converts calibrations between three forms: a
 * record in millimetres, 14 counts of 16 bits, and bytes. Outgoing numbers pass through
 * append_u16_low_first, while counts_from_upload reads the opposite byte order.
 * counts_from_calibration and calibration_from_counts share one index order, so a change to either
 * needs the same change in the other. The functions keep no state, and a value or a size that does
 * not fit is reported by an exception.
 */
#include "firmware_wire.h"

#include <cmath>
#include <limits>
#include <string>

namespace halvik::sim {
namespace {

enum class Rounding { TRUNCATE, HALF_EVEN };

// The counts of value x scale after adding shift. A typed value means its decimal digits, yet
// 100 x 300.03 is 30002.999... in binary: a product within a few units of its last place of a
// whole or a half count is taken for that count.
std::uint16_t counts_of(const char* field, double value, double scale, double shift,
                        Rounding rounding, bool negative_fails = false) {
    // Builds the exception without throwing it, so that both checks below report the field and its
    // value in the same words.
    const auto refuse = [&] {
        return CountRangeError(std::string("calibration value ") + field + " = " +
                               std::to_string(value) + " does not fit the upload");
    };
    // NaN has to be stopped here: every comparison with it is false, so it would pass the range
    // test at the end and reach the cast.
    if (!std::isfinite(value)) {
        throw refuse();
    }
    const double product = (value + shift) * scale;
    const double slack =
        8 * std::numeric_limits<double>::epsilon() * (std::fabs(value) + std::fabs(shift)) * scale;
    // The sign is dropped from here on; calibration_from_counts puts it back by the position of
    // the count.
    double magnitude = std::fabs(product);
    if (std::fabs(magnitude - std::round(magnitude)) <= slack) {
        magnitude = std::round(magnitude);
    }
    double count = std::floor(magnitude);
    if (rounding == Rounding::HALF_EVEN) {
        const double above = magnitude - count;
        if (std::fabs(above - 0.5) <= slack) {
            // An odd count goes up and an even one stays: a factor of 1.0005 gives 1000.5 and
            // becomes 1000, while 1.0015 gives 1001.5 and becomes 1002.
            count += std::fmod(count, 2.0);  // the even neighbour
        } else if (above > 0.5) {
            count += 1;
        }
    }
    // Tested after rounding and before the cast, which is undefined for a double beyond 16 bits.
    // With negative_fails, -0.4 still passes because it truncates to 0, but -1.2 is refused.
    if ((negative_fails && product < 0 && count != 0) || count > 65535) {
        throw refuse();
    }
    return static_cast<std::uint16_t>(count);
}

Bytes zeros(std::size_t count) {
    return Bytes(count, 0);
}

}  // namespace

void append_u16_low_first(Bytes& out, std::uint16_t value) {
    // 300 goes out as 44, then 1.
    out.push_back(static_cast<std::uint8_t>(value % 256));
    out.push_back(static_cast<std::uint8_t>(value / 256));
}

Bytes shot_frame_bytes(const std::array<std::uint16_t, 4>& captures, std::uint16_t temp_reading) {
    Bytes frame;
    for (auto capture : captures) {
        append_u16_low_first(frame, capture);
    }
    append_u16_low_first(frame, temp_reading);
    return frame;
}

Bytes late_shot_bytes() {
    return zeros(10);
}

Bytes ghost_frame_bytes(std::uint16_t temp_reading) {
    Bytes frame = zeros(8);
    append_u16_low_first(frame, temp_reading);
    return frame;
}

Bytes diagnostic_record_bytes(const std::array<std::uint8_t, 4>& mic_status,
                              std::uint16_t temp_reading) {
    Bytes record(mic_status.begin(), mic_status.end());
    append_u16_low_first(record, temp_reading);
    return record;
}

Bytes version_reply_bytes(std::uint16_t version) {
    Bytes reply;
    append_u16_low_first(reply, version);
    return reply;
}

Bytes calibration_block_bytes(const CalibrationCounts& counts) {
    Bytes block;
    for (auto count : counts) {
        append_u16_low_first(block, count);
    }
    return block;
}

CalibrationCounts counts_from_upload(std::span<const std::uint8_t> data) {
    // The loop below indexes up to byte 27 without a check of its own, so the size must be exact.
    if (data.size() != kUploadDataSize) {
        throw std::invalid_argument("an upload carries 28 data bytes, got " +
                                    std::to_string(data.size()));
    }
    CalibrationCounts counts{};
    for (std::size_t i = 0; i < counts.size(); ++i) {
        // High byte first: the bytes 1, 44 give 300. The product is computed as int, so 255, 255
        // reaches 65535 without wrapping.
        counts[i] = static_cast<std::uint16_t>(data[2 * i] * 256 + data[2 * i + 1]);
    }
    return counts;
}

CalibrationRecord calibration_from_counts(const CalibrationCounts& counts) {
    const auto hundredths = [&](std::size_t i) { return counts[i] / 100.0; };
    const auto thousandths = [&](std::size_t i) { return counts[i] / 1000.0; };
    CalibrationRecord cal;
    cal.M1x = -hundredths(0);  // lower left
    cal.M1y = -hundredths(1);
    cal.M2x = +hundredths(2);  // lower right
    cal.M2y = -hundredths(3);
    cal.M3x = +hundredths(4);  // upper right
    cal.M3y = +hundredths(5);
    cal.M4x = -hundredths(6);  // upper left
    cal.M4y = +hundredths(7);
    cal.v = hundredths(8);
    cal.vx_13 = thousandths(9);
    cal.vx_24 = thousandths(10);
    // Undoes the shift that keeps small negative offsets representable: -0.25 is stored as 9750
    // and 9750 / 1000 - 10 gives -0.25 again.
    cal.offset_13 = thousandths(11) - 10;
    cal.offset_24 = thousandths(12) - 10;
    cal.cal_temp = counts[13];
    return cal;
}

CalibrationCounts counts_from_calibration(const CalibrationRecord& r) {
    const auto position = [](const char* field, double value) {
        return counts_of(field, value, 100, 0, Rounding::TRUNCATE);
    };
    const auto factor = [](const char* field, double value) {
        return counts_of(field, value, 1000, 0, Rounding::HALF_EVEN);
    };
    const auto offset = [](const char* field, double value) {
        return counts_of(field, value, 1000, 10, Rounding::HALF_EVEN);
    };
    // The list is evaluated from left to right, so with several unfit values the exception names
    // the first one in this order.
    return {position("M1x", r.M1x),
            position("M1y", r.M1y),
            position("M2x", r.M2x),
            position("M2y", r.M2y),
            position("M3x", r.M3x),
            position("M3y", r.M3y),
            position("M4x", r.M4x),
            position("M4y", r.M4y),
            position("v", r.v),
            factor("vx_13", r.vx_13),
            factor("vx_24", r.vx_24),
            offset("offset_13", r.offset_13),
            offset("offset_24", r.offset_24),
            counts_of("cal_temp", r.cal_temp, 1, 0, Rounding::TRUNCATE, /*negative_fails=*/true)};
}

}  // namespace halvik::sim
