#pragma once
// The Bluetooth module's transmit-power check: the module is put into command mode, its
// settings are read, and a power other than 16 dBm ("10" in hexadecimal) is set to 16 dBm.

#include <optional>
#include <string>

#include "core/clock.h"
#include "core/serial_port.h"

namespace halvik {

enum class BluetoothCheckResult {
    NO_COMMAND_MODE,  // the module did not answer "CMD": nothing is shown
    SETTINGS_OK,      // the power already read "10"
    POWER_CHANGED,    // the module confirmed the new power with "AOK"
    FAILED,           // one of the two waits ran out
};

// How long the module may take to answer "$$$" with its 5 bytes ("CMD\r\n"): 50 checks 0.1 s
// apart. Without a bound a module that never answers would hold the station for good.
inline constexpr int kCommandModeChecks = 50;
// The settings and the power change are each waited for at most this many checks, 0.1 s apart.
inline constexpr int kBluetoothReplyChecks = 20000;

// Runs the command-mode exchange on an open port, comparing the replies as text.
BluetoothCheckResult check_bluetooth(SerialPort& port, Clock& clock);

// What the settings window shows for a result (title "Bluetooth check"); none for
// NO_COMMAND_MODE.
std::optional<std::string> bluetooth_check_message(BluetoothCheckResult result);

}  // namespace halvik
