#pragma once
// The calibration block in both directions. The target sends 14 unsigned 16-bit values, low
// byte first, carrying magnitudes only (the signs of the microphone coordinates follow from
// their quadrants). The station uploads "w", "c", "a", "l" and then 14 values high byte first.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>

#include "core/models.h"
#include "core/serial_port.h"

namespace halvik {

inline constexpr std::size_t kCalibrationBlockSize = 28;

// A value of the record does not fit in the upload's 0..65535.
class CalibrationRangeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Decodes the 28-byte reply to "c"; throws std::invalid_argument for any other size.
CalibrationRecord decode_calibration_block(std::span<const std::uint8_t> bytes);

// The 14 raw values the upload carries, in record order; throws CalibrationRangeError.
std::array<std::uint16_t, CalibrationRecord::kCount> calibration_upload_values(
    const CalibrationRecord& record);

// Sends the upload as a sequence of writes: "w", then "c", "a", "l" and the 28 data bytes.
// A value out of range throws CalibrationRangeError after "w" has been written.
using ByteWriter = std::function<void(const Bytes&)>;
void write_calibration_upload(const CalibrationRecord& record, const ByteWriter& write);

}  // namespace halvik
