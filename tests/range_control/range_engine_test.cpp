/*
 * Drives a RangeEngine through relays with no network and no real waiting: a recording link takes
 * what the engine sends, a virtual clock moves when a test moves it, and results go to an
 * in-memory SQLite store. The tests play the stations: they advance the clock, hand status, shot
 * and shot-list messages to on_message, and call tick where a deadline has to be noticed. They
 * then check the sent texts, the console, the lane table and the store. A lane's next command
 * waits for its status reply, so the order of clock steps, replies and take calls matters. The
 * command language is tested here too.
 */
#include "range_control/range_engine.h"

#include <gtest/gtest.h>

#include "range_control/command_language.h"
#include "range_control/sqlite_store.h"
#include "range_link/message_format.h"
#include "support/console_capture.h"
#include "support/virtual_clock.h"

namespace halvik::range {
namespace {

// Keeps every message the engine sends; each send is answered when the test says.
class RecordingLink : public StationLink {
  public:
    // One message as handed to the link. The done callback is kept so that a test can decide the
    // outcome: an empty string means sent, any other text is the reason for the failure.
    struct Sent {
        std::string address;
        int port = 0;
        std::string text;
        Done done;
    };
    void send(const std::string& address, int port, const std::string& text, Done done) override {
        sent.push_back({address, port, text, std::move(done)});
    }
    void announce() override { ++announcements; }
    // The texts sent since the last call, each confirmed as sent.
    std::vector<std::string> take() {
        std::vector<std::string> texts;
        for (std::size_t i = taken; i < sent.size(); ++i) {
            texts.push_back(sent[i].text);
        }
        const std::size_t from = taken;
        // The mark moves before the callbacks run, so a message the engine sends from inside a
        // callback lies beyond it and is returned by the next take.
        taken = sent.size();
        for (std::size_t i = from; i < taken; ++i) sent[i].done("");
        return texts;
    }
    std::vector<Sent> sent;
    std::size_t taken = 0;
    int announcements = 0;
};

// Expected texts come from the same build_message the stations' messages use, so the tests compare
// the lane, type and body and do not spell out the wire format.
std::string command(int lane, const std::string& type, const std::vector<std::string>& body = {}) {
    return build_message(lane, type, body);
}

class RangeEngineTest : public ::testing::Test {
  protected:
    // Leaves each test with an open event, a loaded start list and two stations that have called
    // in. Relay 1 has lanes 3 and 4; relay 2 has lane 3 again with another shooter, so init(1)
    // must pick by relay and not by lane alone. No init has been sent yet.
    RangeEngineTest() {
        engine.open_event("evening");
        engine.load_start_list(
            parse_start_list("relay,lane,shooter,club,discipline,series,decimals,shots\n"
                             "1,3,Anna,Club,airrifle,M,OFF,10\n"
                             "1,4,Per,Club,airrifle,M,OFF,10\n"
                             "2,3,Cai,Club,airpistol,W,OFF,10\n"));
        // The last part of a station's address is its lane number, which lets a test tell from the
        // address which lane a message went to.
        for (int lane : {3, 4}) {
            engine.on_message(call_in_message(lane), "10.0.0." + std::to_string(lane));
        }
    }
    // Time passes with both stations answering, so no lane is polled.
    void quiet_for(double seconds) {
        // Moves in steps of at most 5 seconds, the last one shortened to fit: 57 seconds is eleven
        // steps of 5 and one of 2.
        for (double passed = 0; passed < seconds; passed += 5) {
            clock.advance(std::min(5.0, seconds - passed));
            for (int lane : {3, 4}) {
                // The station repeats the status the lane table already holds, so the reply shows
                // that it is alive without changing its phase. The row is used unchecked: both
                // lanes must have called in, as the constructor sees to.
                const auto* row = engine.lanes().find(lane);
                engine.on_message(build_message(lane, "status", {row->status}),
                                  "10.0.0." + std::to_string(lane));
            }
            // The tick comes after the replies, so it finds both lanes freshly heard from and acts
            // only on what the passed time itself brings about.
            engine.tick();
        }
    }
    // A status reply once its delay has passed.
    void status_after(int lane, double seconds, AppStatus status) {
        // The delays add up over successive calls: 1.3 for lane 3 and then 0.1 for lane 4 puts
        // lane 4's reply 1.4 seconds after the start. No tick runs here, so whatever follows is
        // caused by the message.
        clock.advance(seconds);
        engine.on_message(status_message(lane, status), "10.0.0." + std::to_string(lane));
    }
    // The engine is built from the store, link and clock, so it is declared last: members are
    // built in this order and destroyed in reverse, and the engine never outlives what it uses.
    testing::ConsoleCapture console;
    testing::VirtualClock clock;
    SqliteStore store{":memory:"};
    RecordingLink link;
    RangeEngine engine{store, link, clock, 5450};
};

// Follows one relay from init to results. Each step depends on the lane states left by the one
// before, so steps cannot be moved or removed singly.
TEST_F(RangeEngineTest, commands_wait_for_each_lanes_status_reply_and_shots_land_in_the_match) {
    engine.init(1);
    EXPECT_EQ(link.take(), (std::vector<std::string>{
                               command(3, "init", {"Anna", "Club", "airrifle", "M", "OFF", "10"}),
                               command(4, "init", {"Per", "Club", "airrifle", "M", "OFF", "10"})}));
    EXPECT_EQ(link.sent[0].address, "10.0.0.3");
    EXPECT_EQ(link.sent[0].port, 5450);

    // Every lane (lane line 0) once each lane has answered its init.
    engine.command("start sighters", std::nullopt);
    // Both lanes still owe a status reply to their init, so the command is held for both.
    EXPECT_TRUE(link.take().empty());
    status_after(3, 1.3, AppStatus::IP_MATCH_WAIT_SIGHTERS);
    EXPECT_EQ(link.take(), std::vector<std::string>{command(0, "start sighters")});
    // The text is the same for both lanes because it carries lane 0; the address is what shows
    // that lane 3's reply released lane 3's copy and not lane 4's.
    EXPECT_EQ(link.sent.back().address, "10.0.0.3");
    status_after(4, 0.1, AppStatus::IP_MATCH_WAIT_SIGHTERS);
    EXPECT_EQ(link.take(), std::vector<std::string>{command(0, "start sighters")});
    EXPECT_EQ(link.sent.back().address, "10.0.0.4");

    // Selected lanes get their own numbers.
    engine.command("stop sighters", std::vector<int>{4});
    engine.command("start match", std::vector<int>{3});
    status_after(3, 1.3, AppStatus::IP_MATCH_SIGHTERS);
    status_after(4, 0.1, AppStatus::IP_MATCH_SIGHTERS);
    EXPECT_EQ(link.take(),
              (std::vector<std::string>{command(3, "start match"), command(4, "stop sighters")}));

    // Sighters count as match shots on the station until the match starts, which empties its
    // session: they are kept apart. Shots belong to the lane's match; a lane outside the start
    // list is dropped.
    engine.on_message(shot_message(4, "9.5", 1, {0.0, 3.8}), "10.0.0.4");
    EXPECT_TRUE(console.contains("lane 4 sighter 1: 9.5 0.0 3.8"));
    status_after(3, 1.3, AppStatus::IP_MATCH);
    engine.on_message(shot_message(3, "10.4", 1, {0.2, 0.3}), "10.0.0.3");
    engine.on_message(shot_message(3, "9.0", 2, {0.0, 5.0}), "10.0.0.3");
    engine.on_message(shot_message(7, "10.9", 1, {0.0, 0.0}), "10.0.0.7");
    EXPECT_TRUE(console.contains("lane 7 is not in the start list"));
    // The unknown lane's shot must not add a row to the lane table either.
    EXPECT_EQ(engine.lanes().find(7), nullptr);
    const long long match3 = *engine.book().current_match(3);
    EXPECT_EQ(store.shots(match3).size(), 2U);
    EXPECT_TRUE(store.shots(*engine.book().current_match(4)).empty());
    EXPECT_EQ(store.sighters(*engine.book().current_match(4)), 1);

    // Lane 4 does not follow: its status stays, then it does not answer at all.
    status_after(4, 1.4, AppStatus::IP_MATCH_SIGHTERS);
    clock.advance(kFollowMargin);
    engine.tick();
    EXPECT_TRUE(
        console.contains("lane 4 did not follow \"stop sighters\": status ip_match_sighters"));
    // A fitting status after that verdict still counts: it is told as late and clears the lane's
    // mark.
    status_after(4, 0.5, AppStatus::IP_MATCH_WAIT_START);
    EXPECT_TRUE(console.contains("lane 4 followed late: ip_match_wait_start"));
    EXPECT_EQ(engine.lanes().find(4)->not_followed, "");
    engine.command("start match", std::vector<int>{4});
    link.take();
    // This time no reply comes at all, so the reason given is the missing reply and not a status.
    // The extra 0.1 puts the clock just past the limit.
    clock.advance(1.4 + kFollowMargin + 0.1);
    engine.tick();
    EXPECT_TRUE(console.contains("lane 4 did not follow \"start match\": no status reply"));
    EXPECT_NE(engine.lanes().find(4)->not_followed, "");

    // Stop match: the stop, then the station's list; what it lists that is missing is filled.
    engine.command("stop match", std::vector<int>{3});
    // Lane 3 owes no reply at this point, so the stop leaves at once; the request for the list
    // waits for the status reply.
    EXPECT_EQ(link.take(), std::vector<std::string>{command(3, "stop match")});
    status_after(3, 1.3, AppStatus::IP_MATCH_ENDED);
    EXPECT_EQ(link.take(), std::vector<std::string>{command(3, "send all shots")});
    ShotSnapshot listed;
    // A shot's place in the list is its number. Shots 1 and 2 agree with the stored ones, and shot
    // 3 is the one filled in.
    listed.shots = {
        {10.4, std::array{0.2, 0.3}}, {9.0, std::array{0.0, 5.0}}, {10.1, std::array{2.1, 0.0}}};
    clock.advance(0.6);
    engine.on_message(all_shots_message(3, listed), "10.0.0.3");
    EXPECT_TRUE(console.contains("lane 3 lists 3 shots: 1 filled in, 0 different"));
    EXPECT_EQ(store.shots(match3).size(), 3U);

    const auto results = engine.results_lines();
    ASSERT_EQ(results.size(), 3U);
    // Decimals are off for Anna, so 10.4, 9.0 and 10.1 count 10 + 9 + 10 = 29, and of the two tens
    // only the 10.4 is an inner one. Per's sighter adds nothing to his line.
    EXPECT_EQ(results[1], "1. lane 3 Anna: 29, 1 inner tens, 3 shots");
    EXPECT_EQ(results[2], "2. lane 4 Per: 0, 0 inner tens, 0 shots");
}

// The sighting time counts from the sending of the command, not from the station's reply, and a
// halt freezes what is left of it.
TEST_F(RangeEngineTest, timed_phases_end_by_themselves_and_halt_stops_the_clock) {
    engine.set_sighting_time(60);
    engine.command("start sighters", std::vector<int>{3});
    link.take();
    status_after(3, 1.3, AppStatus::IP_MATCH_SIGHTERS);
    engine.command("halt", std::vector<int>{3});  // at 1.3 s: 58.7 s left
    link.take();
    status_after(3, 1.3, AppStatus::HALT);
    // 100 seconds is longer than the whole 60 second phase, so a clock that ignored the halt would
    // have sent the stop by now.
    quiet_for(100);
    EXPECT_TRUE(link.take().empty()) << "the time ran on while halted";
    engine.command("continue", std::vector<int>{3});
    link.take();
    status_after(3, 1.3, AppStatus::IP_MATCH_SIGHTERS);
    // With the 1.3 seconds before the reply, 58.3 seconds have run since the continue, just under
    // the 58.7 that were left. The next half second makes it 58.8 and the stop leaves.
    quiet_for(57.0);
    EXPECT_TRUE(link.take().empty());
    quiet_for(0.5);
    EXPECT_EQ(link.take(), std::vector<std::string>{command(3, "stop sighters")});
    EXPECT_TRUE(console.contains("time is up: stop sighters"));
}

TEST_F(RangeEngineTest, a_silent_lane_is_lost_and_when_restored_asked_for_all_shots) {
    engine.init(1);
    link.take();
    status_after(3, 1.3, AppStatus::IP_MATCH_WAIT_SIGHTERS);
    status_after(4, 0.1, AppStatus::IP_MATCH_WAIT_SIGHTERS);
    // An idle lane is asked for its status; an answered one stays.
    clock.advance(kPollEvery);
    engine.tick();
    EXPECT_EQ(link.take(),
              (std::vector<std::string>{command(3, "status?"), command(4, "status?")}));
    // Lane 3 answers the poll and lane 4 does not; from here on the two lanes differ in nothing
    // but that.
    status_after(3, 1.6, AppStatus::IP_MATCH_WAIT_SIGHTERS);
    for (int i = 0; i < 4; ++i) {
        clock.advance(kPollEvery);
        engine.tick();
        engine.on_message(status_message(3, AppStatus::IP_MATCH_WAIT_SIGHTERS), "10.0.0.3");
        // Taking the messages confirms them as sent, so lane 4 is lost through its silence and not
        // through a failed send.
        link.take();
    }
    EXPECT_TRUE(console.contains("lane 4 lost"));
    EXPECT_FALSE(console.contains("lane 3 lost"));
    EXPECT_TRUE(engine.lanes().find(4)->lost_since.has_value());

    // The lost lane is still asked for its status; the restarted station answers from another
    // address: restored, and asked for its list of shots.
    link.take();
    clock.advance(1.8);
    engine.on_message(status_message(4, AppStatus::IP_MATCH), "10.0.0.44");
    EXPECT_TRUE(console.contains("lane 4 restored"));
    EXPECT_FALSE(engine.lanes().find(4)->lost_since.has_value());
    EXPECT_EQ(link.take(), std::vector<std::string>{command(4, "send all shots")});
    // The request goes to the address of the latest message, not to the one the lane first called
    // in from.
    EXPECT_EQ(link.sent.back().address, "10.0.0.44");
}

// The store is all that passes from the first engine to the second: the relay, the matches and the
// fact that lane 3's match had started must come back from it.
TEST_F(RangeEngineTest, started_again_mid_match_it_asks_each_lane_for_what_it_missed) {
    engine.init(1);
    engine.command("start match", std::vector<int>{3});
    status_after(3, 1.3, AppStatus::IP_MATCH_WAIT_SIGHTERS);  // the start leaves
    // The station has not yet reported the match phase, but the start command has left, so this is
    // stored as match shot 1 and not as a sighter.
    engine.on_message(shot_message(3, "10.4", 1, {0.2, 0.3}), "10.0.0.3");
    // The program ends and starts again on the same results.
    RecordingLink link2;
    // The new engine has its own link, so what the first one sent cannot be mistaken for its
    // messages.
    RangeEngine again{store, link2, clock, 5450};
    again.open_event("evening");
    EXPECT_EQ(again.relay(), 1);
    again.on_message(call_in_message(3), "10.0.0.3");
    again.on_message(call_in_message(4), "10.0.0.4");  // its match had not started
    // Its list counts only once it is in the match: a restarted station shows "main" until
    // its shooter resumes the session.
    EXPECT_EQ(link2.take(), std::vector<std::string>{command(3, "status?")});
    clock.advance(1.6);
    again.on_message(status_message(3, AppStatus::MAIN), "10.0.0.3");
    again.tick();
    EXPECT_TRUE(link2.take().empty());
    clock.advance(1.0);
    again.on_message(status_message(3, AppStatus::IP_MATCH), "10.0.0.3");
    EXPECT_EQ(link2.take(), std::vector<std::string>{command(3, "send all shots")});
    ShotSnapshot listed;
    // Shot 1 was stored by the first engine and agrees; shot 2 was fired while no engine listened
    // and is the one filled in.
    listed.shots = {{10.4, std::array{0.2, 0.3}}, {9.0, std::array{0.0, 5.0}}};
    clock.advance(1.0);
    again.on_message(all_shots_message(3, listed), "10.0.0.3");
    EXPECT_EQ(store.shots(*again.book().current_match(3)).size(), 2U);
    EXPECT_TRUE(console.contains("lane 3 lists 2 shots: 1 filled in, 0 different"));
}

TEST_F(RangeEngineTest, a_station_back_in_the_match_after_leaving_it_is_asked_for_its_list) {
    engine.init(1);
    engine.command("start match", std::vector<int>{3});
    status_after(3, 1.3, AppStatus::IP_MATCH_WAIT_SIGHTERS);
    status_after(3, 1.3, AppStatus::IP_MATCH);
    // Empties the record of the start-up messages, so that the checks below see only what the
    // return to the match causes.
    link.take();
    // Killed and started again: "main" until the session is resumed, then the match again.
    status_after(3, 5.0, AppStatus::MAIN);
    EXPECT_TRUE(link.take().empty());
    status_after(3, 5.0, AppStatus::IP_MATCH);
    EXPECT_EQ(link.take(), std::vector<std::string>{command(3, "send all shots")});
}

TEST_F(RangeEngineTest, a_station_that_cannot_be_reached_is_lost_at_once) {
    engine.command("reset", std::vector<int>{3});
    ASSERT_EQ(link.sent.size(), 1U);
    // The callback is called directly because take would confirm the message. No time passes and
    // no tick runs: the refusal alone marks the lane as lost.
    link.sent[0].done("Connection refused");
    EXPECT_TRUE(console.contains("lane 3 did not follow \"reset\": Connection refused"));
    EXPECT_TRUE(engine.lanes().find(3)->lost_since.has_value());
    // A lost lane is still asked for its status; a refusal then is no news.
    clock.advance(kPollEvery);
    engine.tick();
    // Lane 4 may be polled in the same tick, so lane 3's poll is searched for by its text and not
    // by position.
    const auto poll = std::find_if(link.sent.begin(), link.sent.end(),
                                   [](const auto& s) { return s.text == command(3, "status?"); });
    ASSERT_NE(poll, link.sent.end());
    poll->done("Connection refused");
    EXPECT_FALSE(console.contains("did not follow \"status?\""));
    // Back, and following the next command: the mark goes.
    engine.command("reset", std::vector<int>{3});
    link.sent.back().done("");
    status_after(3, 1.3, AppStatus::MAIN);
    EXPECT_EQ(engine.lanes().find(3)->not_followed, "");
    // A lane no station called in for cannot be sent anything.
    engine.command("reset", std::vector<int>{9});
    EXPECT_TRUE(console.contains("lane 9 did not follow \"reset\": no station known"));
}

// Ranges include both ends, so 7-9 gives 7, 8 and 9. One bad part refuses the whole list; 0 is
// refused as a lane, and in a message lane 0 stands for every lane.
TEST(CommandLanguage, lane_lists) {
    EXPECT_EQ(parse_lanes("3"), (std::vector<int>{3}));
    EXPECT_EQ(parse_lanes("3,4,7-9"), (std::vector<int>{3, 4, 7, 8, 9}));
    for (const char* bad : {"", "0", "3,", ",3", "9-7", "a", "3-", "1-5000", "-2"}) {
        EXPECT_FALSE(parse_lanes(bad)) << bad;
    }
}

TEST_F(RangeEngineTest, the_command_language_drives_the_engine_and_refuses_what_does_not_read) {
    using Kind = ScriptStep::Kind;
    // The percentage comes before the lane in the typed line; in the message the lane has its own
    // field and the body holds just the percentage.
    EXPECT_EQ(run_command_line(engine, "light 50 3").kind, Kind::NEXT);
    EXPECT_EQ(link.take(), std::vector<std::string>{command(3, "light", {"50"})});
    run_command_line(engine, "continue-reset 4");
    EXPECT_EQ(link.take(), std::vector<std::string>{command(4, "continue_clock_reset")});
    run_command_line(engine, "station 5 10.0.0.9:6000");
    // The port given here replaces the default of 5450 that the engine was built with.
    EXPECT_EQ(engine.lanes().find(5)->port, 6000);
    run_command_line(engine, "  # a comment");
    // Each line is paired with the start of the text it must be refused with. 150 is above 100
    // percent and 70000 above the highest port, 65535.
    const struct {
        const char* line;
        const char* told;
    } refused[] = {
        {"light 150", "light PERCENT"},
        {"start-match 3,x", "not a list of lanes: 3,x"},
        {"init", "init RELAY"},
        {"startlist /no/such/file", "cannot read"},
        {"frobnicate", "unknown command"},
        {"station 5 host:70000", "not a port"},
        {"wait soon", "wait SECONDS"},
    };
    for (const auto& r : refused) {
        // A refused line still yields NEXT, so a script goes on with the line after it.
        EXPECT_EQ(run_command_line(engine, r.line).kind, Kind::NEXT) << r.line;
        EXPECT_TRUE(console.contains(std::string("command refused: ") + r.told)) << r.line;
    }
    // Waiting and quitting are handed back to the caller as a step to carry out; the engine's
    // clock is not moved here.
    const ScriptStep wait = run_command_line(engine, "wait 2.5");
    EXPECT_EQ(wait.kind, Kind::WAIT);
    EXPECT_EQ(wait.seconds, 2.5);
    EXPECT_EQ(run_command_line(engine, "wait-idle").kind, Kind::WAIT_IDLE);
    EXPECT_EQ(run_command_line(engine, "quit").kind, Kind::QUIT);
    run_command_line(engine, "results");
    EXPECT_TRUE(console.contains("results: no relay initialised"));
}

}  // namespace
}  // namespace halvik::range
