/*
 * Advances the match by one poll tick. Each step compares the current phase with the pending
 * range-master command or with the elapsed time, and calls the open window's WindowPhases to make
 * the change. Some of those methods set the new phase themselves and for others it is set here, so
 * both sides must be read together when a transition is changed. The steps run in a fixed order,
 * and a later step sees the phase an earlier one has just set.
 */
#include "match/phase_machine.h"

#include <cmath>

#include "core/clock.h"
#include "core/main_window.h"
#include "match/window_phases.h"
#include "session/station_shell.h"

namespace halvik {
namespace {

// Consumes the pending command when it is the one given.
bool consume(MainWindow& mw, ListenerCommand command) {
    // The exchange overwrites `expected` on a mismatch, hence the copy. Compare and clear are one
    // atomic step, so a different command that arrives meanwhile is not wiped out.
    ListenerCommand expected = command;
    return mw.listener_command.compare_exchange_strong(expected, ListenerCommand::NOTHING);
}

}  // namespace

void PhaseMachine::run_phases() {
    MainWindow& mw = mainwindow_;
    // Read afresh at each check, because the steps change the phase as they go.
    auto status = [&mw] { return mw.status.load(); };
    auto set_status = [&mw](AppStatus s) { mw.status = s; };

    // 1. A range-master match opens only from the main window.
    if (status() == AppStatus::MAIN && mw.settings.allow_ip &&
        consume(mw, ListenerCommand::START_IP_MATCH)) {
        shell_.open_ip_match();
    }

    // Every later step works on the open window; it may have been opened by step 1.
    WindowPhases* match = open_match_window(mw);
    if (!match) return;
    general_match& window = match->window();
    // Whole seconds, rounded down: with a limit of 60 s, 59.9 s counts as 59 and the limit is
    // reached at 60.0 s.
    auto elapsed = [&] { return static_cast<int>(std::floor(clock_.now() - window.start_time)); };

    // 2.-6. The range master's phases.
    if (status() == AppStatus::IP_MATCH_WAIT_SIGHTERS &&
        consume(mw, ListenerCommand::START_SIGHTERS)) {
        match->start_sighters();
    }
    if (status() == AppStatus::IP_MATCH_SIGHTERS) {
        window.update_time();
        if (consume(mw, ListenerCommand::STOP_SIGHTERS)) {
            // wait_for_start does not set the phase, so it is set here.
            set_status(AppStatus::IP_MATCH_WAIT_START);
            match->wait_for_start();
        }
    }
    if (status() == AppStatus::IP_MATCH_WAIT_START && consume(mw, ListenerCommand::START_MATCH)) {
        set_status(AppStatus::IP_MATCH);
        match->start_match();
    }
    if (status() == AppStatus::IP_MATCH || status() == AppStatus::IP_MATCH_PAUSE) {
        window.update_time();
        if (consume(mw, ListenerCommand::STOP_MATCH)) {
            match->match_ended();
            set_status(AppStatus::IP_MATCH_ENDED);
        } else if (consume(mw, ListenerCommand::HALT)) {
            window.shooter_message("STOP");
            set_status(AppStatus::HALT);
        }
    }
    if (status() == AppStatus::HALT) {
        // Taken before step 7, which also accepts CONTINUE: the command that ends a halt is gone
        // by then and does not start changeover sighters as well.
        if (consume(mw, ListenerCommand::CONTINUE)) {
            window.remove_shooter_message();
            set_status(AppStatus::IP_MATCH);
        } else if (consume(mw, ListenerCommand::CONTINUE_CLOCK_RESET)) {
            window.remove_shooter_message();
            window.session().reset_clock();
            set_status(AppStatus::IP_MATCH);
        }
    }

    // 7. The range master's changeover sighters of a three-position match.
    if (status() == AppStatus::IP_MATCH_CHANGEOVER_SIGHTERS ||
        (status() == AppStatus::IP_MATCH && mw.settings.match_discipline == "50m_3positions")) {
        if (consume(mw, ListenerCommand::START_SIGHTERS) ||
            consume(mw, ListenerCommand::CONTINUE)) {
            // Works as a toggle: the first command starts the sighters, the next one returns to
            // the match.
            match->changeover_sighters();
            window.update_time();
        }
    }

    // 8.-10. Clocks, and the time limits of a standalone match.
    const AppStatus now = status();
    if (now == AppStatus::PRACTISE || now == AppStatus::IP_MATCH_CHANGEOVER_SIGHTERS ||
        now == AppStatus::MATCH_CHANGEOVER_SIGHTERS) {
        window.update_time();
    }
    if (status() == AppStatus::MATCH_SIGHTERS) {
        window.update_time();
        if (elapsed() >= mw.settings.sighter_time) {
            // This sets MATCH_WAIT_START, so the match limit below is not tested against the
            // sighters' start time.
            match->wait_for_start_standalone();
        }
    }
    if (status() == AppStatus::MATCH) {
        window.update_time();
        if (elapsed() >= mw.settings.match_time) {
            set_status(AppStatus::MATCH_ENDED);
            match->match_ended_standalone();
        }
    }

    // 11. The load countdown of a timer program.
    if (status() == AppStatus::LOAD_TIMER) {
        match->load_timer_step();
    }
    // Runs last, so that it follows all phase changes of this tick.
    window.journal_phase();
}

}  // namespace halvik
