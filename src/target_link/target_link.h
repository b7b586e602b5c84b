#pragma once
// What the connection procedures and the calibration exchange work on: the main window's
// shared fields, the port factory, the clock and the lister of candidate ports. Production
// binds the Qt port, the Qt clock and serial_ports; tests bind fakes or a pseudo-terminal.

#include <functional>

#include "core/clock.h"
#include "core/main_window.h"
#include "core/serial_port.h"
#include "target_link/serial_ports.h"

namespace halvik {

struct TargetLink {
    MainWindow& mw;
    SerialPortFactory& factory;
    Clock& clock;
    PortLister list_ports;
    // Asked when no target answered: does the user lack the group that opens serial ports?
    // Empty: never (tests that do not care).
    std::function<bool()> serial_group_missing = nullptr;

    // How deep the calibration read has restarted the connection procedure, and how deep the
    // fallback has gone; both bound what would otherwise repeat without end.
    int calibration_retry_depth = 0;
    int fallback_depth = 0;
    bool serial_advice_shown = false;
};

}  // namespace halvik
