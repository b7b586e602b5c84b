#pragma once
// The frame poll of port index 0. The target sends frames unprompted and without framing, so
// a frame is recognised only by the count of bytes waiting: exactly 10 is a frame, fewer is a
// partial frame that may still complete, 20 is two frames of which the older is dropped, any
// other count is garbage.

#include "core/models.h"
#include "target_link/tick_context.h"

namespace halvik {

// States whose frames are emptied and acknowledged without reaching the pipeline.
bool is_discard_state(AppStatus status);
// States whose frames go to the pipeline.
bool takes_shots(AppStatus status);

// Polls port 0 once: at most one frame goes to the pipeline. Pipeline and port failures are
// handled here and never leave it, except from the connection procedure.
void check_single_target(PollTick& tick);

}  // namespace halvik
