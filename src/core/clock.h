#pragma once
// The clock seam. Production pauses run the Qt event loop so the windows stay responsive while
// the station waits on the target; tests use a virtual clock that advances at once.

namespace halvik {

class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary epoch (production: the Unix epoch, wall time).
    virtual double now() = 0;
    // Waits the given seconds. Code after a pause must re-check any state a window could change.
    virtual void pause(double seconds) = 0;
};

}  // namespace halvik
