#pragma once
// Hands work from a network thread to the user-interface thread, which owns the settings and
// the serial port. The app connects it to the Qt event loop (QtUiThreadPoster).

#include <functional>

namespace halvik {

class UiThreadPoster {
  public:
    virtual ~UiThreadPoster() = default;
    // Runs task later on the user-interface thread, in the order of posting.
    virtual void post(std::function<void()> task) = 0;
};

}  // namespace halvik
