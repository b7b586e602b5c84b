#pragma once
// How the poll tick schedules its next run. The application implements it with a single-shot
// timer; tests record what was scheduled.

#include <functional>

namespace halvik {

// The tick period, measured from the end of one run to the start of the next.
inline constexpr int kTickPeriodMs = 200;

class TickScheduler {
  public:
    virtual ~TickScheduler() = default;
    // Runs the tick once after delay_ms, replacing any run already pending.
    virtual void schedule_tick(int delay_ms) = 0;
    // Drops the pending run, if any (a manual reconnection starts its own chain).
    virtual void cancel_tick() = 0;
};

// The scheduler of the station's own tick chain, built by the program's entry and handed to the
// station, which binds the run once it exists and asks whether a run is pending.
class StationTickScheduler : public TickScheduler {
  public:
    // The run called once per scheduled tick, replacing any bound before.
    virtual void bind(std::function<void()> run) = 0;
    virtual bool pending() const = 0;
};

}  // namespace halvik
