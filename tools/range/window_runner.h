#pragma once
// The officer's window of halvik-range: shown until it is closed.

#include "core/clock.h"
#include "range_control/range_engine.h"

namespace halvik::range {

// Runs the application's event loop; a QApplication must exist.
int run_window(RangeEngine& engine, ResultStore& store, Clock& clock, bool hall_screen);

}  // namespace halvik::range
