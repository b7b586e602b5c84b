#pragma once
// The match side of the shooting window: the phase transitions and their elements, the checks
// after a shot or a miss, the changeover sighters of a three-position match, the timer row and
// its load countdown, and the match log.

#include <string>

#include "core/models.h"
#include "match/match_log.h"
#include "session/general_match.h"

namespace halvik {

class WindowPhases : public WindowMatchPart {
  public:
    explicit WindowPhases(general_match& window);

    // --- WindowMatchPart ---
    void on_open() override;
    void log_shot() override;
    void log_exit() override;
    void after_shot() override;
    void after_miss() override;
    bool on_button(Button button) override;
    void start_load_timer() override;
    void restore_phase(AppStatus phase) override;

    // --- standalone transitions ---
    void start_sighters_standalone();
    void wait_for_start_standalone();
    void start_match_standalone();
    void match_ended_standalone();
    // --- range-master transitions ---
    void start_sighters();
    void wait_for_start();
    void start_match();
    void match_ended();

    void shooter_command();
    void extra_shot();
    void changeover_sighters();

    // --- timer programs ---
    // One countdown step of the poll tick while the status is LOAD_TIMER.
    void load_timer_step();
    void select_program();
    void set_load_time();
    void stop_program();
    std::string timer_description() const;

    general_match& window() { return window_; }
    MatchLog& log() { return log_; }

    // Timer state: reset to the first program and 60 s whenever a window opens.
    int sequence = 1;
    std::string program_name = "Rapid series (5x3s)";
    int load_time = 60;
    double load_time_start = 0;
    AppStatus previous_state = AppStatus::MAIN;

  private:
    // A match-log write failed: the console gets what, the window is told once per session.
    void tell_log_failure(const std::string& what);
    MainWindow& main();
    AppStatus status();
    void set_status(AppStatus status);
    int elapsed_since(double start);
    // What wait_for_start and wait_for_start_standalone share from the input buffer on.
    void leave_sighting();
    void send_note(const std::string& note);
    void send_to_target(const Bytes& command, const std::string& what);

    general_match& window_;
    MatchLog log_;
    bool description_changed_ = false;
};

// What the shooting window is built with, so that it gets its match part.
WindowMatchPartFactory match_window_part_factory();

// The match part of the open shooting window, or none.
WindowPhases* open_match_window(MainWindow& mainwindow);

}  // namespace halvik
