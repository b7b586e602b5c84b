#pragma once
// The intake pass between ticks: when the port reports bytes, a frame is taken at once instead
// of waiting up to 200 ms for the next tick. The tick keeps its period and its order. The pass
// runs only between ticks of a running chain: never inside a tick or another pass (their pauses
// run the event loop, which delivers the port's report), never while the ticks are held for a
// maintenance exchange that reads the target's replies itself, never in the diagnostics or
// during a manual reconnection. A frame it leaves is taken by the tick.

#include <functional>

#include "target_link/tick_context.h"

namespace halvik {

class ArrivalIntake {
  public:
    // ticks_pending: whether the next tick is scheduled, so the chain runs and is not held.
    ArrivalIntake(PollTick& tick, std::function<bool()> ticks_pending);

    // One run of the tick, marked as running for the passes it meets. A tick that falls due
    // inside a pass runs as soon as the pass ends.
    void run_tick();
    // The port has reported bytes: the frame poll, when nothing else is running.
    void bytes_arrived();

    bool busy() const { return busy_; }

  private:
    bool may_run() const;

    PollTick& tick_;
    std::function<bool()> ticks_pending_;
    bool busy_ = false;  // a tick or a pass is running, its pipeline included
    bool tick_deferred_ = false;
};

}  // namespace halvik
