#include "target_link/frame_intake.h"

#include <exception>
#include <memory>

#include "core/console.h"
#include "location/geometry.h"
#include "target_link/reconnect.h"

namespace halvik {

namespace {

// A partial frame may complete within about 3 s.
constexpr int kPartialFrameChecks = 3000;
constexpr double kPartialFrameCheckInterval = 0.001;
// An oversize buffer is given half a second to finish arriving before it is emptied.
constexpr double kOversizeSettle = 0.5;

// Logs a failure and returns normally, so the later steps still run. A serial error caught here
// does not count as a slip and starts no reconnect.
template <typename Step>
void buffer_step(const char* failure, Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        console::printf("%s: %s", failure, e.what());
    }
}

void on_bad_shot(PollTick& tick, const BadShot& e) {
    MainWindow& mw = tick.mw;
    console::printf("bad shot %s", e.what());
    if (mw.practise_window != nullptr) mw.practise_window->set_status_colour("red");
    // Without a calibration the whole connection procedure runs again, because that is what reads
    // one from the target.
    if (!mw.settings.calibrated) tick.connection.open_serial();
}

void on_serial_error(PollTick& tick, const SerialError& e) {
    MainWindow& mw = tick.mw;
    mw.target.connection_slip_counter += 1;
    // The first slip since the last good reopen is the loss: told and shown once, at once.
    if (mw.target.connection_slip_counter == 1) {
        console::printf("Connection lost: %s", e.what());
        show_connection_lost(mw);
    }
    if (mw.target.connection_status) {
        mw.target.connection_status = false;
        mw.target.connection_error_counter += 1;
    }
    reconnect(tick);
}

void on_undetected(PollTick& tick, const std::exception& e) {
    console::printf("Cannot detect shot: %s", e.what());
    if (tick.mw.practise_window != nullptr) {
        tick.mw.practise_window->set_status("Cannot detect shot", "red");
    }
}

}  // namespace

bool is_discard_state(AppStatus status) {
    switch (status) {
        case AppStatus::MATCH_WAIT_SIGHTERS:
        case AppStatus::MATCH_WAIT_START:
        case AppStatus::IP_MATCH_WAIT_SIGHTERS:
        case AppStatus::IP_MATCH_WAIT_START:
        case AppStatus::MATCH_ENDED:
        case AppStatus::IP_MATCH_ENDED:
            return true;
        default:
            return false;
    }
}

// A status not named here or in is_discard_state takes shots, so a newly added one does so by
// default.
bool takes_shots(AppStatus status) {
    return !is_discard_state(status) && status != AppStatus::MAIN &&
           status != AppStatus::DIAGNOSE && status != AppStatus::RECONNECTING;
}

void check_single_target(PollTick& tick) {
    MainWindow& mw = tick.mw;
    if (!mw.target.has_port()) {
        if (link_lost(mw)) {
            // A lost target comes back under its own name: a quick reopen, not a search.
            mw.target.connection_slip_counter += 1;
            reconnect(tick);
        } else {
            tick.connection.try_open_serial();
        }
        return;
    }
    // Pauses let window events run; keep this handle even if ser changes meanwhile.
    const std::shared_ptr<SerialPort> port = mw.target.shared_port();

    buffer_step("garbage clear failed", [&] {
        std::size_t n = port->bytes_waiting();
        if (n == 0 || n >= kShotFrameSize) return;
        for (int i = 0; i < kPartialFrameChecks && n < kShotFrameSize; ++i) {
            tick.clock.pause(kPartialFrameCheckInterval);
            n = port->bytes_waiting();
        }
        if (n < kShotFrameSize) {
            port->reset_input_buffer();
            mw.target.overflow_counter += 1;
        }
    });
    buffer_step("double frame drop failed", [&] {
        // The older of two frames that arrived together gets no acknowledge, so the target
        // sends it again.
        if (port->bytes_waiting() == 2 * kShotFrameSize) {
            port->read(kShotFrameSize);
            mw.target.abandoned_frame_counter += 1;
            console::printf("Abandon older of two frames (%d abandoned)",
                            mw.target.abandoned_frame_counter);
        }
    });
    buffer_step("garbage clear failed", [&] {
        if (port->bytes_waiting() > kShotFrameSize) {
            tick.clock.pause(kOversizeSettle);
            const std::size_t n = port->bytes_waiting();
            port->reset_input_buffer();
            mw.target.overflow_counter += 1;
            if (n % kShotFrameSize == 0) {
                // Whole frames only: they are thrown away unread, not line noise.
                mw.target.abandoned_frame_counter += static_cast<int>(n / kShotFrameSize);
                console::printf("Abandon %zu frames that arrived together (%d abandoned)",
                                n / kShotFrameSize, mw.target.abandoned_frame_counter);
            } else {
                console::printf("Abandon %zu bytes of garbage", n);
            }
        }
    });
    buffer_step("frame discard failed", [&] {
        if (port->bytes_waiting() != kShotFrameSize) return;
        const AppStatus status = mw.status;
        if (is_discard_state(status)) {
            port->reset_input_buffer();
            port->send("e");
        } else if (status == AppStatus::MAIN) {
            port->reset_input_buffer();
            mw.target.main_window_shots += 1;
            port->send("e");
        }
    });

    try {
        if (port->bytes_waiting() == kShotFrameSize && takes_shots(mw.status)) {
            const Bytes bytes = port->read(kShotFrameSize);
            const ShotFrame frame = decode_shot_frame(bytes);
            tick.shot_handler(frame, 0);
        }
    } catch (const BadShot& e) {
        on_bad_shot(tick, e);
    } catch (const SerialError& e) {
        on_serial_error(tick, e);
    } catch (const std::exception& e) {
        on_undetected(tick, e);
    }
}

}  // namespace halvik
