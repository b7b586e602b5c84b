#pragma once
// The poll tick: every 200 ms on the user-interface thread, in a fixed order, it consumes the
// pending command, runs the match phases and polls the target for a shot frame.

#include "target_link/tick_context.h"

namespace halvik {

// The program entry's first tick, 200 ms after start.
void start_ticks(PollTick& tick);

// One run of the tick. Ends without scheduling while a manual reconnection runs; otherwise
// always schedules the next run, whatever failed in between.
void check_serial(PollTick& tick);

}  // namespace halvik
