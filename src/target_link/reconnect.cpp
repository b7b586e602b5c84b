#include "target_link/reconnect.h"

#include "core/console.h"
#include "target_link/rearm_target.h"

namespace halvik {

namespace {

// The loss is told once; the attempts that follow while the target stays away are silent.
bool first_attempt_of_loss(const MainWindow& mw) {
    return mw.target.connection_slip_counter <= 1;
}

}  // namespace

void show_connection_lost(MainWindow& mw) {
    if (mw.view != nullptr) mw.view->set_info_label("No Target", "red");
    if (mw.practise_window != nullptr) mw.practise_window->on_connection_lost();
}

void reconnect(PollTick& tick) {
    MainWindow& mw = tick.mw;
    if (!mw.settings.calibrated) {
        tick.connection.open_serial();
        return;
    }
    PortSettings link;
    link.baud_rate = 115200;
    link.read_timeout_s = 0;
    link.write_timeout_s = 2;
    // The old handle is closed first: a device is opened exclusively.
    if (mw.target.has_port()) {
        try {
            mw.target.port()->close();
        } catch (const std::exception& e) {
            console::printf("closing the old port failed: %s", e.what());
        }
    }
    std::shared_ptr<SerialPort> fresh;
    try {
        fresh = tick.factory.open(mw.target.port_name(), link);
    } catch (const SerialError& e) {
        // A closed handle left in place would make every key that talks to the target throw;
        // without one they see no target, and the poll keeps trying this reopen.
        mw.target.detach();
        if (first_attempt_of_loss(mw)) console::printf("reconnect failed: %s", e.what());
        return;
    }
    mw.target.attach(fresh);
    if (mw.view != nullptr) mw.view->set_info_label("Connected", "green");
    if (mw.practise_window != nullptr) mw.practise_window->on_connection_restored();
    mw.target.connection_status = true;
    mw.target.connection_slip_counter = 0;
    console::line("Reconnected");
    rearm_target(mw);  // the target may have lost power and forgotten the window
}

bool link_lost(const MainWindow& mw) {
    return mw.target.connection_slip_counter > 0 && mw.settings.calibrated &&
           !mw.target.port_name().empty();
}

}  // namespace halvik
