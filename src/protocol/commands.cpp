/*
 * Builds the byte sequences for the target and its Bluetooth module without sending anything.
 * Fixed commands are plain text, while commands with a parameter are range-checked first and throw
 * rather than wrap. The band advance and manual feed also depend on the firmware version.
 */
#include "protocol/commands.h"

#include <string>
#include <string_view>

namespace halvik {
namespace {

Bytes text(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// The parameter travels as one raw byte, not as digits: 200 becomes 0xC8. Without the check the
// cast would wrap, and 256 would be sent as 0.
Bytes with_byte(char command, int parameter, const char* what) {
    if (parameter < 0 || parameter > 255) {
        throw CommandParameterError(std::string(what) + " must be 0..255, got " +
                                    std::to_string(parameter));
    }
    return Bytes{static_cast<std::uint8_t>(command), static_cast<std::uint8_t>(parameter)};
}

}  // namespace

Bytes query_command() {
    return text("q");
}
Bytes acknowledge_command() {
    return text("e");
}
Bytes read_calibration_command() {
    return text("c");
}
Bytes version_command() {
    return text("g");
}
Bytes blink_command() {
    return text("a");
}
Bytes diagnostic_command() {
    return text("d");
}
Bytes reset_command() {
    return text("f");
}
Bytes window_open_command() {
    return text("x");
}
Bytes random_shot_command() {
    return text("r");
}

Bytes light_command(int brightness) {
    return with_byte('b', brightness, "light level");
}
Bytes detection_threshold_command(int level) {
    return with_byte('k', level, "detection threshold");
}
Bytes timer_program_command(int program) {
    return with_byte('l', program, "timer program");
}

// The range check comes before the version 0 cap, so 10 throws for every version, while 9 on
// version 0 becomes 7. The result is the ASCII digit: 5 is sent as 0x35.
Bytes band_advance_command(int amount, std::uint16_t fw_version) {
    if (amount < 0 || amount > 9) {
        throw CommandParameterError("band advance must be a single digit, got " +
                                    std::to_string(amount));
    }
    if (fw_version == 0 && amount > 7) {
        amount = 7;
    }
    return Bytes{static_cast<std::uint8_t>('0' + amount)};
}

// The caller must test the result, because version 1 yields no bytes to write.
std::optional<Bytes> manual_feed_command(std::uint16_t fw_version) {
    if (fw_version == 1) {
        return std::nullopt;
    }
    return fw_version == 0 ? text("7") : text("9");
}

Bytes bluetooth_enter_command() {
    return text("$$$");
}
Bytes bluetooth_settings_command() {
    return text("O\n");
}
Bytes bluetooth_set_power_command() {
    return text("SY,0010\n");
}
Bytes bluetooth_leave_command() {
    return text("---\n");
}

}  // namespace halvik
