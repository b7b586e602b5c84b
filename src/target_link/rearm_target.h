#pragma once
// Telling a target again what the open shooting window set.

#include "core/main_window.h"

namespace halvik {

// A target that lost power comes back with no window open, its light and threshold at their
// defaults, and reports no shots. After a reconnect with a shooting window open, the window
// open command, the light and the detection threshold go to port 0 again. A failed write is
// told on the console; the next reconnect tries again.
void rearm_target(MainWindow& mw);

}  // namespace halvik
