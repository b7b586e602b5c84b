#include "target_link/port_discovery.h"

#include <algorithm>
#include <exception>

#include "core/console.h"
#include "protocol/commands.h"
#include "target_link/busy_target.h"
#include "target_link/calibration_exchange.h"
#include "target_link/last_port_file.h"
#include "target_link/serial_access.h"

namespace halvik {
namespace {

void show_message(MainWindow& mw, const std::string& text) {
    if (mw.view != nullptr) {
        mw.view->main_window_message(text);
    }
}

void show_connection(MainWindow& mw, const std::string& text, const Colour& colour) {
    if (mw.view != nullptr) {
        mw.view->set_info_label(text, colour);
    }
}

// The probe exchange on a freshly opened port: true when the target answers "1". A busy
// target keeps sending shot frames; the answer is taken only where it stands apart from them,
// and "q" is asked again when a frame landed on it.
// Fewer than for the other queries: a device that is no target but talks without pause costs
// a search 2 s for every attempt.
constexpr int kProbeAttempts = 3;

bool probe(SerialPort& port, Clock& clock) {
    clock.pause(2);
    port.reset_input_buffer();
    port.send(acknowledge_command());
    clock.pause(1);
    ReplyAmongFrames answer;
    for (int attempt = 1; attempt <= kProbeAttempts; ++attempt) {
        answer = query_among_frames(port, clock, query_command(), 1, ReplyWait{2, 0, 0});
        if (answer.outcome != ReplyOutcome::DISTURBED) break;
        console::printf("Shot frames disturbed the answer to the query (attempt %d of %d)", attempt,
                        kProbeAttempts);
    }
    if (answer.outcome != ReplyOutcome::ANSWERED) return false;
    // Readable text means a device that talks; a binary byte is not a target.
    if (answer.reply[0] > 0x7F) {
        throw SerialError("the answer is not text");
    }
    return answer.reply[0] == '1';
}

// A user who may not open the serial ports learns it in the window, not only on the console.
void advise_on_serial_access(TargetLink& link, bool target_found) {
    MainWindow& mw = link.mw;
    const bool missing = !target_found && link.serial_group_missing && link.serial_group_missing();
    if (missing == link.serial_advice_shown || mw.view == nullptr) {
        return;
    }
    link.serial_advice_shown = missing;
    if (missing) {
        console::printf("No permission for the serial ports: %s", kSerialGroupAdvice);
    }
    mw.view->show_serial_advice(missing ? std::string("No permission for the serial ports: ") +
                                              kSerialGroupAdvice
                                        : std::string());
}

}  // namespace

void close_target_ports(MainWindow& mw) {
    for (const auto& port : mw.target.ports()) {
        if (port) {
            try {
                port->close();
            } catch (const std::exception& e) {
                console::printf("closing %s failed: %s", port->name().c_str(), e.what());
            }
        }
    }
    mw.target.clear_ports();
}

bool try_open_spesific_port(TargetLink& link, const std::string& port_name) {
    MainWindow& mw = link.mw;
    show_message(mw, "Checking port " + port_name);
    close_target_ports(mw);
    std::shared_ptr<SerialPort> port;
    try {
        port = link.factory.open(port_name, PortSettings{});
        if (!probe(*port, link.clock)) {
            console::printf("No target on %s", port_name.c_str());
            port->close();
            link.clock.pause(1);
            return false;
        }
        mw.target.attach(port, port_name);
        mw.target.connection_status = true;
        try {
            write_last_port(mw.settings.data_dir(), port_name);
        } catch (const std::exception& e) {
            // The target is there all the same; only the next start searches longer.
            console::printf("Cannot save the last port: %s", e.what());
        }
        port->send(acknowledge_command());
        link.clock.pause(1);
        // The settings file may hold any integer; a light level must not cost the target.
        const int light = std::clamp(mw.settings.brightness, 0, 255);
        port->send(light_command(light));
        mw.target.target_light = light;
        link.clock.pause(1);
        console::printf("Target found on %s", port_name.c_str());
        return true;
    } catch (const std::exception& e) {
        console::printf("Probing %s failed: %s", port_name.c_str(), e.what());
        if (port) {
            // A port that answered but then failed is not a connection either.
            mw.target.forget(port);
            try {
                port->close();
            } catch (const std::exception&) {
                // Already reported; the port is being dropped.
            }
        }
        link.clock.pause(1);
        return false;
    }
}

bool open_serial_from_file(TargetLink& link) {
    const auto name = read_last_port(link.mw.settings.data_dir());
    if (!name) {
        console::line("No last port file");
        return false;
    }
    return try_open_spesific_port(link, *name);
}

bool open_new_port(TargetLink& link) {
    try {
        for (const auto& name : link.list_ports()) {
            link.clock.pause(1);
            if (try_open_spesific_port(link, name)) {
                return true;
            }
        }
    } catch (const std::exception& e) {
        console::printf("Port search failed: %s", e.what());
    }
    console::line("Exiting open new port with False");
    return false;
}

void open_serial(TargetLink& link) {
    MainWindow& mw = link.mw;
    close_target_ports(mw);
    if (!open_serial_from_file(link) && !open_new_port(link)) {
        mw.target.connection_status = false;  // no target answered: nothing is connected
        // Also behind an open window: the main window shows the true state when it returns.
        show_connection(mw, "No Target", "red");
        advise_on_serial_access(link, false);
        return;
    }
    advise_on_serial_access(link, true);
    if (mw.target.connection_status && !mw.settings.calibrated) {
        get_fw_version(link);
        get_cal(link);
        // The reads pause; a window may have changed the state meanwhile.
        if (mw.target.connection_status && mw.target.port_count() > 0) {
            show_connection(mw, "Connected", "green");
        }
    }
}

void try_open_serial(TargetLink& link) {
    try {
        open_serial(link);
    } catch (const std::exception& e) {
        console::printf("Connecting to the target failed: %s", e.what());
        show_connection(link.mw, "No target", "red");
    }
}

}  // namespace halvik
