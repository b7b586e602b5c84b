#include "support/virtual_clock.h"

#include <utility>

namespace halvik::testing {

void VirtualClock::pause(double seconds) {
    if (seconds < 0) seconds = 0;
    now_ += seconds;
    ++pause_count_;
    paused_total_ += seconds;
    // Actions may schedule further actions; keep taking the earliest due one.
    while (!due_.empty() && due_.begin()->first <= now_) {
        auto action = std::move(due_.begin()->second);
        due_.erase(due_.begin());
        action();
    }
}

void VirtualClock::schedule(double at, std::function<void()> action) {
    due_.emplace(at, std::move(action));
}

}  // namespace halvik::testing
