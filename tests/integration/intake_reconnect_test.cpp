// A target that drops off the link during a session: the ticks count serial errors, reopen the
// port by name when the device is back, and the next shot is located as before.

#include <tuple>

#include "intake_fixture.h"
#include "protocol/commands.h"

namespace halvik::testing {
namespace {

using IntakeReconnect = IntakeOnPty;

TEST_F(IntakeReconnect, ticks_survive_a_lost_target_and_reopen_it_when_it_returns) {
    connect(20);
    target->shot(10, 10);
    ASSERT_TRUE(poll_until([&] { return window.shots.size() == 1; }));

    target->vanish();
    ASSERT_TRUE(eventually([&] { return !target->present(); }));
    // While the device is gone every tick is a slip, and no reopen succeeds.
    ASSERT_TRUE(eventually([&] {
        check_serial(tick);
        return mw.target.connection_slip_counter >= 3;
    }));
    EXPECT_FALSE(mw.target.connection_status);
    EXPECT_EQ(mw.target.connection_error_counter, 1);
    EXPECT_TRUE(window.connection_lost_shown);  // at the first slip
    EXPECT_EQ(console.count("Connection lost"), 1);

    target->come_back();
    ASSERT_TRUE(eventually([&] { return target->present(); }));
    ASSERT_TRUE(eventually([&] {
        check_serial(tick);
        return mw.target.connection_status;
    }));
    EXPECT_EQ(mw.target.connection_slip_counter, 0);
    EXPECT_EQ(window.calls.back(), "on_connection_restored");
    EXPECT_GT(scheduler.scheduled, 3);  // every tick scheduled the next

    target->shot(-20, 35);
    ASSERT_TRUE(poll_until([&] { return window.shots.size() == 2; }));
    EXPECT_NEAR(window.shots[1].x, -20, 0.1);
    EXPECT_NEAR(window.shots[1].y, 35, 0.1);
}

// A target that lost power comes back with no window open and reports nothing. After the
// reconnect the station tells it again what the window set, and its shots arrive again.
TEST_F(IntakeReconnect, a_power_cycled_target_is_re_armed_after_the_reconnect) {
    connect(20);
    target->with([](sim::FirmwareModel& m) { m.set_auto_interval(0.05, 0); });
    // What opening the window and the session told the target.
    mw.target.shared_port()->send(window_open_command());
    mw.target.shared_port()->send(light_command(0));
    mw.target.target_light = 0;
    mw.target.shared_port()->send(detection_threshold_command(37));
    mw.target.target_threshold = 37;
    ASSERT_TRUE(target->wait_for("k", 1, 2.0));
    ASSERT_TRUE(poll_until([&] { return window.shots.size() >= 2; }));

    target->restart();
    ASSERT_TRUE(eventually([&] { return !target->present(); }));
    ASSERT_TRUE(eventually([&] {
        check_serial(tick);
        return !mw.target.connection_status;
    }));
    target->come_back();
    ASSERT_TRUE(eventually([&] { return target->present(); }));
    ASSERT_TRUE(eventually([&] {
        check_serial(tick);
        return mw.target.connection_status;
    }));

    const auto armed = [&] {
        return target->with([](sim::FirmwareModel& m) {
            return std::tuple(m.window_open, m.light, m.detection_threshold);
        });
    };
    eventually([&] { return std::get<2>(armed()) != -1; });
    EXPECT_EQ(armed(), std::tuple(true, 0, 37));
    const std::size_t before = window.shots.size();
    EXPECT_TRUE(poll_until([&] { return window.shots.size() >= before + 2; }));
    EXPECT_TRUE(console.contains("Target re-armed"));
}

// Without a shooting window there is nothing to arm: the reconnect sends nothing.
TEST_F(IntakeReconnect, a_reconnect_in_the_main_window_sends_nothing) {
    connect(20);
    mw.practise_window = nullptr;
    mw.status = AppStatus::MAIN;
    target->restart();
    ASSERT_TRUE(eventually([&] { return !target->present(); }));
    ASSERT_TRUE(eventually([&] {
        check_serial(tick);
        return !mw.target.connection_status;
    }));
    target->clear_received();
    target->come_back();
    ASSERT_TRUE(eventually([&] {
        check_serial(tick);
        return mw.target.connection_status;
    }));
    ASSERT_TRUE(target_read_all_sent());
    EXPECT_TRUE(target->received().empty());
}

}  // namespace
}  // namespace halvik::testing
