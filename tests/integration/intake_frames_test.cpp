// Frame intake over a real pseudo-terminal: frames in each kind of state, special frames, and
// the buffer rules for partial, double and oversize contents.

#include <chrono>
#include <thread>

#include "intake_fixture.h"
#include "support/synthetic_frame.h"

namespace halvik::testing {
namespace {

// Every test starts with its own target of firmware version 20 and the station in PRACTISE, so a
// good frame becomes a shot unless the test sets another status.
class IntakeFrames : public IntakeOnPty {
  protected:
    void SetUp() override { connect(20); }
};

TEST_F(IntakeFrames, frames_are_discarded_with_acknowledge_or_processed_by_state) {
    // All three outcomes acknowledge the frame. Discarded changes neither count, abandoned adds
    // one to main_window_shots, and processed puts one shot in the window.
    enum Expect { discarded, abandoned, processed };
    const struct {
        AppStatus status;
        Expect expect;
    } cases[] = {
        {AppStatus::MAIN, abandoned},           {AppStatus::MATCH_WAIT_START, discarded},
        {AppStatus::IP_MATCH_ENDED, discarded}, {AppStatus::PRACTISE, processed},
        {AppStatus::HALT, processed},           {AppStatus::MATCH_ENDED_STANDALONE, processed},
    };
    int acks = 0;
    double x = -40;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(to_string(c.status)));
        mw.status = c.status;
        const std::size_t shots = window.shots.size();
        const int abandoned_before = mw.target.main_window_shots;
        // The first case fires at x = -30 and the sixth at 20, so the position check cannot be met
        // by a shot left from an earlier case.
        x += 10;
        target->shot(x, 15);
        ASSERT_TRUE(bytes_arrived(10));
        check_single_target(tick);
        // The target's record runs on through the cases, so the count awaited is a total: 1 after
        // the first, 6 after the last.
        EXPECT_TRUE(target->wait_for("e", ++acks, 2.0));
        EXPECT_EQ(mw.target.shared_port()->bytes_waiting(), 0u);
        EXPECT_EQ(window.shots.size(), shots + (c.expect == processed ? 1 : 0));
        if (c.expect == processed) {
            EXPECT_NEAR(window.shots.back().x, x, 0.1);
        }
        EXPECT_EQ(mw.target.main_window_shots, abandoned_before + (c.expect == abandoned ? 1 : 0));
    }
    ASSERT_TRUE(target_read_all_sent());
    EXPECT_EQ(target->count("e"), acks);
}

TEST_F(IntakeFrames, late_ghost_and_repeated_frames) {
    target->late_shot();
    ASSERT_TRUE(poll_until([&] { return !window.calls.empty(); }));
    EXPECT_EQ(window.calls, (std::vector<std::string>{"late_shot", "add_miss", "on_Miss"}));

    target->ghost();
    ASSERT_TRUE(bytes_arrived(10));
    check_single_target(tick);
    EXPECT_TRUE(console.contains("Abandon ghost shot"));

    target->shot(5, 5);
    // The shot must be in the window before its repeat is sent, or one poll could find both frames
    // together.
    ASSERT_TRUE(poll_until([&] { return window.shots.size() == 1; }));
    target->duplicate();
    ASSERT_TRUE(bytes_arrived(10));
    check_single_target(tick);
    EXPECT_TRUE(console.contains("Abandon dublicate shot"));
    EXPECT_EQ(window.shots.size(), 1u);
    // Four frames came, but the late one, the ghost and the repeat leave this counter alone.
    EXPECT_EQ(mw.target.received_shots_counter, 1);
    EXPECT_TRUE(target->wait_for("e", 4, 2.0));  // every one acknowledged
}

TEST_F(IntakeFrames, partial_frame_completed_during_the_wait_is_processed_in_the_same_poll) {
    // Built from the station's own calibration and timer rate, so that solving the frame gives
    // back (-22, 48).
    const auto fr = frame_for_shot(-22, 48, mw.target.cal_data()[0], mw.target.f, 175);
    const Bytes bytes = fr.bytes();
    target->raw(Bytes(bytes.begin(), bytes.begin() + 4));
    ASSERT_TRUE(bytes_arrived(4));
    std::thread rest([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        target->raw(Bytes(bytes.begin() + 4, bytes.end()));
    });
    check_single_target(tick);
    // Joined before the first ASSERT, because a failed one returns at once and destroying a
    // joinable thread ends the program.
    rest.join();
    ASSERT_EQ(window.shots.size(), 1u);
    EXPECT_NEAR(window.shots[0].x, -22, 0.1);
    EXPECT_NEAR(window.shots[0].y, 48, 0.1);
    EXPECT_EQ(mw.target.overflow_counter, 0);
}

TEST_F(IntakeFrames, garbage_is_emptied_without_acknowledge) {
    target->partial(4);
    ASSERT_TRUE(bytes_arrived(4));
    check_single_target(tick);
    EXPECT_EQ(mw.target.overflow_counter, 1);
    EXPECT_NEAR(fast_clock.nominal_total, 3.0, 1e-6);  // 3000 checks 1 ms apart

    target->oversize(15);
    ASSERT_TRUE(bytes_arrived(15));
    check_single_target(tick);
    EXPECT_EQ(mw.target.overflow_counter, 2);
    // The total runs on from the 3.0 s above: oversize contents cost 0.5 s, not the full wait
    // given to a partial frame.
    EXPECT_NEAR(fast_clock.nominal_total, 3.5, 1e-6);
    EXPECT_EQ(mw.target.shared_port()->bytes_waiting(), 0u);

    ASSERT_TRUE(target_read_all_sent());
    EXPECT_EQ(target->count("e"), 0);
    EXPECT_TRUE(window.shots.empty());
}

TEST_F(IntakeFrames, two_frames_together_keep_only_the_newer) {
    target->two_frames(-60, -10, 33, 44);
    // Both ten-byte frames must be waiting before the single poll; with only the first there,
    // (-60, -10) could be taken as a shot.
    ASSERT_TRUE(bytes_arrived(20));
    check_single_target(tick);
    ASSERT_EQ(window.shots.size(), 1u);
    EXPECT_NEAR(window.shots[0].x, 33, 0.1);
    EXPECT_NEAR(window.shots[0].y, 44, 0.1);
    ASSERT_TRUE(target_read_all_sent());
    // One acknowledge answers the pair, not one for each frame.
    EXPECT_EQ(target->count("e"), 1);
}

}  // namespace
}  // namespace halvik::testing
