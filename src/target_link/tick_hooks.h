#pragma once
// What the poll tick calls out to besides the port: the connection procedure, the diagnostics
// window's refresh and the match phases. Each is an interface so that the tick can be tested
// with recording fakes.

namespace halvik {

// The connection procedure of port discovery.
class ConnectionProcedure {
  public:
    virtual ~ConnectionProcedure() = default;
    // Last port, else a search; then version and calibration when not calibrated. May throw.
    virtual void open_serial() = 0;
    // The same, with its errors shown in the main window instead of thrown.
    virtual void try_open_serial() = 0;
};

// The diagnostics window, refreshed by every tick while it is open.
class DiagnosticsRefresh {
  public:
    virtual ~DiagnosticsRefresh() = default;
    virtual void refresh() = 0;
};

// The match-phase work of the tick: remote and standalone phases, their clocks, the load timer.
// Runs after the general commands and before the frame poll.
class MatchPhases {
  public:
    virtual ~MatchPhases() = default;
    virtual void run_phases() = 0;
};

}  // namespace halvik
