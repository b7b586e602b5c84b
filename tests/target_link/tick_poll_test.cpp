// The tick's schedule and its fixed order of work: reconnection ends the chain, diagnostics,
// the general commands, the match phases, the frame poll, the next run.

#include "tick_fixture.h"

namespace halvik::testing {
namespace {

using PollTickOrder = TickFixture;

TEST_F(PollTickOrder, first_tick_comes_200_ms_after_start_and_each_run_schedules_the_next) {
    start_ticks(tick);
    EXPECT_EQ(scheduler.delays, std::vector<int>{200});
    check_serial(tick);
    check_serial(tick);
    EXPECT_EQ(scheduler.delays, (std::vector<int>{200, 200, 200}));
    // The next run is scheduled last, after the run's own work (its 200 ms count from the end).
    EXPECT_EQ(events.back(), "schedule 200");
}

TEST_F(PollTickOrder, work_runs_commands_then_match_phases_then_frame_poll) {
    open_window();
    mw.listener_command = ListenerCommand::ACK;
    port->feed(frame_bytes(7));
    check_serial(tick);
    EXPECT_EQ(events, (Events{"on_ack", "phases", "shot", "schedule 200"}));
}

TEST_F(PollTickOrder, diagnose_refreshes_the_diagnostics_window_instead_of_reading_frames) {
    mw.status = AppStatus::DIAGNOSE;
    mw.listener_command = ListenerCommand::ACK;
    port->feed(frame_bytes(7));
    check_serial(tick);
    EXPECT_EQ(events, (Events{"diagnostics", "on_ack", "phases", "schedule 200"}));
    EXPECT_EQ(port->pending_input(), 10u);  // the diagnostics window reads the port itself
}

TEST_F(PollTickOrder, reconnecting_ends_the_chain_without_touching_anything) {
    mw.status = AppStatus::RECONNECTING;
    mw.listener_command = ListenerCommand::BLINK;
    port->feed(frame_bytes(7));
    check_serial(tick);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(mw.listener_command, ListenerCommand::BLINK);
    EXPECT_TRUE(port->writes().empty());
}

TEST_F(PollTickOrder, general_commands_are_consumed_and_acted_on) {
    struct Case {
        ListenerCommand command;
        bool with_window;
        std::string expect;  // an event, a port write or a console line
    };
    const Case cases[] = {
        {ListenerCommand::ACK, false, "event:on_ack"},
        {ListenerCommand::RESET, true, "window:close"},
        {ListenerCommand::RESET, false, "console:Allready at idle state"},
        {ListenerCommand::BLINK, false, "write:a"},
        {ListenerCommand::PING_REQUEST, false, ""},
    };
    for (const auto& c : cases) {
        events.clear();
        port->clear_writes();
        window.calls.clear();
        mw.practise_window = c.with_window ? &window : nullptr;
        mw.listener_command = c.command;
        check_serial(tick);
        SCOPED_TRACE(std::string(to_string(c.command)));
        EXPECT_EQ(mw.listener_command, ListenerCommand::NOTHING);
        const auto kind = c.expect.substr(0, c.expect.find(':') + 1);
        const auto what = c.expect.substr(kind.size());
        if (kind == "event:") {
            EXPECT_EQ(events.front(), what);
        }
        if (kind == "window:") {
            EXPECT_EQ(window.calls, Events{what});
        }
        if (kind == "console:") {
            EXPECT_TRUE(console.contains(what));
        }
        if (kind == "write:") {
            EXPECT_EQ(port->written_text(), Events{what});
        }
        if (c.expect.empty()) {
            EXPECT_TRUE(port->writes().empty());
            EXPECT_EQ(events, (Events{"phases", "schedule 200"}));
        }
    }
}

TEST_F(PollTickOrder, default_and_debug_change_the_settings_file_once) {
    mw.settings.debug = true;
    mw.settings.shooter_name = "Someone";
    mw.listener_command = ListenerCommand::DEFAULT;
    check_serial(tick);
    EXPECT_FALSE(mw.settings.debug);
    EXPECT_EQ(mw.settings.shooter_name, "John Shooter");
    EXPECT_EQ(Settings_data(data.data_dir()).shooter_name, "John Shooter");  // saved

    // The user's change afterwards survives the next ticks.
    mw.settings.shooter_name = "Chosen later";
    check_serial(tick);
    check_serial(tick);
    EXPECT_EQ(mw.settings.shooter_name, "Chosen later");

    std::filesystem::remove(mw.settings.settings_file());
    mw.listener_command = ListenerCommand::DEBUG;
    check_serial(tick);
    EXPECT_TRUE(mw.settings.debug);
    EXPECT_TRUE(std::filesystem::exists(mw.settings.settings_file()));  // saved
}

TEST_F(PollTickOrder, match_commands_stay_in_the_slot_for_the_match_phases) {
    mw.listener_command = ListenerCommand::START_SIGHTERS;
    check_serial(tick);
    EXPECT_EQ(mw.listener_command, ListenerCommand::START_SIGHTERS);
}

TEST_F(PollTickOrder, failures_are_logged_and_never_stop_the_ticks) {
    open_window();
    hooks.fail_phases = true;
    port->feed(frame_bytes(3));
    check_serial(tick);
    EXPECT_TRUE(console.contains("phase failed"));
    EXPECT_EQ(handled.size(), 1u);  // the poll still ran
    EXPECT_EQ(events.back(), "schedule 200");

    // A blink to a port that is gone: the command is consumed, the failure logged.
    events.clear();
    hooks.fail_phases = false;
    port->unplug();
    mw.listener_command = ListenerCommand::BLINK;
    check_serial(tick);
    EXPECT_EQ(mw.listener_command, ListenerCommand::NOTHING);
    EXPECT_EQ(events.back(), "schedule 200");
}

}  // namespace
}  // namespace halvik::testing
