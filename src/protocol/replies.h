#pragma once
// Replies a target sends on request: the firmware version and the diagnostic status records.

#include <array>
#include <cstdint>
#include <span>

namespace halvik {

// The reply to "g" is exactly 2 bytes; anything else waiting (fewer, or more because other
// bytes arrived with it) is no reply, and a target that does not reply has version 0.
inline constexpr std::size_t kVersionReplySize = 2;
bool is_version_reply(std::size_t bytes_waiting);
std::uint16_t decode_version_reply(std::span<const std::uint8_t> bytes);  // 0 unless 2 bytes

// After "d" the target sends 6-byte records: four microphone status bytes (non-zero: on) and
// the temperature reading, low byte first.
inline constexpr std::size_t kDiagnosticRecordSize = 6;
struct DiagnosticRecord {
    std::array<std::uint8_t, 4> mic_status{};
    std::uint16_t temp = 0;
    bool mic_on(int microphone) const { return mic_status.at(microphone - 1) != 0; }  // 1..4
    bool operator==(const DiagnosticRecord&) const = default;
};
// Throws std::invalid_argument for any size but 6.
DiagnosticRecord decode_diagnostic_record(std::span<const std::uint8_t> bytes);

}  // namespace halvik
