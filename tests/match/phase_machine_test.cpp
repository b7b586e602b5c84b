#include "match/phase_machine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "match/window_phases.h"
#include "session/general_match_fakes.h"
#include "support/console_capture.h"

namespace halvik::testing {
namespace {

// A station whose shooting windows get their match part, and the tick's phase part.
struct MatchStation : ShootingStation {
    explicit MatchStation(std::string discipline = "airpistol",
                          AppStatus status = AppStatus::MATCH_WAIT_SIGHTERS)
        : ShootingStation(std::move(discipline), false, status), machine(main, shell, clock) {
        reopen_with = match_window_part_factory();
        main.settings.sighter_time = 20;
        main.settings.match_time = 100;
        main.settings.match_shots = 5;
    }
    general_match& open_match() { return open(reopen_with); }
    WindowPhases& match() {
        WindowPhases* part = open_match_window(main);
        EXPECT_NE(part, nullptr);
        return *part;
    }
    void tick() { machine.run_phases(); }
    void command(ListenerCommand c) { main.listener_command = c; }
    AppStatus status() const { return main.status.load(); }
    ListenerCommand pending() const { return main.listener_command.load(); }
    void press(Button b) { window().on_button(b); }
    // Opens the match and goes through the sighters straight into the match.
    void open_and_start_match() {
        open_match();
        press(Button::StartSighters);
        press(Button::EndSighters);
        press(Button::StartMatch);
    }

