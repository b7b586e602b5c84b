#pragma once
// A whole station on virtual time: the poll tick reads the 10-byte frames that the target's
// physical model puts on the fake port, the acceptance pipeline locates them, the shooting
// window with its match part shows them on a recording view, and the match phases run inside
// every tick. Nothing here calls the window's shot operations directly: every shot goes over
// the wire.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "match/phase_machine.h"
#include "match/programs.h"
#include "match/window_phases.h"
#include "session/general_match_fakes.h"
#include "station/shot_handler.h"
#include "support/synthetic_frame.h"
#include "target_link/check_serial.h"

namespace halvik::testing {

struct CountingScheduler : TickScheduler {
    void schedule_tick(int) override { ++scheduled; }
    void cancel_tick() override {}
    int scheduled = 0;
};

// The port is open all along; a call here means the tick lost it.
struct NoConnectionProcedure : ConnectionProcedure {
    void open_serial() override { ++calls; }
    void try_open_serial() override { ++calls; }
    int calls = 0;
};

class MatchScenario : public ShootingStation {
  public:
    static constexpr double kTickSeconds = kTickPeriodMs / 1000.0;

    MatchScenario() : ShootingStation("airpistol", false, AppStatus::MAIN) {
        reopen_with = match_window_part_factory();
        main.target.use_calibration(CalibrationRecord{});
        main.settings.calibrated = true;
        main.target.attach(port, port->name());
    }

    // --- time ---
    // One run of the poll tick now.
    void tick() { check_serial(poll); }
    // The tick period passes, then the tick runs.
    void next_tick() {
        clock.advance(kTickSeconds);
        tick();
    }
    // Ticks until the given virtual time (seconds from now) has passed.
    void run_for(double seconds) {
        const double until = clock.now() + seconds;
        while (clock.now() < until) next_tick();
    }
    // Whole seconds since the window's phase clock started, as the phases count them.
    int elapsed() { return static_cast<int>(std::floor(clock.now() - window().start_time)); }

    // --- the target ---
    // The target reports a shot at (x, y) mm; the frame waits on the port for the next tick.
    // Each frame's timer stands elsewhere, so no two frames repeat each other's captures.
    void fire(double x = 9.5, double y = -1) {
        const CalibrationRecord& cal = main.target.cal_data()[0];
        timer_start_ += 37;
        if (timer_start_ > 40000) timer_start_ = 10000;
        const int temp = static_cast<int>(cal.cal_temp);
        port->feed(frame_for_shot(x, y, cal, main.target.f, temp, timer_start_).bytes());
    }
    // A shot after the target's series time: ten zero bytes.
    void fire_late() { port->feed(Bytes(10, 0)); }
    // A shot taken in by the next tick.
    void shot(double x = 9.5, double y = -1) {
        fire(x, y);
        next_tick();
    }
    void shots(int n) {
        for (int i = 0; i < n; ++i) shot();
    }

    // --- the range master ---
    void command(ListenerCommand c) { main.listener_command = c; }
    void command_tick(ListenerCommand c) {
        command(c);
        next_tick();
    }

    // --- opening ---
    // Selects a line of the match list of the connected target, as the match dialog does.
    void choose_program(const std::string& text) {
        const auto programs = match_programs(main.target.fw_version);
        auto found = std::find_if(programs.begin(), programs.end(),
                                  [&](const MatchProgram& p) { return p.text == text; });
        ASSERT_NE(found, programs.end()) << text;
        apply_match_program(*found, main.settings);
    }
    // The match dialog's "START MATCH" with that program.
    void open_standalone(const std::string& program) {
        choose_program(program);
        shell.open_match();
    }
    // The master's "init" leaves START_IP_MATCH in the slot; the next tick opens the match.
    void open_by_master(const std::string& discipline, int match_shots) {
        main.settings.allow_ip = true;
        main.settings.match_discipline = discipline;
        main.settings.match_shots = match_shots;
        main.discipline = discipline;
        command_tick(ListenerCommand::START_IP_MATCH);
    }
    // A range-master match opened and driven to IP_MATCH.
    void remote_match_running(const std::string& discipline, int match_shots) {
        open_by_master(discipline, match_shots);
        for (ListenerCommand c : {ListenerCommand::START_SIGHTERS, ListenerCommand::STOP_SIGHTERS,
                                  ListenerCommand::START_MATCH}) {
            command_tick(c);
        }
    }
    // A standalone match through sighting to MATCH by the phase buttons.
    void standalone_match_running(const std::string& program) {
        open_standalone(program);
        press(Button::StartSighters);
        press(Button::EndSighters);
        press(Button::StartMatch);
    }

    // --- inspection ---
    void press(Button b) { window().on_button(b); }
    AppStatus status() const { return main.status.load(); }
    ListenerCommand pending() const { return main.listener_command.load(); }
    int counted() { return session().shot_counter; }
    WindowPhases& match() {
        WindowPhases* part = open_match_window(main);
        EXPECT_NE(part, nullptr);
        return *part;
    }
    int acks_written() const {
        const auto& w = port->writes();
        return static_cast<int>(std::count(w.begin(), w.end(), Bytes{'e'}));
    }

    FakeSerialPortFactory factory{&clock};
    CountingScheduler scheduler;
    NoConnectionProcedure connection;
    PhaseMachine machine{main, shell, clock};
    PollTick poll{main,       factory, clock,    scheduler,
                  connection, nullptr, &machine, when_shot_handler(main, clock)};

  private:
    double timer_start_ = 10000;
};

}  // namespace halvik::testing
