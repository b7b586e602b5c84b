// What the officer's window shows of the timed phases; the engine itself keeps them in tick().

#include <algorithm>

#include "range_control/range_engine.h"

namespace halvik::range {

std::vector<RangeEngine::Countdown> RangeEngine::countdowns() const {
    const double now = clock_.now();
    std::vector<Countdown> running;
    for (const PhaseTimer& t : timers_) {
        running.push_back({t.stop_type, t.remaining.value_or(std::max(0.0, t.due - now)),
                           t.remaining.has_value()});
    }
    return running;
}

}  // namespace halvik::range
