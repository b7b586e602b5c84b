#pragma once
// Connecting a new target from the shooting window (key "n").

#include <string>

#include "target_link/target_link.h"

namespace halvik {

// What the new-target connection reaches of the shooting window and its poll tick.
class NewTargetHooks {
  public:
    virtual ~NewTargetHooks() = default;
    // No tick may run until the shooting window schedules a new one.
    virtual void cancel_pending_tick() = 0;
    // set_target_treshold(current_treshold) of the session, to the new target.
    virtual void resend_threshold() = 0;
};

// Returns "success" when a target answered and was read, otherwise "fail".
std::string connect_new_target(TargetLink& link, NewTargetHooks& hooks);

}  // namespace halvik