    PhaseMachine machine;
};

TEST(StandaloneMatch, opening_shows_start_sighters_and_add_shot_only) {
    MatchStation station;
    station.open_match();
    const RecordingView& view = station.view();
    EXPECT_TRUE(view.shown(Element::StartSightersButton));
    EXPECT_EQ(view.text(Element::StartSightersButton), "START SIGHTERS");
    EXPECT_TRUE(view.shown(Element::AddShotButton));
    EXPECT_EQ(view.text(Element::AddShotButton), "ADD\n SHOT");
    EXPECT_TRUE(view.shown(Element::SighterMark));
    EXPECT_FALSE(view.shown(Element::TargetButtons));
    EXPECT_FALSE(view.shown(Element::CommandSign));
    EXPECT_FALSE(view.shown(Element::ResetButton));
}

// The limit is 20 s: at 19.9 s the phase still holds and the display cuts the fraction off to
// 0:0:19, and at 20.0 s the next tick ends the sighting. Reaching the limit is enough, it need not
// be exceeded.
TEST(StandaloneMatch, sighting_ends_at_the_sighter_time_and_wipes_the_record) {
    MatchStation station;
    // Turns the link on so that notes are sent; the phases stay those of a standalone match.
    station.main.settings.allow_ip = true;
    station.open_match();
    station.press(Button::StartSighters);
    EXPECT_EQ(station.status(), AppStatus::MATCH_SIGHTERS);
    EXPECT_EQ(station.shell.notes, (std::vector<std::string>{"sighters started"}));
    EXPECT_TRUE(station.view().shown(Element::TargetButtons));
    EXPECT_TRUE(station.view().shown(Element::EndSightersButton));
    EXPECT_FALSE(station.view().shown(Element::StartSightersButton));

    station.shoot(8.5);
    station.shoot(9.5);
    EXPECT_EQ(station.view().cells.size(), 3u);  // sighting shots are recorded and shown
    station.clock.advance(19.9);
    station.tick();
    EXPECT_EQ(station.status(), AppStatus::MATCH_SIGHTERS);
    EXPECT_EQ(station.view().text(Element::Time), "0:0:19");
    station.clock.advance(0.1);
    station.tick();

    EXPECT_EQ(station.status(), AppStatus::MATCH_WAIT_START);
    const RecordingView& view = station.view();
    EXPECT_TRUE(view.shown(Element::StartMatchButton));
    EXPECT_FALSE(view.shown(Element::SighterMark));
    EXPECT_FALSE(view.shown(Element::TargetButtons));
    // Both the view and the session must be empty here, otherwise the two sighting shots would
    // count towards the match result.
    EXPECT_TRUE(view.cells.empty());
    EXPECT_EQ(view.text(Element::ShotCounter), "0");
    EXPECT_EQ(view.text(Element::Total), "");
    EXPECT_EQ(view.text(Element::LatestScore), "");
    EXPECT_EQ(station.session().shot_counter, 0);
    EXPECT_TRUE(station.session().all_shots.empty());
    EXPECT_FALSE(station.session().sighters);

    station.press(Button::StartMatch);
    EXPECT_EQ(station.status(), AppStatus::MATCH);
    EXPECT_EQ(station.shell.notes.back(), "match started");
    EXPECT_FALSE(station.view().shown(Element::StartMatchButton));
}

// Runs the same button presses as with the link on, but allow_ip keeps its default here, so the
// phases advance and the notes list stays empty.
TEST(StandaloneMatch, notes_go_out_only_with_the_range_link_on) {
    MatchStation station;
    station.open_and_start_match();
    EXPECT_TRUE(station.shell.notes.empty());
    EXPECT_EQ(station.status(), AppStatus::MATCH);
}

// At the first tick 5 + 50 + 99 = 154 s have passed since the sighters started, well over the
// limit of 100, yet the match goes on because only the 99 s since StartMatch count. One more
// second makes 100 and ends it.
TEST(StandaloneMatch, match_time_ends_the_match_and_the_clock_restarts_with_the_match) {
    MatchStation station;
    station.open_match();
    station.press(Button::StartSighters);
    station.clock.advance(5);
    station.press(Button::EndSighters);
    station.clock.advance(50);
    station.press(Button::StartMatch);  // the match time counts from here
    station.clock.advance(99);
    station.tick();
    EXPECT_EQ(station.status(), AppStatus::MATCH);
    station.clock.advance(1);
    station.tick();
    // Running out of time gives MATCH_ENDED, whereas reaching the shot count gives
    // MATCH_ENDED_STANDALONE.
    EXPECT_EQ(station.status(), AppStatus::MATCH_ENDED);
    EXPECT_TRUE(station.view().shown(Element::MatchEndedSign));
    EXPECT_EQ(station.view().text(Element::MatchEndedSign), "MATCH ENDED");
}

TEST(StandaloneMatch, shot_count_ends_the_match_and_added_shots_extend_it) {
    MatchStation station;
    station.main.settings.match_shots = 3;
    station.open_and_start_match();
    station.press(Button::AddShot);
    EXPECT_EQ(station.main.settings.match_shots, 4);
    EXPECT_EQ(station.prompter.shown.back(), "Adding shot|Match shots now:4");

    for (int i = 0; i < 3; ++i) station.shoot(9.5);
    EXPECT_EQ(station.status(), AppStatus::MATCH);
    station.miss();  // a miss counts towards the end too
    EXPECT_EQ(station.status(), AppStatus::MATCH_ENDED_STANDALONE);
    EXPECT_TRUE(station.view().shown(Element::MatchEndedSign));
    station.shoot(9.5);  // still accepted and counted
    EXPECT_EQ(station.session().shot_counter, 5);
}

// Counts a last line without a line break too, so "a\nb" and "a\nb\n" both give 2. A file that
// cannot be opened gives 0.
std::size_t line_count(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

// A write error on the last shot must reach the caller without losing the shot: the log line, the
// count and the end of the match have to be in place by the time the exception leaves.
TEST(StandaloneMatch, a_failed_paper_feed_still_logs_the_shot_and_ends_the_match) {
    MatchStation station;
    station.main.settings.match_shots = 2;
    station.open_and_start_match();
    const auto log = station.match().log().path();
    station.shoot(9.5);
    // Taken after the first shot, so that the header and that shot's line are part of the baseline
    // and the failing shot must add exactly one.
    const std::size_t lines = line_count(log);

    // Makes the next write to the port fail, which happens while the second and last shot is
    // handled.
    station.port->fail_next_write();
    EXPECT_THROW(station.shoot(10.5, 1.0), SerialError);  // an inner ten; the tick gets the error
    EXPECT_EQ(line_count(log), lines + 1);
    // The inner flag must be cleared even when the feed fails; left set, it would mark the
    // following shot as an inner ten as well.
    EXPECT_FALSE(station.session().latest_shot_is_inner);
    EXPECT_EQ(station.status(), AppStatus::MATCH_ENDED_STANDALONE);
    station.shoot(9.5);  // still counted: its cell is its score, not the previous "X"
    EXPECT_EQ(station.view().cells.back().text, "9");

    // A second station repeats the case for a miss, with a limit of 1 so that this single miss is
    // also the shot that ends the match.
    MatchStation missing;
    missing.main.settings.match_shots = 1;
    missing.open_and_start_match();
    missing.port->fail_next_write();
    EXPECT_THROW(missing.miss(), SerialError);
    EXPECT_EQ(missing.status(), AppStatus::MATCH_ENDED_STANDALONE);
    EXPECT_TRUE(missing.view().shown(Element::MatchEndedSign));
}

// With 6 shots a third is 2, so the changeovers fall after shots 2 and 4, and shot 6 ends the
// match instead of starting a third one.
TEST(StandaloneMatch, three_positions_pause_for_changeover_sighters_after_each_third) {
    MatchStation station("50m_3positions");
    station.main.settings.match_shots = 6;
    station.open_and_start_match();

    station.shoot(9.5);
    station.shoot(9.5);
    EXPECT_EQ(station.status(), AppStatus::MATCH_CHANGEOVER_SIGHTERS);
    EXPECT_EQ(station.view().text(Element::ShotsDoneSign), "2 SHOTS DONE !");
    EXPECT_TRUE(station.view().shown(Element::ChangeoverButton));
    EXPECT_EQ(station.view().text(Element::ChangeoverButton), "START\nSIGHTERS");

    // This miss is shot 3 and belongs to the second third, so a single counted shot after the
    // return is enough to reach 4 and the next changeover.
    station.miss();  // before the changeover sighters start a miss counts
    EXPECT_EQ(station.session().shot_counter, 3);
    // One button serves both ways: the first press starts the changeover sighters, the second goes
    // back to the match. sighters_practise tells the two halves apart.
    station.press(Button::Changeover);
    EXPECT_TRUE(station.window().sighters_practise);
    EXPECT_EQ(station.view().text(Element::ChangeoverButton), "START\nMATCH");
    EXPECT_TRUE(station.view().shown(Element::SighterMark));
    EXPECT_FALSE(station.view().shown(Element::ShotsDoneSign));
    station.shoot(10.5);  // a changeover sighter: drawn, not counted
    EXPECT_EQ(station.session().shot_counter, 3);
    EXPECT_EQ(station.view().text(Element::LatestScore), "10");
    station.press(Button::Changeover);
    EXPECT_EQ(station.status(), AppStatus::MATCH);
    EXPECT_FALSE(station.window().sighters_practise);
    EXPECT_FALSE(station.view().shown(Element::ChangeoverButton));
    EXPECT_FALSE(station.view().shown(Element::SighterMark));
    // With the range link off, the changeover and the return send no status.
    EXPECT_EQ(station.shell.status_sends, 0);

    station.shoot(9.5);  // 4: the second third
    EXPECT_EQ(station.status(), AppStatus::MATCH_CHANGEOVER_SIGHTERS);
    // Start and end of the second changeover, with no sighters fired in between.
    station.press(Button::Changeover);
    station.press(Button::Changeover);
    station.shoot(9.5);
    station.shoot(9.5);  // 6: the match ends, no changeover starts
    EXPECT_EQ(station.status(), AppStatus::MATCH_ENDED_STANDALONE);
    EXPECT_FALSE(station.view().shown(Element::ChangeoverButton));
    station.shoot(9.5);
    EXPECT_EQ(station.session().shot_counter, 7);
}

// The time limit is not applied while the changeover lasts: at 150 s of 100 the tick leaves the
// phase alone. The return does not restart the match clock, so the next tick finds the limit
// passed and ends the match.
TEST(StandaloneMatch, a_time_limit_passed_during_changeover_ends_after_the_return) {
    MatchStation station("50m_3positions");
    station.main.settings.match_shots = 6;
    station.open_and_start_match();
    station.shoot(9.5);
    station.shoot(9.5);
    station.clock.advance(150);
    station.tick();
    EXPECT_EQ(station.status(), AppStatus::MATCH_CHANGEOVER_SIGHTERS);
    station.press(Button::Changeover);
    station.press(Button::Changeover);
    station.tick();
    EXPECT_EQ(station.status(), AppStatus::MATCH_ENDED);
}

// Begins at MAIN with no window open, since that is the state in which a START_IP_MATCH command is
// carried out.
struct RemoteMatch : MatchStation {
    RemoteMatch(std::string discipline = "airrifle") : MatchStation("airrifle", AppStatus::MAIN) {
        main.settings.allow_ip = true;
        main.settings.match_discipline = discipline;
        main.discipline = discipline;
    }
    // Opens the match through the slot, as the range master's "init" does.
    void open_by_master() {
        command(ListenerCommand::START_IP_MATCH);
        tick();
    }
};

// A command that cannot be carried out yet is kept in the slot and tried again on later ticks; it
// is cleared once it has been acted on.
TEST(RemoteMatch, opens_only_from_the_main_window_with_the_link_on) {
    RemoteMatch station;
    station.main.settings.allow_ip = false;
    station.open_by_master();
    EXPECT_TRUE(station.windows.empty());
    EXPECT_EQ(station.pending(), ListenerCommand::START_IP_MATCH);  // waits in the slot

    station.main.settings.allow_ip = true;
    station.tick();
    ASSERT_EQ(station.windows.size(), 1u);
    EXPECT_EQ(station.status(), AppStatus::IP_MATCH_WAIT_SIGHTERS);
    EXPECT_EQ(station.pending(), ListenerCommand::NOTHING);
    // Opening by command has replaced the 100 s set in MatchStation.
    EXPECT_EQ(station.main.settings.match_time, 6000);
    const RecordingView& view = station.view();
    EXPECT_TRUE(view.shown(Element::CommandSign));
    EXPECT_EQ(view.text(Element::CommandSign), "STOP");
    EXPECT_TRUE(view.shown(Element::ShooterCommandButton));
    EXPECT_EQ(view.text(Element::ShooterCommandButton), "START \nSIGHTERS");
    EXPECT_FALSE(view.shown(Element::TargetButtons));
    EXPECT_TRUE(view.shown(Element::SighterMark));

    // A second init while the window is open waits until the station is back at MAIN.
    station.command(ListenerCommand::START_IP_MATCH);
    station.tick();
    EXPECT_EQ(station.windows.size(), 1u);
    // Closing brings the station back to MAIN, so the waiting command opens a window on the next
    // tick. The windows list keeps the closed one, hence a size of 2.
    station.window().close();
    station.tick();
    EXPECT_EQ(station.windows.size(), 2u);
}

// Walks through the whole order of a master's match: wait, sighters, wait, match, halt, match,
// ended. Each command is followed by a tick because filling the slot alone changes nothing.
TEST(RemoteMatch, phases_follow_the_masters_commands) {
    RemoteMatch station;
    station.open_by_master();

    station.command(ListenerCommand::STOP_SIGHTERS);  // does not apply yet
    station.tick();
    EXPECT_EQ(station.status(), AppStatus::IP_MATCH_WAIT_SIGHTERS);
    EXPECT_EQ(station.pending(), ListenerCommand::STOP_SIGHTERS);
    station.command(ListenerCommand::START_SIGHTERS);  // replaces it
    station.tick();
    EXPECT_EQ(station.status(), AppStatus::IP_MATCH_SIGHTERS);
    EXPECT_FALSE(station.view().shown(Element::CommandSign));
    EXPECT_EQ(station.view().text(Element::ShooterCommandButton), "STOP \nSIGHTERS");

    // One sighter is fired so that the zero counter and empty cells after STOP_SIGHTERS show a
    // wipe and not just an unused record.
    station.shoot(9.5);
    station.command(ListenerCommand::STOP_SIGHTERS);
    station.tick();
    EXPECT_EQ(station.status(), AppStatus::IP_MATCH_WAIT_START);
    EXPECT_TRUE(station.view().shown(Element::CommandSign));
    EXPECT_FALSE(station.view().shown(Element::SighterMark));
    EXPECT_EQ(station.view().text(Element::ShooterCommandButton), "START \nMATCH");
    EXPECT_EQ(station.session().shot_counter, 0);
    EXPECT_TRUE(station.view().cells.empty());

    station.command(ListenerCommand::START_MATCH);
    station.tick();
    EXPECT_EQ(station.status(), AppStatus::IP_MATCH);
    EXPECT_EQ(station.view().text(Element::ShooterCommandButton), "STOP \nMATCH");

    station.clock.advance(30);
    station.command(ListenerCommand::HALT);
    station.tick();
    EXPECT_EQ(station.status(), AppStatus::HALT);
    EXPECT_EQ(station.view().text(Element::ShooterMessage), "STOP");
    EXPECT_TRUE(station.view().shown(Element::ShooterMessage));
    station.shoot(9.5);  // a shot during a halt counts
    EXPECT_EQ(station.session().shot_counter, 1);
    // The clock now stands 40 s after the match start, but the display keeps the 30 s reached at
    // the halt.
    station.clock.advance(10);
    station.tick();
    EXPECT_EQ(station.view().text(Element::Time), "0:0:30");  // the time display stands still

    station.command(ListenerCommand::CONTINUE_CLOCK_RESET);
    station.tick();
    EXPECT_EQ(station.status(), AppStatus::IP_MATCH);
    EXPECT_FALSE(station.view().shown(Element::ShooterMessage));
    // The restarted time is read after a further tick; the clock has not moved since the command,
    // so it shows zero.
    station.tick();
    EXPECT_EQ(station.view().text(Element::Time), "0:0:0");

    station.command(ListenerCommand::STOP_MATCH);
    station.tick();
    EXPECT_EQ(station.status(), AppStatus::IP_MATCH_ENDED);
    EXPECT_TRUE(station.view().shown(Element::CommandSign));
    EXPECT_FALSE(station.view().shown(Element::ShooterCommandButton));
}

TEST(RemoteMatch, continue_without_clock_reset_keeps_the_clock) {
    RemoteMatch station;
    station.open_by_master();
    for (ListenerCommand c : {ListenerCommand::START_SIGHTERS, ListenerCommand::STOP_SIGHTERS,
                              ListenerCommand::START_MATCH}) {
        station.command(c);
        station.tick();
    }
    // The clock stays put between HALT and CONTINUE, so the 12 s shown afterwards are the match
    // time reached at the halt. With CONTINUE_CLOCK_RESET the display would read 0:0:0.
    station.clock.advance(12);
    station.command(ListenerCommand::HALT);
    station.tick();
    station.command(ListenerCommand::CONTINUE);
    station.tick();
    EXPECT_EQ(station.status(), AppStatus::IP_MATCH);
    EXPECT_EQ(station.view().text(Element::Time), "0:0:12");
}

// The button does not change the phase itself; it puts the same command into the slot that the
// master would send, and the machine acts on it later. No tick() is run here, so the command can
// still be read from the slot.
TEST(RemoteMatch, shooter_button_fills_the_slot_from_the_phase) {
    const std::vector<std::pair<AppStatus, ListenerCommand>> cases = {
        {AppStatus::IP_MATCH_WAIT_SIGHTERS, ListenerCommand::START_SIGHTERS},
        {AppStatus::IP_MATCH_SIGHTERS, ListenerCommand::STOP_SIGHTERS},
        {AppStatus::IP_MATCH_WAIT_START, ListenerCommand::START_MATCH},
        {AppStatus::IP_MATCH, ListenerCommand::STOP_MATCH},
        {AppStatus::HALT, ListenerCommand::NOTHING},
    };
    RemoteMatch station;
    station.open_by_master();
    for (auto [phase, expected] : cases) {
        SCOPED_TRACE(std::string(to_string(phase)));
        // Sets the phase directly instead of playing the match up to it.
        station.main.status = phase;
        // Without this the HALT row would still find STOP_MATCH from the row before, and NOTHING
        // would not show that the press left the slot alone.
        station.command(ListenerCommand::NOTHING);
        const int sends = station.shell.status_sends;
        station.press(Button::ShooterCommand);
        EXPECT_EQ(station.pending(), expected);
        // The status is sent on every press, including the one during HALT that issues no command.
        EXPECT_EQ(station.shell.status_sends, sends + 1);
    }
}

// Changeovers come after shots 2 and 4 as in a standalone match, but reaching 6 shots only shows
// the sign: the match stays open until a STOP_MATCH.
TEST(RemoteMatch, three_positions_changeover_by_command_and_shots_beyond_the_count) {
    RemoteMatch station("50m_3positions");
    station.main.settings.match_shots = 6;  // the master's init sets it
    station.open_by_master();
    for (ListenerCommand c : {ListenerCommand::START_SIGHTERS, ListenerCommand::STOP_SIGHTERS,
                              ListenerCommand::START_MATCH}) {
        station.command(c);
        station.tick();
    }
    station.shoot(9.5);
    station.shoot(9.5);
    EXPECT_EQ(station.status(), AppStatus::IP_MATCH_CHANGEOVER_SIGHTERS);
    // START_SIGHTERS is understood in two phases: before the match it opens the sighting, here it
    // starts the changeover sighters while the status stays the same. CONTINUE then plays the part
    // of the second button press.
    station.command(ListenerCommand::START_SIGHTERS);
    station.tick();
    EXPECT_TRUE(station.window().sighters_practise);
    EXPECT_EQ(station.status(), AppStatus::IP_MATCH_CHANGEOVER_SIGHTERS);
    station.command(ListenerCommand::CONTINUE);
    station.tick();
    EXPECT_EQ(station.status(), AppStatus::IP_MATCH);
    // Counts the sends since the station was built, so opening, start commands and the first
    // changeover together account for one.
    EXPECT_EQ(station.shell.status_sends, 1);

    for (int i = 0; i < 2; ++i) station.shoot(9.5);
    // The second changeover is done with the button instead of commands, which works in a master's
    // match too.
    station.press(Button::Changeover);
    station.press(Button::Changeover);
    for (int i = 0; i < 2; ++i) station.shoot(9.5);
    EXPECT_EQ(station.status(), AppStatus::IP_MATCH);  // a master's match does not end itself
    EXPECT_EQ(station.view().text(Element::ShotsDoneSign), "6 SHOTS DONE !");
    station.shoot(9.5);
    EXPECT_EQ(station.session().shot_counter, 7);
    EXPECT_EQ(station.status(), AppStatus::IP_MATCH);
}

TEST(LoadTimer, countdown_starts_the_program_and_returns_to_the_saved_phase) {
    MatchStation station("airpistol", AppStatus::PRACTISE);
    station.main.settings.timer = true;
    station.open_match();
    WindowPhases& match = station.match();
    EXPECT_EQ(station.view().text(Element::TimerDescription), "Rapid series (5x3s), loadtime=60s");
    station.prompter.integers.push_back(5);
    station.press(Button::SetLoadTime);
    EXPECT_EQ(station.prompter.last_initial, 60);
    EXPECT_EQ(station.view().text(Element::TimerDescription), "Rapid series (5x3s). Load time 5 s");

    station.miss();  // a late shot of the previous series
    station.port->clear_writes();
    station.press(Button::TimerStart);
    EXPECT_EQ(station.status(), AppStatus::LOAD_TIMER);
    EXPECT_EQ(station.view().text(Element::Countdown), "5");
    EXPECT_EQ(station.view().text(Element::Time), "0:0:0");  // the window's one time format
    std::vector<std::string> shown;
    for (int s = 0; s < 5; ++s) {
        station.clock.advance(1);
        station.tick();
        shown.push_back(station.view().text(Element::Countdown));
        if (s == 1) {
            station.press(Button::TimerStart);  // a second start restarts the count
            EXPECT_EQ(match.previous_state, AppStatus::PRACTISE);
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"4", "3", "4", "3", "2"}));
    EXPECT_TRUE(station.port->writes().empty());
    station.clock.advance(2);
    station.tick();
    EXPECT_EQ(station.status(), AppStatus::PRACTISE);
    EXPECT_FALSE(station.view().shown(Element::Countdown));
    EXPECT_FALSE(station.view().shown(Element::LateShotSign));
    EXPECT_DOUBLE_EQ(station.window().start_time, station.clock.now());
    ASSERT_EQ(station.port->writes().size(), 1u);
    EXPECT_EQ(station.port->writes()[0], (Bytes{'l', 1}));

    station.press(Button::TimerStop);
    EXPECT_EQ(station.port->writes().back(), (Bytes{'l', 0}));
}

// The countdown ends 98 + 3 = 101 s into the match, past the limit of 100, but the match goes on
// since its time starts over with the series. It then takes another full 100 s, 99 and 1, to end
// it.
TEST(LoadTimer, the_match_clock_is_suspended_and_counts_again_from_the_series) {
    MatchStation station;
    station.main.settings.timer = true;
    station.open_and_start_match();
    station.match().load_time = 3;
    station.clock.advance(98);
    // The space key starts the countdown just as the TimerStart button does.
    station.window().on_key("space");
    station.clock.advance(3);
    station.tick();  // the countdown ends; the match time counts from now
    EXPECT_EQ(station.status(), AppStatus::MATCH);
    station.clock.advance(99);
    station.tick();
    EXPECT_EQ(station.status(), AppStatus::MATCH);
    station.clock.advance(1);
    station.tick();
    EXPECT_EQ(station.status(), AppStatus::MATCH_ENDED);
}

TEST(LoadTimer, program_choice_and_a_failed_start_command) {
    MatchStation station("airpistol", AppStatus::PRACTISE);
    station.main.settings.timer = true;
    station.open_match();
    // The answer is a position in the offered list, while sequence holds the program's own number,
    // so choosing 6 gives 11.
    station.view().program_answer = 6;  // "Military rapid fire series 8 sec"
    station.press(Button::SelectProgram);
    EXPECT_EQ(station.view().offered_program, 0);
    EXPECT_EQ(station.match().sequence, 11);
    EXPECT_EQ(station.view().text(Element::TimerDescription),
              "Military rapid fire series 8 sec. Load time 60 s");
    // An empty answer stands for a dialog closed without a choice and must leave the program as it
    // was.
    station.view().program_answer.reset();  // closed without choosing
    station.press(Button::SelectProgram);
    EXPECT_EQ(station.match().sequence, 11);

    // With no load time the countdown is over at the next tick, without advancing the clock.
    station.match().load_time = 0;
    station.press(Button::TimerStart);
    // Armed after the press because the start command is written in the tick. Unlike a failed
    // paper feed, this error does not leave tick(): the phase is restored and the failure is
    // reported in the status text and on the console.
    station.port->fail_next_write();
    ConsoleCapture console;
    station.tick();
    EXPECT_EQ(station.status(), AppStatus::PRACTISE);
    EXPECT_EQ(station.view().status_text, "Timer program not started");
    EXPECT_TRUE(console.contains("Timer program start failed"));
}

// Reads the file anew on each call, so a later call also returns the lines added since. An
// unopened file gives an empty list.
std::vector<std::string> lines_of(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(MatchLogCalls, header_shot_lines_and_exit_lines) {
    MatchStation station("airpistol", AppStatus::PRACTISE);
    station.main.target.good_shots_counter = 7;
    station.open_match();
    const auto path = station.match().log().path();
    station.shoot(9.5);
    station.window().on_button(Button::Sighters);
    station.shoot(8.5);  // a sighter is logged too
    station.window().on_button(Button::Sighters);
    station.shoot(10.5, 1.0);
    station.miss();  // no line
    auto lines = lines_of(path);
    ASSERT_EQ(lines.size(), 7u + 3u);
    EXPECT_EQ(lines[4], "airpistol");
    for (int i = 7; i < 10; ++i) {
        EXPECT_NE(lines[i].find(";practise"), std::string::npos) << lines[i];
    }
    EXPECT_NE(lines[9].find(";2;10.0;True;"), std::string::npos) << lines[9];

    station.window().on_button(Button::Reset);  // no exit lines; the new window's header
    EXPECT_EQ(lines_of(path).size(), 10u + 7u);
    station.window().on_button(Button::Quit);
    lines = lines_of(path);
    ASSERT_EQ(lines.size(), 10u + 7u + 3u);
    EXPECT_EQ(lines[18], "Good shots:7");
}

}  // namespace
}  // namespace halvik::testing
