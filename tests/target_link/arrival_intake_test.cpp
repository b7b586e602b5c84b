// The intake pass when the port reports bytes: a frame between ticks is taken at once; one that
// arrives while a tick or a pass runs is taken once, by a tick, never by a nested pass; held
// ticks, the diagnostics and a manual reconnection leave the port to their own readers.

#include "target_link/arrival_intake.h"

#include "tick_fixture.h"

namespace halvik::testing {
namespace {

class ArrivalIntakeTest : public TickFixture {
  protected:
    ArrivalIntakeTest() {
        mw.target.notify_arrivals([this] { intake.bytes_arrived(); });
        open_window();
    }
    bool ticks_pending = true;
    ArrivalIntake intake{tick, [this] { return ticks_pending; }};
};

TEST_F(ArrivalIntakeTest, a_frame_between_ticks_is_taken_at_once_without_a_tick) {
    port->feed(frame_bytes(0x21));
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0].ICR1, 0x2121);
    EXPECT_EQ(port->pending_input(), 0u);
    // Only the frame poll ran: no command, no phases, and the tick keeps its own schedule.
    EXPECT_EQ(events, (Events{"shot"}));
}

struct FeedingPhases : MatchPhases {
    std::function<void()> run;
    void run_phases() override { run(); }
};

TEST_F(ArrivalIntakeTest, a_frame_arriving_inside_a_tick_is_taken_once_by_a_tick) {
    // Before the tick's poll (during the match phases): that poll takes it.
    FeedingPhases phases;
    phases.run = [&] { port->feed(frame_bytes(0x21)); };
    tick.match_phases = &phases;
    intake.run_tick();
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(events, (Events{"shot", "schedule 200"}));

    // During the pipeline of the tick's own frame (its pause runs the event loop): the pass
    // stays out, and the next tick takes it.
    phases.run = [&] { port->feed(frame_bytes(0x22)); };
    on_shot = [&](const ShotFrame& frame) {
        if (frame.ICR1 == 0x2222) port->feed(frame_bytes(0x33));
    };
    handled.clear();
    intake.run_tick();
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0].ICR1, 0x2222);
    EXPECT_EQ(port->pending_input(), 10u);
    phases.run = [] {};
    intake.run_tick();
    ASSERT_EQ(handled.size(), 2u);
    EXPECT_EQ(handled[1].ICR1, 0x3333);
    EXPECT_EQ(port->pending_input(), 0u);
}

TEST_F(ArrivalIntakeTest, a_tick_due_during_a_pass_runs_after_it_not_inside) {
    on_shot = [&](const ShotFrame&) {
        events.push_back("timer fires");
        intake.run_tick();  // the tick's timer, delivered by the pipeline's pause
    };
    port->feed(frame_bytes(0x21));
    // No phases ran inside the pass; the tick is run as soon as it ends.
    EXPECT_EQ(events, (Events{"shot", "timer fires", "schedule 0"}));
    EXPECT_FALSE(intake.busy());
}

TEST_F(ArrivalIntakeTest, held_ticks_diagnostics_and_reconnection_leave_the_bytes) {
    const struct {
        const char* name;
        AppStatus status;
        bool pending;
    } cases[] = {
        {"ticks held for a maintenance exchange", AppStatus::PRACTISE, false},
        {"diagnostics window", AppStatus::DIAGNOSE, true},
        {"manual reconnection", AppStatus::RECONNECTING, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mw.status = c.status;
        ticks_pending = c.pending;
        port->reset_input_buffer();
        port->feed(frame_bytes(0x21));
        EXPECT_TRUE(handled.empty());
        EXPECT_EQ(port->pending_input(), 10u);
        EXPECT_EQ(port->written_text(), Events{});
    }
}

TEST_F(ArrivalIntakeTest, a_replaced_port_no_longer_calls_in) {
    const auto old_port = port;
    const auto fresh = factory.add("/dev/ttyUSB1");
    mw.target.attach(fresh);
    old_port->feed(frame_bytes(0x21));
    EXPECT_TRUE(handled.empty());
    fresh->feed(frame_bytes(0x22));
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0].ICR1, 0x2222);
}

}  // namespace
}  // namespace halvik::testing
