#pragma once
// The bytes the virtual target puts on the wire and takes off it, written for the target's
// side alone: the station's codec is the code under test and is never used here, so that a
// fault in it cannot be mirrored by the target and pass unseen.
//
// Every number the target sends is unsigned 16-bit, low byte first; the calibration upload it
// receives is the one block that comes high byte first.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "core/models.h"
#include "core/serial_port.h"

namespace halvik::sim {

// The 14 counts the firmware keeps for its calibration, in the order M1x M1y M2x M2y M3x M3y
// M4x M4y v vx_13 vx_24 offset_13 offset_24 cal_temp.
inline constexpr std::size_t kCalibrationCounts = 14;
using CalibrationCounts = std::array<std::uint16_t, kCalibrationCounts>;
inline constexpr std::size_t kUploadDataSize = 2 * kCalibrationCounts;

// What the target answers to "q".
inline constexpr std::uint8_t kProbeAnswer = '1';

void append_u16_low_first(Bytes& out, std::uint16_t value);

// A shot: the four captures (microphones 1 to 4), then the temperature reading.
Bytes shot_frame_bytes(const std::array<std::uint16_t, 4>& captures, std::uint16_t temp_reading);
// A shot that came too late: ten zero bytes.
Bytes late_shot_bytes();
// A frame without a shot: four zero captures and the temperature reading.
Bytes ghost_frame_bytes(std::uint16_t temp_reading);
// The record sent every period after "d": four status bytes, then the temperature reading.
Bytes diagnostic_record_bytes(const std::array<std::uint8_t, 4>& mic_status,
                              std::uint16_t temp_reading);
// The reply to "g".
Bytes version_reply_bytes(std::uint16_t version);
// The reply to "c": the 14 counts, 28 bytes.
Bytes calibration_block_bytes(const CalibrationCounts& counts);
// The 28 data bytes of an upload after "w", "c", "a", "l"; throws std::invalid_argument for any
// other size.
CalibrationCounts counts_from_upload(std::span<const std::uint8_t> data);

// A value the upload could not carry (outside 0..65535, or not a number).
class CountRangeError : public std::out_of_range {
  public:
    using std::out_of_range::out_of_range;
};

// What a calibration means: coordinates in hundredths of a millimetre with the sign of the
// microphone's quadrant, v in hundredths, vx in thousandths, offsets in thousandths shifted
// by 10 mm, cal_temp as it is.
CalibrationRecord calibration_from_counts(const CalibrationCounts& counts);
// The counts an upload of the record carries: magnitudes, coordinates and v truncated, vx and
// offsets rounded halves to even, cal_temp truncated; throws CountRangeError.
CalibrationCounts counts_from_calibration(const CalibrationRecord& record);

}  // namespace halvik::sim
