#pragma once
// Reopening the target's port after a serial error.

#include "target_link/tick_context.h"

namespace halvik {

// Without calibration, the whole connection procedure. Otherwise the port named port_name is
// opened again in place of the old handle; success hides the connection-loss display and
// clears the slip count, failure shows nothing (the next serial error tries again).
void reconnect(PollTick& tick);

}  // namespace halvik
