/*
 * Drops the current target, runs the connection procedure again and reports the outcome as a word.
 */
#include "target_link/new_target.h"

#include <exception>

#include "core/console.h"
#include "target_link/port_discovery.h"

namespace halvik {

std::string connect_new_target(TargetLink& link, NewTargetHooks& hooks) {
    MainWindow& mw = link.mw;
    // Makes open_serial read the version and calibration of the new target.
    mw.settings.calibrated = false;
    mw.target.connection_status = false;
    // The search pauses and lets window events run; a tick then would poll ports being probed.
    hooks.cancel_pending_tick();
    try {
        close_target_ports(mw);
        open_serial(link);
        if (!mw.target.connection_status || !mw.target.has_port()) {
            return "fail";
        }
        hooks.resend_threshold();
        return "success";
    } catch (const std::exception& e) {
        console::printf("Connecting the new target failed: %s", e.what());
        return "fail";
    }
}

}  // namespace halvik
