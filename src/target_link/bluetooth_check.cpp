/*
 * Drives the Bluetooth module through one exchange on the serial port: enter command mode, read
 * the settings text, change the power if needed, leave command mode. Replies are collected by
 * counting the waiting bytes every 0.1 s and reading once enough are there, so the caller is held
 * for the whole exchange. The result is an enum that bluetooth_check_message turns into text
 * separately, which keeps the exchange free of any window.
 */
#include "target_link/bluetooth_check.h"

#include "core/console.h"
#include "protocol/commands.h"

namespace halvik {
namespace {

constexpr double kCheckInterval = 0.1;
constexpr std::size_t kCommandModeReplySize = 5;
constexpr std::size_t kSettingsReplyMinimum = 141;  // more than 140 bytes
constexpr std::size_t kPowerReplyMinimum = 5;       // more than 4 bytes
constexpr const char* kPowerField = "TX Power=";

std::string as_text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Checks every 0.1 s until at least `minimum` bytes wait, using up `budget`; the count seen,
// or none when the budget ran out.
std::optional<std::size_t> wait_for_bytes(SerialPort& port, Clock& clock, std::size_t minimum,
                                          int& budget) {
    // The budget belongs to the caller and goes down by one per check, so several calls can share
    // one limit. A call that finds enough bytes at its first check costs one and does not pause.
    while (budget > 0) {
        --budget;
        const std::size_t waiting = port.bytes_waiting();
        if (waiting >= minimum) {
            return waiting;
        }
        clock.pause(kCheckInterval);
    }
    return std::nullopt;
}

bool enter_command_mode(SerialPort& port, Clock& clock) {
    // Bytes left from earlier traffic would spoil the exact count of 5 below.
    port.reset_input_buffer();
    port.send(bluetooth_enter_command());
    for (int i = 0; i < kCommandModeChecks; ++i) {
        if (port.bytes_waiting() == kCommandModeReplySize) {
            return as_text(port.read(kCommandModeReplySize)).starts_with("CMD");
        }
        clock.pause(kCheckInterval);
    }
    return false;
}

// The exchange after command mode was entered; the caller leaves command mode afterwards.
BluetoothCheckResult read_and_set_power(SerialPort& port, Clock& clock) {
    port.send(bluetooth_settings_command());
    int budget = kBluetoothReplyChecks;
    const auto counted = wait_for_bytes(port, clock, kSettingsReplyMinimum, budget);
    if (!counted) {
        console::line("Bluetooth settings did not arrive");
        return BluetoothCheckResult::FAILED;
    }
    clock.pause(kCheckInterval);
    // Only the bytes counted before the pause are read. Later ones stay buffered, and the loop
    // that looks for "AOK" reads past them.
    const std::string settings = as_text(port.read(*counted));
    const auto at = settings.find(kPowerField);
    // Takes the two characters after the field name: "TX Power=10" gives "10". A missing field
    // gives an empty text, which is not "10", so the power is set in that case too.
    const std::string power =
        at == std::string::npos ? "" : settings.substr(at + std::string(kPowerField).size(), 2);
    console::printf("Bluetooth power setting: %s", power.c_str());
    if (power == "10") {
        return BluetoothCheckResult::SETTINGS_OK;
    }

    port.send(bluetooth_set_power_command());
    // A fresh budget, since the settings wait has used part of the first one. The loop shares it
    // over all its waits, so replies without "AOK" cannot prolong it endlessly.
    budget = kBluetoothReplyChecks;
    while (const auto waiting = wait_for_bytes(port, clock, kPowerReplyMinimum, budget)) {
        if (as_text(port.read(*waiting)).find("AOK") != std::string::npos) {
            return BluetoothCheckResult::POWER_CHANGED;
        }
        clock.pause(kCheckInterval);
    }
    console::line("Bluetooth power change was not confirmed");
    return BluetoothCheckResult::FAILED;
}

}  // namespace

BluetoothCheckResult check_bluetooth(SerialPort& port, Clock& clock) {
    if (!enter_command_mode(port, clock)) {
        console::line("reading settings failed, returning");
        return BluetoothCheckResult::NO_COMMAND_MODE;
    }
    const BluetoothCheckResult result = read_and_set_power(port, clock);
    // Sent after a failed exchange as well, because the module is in command mode by then.
    port.send(bluetooth_leave_command());
    return result;
}

std::optional<std::string> bluetooth_check_message(BluetoothCheckResult result) {
    switch (result) {
        case BluetoothCheckResult::SETTINGS_OK:
            return "Bluetooth settings were OK !";
        case BluetoothCheckResult::POWER_CHANGED:
            return "Bluetooth power level changed to 16dBm !";
        case BluetoothCheckResult::FAILED:
            return "Failed checking Bluetooth";
        case BluetoothCheckResult::NO_COMMAND_MODE:
            break;
    }
    return std::nullopt;
}

}  // namespace halvik
