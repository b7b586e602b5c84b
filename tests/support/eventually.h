#pragma once
// Waiting in a test for what another thread, a device or the event loop brings about: the
// condition is looked at again and again until it holds or the limit passes.

#include <chrono>
#include <thread>

namespace halvik::testing {

// Between two looks, for work done on other threads: a short sleep.
inline void sleep_briefly() {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Between two looks, for work done by this thread's event loop (timers, ticks, sockets). Out of
// line, so that this header brings in no Qt macro (the virtual target's header names `emit`).
void run_events();

// True as soon as condition() holds; false when the limit passes first. `between` runs between
// two looks.
template <class Condition, class Between = void (*)()>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(5),
                Between between = sleep_briefly) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        between();
    }
    return true;
}

}  // namespace halvik::testing
