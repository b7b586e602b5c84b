#pragma once
// The poll tick's hand-off of a decoded frame to the shot pipeline.

#include "core/clock.h"
#include "core/main_window.h"
#include "target_link/tick_context.h"

namespace halvik {

// when_shot of the main window, pausing on the given clock.
ShotHandler when_shot_handler(MainWindow& mw, Clock& clock);

}  // namespace halvik
