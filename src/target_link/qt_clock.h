#pragma once
// The production clock: wall time, and pauses that keep the windows responsive by running a
// local event loop. Whatever a window does during a pause has happened when pause returns, so
// callers re-check the state they depend on.

#include "core/clock.h"

namespace halvik {

class QtClock : public Clock {
  public:
    double now() override;
    void pause(double seconds) override;
};

}  // namespace halvik
