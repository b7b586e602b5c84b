/*
 * Keeps the polling going as a chain: start_ticks asks the scheduler for the first run, and a run
 * asks for the next once its work is done. The steps are wrapped separately, so an exception in
 * one is printed and the later ones still run. Commands come through a single atomic slot in
 * MainWindow, which the tick empties by compare and exchange.
 */
#include "target_link/check_serial.h"

#include <exception>

#include "core/console.h"
#include "target_link/frame_intake.h"

namespace halvik {

namespace {

// Takes the command out of the slot only if it is still the one waiting, so a command the
// listener writes at the same moment is never lost.
bool consume(MainWindow& mw, ListenerCommand command) {
    ListenerCommand expected = command;
    return mw.listener_command.compare_exchange_strong(expected, ListenerCommand::NOTHING);
}

template <typename Step>
void guarded(const char* what, Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        console::printf("%s failed: %s", what, e.what());
    } catch (...) {
        console::printf("%s failed", what);
    }
}

// The new values hold for this run even when the settings file cannot be written.
template <typename Change>
void saving_settings(MainWindow& mw, Change&& change) {
    try {
        change();
    } catch (const std::exception& e) {
        console::printf("Settings not saved: %s", e.what());
        mw.write_failures.report(WriteKind::settings, "Cannot save the settings");
    }
}

// A command leaves the slot before it is carried out, so one that throws is not repeated on the
// next tick.
void general_commands(PollTick& tick) {
    MainWindow& mw = tick.mw;
    if (consume(mw, ListenerCommand::ACK)) {
        if (mw.view != nullptr) mw.view->on_ack();
    }
    if (consume(mw, ListenerCommand::RESET)) {
        if (mw.practise_window != nullptr) {
            mw.practise_window->close();
        } else {
            console::line("Allready at idle state");
        }
    }
    if (consume(mw, ListenerCommand::DEFAULT)) {
        saving_settings(mw, [&] { mw.settings.restore_default_settings(); });
    }
    if (consume(mw, ListenerCommand::DEBUG)) {
        saving_settings(mw, [&] { mw.settings.debug_mode(); });
    }
    if (consume(mw, ListenerCommand::BLINK)) {
        if (mw.target.has_port()) mw.target.port()->send("a");
    }
    // Needs no action here, but would stay in the slot if it were not taken out.
    consume(mw, ListenerCommand::PING_REQUEST);
}

}  // namespace

void start_ticks(PollTick& tick) {
    tick.scheduler.schedule_tick(kTickPeriodMs);
}

void check_serial(PollTick& tick) {
    MainWindow& mw = tick.mw;
    if (mw.status == AppStatus::RECONNECTING) return;

    if (mw.status == AppStatus::DIAGNOSE && tick.diagnostics != nullptr) {
        guarded("diagnostics refresh", [&] { tick.diagnostics->refresh(); });
    }
    guarded("command", [&] { general_commands(tick); });
    if (tick.match_phases != nullptr) {
        guarded("match phases", [&] { tick.match_phases->run_phases(); });
    }
    // The status is read afresh, since the steps above may have changed it. While diagnosing, the
    // refresh reads the same port, and this poll would take its 6-byte records for partial frames.
    if (mw.status != AppStatus::DIAGNOSE) {
        guarded("frame poll", [&] { check_single_target(tick); });
    }
    // Comes last, so this run has no successor waiting while its steps pause.
    tick.scheduler.schedule_tick(kTickPeriodMs);
}

}  // namespace halvik
