// Whole matches on virtual time: every shot is a frame from the target's physical model that
// the poll tick reads from the port and the acceptance pipeline locates; the range master's
// commands go through the pending-command slot; the phases run inside the tick.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "match_scenario_fixture.h"

namespace halvik::testing {
namespace {

// These texts must equal an entry of the match list character for character, because
// choose_program looks the program up by its full text.
constexpr const char* kThreeByTwenty = "50m Rifle 3x20 shots - 1h 30min";
constexpr const char* kFiveShotTest = "TEST USE ONLY, 5 shots 1 min";

std::string shots_done(int n) {
    return std::to_string(n) + " SHOTS DONE !";
}

TEST(StandaloneMatchOnTheWire, three_by_twenty_changes_over_after_20_and_40_and_ends_at_60) {
    MatchScenario station;
    station.open_standalone(kThreeByTwenty);
    ASSERT_EQ(station.status(), AppStatus::MATCH_WAIT_SIGHTERS);
    station.press(Button::StartSighters);
    station.shots(2);  // sighting shots, wiped when sighting ends
    station.press(Button::EndSighters);
    station.press(Button::StartMatch);

    std::vector<int> changeovers;
    for (int n = 1; n <= 60; ++n) {
        station.shot();
        ASSERT_EQ(station.counted(), n);
        if (station.status() == AppStatus::MATCH_CHANGEOVER_SIGHTERS) {
            changeovers.push_back(n);
            EXPECT_EQ(station.view().text(Element::ShotsDoneSign), shots_done(n));
            EXPECT_TRUE(station.view().shown(Element::ChangeoverButton));
            station.press(Button::Changeover);
            station.shot(10.5);  // a changeover sighter: drawn and scored, not counted
            EXPECT_EQ(station.counted(), n);
            EXPECT_EQ(station.view().text(Element::LatestScore), "10");
            station.press(Button::Changeover);
            EXPECT_EQ(station.status(), AppStatus::MATCH);
        } else if (n < 60) {
            ASSERT_EQ(station.status(), AppStatus::MATCH) << "after shot " << n;
        }
    }
    EXPECT_EQ(changeovers, (std::vector<int>{20, 40}));
    EXPECT_EQ(station.status(), AppStatus::MATCH_ENDED_STANDALONE);
    EXPECT_TRUE(station.view().shown(Element::MatchEndedSign));
    EXPECT_FALSE(station.view().shown(Element::ChangeoverButton));

    station.shot();  // a 61st shot is still taken in and counted
    EXPECT_EQ(station.counted(), 61);
    EXPECT_EQ(station.status(), AppStatus::MATCH_ENDED_STANDALONE);
    EXPECT_EQ(station.view().count(CellKind::Score), 61);
    EXPECT_EQ(station.main.target.good_shots_counter, 2 + 60 + 2 + 1);
    EXPECT_EQ(station.acks_written(), 2 + 60 + 2 + 1);
    EXPECT_EQ(station.connection.calls, 0);
}

TEST(RemoteMatchOnTheWire, three_by_twenty_stays_in_the_match_after_60_with_shots_done) {
    MatchScenario station;
    // This drives sighting on and off without firing, so the upload count at the end holds match
    // shots only.
    station.remote_match_running("50m_3positions", 60);
    ASSERT_EQ(station.status(), AppStatus::IP_MATCH);

    std::vector<int> changeovers;
    for (int n = 1; n <= 60; ++n) {
        station.shot();
        ASSERT_EQ(station.counted(), n);
        if (station.status() == AppStatus::IP_MATCH_CHANGEOVER_SIGHTERS) {
            changeovers.push_back(n);
            EXPECT_EQ(station.view().text(Element::ShotsDoneSign), shots_done(n));
            // The master's START_SIGHTERS opens the changeover sighting and CONTINUE closes it,
            // where a standalone match uses one button. Both go through the command slot and need
            // a tick to take effect.
            station.command_tick(ListenerCommand::START_SIGHTERS);
            EXPECT_TRUE(station.window().sighters_practise);
            station.shot(10.5);
            EXPECT_EQ(station.counted(), n);
            station.command_tick(ListenerCommand::CONTINUE);
            EXPECT_EQ(station.status(), AppStatus::IP_MATCH);
        } else {
            ASSERT_EQ(station.status(), AppStatus::IP_MATCH) << "after shot " << n;
        }
    }
    EXPECT_EQ(changeovers, (std::vector<int>{20, 40}));
    EXPECT_EQ(station.shell.status_sends, 2);  // each return from changeover is reported
    EXPECT_TRUE(station.view().shown(Element::ShotsDoneSign));
    EXPECT_EQ(station.view().text(Element::ShotsDoneSign), "60 SHOTS DONE !");

    station.shot();  // the master's match does not end itself; shots beyond count too
    EXPECT_EQ(station.status(), AppStatus::IP_MATCH);
    EXPECT_EQ(station.counted(), 61);
    EXPECT_EQ(station.view().text(Element::ShotsDoneSign), "60 SHOTS DONE !");
    // Sixty match shots and one beyond them make 61. The two changeover sighters are therefore not
    // uploaded, and the last index agrees with the shot counter.
    ASSERT_EQ(station.uploader.uploads.size(), 61u);  // sighting had no shots
    EXPECT_EQ(station.uploader.uploads.back().index, 61);
}

TEST(StandaloneMatchOnTheWire, sighting_ends_at_the_first_tick_past_the_sighter_time) {
    const struct {
        const char* program;
        int sighter_time;
        const char* time_shown;
    } cases[] = {
        {kFiveShotTest, 20, "0:0:20"},
        {"AIRRIFLE 20 shots - 50min", 900, "0:15:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        MatchScenario station;
        station.open_standalone(c.program);
        ASSERT_EQ(station.main.settings.sighter_time, c.sighter_time);
        station.press(Button::StartSighters);
        station.shots(3);
        ASSERT_EQ(station.counted(), 3);
        ASSERT_EQ(station.view().count(CellKind::Score), 3);
        // The count is kept so that the end of the test can show that ending sighting also emptied
        // the port's input.
        const int input_resets = station.port->input_resets();

        int last_in_sighting = -1;
        int ended_at = -1;
        while (station.status() == AppStatus::MATCH_SIGHTERS && ended_at < 0) {
            // The clock and the tick are driven separately so that elapsed is read between them.
            // It is then the same time the phase step sees in this tick, before a change of phase
            // can touch the window's clock.
            station.clock.advance(MatchScenario::kTickSeconds);
            const int elapsed = station.elapsed();
            station.tick();
            if (station.status() == AppStatus::MATCH_SIGHTERS) {
                ASSERT_LT(elapsed, c.sighter_time);
                last_in_sighting = elapsed;
            } else {
                ended_at = elapsed;
            }
        }
        // Together these pin the boundary: with a sighter time of 20, a tick at 19 whole seconds
        // still finds sighting open and the first tick at 20 closes it.
        EXPECT_EQ(last_in_sighting, c.sighter_time - 1);
        EXPECT_EQ(ended_at, c.sighter_time);
        EXPECT_EQ(station.status(), AppStatus::MATCH_WAIT_START);
        // The display stops at the full sighter time, and its parts are not padded with zeros: 900
        // seconds read 0:15:0.
        EXPECT_EQ(station.view().text(Element::Time), c.time_shown);

        const RecordingView& view = station.view();
        EXPECT_TRUE(view.shown(Element::StartMatchButton));
        EXPECT_EQ(view.text(Element::StartMatchButton), "START MATCH");
        EXPECT_FALSE(view.shown(Element::EndSightersButton));
        EXPECT_FALSE(view.shown(Element::SighterMark));
        // The sighting shots must be gone from the view as well as from the session. Anything left
        // over would be added to the match, whose first shot has to count as number one.
        EXPECT_TRUE(view.cells.empty());
        EXPECT_EQ(view.text(Element::ShotCounter), "0");
        EXPECT_EQ(view.text(Element::Total), "");
        EXPECT_EQ(view.text(Element::LatestScore), "");
        EXPECT_EQ(station.counted(), 0);
        EXPECT_TRUE(station.session().all_shots.empty());
        EXPECT_FALSE(station.session().sighters);
        EXPECT_EQ(station.window().string_count, 0);
        EXPECT_GT(station.port->input_resets(), input_resets);
    }
}

// A frame in a phase that discards: emptied and acknowledged, nothing reaches the session.
void expect_discarded(MatchScenario& station) {
    const int acks = station.acks_written();
    const int received = station.main.target.received_shots_counter;
    const int counted = station.counted();
    const std::size_t raw = station.session().raw.size();
    station.shot();
    EXPECT_EQ(station.port->pending_input(), 0u);
    EXPECT_EQ(station.acks_written(), acks + 1);
    EXPECT_EQ(station.main.target.received_shots_counter, received);
    EXPECT_EQ(station.counted(), counted);
    EXPECT_EQ(station.session().raw.size(), raw);
}

TEST(MatchOnTheWire, frames_before_the_match_starts_are_discarded) {
    using Step = std::function<void(MatchScenario&)>;
    // Both kinds of match run through the same steps. The standalone steps are button presses that
    // act at once, while those of the range master leave a command in the slot and run the tick
    // that applies it.
    const struct {
        const char* kind;
        Step open, start_sighting, end_sighting, start_match;
        AppStatus waiting_for_sighters, waiting_for_start, running;
    } cases[] = {
        {"standalone", [](MatchScenario& s) { s.open_standalone(kFiveShotTest); },
         [](MatchScenario& s) { s.press(Button::StartSighters); },
         [](MatchScenario& s) {
             s.fire();  // waiting on the port as sighting ends
             s.press(Button::EndSighters);
         },
         [](MatchScenario& s) { s.press(Button::StartMatch); }, AppStatus::MATCH_WAIT_SIGHTERS,
         AppStatus::MATCH_WAIT_START, AppStatus::MATCH},
        {"range master", [](MatchScenario& s) { s.open_by_master("airrifle", 60); },
         [](MatchScenario& s) { s.command_tick(ListenerCommand::START_SIGHTERS); },
         [](MatchScenario& s) {
             s.fire();  // arrives with the command; the phase step runs before the poll
             s.command_tick(ListenerCommand::STOP_SIGHTERS);
         },
         [](MatchScenario& s) { s.command_tick(ListenerCommand::START_MATCH); },
         AppStatus::IP_MATCH_WAIT_SIGHTERS, AppStatus::IP_MATCH_WAIT_START, AppStatus::IP_MATCH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        MatchScenario station;
        c.open(station);
        ASSERT_EQ(station.status(), c.waiting_for_sighters);
        expect_discarded(station);

        c.start_sighting(station);
        station.shot();
        EXPECT_EQ(station.counted(), 1);  // a sighting shot is recorded
        c.end_sighting(station);
        ASSERT_EQ(station.status(), c.waiting_for_start);
        // In the standalone case no tick has run since the frame was fed, so only the end of
        // sighting can have emptied the port. In the other case the phase step empties it before
        // the poll of the same tick could read it.
        EXPECT_EQ(station.port->pending_input(), 0u);  // the waiting frame went with the buffer
        EXPECT_EQ(station.counted(), 0);
        expect_discarded(station);
        // One more tick shows that the discarded frame does not turn up late as a shot.
        station.next_tick();
        EXPECT_EQ(station.counted(), 0);

        c.start_match(station);
        ASSERT_EQ(station.status(), c.running);
        station.shot();
        EXPECT_EQ(station.counted(), 1);
        EXPECT_EQ(station.session().all_shots.size(), 1u);
    }
}

TEST(RemoteMatchOnTheWire, shots_during_a_halt_count) {
    MatchScenario station;
    station.remote_match_running("airrifle", 60);
    station.shots(2);
    // command() only fills the slot, so the halt and the frame below both wait for the one tick
    // that follows.
    station.command(ListenerCommand::HALT);
    station.fire();  // the halt and a frame arrive together: the halt is applied first
    station.next_tick();
    EXPECT_EQ(station.status(), AppStatus::HALT);
    EXPECT_TRUE(station.view().shown(Element::ShooterMessage));
    EXPECT_EQ(station.view().text(Element::ShooterMessage), "STOP");
    EXPECT_EQ(station.counted(), 3);
    station.shot();
    EXPECT_EQ(station.counted(), 4);
    EXPECT_EQ(station.view().count(CellKind::Score), 4);
    EXPECT_EQ(station.status(), AppStatus::HALT);

    station.command_tick(ListenerCommand::CONTINUE);
    EXPECT_EQ(station.status(), AppStatus::IP_MATCH);
    EXPECT_FALSE(station.view().shown(Element::ShooterMessage));
    station.shot();
    EXPECT_EQ(station.counted(), 5);
    // Two shots before the halt, two during it and one after it make five uploads. The entry at
    // position 3 is the second shot of the halt, and it carries its ordinary number 4.
    ASSERT_EQ(station.uploader.uploads.size(), 5u);
    EXPECT_EQ(station.uploader.uploads[3].index, 4);
}

TEST(RemoteMatchOnTheWire, continue_with_clock_reset_restarts_the_time_at_zero) {
    MatchScenario station;
    station.remote_match_running("airrifle", 60);
    station.shot();
    station.run_for(75);
    station.command_tick(ListenerCommand::HALT);
    const std::string at_halt = station.view().text(Element::Time);
    // Only the start of the text is compared, so any time from 70 to 79 seconds fits and the test
    // does not depend on exactly how many ticks have run.
    EXPECT_EQ(at_halt.rfind("0:1:1", 0), 0u) << at_halt;  // about 76 s into the match
    station.clock.advance(40);  // the halt lasts; the time display stands still
    station.next_tick();
    EXPECT_EQ(station.view().text(Element::Time), at_halt);

    // This moves the clock to half past a whole second: from 116.3 it goes to 117.5. The reset
    // tick then falls inside a second, where the current time and its floor differ and the check
    // on start_time can tell them apart.
    station.clock.advance(std::ceil(station.clock.now()) - station.clock.now() + 0.5);
    station.command_tick(ListenerCommand::CONTINUE_CLOCK_RESET);
    EXPECT_EQ(station.status(), AppStatus::IP_MATCH);
    EXPECT_FALSE(station.view().shown(Element::ShooterMessage));
    EXPECT_DOUBLE_EQ(station.window().start_time, std::floor(station.clock.now()));
    // A bare tick() after a step of 0.1 s is used because next_tick() would add a whole tick
    // period and shift the times worked out below.
    station.clock.advance(0.1);
    station.tick();
    EXPECT_EQ(station.view().text(Element::Time), "0:0:0");

    // The reset tick ran 0.7 s into a whole second, which the clock starts from.
    station.clock.advance(4);
    station.shot();  // taken in 5.1 s after that whole second
    EXPECT_EQ(station.window().timestamps().back(), 5);
    // 5.1 and 60.2 make 65.3 seconds since the clock start, shown as 0:1:5.
    station.clock.advance(60.2);
    station.tick();
    EXPECT_EQ(station.view().text(Element::Time), "0:1:5");
}

TEST(RemoteMatchOnTheWire, stop_sighters_waits_and_is_replaced_by_start_sighters) {
    MatchScenario station;
    station.open_by_master("airrifle", 60);
    ASSERT_EQ(station.status(), AppStatus::IP_MATCH_WAIT_SIGHTERS);
    // Sighting has not begun, so there is nothing to stop yet. The command is neither applied nor
    // dropped but stays in the slot from tick to tick.
    station.command(ListenerCommand::STOP_SIGHTERS);
    for (int i = 0; i < 5; ++i) {
        station.next_tick();
        ASSERT_EQ(station.status(), AppStatus::IP_MATCH_WAIT_SIGHTERS);
        ASSERT_EQ(station.pending(), ListenerCommand::STOP_SIGHTERS);
    }

    // The slot holds a single command, so this overwrites the waiting STOP_SIGHTERS. Were both
    // kept, sighting would be stopped again soon after it began.
    station.command(ListenerCommand::START_SIGHTERS);
    station.fire();  // taken in by the same tick that starts sighting
    station.next_tick();
    EXPECT_EQ(station.status(), AppStatus::IP_MATCH_SIGHTERS);
    EXPECT_EQ(station.pending(), ListenerCommand::NOTHING);
    EXPECT_FALSE(station.view().shown(Element::CommandSign));
    EXPECT_TRUE(station.view().shown(Element::SighterMark));
    // The phase step runs before the poll, so sighting is already on when the frame is read and
    // the shot counts instead of being discarded.
    EXPECT_EQ(station.counted(), 1);

    station.run_for(3);  // the replaced command is gone: sighting goes on
    EXPECT_EQ(station.status(), AppStatus::IP_MATCH_SIGHTERS);
    EXPECT_EQ(station.view().text(Element::Time), "0:0:3");
}

TEST(StandaloneMatchOnTheWire, each_added_shot_ends_the_match_one_shot_later) {
    const struct {
        int before_sighting;
        int during_match;  // pressed after three match shots
    } cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 2}};
    for (const auto& c : cases) {
        const int presses = c.before_sighting + c.during_match;
        SCOPED_TRACE(std::to_string(c.before_sighting) + " + " + std::to_string(c.during_match));
        MatchScenario station;
        station.open_standalone(kFiveShotTest);
        for (int i = 0; i < c.before_sighting; ++i) station.press(Button::AddShot);
        station.press(Button::StartSighters);
        station.press(Button::EndSighters);
        station.press(Button::StartMatch);
        EXPECT_TRUE(station.view().shown(Element::AddShotButton));
        station.shots(3);
        for (int i = 0; i < c.during_match; ++i) station.press(Button::AddShot);

        const int last = 5 + presses;
        EXPECT_EQ(station.main.settings.match_shots, last);
        std::vector<std::string> warnings;
        for (int shots = 6; shots <= last; ++shots) {
            warnings.push_back("Adding shot|Match shots now:" + std::to_string(shots));
        }
        EXPECT_EQ(station.prompter.shown, warnings);
        while (station.counted() < last - 1) {
            station.shot();
            ASSERT_EQ(station.status(), AppStatus::MATCH) << "after shot " << station.counted();
        }
        station.shot();
        EXPECT_EQ(station.counted(), last);
        EXPECT_EQ(station.status(), AppStatus::MATCH_ENDED_STANDALONE);
        EXPECT_TRUE(station.view().shown(Element::MatchEndedSign));
    }
}

// The timer-program commands written to the target ("l" and the program's byte).
std::vector<Bytes> program_commands(const MatchScenario& station) {
    std::vector<Bytes> out;
    for (const Bytes& w : station.port->writes()) {
        // The acknowledgements go to the same port, so the writes are sorted out by their first
        // byte.
        if (!w.empty() && w.front() == 'l') out.push_back(w);
    }
    return out;
}

TEST(LoadTimerOnTheWire, countdown_then_the_program_starts_and_practice_returns) {
    MatchScenario station;
    station.main.status = AppStatus::PRACTISE;
    station.main.settings.timer = true;
    station.open(station.reopen_with);
    station.view().program_answer = 3;  // "Rapid fire series 6 sec"
    station.press(Button::SelectProgram);
    station.prompter.integers.push_back(5);
    station.press(Button::SetLoadTime);
    EXPECT_EQ(station.view().text(Element::TimerDescription),
              "Rapid fire series 6 sec. Load time 5 s");

    station.fire_late();  // the previous series' late shot
    station.next_tick();
    EXPECT_TRUE(station.view().shown(Element::LateShotSign));
    EXPECT_EQ(station.counted(), 1);

    station.port->clear_writes();
    station.press(Button::TimerStart);
    EXPECT_EQ(station.status(), AppStatus::LOAD_TIMER);
    EXPECT_EQ(station.view().text(Element::Countdown), "5");
    EXPECT_EQ(station.view().text(Element::Time), "0:0:0");  // the window's one time format

    const double started = station.match().load_time_start;
    std::vector<std::string> shown{station.view().text(Element::Countdown)};
    int ended_at = -1;
    for (int i = 0; i < 100 && station.status() == AppStatus::LOAD_TIMER; ++i) {
        if (i == 10) station.fire();  // a shot while the countdown runs counts
        station.clock.advance(MatchScenario::kTickSeconds);
        const int elapsed = static_cast<int>(std::floor(station.clock.now() - started));
        station.tick();
        if (station.status() == AppStatus::LOAD_TIMER) {
            ASSERT_LT(elapsed, 5);
            EXPECT_EQ(station.view().text(Element::Time), "0:0:0");  // the window's one time format
            ASSERT_TRUE(program_commands(station).empty());
            const std::string text = station.view().text(Element::Countdown);
            if (text != shown.back()) shown.push_back(text);
        } else {
            ended_at = elapsed;
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
    EXPECT_EQ(ended_at, 5);
    EXPECT_EQ(station.status(), AppStatus::PRACTISE);
    EXPECT_FALSE(station.view().shown(Element::Countdown));
    EXPECT_FALSE(station.view().shown(Element::LateShotSign));
    EXPECT_EQ(station.counted(), 2);

    EXPECT_EQ(program_commands(station), (std::vector<Bytes>{{'l', 6}}));
    EXPECT_EQ(station.port->writes().back(), (Bytes{'l', 6}));

    station.clock.advance(0.1);  // the time display counts from the start of the series
    station.tick();
    EXPECT_EQ(station.view().text(Element::Time), "0:0:0");
}

}  // namespace
}  // namespace halvik::testing
