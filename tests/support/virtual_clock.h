#pragma once
// A test clock: now() is virtual time, pause() advances it at once and runs every action
// scheduled up to the new time (bytes a fake port should receive "1 s later", a dropped link).

#include <functional>
#include <map>

#include "core/clock.h"

namespace halvik::testing {

class VirtualClock : public Clock {
  public:
    explicit VirtualClock(double start = 1000.0) : now_(start) {}

    double now() override { return now_; }
    // Advances time by seconds (negative counts as zero) and runs the actions now due.
    void pause(double seconds) override;

    // Runs action once virtual time reaches at (at once on the next pause or advance if past).
    void schedule(double at, std::function<void()> action);
    // Same as pause; reads better in a test body.
    void advance(double seconds) { pause(seconds); }

    // Pauses taken so far and the time they added up to.
    int pause_count() const { return pause_count_; }
    double paused_total() const { return paused_total_; }

  private:
    double now_;
    int pause_count_ = 0;
    double paused_total_ = 0;
    std::multimap<double, std::function<void()>> due_;
};

}  // namespace halvik::testing
