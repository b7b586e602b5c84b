#pragma once
// A test clock on real time with the waits shortened by a factor, for the station against the
// virtual target on a pseudo-terminal: bytes travel for real, so time passes for real, yet a
// probe's 7 s cost 0.7 s at a factor of ten (the code still asks for its nominal pauses).
// Virtual time, where nothing travels for real, is VirtualClock's.

#include <chrono>

#include "core/clock.h"

namespace halvik::testing {

class ShortenedClock : public Clock {
  public:
    struct Options {
        // now() runs `factor` times as fast as real time too, from 0 at construction: time
        // limits measured on the clock shrink with the pauses.
        bool fast_time = false;
        // A pause runs the event loop, as the station's own clock does, instead of sleeping.
        bool run_event_loop = false;
    };
    explicit ShortenedClock(double factor) : ShortenedClock(factor, Options{}) {}
    ShortenedClock(double factor, Options options) : factor_(factor), options_(options) {}

    double now() override;
    void pause(double seconds) override;

    double nominal_total = 0;  // what the code asked for

  private:
    double factor_;
    Options options_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

}  // namespace halvik::testing
