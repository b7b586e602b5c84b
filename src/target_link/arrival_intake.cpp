/*
 * Keeps a scheduled tick and a pass started by arriving bytes from running inside each other,
 * through one shared busy flag. Whichever starts first holds the flag. A tick that comes meanwhile
 * leaves a note for the pass to reschedule it, while a byte report is simply dropped.
 */
#include "target_link/arrival_intake.h"

#include <exception>
#include <utility>

#include "core/console.h"
#include "target_link/check_serial.h"
#include "target_link/frame_intake.h"

namespace halvik {
namespace {

// Clears the flag on exceptions too. It does not restore an earlier value, so both callers test
// busy_ first.
class Running {
  public:
    explicit Running(bool& flag) : flag_(flag) { flag_ = true; }
    ~Running() { flag_ = false; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

  private:
    bool& flag_;
};

}  // namespace

ArrivalIntake::ArrivalIntake(PollTick& tick, std::function<bool()> ticks_pending)
    : tick_(tick), ticks_pending_(std::move(ticks_pending)) {}

void ArrivalIntake::run_tick() {
    if (busy_) {
        tick_deferred_ = true;
        return;
    }
    Running running(busy_);
    check_serial(tick_);
}

bool ArrivalIntake::may_run() const {
    const AppStatus status = tick_.mw.status;
    return !busy_ && ticks_pending_() && status != AppStatus::DIAGNOSE &&
           status != AppStatus::RECONNECTING && tick_.mw.target.has_port();
}

void ArrivalIntake::bytes_arrived() {
    if (!may_run()) return;
    {
        Running running(busy_);
        try {
            check_single_target(tick_);
        } catch (const std::exception& e) {
            console::printf("frame intake failed: %s", e.what());
        }
    }
    // Reached even after a caught failure, so a postponed tick is not lost; several postponed
    // ticks become one.
    if (tick_deferred_) {
        tick_deferred_ = false;
        tick_.scheduler.schedule_tick(0);
    }
}

}  // namespace halvik
