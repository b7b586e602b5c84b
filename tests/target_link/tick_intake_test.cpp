// Frame intake: the byte counts that make a frame, partial and double frames, garbage, the
// states that discard, and the three kinds of pipeline failure.

#include <cmath>

#include "location/geometry.h"
#include "station/shot_handler.h"
#include "station/when_shot.h"
#include "support/synthetic_frame.h"
#include "tick_fixture.h"

namespace halvik::testing {
namespace {

using FrameIntake = TickFixture;

// Three outcomes for a complete frame. A processed one reaches the handler, a discarded one is
// only acknowledged with "e", and an abandoned one is acknowledged and also counted in
// main_window_shots. The recording handler writes nothing, so a processed frame leaves no "e"
// here.
TEST_F(FrameIntake, exactly_ten_bytes_are_discarded_processed_or_counted_by_state) {
    enum Expect { discarded, processed, abandoned };
    const struct {
        AppStatus status;
        Expect expect;
    } cases[] = {
        {AppStatus::MAIN, abandoned},
        {AppStatus::MATCH_WAIT_SIGHTERS, discarded},
        {AppStatus::MATCH_WAIT_START, discarded},
        {AppStatus::IP_MATCH_WAIT_SIGHTERS, discarded},
        {AppStatus::IP_MATCH_WAIT_START, discarded},
        {AppStatus::MATCH_ENDED, discarded},
        {AppStatus::IP_MATCH_ENDED, discarded},
        {AppStatus::PRACTISE, processed},
        {AppStatus::MATCH_SIGHTERS, processed},
        {AppStatus::MATCH, processed},
        {AppStatus::MATCH_CHANGEOVER_SIGHTERS, processed},
        {AppStatus::MATCH_ENDED_STANDALONE, processed},
        {AppStatus::IP_MATCH_SIGHTERS, processed},
        {AppStatus::IP_MATCH, processed},
        {AppStatus::IP_MATCH_CHANGEOVER_SIGHTERS, processed},
        {AppStatus::IP_MATCH_PAUSE, processed},
        {AppStatus::HALT, processed},
        {AppStatus::LOAD_TIMER, processed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(to_string(c.status)));
        handled.clear();
        port->clear_writes();
        mw.target.main_window_shots = 0;
        mw.status = c.status;
        port->feed(frame_bytes(0x21));
        // Calls the intake alone, without the rest of the tick, so no commands, phases or
        // scheduling get in the way.
        check_single_target(tick);
        EXPECT_EQ(port->pending_input(), 0u);
        EXPECT_EQ(handled.size(), c.expect == processed ? 1u : 0u);
        // The pipeline acknowledges processed frames itself; the intake those it discards.
        EXPECT_EQ(port->written_text(), c.expect == processed ? Events{} : Events{"e"});
        EXPECT_EQ(mw.target.main_window_shots, c.expect == abandoned ? 1 : 0);
    }
    // Never reset in the loop, so this one check covers all the rows: exactly ten bytes are no
    // overflow in any state.
    EXPECT_EQ(mw.target.overflow_counter, 0);
}

TEST_F(FrameIntake, two_frames_waiting_drop_the_older_without_acknowledge) {
    open_window();
    port->feed(frame_bytes(1));
    port->feed(frame_bytes(2));
    check_single_target(tick);
    ASSERT_EQ(handled.size(), 1u);
    // The fill tells the frames apart: 0x0202 is the second one, 0x0101 would be the older.
    EXPECT_EQ(handled[0].ICR1, 0x0202);
    EXPECT_TRUE(port->writes().empty());
    // Two whole frames count as one abandoned frame, not as an overflow.
    EXPECT_EQ(mw.target.overflow_counter, 0);
    EXPECT_EQ(mw.target.abandoned_frame_counter, 1);
    EXPECT_EQ(console.count("Abandon older of two frames (1 abandoned)"), 1);
}

// Whole frames thrown away unread are told and counted as frames; line noise only as garbage.
TEST_F(FrameIntake, oversize_buffers_of_whole_frames_count_as_abandoned_frames) {
    // The number of bytes decides the wording: 30 and 10000 are multiples of ten and count as 3
    // and 1000 frames, while 15 is not and counts as none.
    const struct {
        std::size_t bytes;
        int abandoned;
        const char* line;
    } cases[] = {
        {15, 0, "Abandon 15 bytes of garbage"},
        {30, 3, "Abandon 3 frames that arrived together (3 abandoned)"},
        {10000, 1000, "Abandon 1000 frames that arrived together (1000 abandoned)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The console line quotes the running total, so without the reset the last row would read
        // 1003 instead of 1000.
        mw.target.abandoned_frame_counter = 0;
        open_window();
        port->feed(Bytes(c.bytes, 9));
        check_single_target(tick);
        EXPECT_EQ(mw.target.abandoned_frame_counter, c.abandoned);
        EXPECT_EQ(console.count(c.line), 1);
        EXPECT_TRUE(port->writes().empty());
    }
}

TEST_F(FrameIntake, oversize_buffer_settles_half_a_second_then_is_emptied) {
    open_window();
    port->feed(Bytes(15, 9));
    check_single_target(tick);
    // The pause happens on the virtual clock. An exact total of 0.5 also shows that the
    // three-second wait for partial frames is not entered.
    EXPECT_DOUBLE_EQ(clock.paused_total(), 0.5);
    EXPECT_EQ(port->pending_input(), 0u);
    EXPECT_EQ(mw.target.overflow_counter, 1);
    EXPECT_TRUE(handled.empty());
    EXPECT_TRUE(port->writes().empty());
}

TEST_F(FrameIntake, partial_frame_completed_within_the_wait_is_processed_in_the_same_tick) {
    open_window();
    port->feed(Bytes(4, 5));
    // The missing six bytes arrive at virtual second 1.0 and complete the four already waiting.
    port->feed_at(1.0, Bytes(6, 5));
    check_single_target(tick);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0].temp, 0x0505);
    // The wait goes in steps of a millisecond, so the tick may notice the bytes slightly after
    // they arrive; hence the tolerance.
    EXPECT_NEAR(clock.now(), 1.0, 0.002);
    EXPECT_EQ(mw.target.overflow_counter, 0);
}

TEST_F(FrameIntake, partial_frame_that_never_completes_is_emptied_after_about_three_seconds) {
    open_window();
    port->feed(Bytes(4, 5));
    check_single_target(tick);
    // 3000 pauses adding up to 3.0 seconds make each one a millisecond. A change of step or limit
    // has to change both numbers here.
    EXPECT_EQ(clock.pause_count(), 3000);
    EXPECT_NEAR(clock.now(), 3.0, 1e-6);
    EXPECT_EQ(port->pending_input(), 0u);
    EXPECT_EQ(port->input_resets(), 1);
    EXPECT_EQ(mw.target.overflow_counter, 1);
    EXPECT_TRUE(port->writes().empty());
}

TEST_F(FrameIntake, partial_frame_growing_past_ten_is_treated_as_oversize) {
    open_window();
    port->feed(Bytes(4, 5));
    // 4 and 8 make 12 bytes: the count jumps over ten, so a wait that looked only for exactly ten
    // would miss it. No frame is cut out of the twelve.
    port->feed_at(0.2, Bytes(8, 5));
    check_single_target(tick);
    EXPECT_EQ(mw.target.overflow_counter, 1);
    EXPECT_TRUE(handled.empty());
}

TEST_F(FrameIntake, without_an_open_port_the_connection_procedure_runs) {
    mw.target.clear_ports();
    check_single_target(tick);
    EXPECT_EQ(events, Events{"try_open_serial"});
}

TEST_F(FrameIntake, buffer_step_failure_is_logged_and_ends_only_that_step) {
    open_window();
    port->feed(frame_bytes(4));
    // The first question for the number of waiting bytes belongs to the step that clears garbage.
    // Its failure must neither lose the frame nor count as a slip.
    port->fail_next_bytes_waiting("flaky");
    check_single_target(tick);
    EXPECT_TRUE(console.contains("garbage clear failed: flaky"));
    EXPECT_EQ(handled.size(), 1u);
    EXPECT_EQ(mw.target.connection_slip_counter, 0);
}

TEST_F(FrameIntake, bad_shot_turns_the_status_red_keeping_its_text) {
    open_window();
    // The recording handler sets no status itself, so the text is put there first; afterwards only
    // the colour may differ.
    window.set_status("Bad shot received, abandon...", "yellow");
    on_shot = [](const ShotFrame&) { throw BadShot("S13 too long"); };
    for (bool calibrated : {true, false}) {
        // Makes events.back() below speak of this pass alone.
        events.clear();
        mw.settings.calibrated = calibrated;
        port->feed(frame_bytes(static_cast<std::uint8_t>(calibrated ? 1 : 2)));
        check_single_target(tick);
        EXPECT_TRUE(console.contains("bad shot S13 too long"));
        EXPECT_EQ(window.status_text, "Bad shot received, abandon...");
        EXPECT_EQ(window.status_colour, "red");
        // Without calibration the connection procedure runs to read it.
        EXPECT_EQ(events.back(), calibrated ? "shot" : "open_serial");
    }
}

TEST_F(FrameIntake, any_other_pipeline_failure_shows_cannot_detect_shot) {
    open_window();
    // Stands for a failure that is not a BadShot. Here the status text is replaced, not kept, and
    // the connection is not blamed.
    on_shot = [](const ShotFrame&) { throw ShotNotDetected("no main crossing"); };
    port->feed(frame_bytes(1));
    check_single_target(tick);
    EXPECT_EQ(window.status_text, "Cannot detect shot");
    EXPECT_EQ(window.status_colour, "red");
    EXPECT_EQ(mw.target.connection_slip_counter, 0);
}

TEST_F(FrameIntake, serial_error_counts_a_slip_and_a_lost_connection_then_reconnects) {
    open_window();
    port->feed(frame_bytes(1));
    // The bytes are counted as usual and only reading them fails, which the intake takes for a
    // lost connection.
    port->fail_next_read("device gone");
    check_single_target(tick);
    EXPECT_EQ(mw.target.connection_error_counter, 1);
    // The reopen succeeded at once: slips cleared, connection good again.
    EXPECT_EQ(mw.target.connection_slip_counter, 0);
    EXPECT_TRUE(mw.target.connection_status);
    // The fixture attaches its port without going through an open, so this one is the reopen.
    EXPECT_EQ(factory.opens().size(), 1u);
    // The loss is shown at once, and goes with the reopen.
    EXPECT_EQ(window.calls, (Events{"on_connection_lost", "on_connection_restored"}));
}

TEST_F(FrameIntake, a_lost_port_is_shown_at_once_told_once_and_hidden_when_it_returns) {
    for (bool with_window : {true, false}) {
        SCOPED_TRACE(with_window ? "shooting window" : "main window");
        mw.practise_window = with_window ? &window : nullptr;
        mw.status = with_window ? AppStatus::PRACTISE : AppStatus::MAIN;
        mw.target.connection_status = true;
        mw.target.connection_error_counter = 0;
        // Assigned in place, so the pointer in mw.practise_window stays valid while the recorded
        // calls start afresh.
        window = RecordingShootingWindow{};
        view.info.clear();
        port->unplug();
        // Both halves are needed: the unplugged handle fails in use, and the refusal keeps the
        // reopen from repairing it in the same tick.
        factory.refuse("/dev/ttyUSB0");
        check_serial(tick);
        // The first tick after the loss shows it, in the window and in the main window.
        EXPECT_EQ(view.info, "No Target red");
        EXPECT_EQ(window.connection_lost_shown, with_window);
        // Taken after the first tick, so whatever that one prints about the loss is not held
        // against the later ones.
        const std::size_t lines_after_loss = console.lines().size();
        // Starts at 2 because the tick above was the first; the slips then come to 60, one for
        // each tick.
        for (int i = 2; i <= 60; ++i) check_serial(tick);
        EXPECT_EQ(mw.target.connection_slip_counter, 60);
        EXPECT_EQ(mw.target.connection_error_counter, 1);  // one loss, however many slips
        EXPECT_FALSE(mw.target.connection_status);
        // The ticks that follow, while the target stays away, add no console line.
        EXPECT_EQ(console.lines().size(), lines_after_loss);

        factory.allow("/dev/ttyUSB0");
        check_serial(tick);
        EXPECT_EQ(mw.target.connection_slip_counter, 0);
        EXPECT_TRUE(mw.target.connection_status);
        if (with_window) {
            EXPECT_FALSE(window.connection_lost_shown);
        } else {
            EXPECT_EQ(view.info, "Connected green");
        }
    }
}

TEST_F(FrameIntake, real_pipeline_locates_a_frame_and_acknowledges_it_once) {
    open_window();
    // Replaces the recording handler, so handled and the "shot" event stay empty; the result shows
    // in the window and the port's writes.
    tick.shot_handler = when_shot_handler(mw, clock);
    // The frame is computed from a known position with the same calibration and f the target
    // holds, so the pipeline has to arrive back at -12.5 and 33.0.
    const auto fr = frame_for_shot(-12.5, 33.0, mw.target.cal_data()[0], mw.target.f, 175);
    port->feed(fr.bytes());
    check_serial(tick);
    ASSERT_EQ(window.shots.size(), 1u);
    EXPECT_NEAR(window.shots[0].x, -12.5, 0.05);
    EXPECT_NEAR(window.shots[0].y, 33.0, 0.05);
    EXPECT_EQ(port->written_text(), Events{"e"});

    // A target in no family: the pipeline's bad shot reaches the poll's handling.
    mw.target.fw_version = 1000;
    port->feed(frame_for_shot(1, 1, mw.target.cal_data()[0], mw.target.f, 175).bytes());
    check_serial(tick);
    EXPECT_TRUE(console.contains("bad shot"));
    EXPECT_EQ(window.status_colour, "red");
    // Still the one from the first frame: the bad shot adds none.
    EXPECT_EQ(window.shots.size(), 1u);
}

}  // namespace
}  // namespace halvik::testing
