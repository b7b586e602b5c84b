/*
 * Repeats the window, light and threshold commands to the target on port 0. Without a shooting
 * window or a port it does nothing, and a standard exception on the way ends the sequence with a
 * console line.
 */
#include "target_link/rearm_target.h"

#include <algorithm>
#include <exception>

#include "core/console.h"
#include "protocol/commands.h"

namespace halvik {

namespace {

// Versions below this take no detection-threshold command.
constexpr std::uint16_t kFirstVersionWithThreshold = 6;

}  // namespace

void rearm_target(MainWindow& mw) {
    if (mw.practise_window == nullptr || !mw.target.has_port()) return;
    SerialPort& port = *mw.target.port();
    try {
        port.send(window_open_command());
        // Input received up to here is dropped.
        port.reset_input_buffer();
        // A negative target_light means no value is set; the brightness setting then stands in,
        // limited to 0..255, so 300 is sent as 255.
        const int light = mw.target.target_light >= 0 ? mw.target.target_light.load()
                                                      : std::clamp(mw.settings.brightness, 0, 255);
        port.send(light_command(light));
        // A negative threshold is not sent.
        if (mw.target.target_threshold >= 0 && mw.target.fw_version >= kFirstVersionWithThreshold) {
            port.send(detection_threshold_command(mw.target.target_threshold));
        }
        console::line("Target re-armed: window open, light and threshold sent again");
    } catch (const std::exception& e) {
        console::printf("Re-arming the target failed: %s", e.what());
    }
}

}  // namespace halvik
