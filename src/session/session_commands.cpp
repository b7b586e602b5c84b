// The target commands that belong to a session: detection threshold, paper feed, light, the
// debug random shot, and the clock reset.

#include <cmath>

#include "core/clock.h"
#include "core/console.h"
#include "core/main_window.h"
#include "protocol/commands.h"
#include "session/session.h"

namespace halvik {

// A missing port is reported and the command dropped. Nothing is caught here, so whatever the
// port's send throws passes on to the caller.
void Session::send_to_port(std::size_t index, const Bytes& bytes) {
    MainWindow& mw = main();
    SerialPort* port = mw.target.port(index);
    if (port == nullptr) {
        console::line("No target port, command not sent");
        return;
    }
    port->send(bytes);
}

void Session::set_target_treshold(int treshold) {
    const Bytes command = detection_threshold_command(treshold);  // checks 0..255 first
    current_treshold = treshold;
    if (main().target.fw_version < 6) {
        console::line("not supported in old targets");
        return;
    }
    send_to_port(0, command);
    main().target.target_threshold = treshold;
}

void Session::move_paper_auto() {
    const MainWindow& mw = main();
    const int amount = mw.settings.band_move_airpistol;
    // Port 0 is forced for firmware 0 with an amount above 7: there 8 goes to port 0, while 7 goes
    // to the port of the latest shot.
    const std::size_t port =
        mw.target.fw_version == 0 && amount > 7 ? 0 : static_cast<std::size_t>(latest_shot_port);
    send_to_port(port, band_advance_command(amount, mw.target.fw_version));
}

void Session::move_paper_manual() {
    // The builder may give no command for a firmware version; then nothing is sent and nothing is
    // reported.
    if (auto command = manual_feed_command(main().target.fw_version)) {
        send_to_port(0, *command);
    }
}

void Session::toggle_light() {
    Settings_data& settings = main().settings;
    if (settings.lights_on) {
        // Off is sent as brightness 0. settings.brightness stays as it was, so switching on again
        // brings back the same level.
        send_to_port(0, light_command(0));
        main().target.target_light = 0;
        settings.lights_on = false;
    } else {
        send_to_port(0, light_command(settings.brightness));
        main().target.target_light = settings.brightness;
        settings.lights_on = true;
    }
}

void Session::random_shot() {
    MainWindow& mw = main();
    try {
        if (!mw.target.has_port()) {
            // Thrown here so that a missing port and a failing send end alike: a console line and
            // a reopened serial link.
            throw SerialError("no target port");
        }
        mw.target.port()->send(random_shot_command());
    } catch (const SerialError&) {
        console::line("Connection error");
        parent.reopen_serial();
    }
}

void Session::reset_clock() {
    // Rounded down to a whole second: at 125.8 the start time becomes 125.
    parent.set_start_time(std::floor(parent.clock().now()));
}

}  // namespace halvik
