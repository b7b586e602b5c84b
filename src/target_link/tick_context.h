#pragma once
// Everything one run of the poll tick works on.

#include <functional>

#include "core/clock.h"
#include "core/main_window.h"
#include "core/serial_port.h"
#include "protocol/shot_frame.h"
#include "target_link/tick_hooks.h"
#include "target_link/tick_scheduler.h"

namespace halvik {

// Hands one decoded frame of a target to the acceptance pipeline.
using ShotHandler = std::function<void(const ShotFrame& frame, int target)>;

struct PollTick {
    MainWindow& mw;
    SerialPortFactory& factory;  // reopens the port after a serial error
    Clock& clock;
    TickScheduler& scheduler;
    ConnectionProcedure& connection;
    DiagnosticsRefresh* diagnostics = nullptr;  // set while the diagnostics window is open
    MatchPhases* match_phases = nullptr;        // set once the match phases are built
    // when_shot unless replaced.
    ShotHandler shot_handler;
};

}  // namespace halvik
