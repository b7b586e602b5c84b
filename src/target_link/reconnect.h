#pragma once
// Reopening the target's port after a serial error, and showing the link's loss.

#include "target_link/tick_context.h"

namespace halvik {

// Without calibration, the whole connection procedure. Otherwise the port named port_name is
// opened again in place of the old handle; success shows "Connected" in the main window,
// hides the connection-loss sign and clears the slip count. Failure leaves no handle at index
// 0 (the next poll tries again) and is told on the console once per loss.
void reconnect(PollTick& tick);

// The loss, shown at once: "No Target" on red in the main window, the "Connection lost" sign
// in the open shooting window.
void show_connection_lost(MainWindow& mw);

// A calibrated target whose port has gone since the last successful reopen.
bool link_lost(const MainWindow& mw);

}  // namespace halvik
