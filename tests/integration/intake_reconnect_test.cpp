// A target that drops off the link during a session: the ticks count serial errors, reopen the
// port by name when the device is back, and the next shot is located as before.

#include "intake_fixture.h"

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
        return mw.connection_slip_counter >= 3;
    }));
    EXPECT_FALSE(mw.connection_status);
    EXPECT_EQ(mw.connection_error_counter, 1);
    EXPECT_TRUE(window.connection_lost_shown);  // at the first slip
    EXPECT_EQ(console.count("Connection lost"), 1);

    target->come_back();
    ASSERT_TRUE(eventually([&] { return target->present(); }));
    ASSERT_TRUE(eventually([&] {
        check_serial(tick);
        return mw.connection_status;
    }));
    EXPECT_EQ(mw.connection_slip_counter, 0);
    EXPECT_EQ(window.calls.back(), "on_connection_restored");
    EXPECT_GT(scheduler.scheduled, 3);  // every tick scheduled the next

    target->shot(-20, 35);
    ASSERT_TRUE(poll_until([&] { return window.shots.size() == 2; }));
    EXPECT_NEAR(window.shots[1].x, -20, 0.1);
    EXPECT_NEAR(window.shots[1].y, 35, 0.1);
}

}  // namespace
}  // namespace halvik::testing
