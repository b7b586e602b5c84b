#pragma once
// The station's commands to a target. Each builder returns one Bytes, sent as one write, so a
// command and its parameter byte stay together.

#include <cstdint>
#include <optional>
#include <stdexcept>

#include "core/serial_port.h"

namespace halvik {

// A single-byte parameter outside 0..255, or a band advance outside 0..9.
class CommandParameterError : public std::out_of_range {
  public:
    using std::out_of_range::out_of_range;
};

Bytes query_command();             // "q": is a target on this port? (reply "1")
Bytes acknowledge_command();       // "e": the station has taken the pending frame
Bytes read_calibration_command();  // "c": reply is the 28-byte calibration block
Bytes version_command();           // "g": reply is 2 bytes, low byte first
Bytes blink_command();             // "a"
Bytes diagnostic_command();        // "d": the target starts sending diagnostic records
Bytes reset_command();             // "f": the target restarts (back after about 8 s)
Bytes window_open_command();       // "x": a shooting window has opened
Bytes random_shot_command();       // "r": a random test shot (debug)

Bytes light_command(int brightness);           // "b" + 0..255
Bytes detection_threshold_command(int level);  // "k" + 0..255 (versions 6 and up)
Bytes timer_program_command(int program);      // "l" + 0..255 (0 stops the program)

// The band advance digit after a shot; version 0 never gets more than "7".
Bytes band_advance_command(int amount, std::uint16_t fw_version);
// One manual feed: "9" for versions above 1, "7" for version 0, nothing for version 1.
std::optional<Bytes> manual_feed_command(std::uint16_t fw_version);

// The Bluetooth module's command mode.
Bytes bluetooth_enter_command();      // "$$$" (reply begins with "CMD")
Bytes bluetooth_settings_command();   // "O\n" (reply holds "TX Power=")
Bytes bluetooth_set_power_command();  // "SY,0010\n" (reply holds "AOK")
Bytes bluetooth_leave_command();      // "---\n"

}  // namespace halvik
