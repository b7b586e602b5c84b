/*
 * Drives the queues with times passed in by hand, in seconds, so nothing sleeps. A pushed command
 * waits in its lane until depart releases it, and the lane then stays busy until the expected
 * status arrives once the reply is due, or until overdue or on_send_failed gives the command up.
 * Lanes do not hold each other back.
 */
#include "range_control/command_queue.h"

#include <gtest/gtest.h>

namespace halvik::range {
namespace {

// Joins lane and type, as in "3 init", so one comparison pins who leaves, with what, and in which
// order.
std::vector<std::string> types(const std::vector<Departure>& leaving) {
    std::vector<std::string> found;
    for (const auto& d : leaving) found.push_back(std::to_string(d.lane) + " " + d.command.type);
    return found;
}

TEST(CommandQueues, the_next_command_leaves_only_after_the_final_status_reply) {
    CommandQueues queues;
    queues.push(3, {"init", {}, 3});
    queues.push(3, {"start sighters", {}, 3});
    queues.push(5, {"init", {}, 5});
    EXPECT_EQ(types(queues.depart(0.0)), (std::vector<std::string>{"3 init", "5 init"}));
    EXPECT_TRUE(queues.depart(0.5).empty());
    // A status before the reply can be due (the station's own, after a phase change) does
    // not answer the command.
    queues.on_status(3, "ip_match_wait_sighters", 0.6);
    EXPECT_TRUE(queues.depart(0.7).empty());
    queues.on_status(3, "ip_match_wait_sighters", 1.3);  // 1 s + 0.3 s
    EXPECT_EQ(types(queues.depart(1.3)), (std::vector<std::string>{"3 start sighters"}));
    EXPECT_FALSE(queues.idle());
    // Lane 5 left at 0.0 and is due at 1 + 0.5 = 1.5; lane 3 left again at 1.3 and is due at 2.6.
    // A status at exactly the due time counts.
    queues.on_status(5, "ip_match_wait_sighters", 1.5);
    queues.on_status(3, "ip_match_sighters", 2.6);
    EXPECT_TRUE(queues.idle());
}

TEST(CommandQueues, a_lane_that_does_not_follow_is_told_and_the_queue_goes_on) {
    CommandQueues queues;
    queues.push(2, {"start match", {}, 2});
    queues.push(2, {"stop match", {}, 2});
    queues.push(4, {"start match", {}, 0});
    queues.push(6, {"halt", {}, 6});
    queues.push(8, {"init", {}, 8});
    // Releases the first command of each lane at 10.0; "stop match" stays behind "start match" in
    // lane 2.
    queues.depart(10.0);
    // A wrong status waits for the right one until the bound: lane 2 stays, lane 8 gets there.
    queues.on_status(2, "ip_match_wait_start", 11.2);
    queues.on_status(8, "main", 11.8);
    // Asked again every 1.5 s meanwhile.
    EXPECT_EQ(queues.due_for_probe(13.0), (std::vector<int>{2}));
    EXPECT_EQ(queues.due_for_probe(13.4), (std::vector<int>{8}));
    EXPECT_TRUE(queues.due_for_probe(14.0).empty());
    queues.on_status(8, "ip_match_wait_sighters", 15.0);
    EXPECT_TRUE(queues.idle(8));
    EXPECT_TRUE(queues.depart(12.0).empty());
    // The bound: 2 s above the reply's delay (1 s + 0.1 s per lane).
    EXPECT_TRUE(queues.overdue(13.1).empty());
    // The bounds are 13.2 for lane 2, 13.4 for lane 4 and 13.6 for lane 6, so lane 6 is still
    // waiting when its send fails below.
    const auto late = queues.overdue(13.5);
    ASSERT_EQ(late.size(), 2U);
    EXPECT_EQ(late[0].lane, 2);
    EXPECT_EQ(late[0].command.type, "start match");
    EXPECT_EQ(late[0].why, "status ip_match_wait_start");
    EXPECT_EQ(late[1].lane, 4);
    EXPECT_EQ(late[1].why, "no status reply");
    EXPECT_TRUE(queues.due_for_probe(20.0).empty());
    // Not reachable at all.
    const auto failed = queues.on_send_failed(6, "connection refused");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->command.type, "halt");
    EXPECT_EQ(types(queues.depart(13.5)), (std::vector<std::string>{"2 stop match"}));
    // The first failure already took the command out, so there is nothing left to report.
    EXPECT_FALSE(queues.on_send_failed(6, "again"));
}

TEST(CommandQueues, the_final_reply_comes_after_the_replies_a_command_sends_first) {
    const struct {
        const char* type;
        int lane;
        double delay;
    } cases[] = {
        {"start match", 3, 1.3}, {"status?", 3, 1.6}, {"send all shots", 3, 1.9},
        {"ping", 4, 1.6},        {"light", 8, 1.8},   {"init", 1, 1.1},
    };
    // Beyond 1 s + 0.1 s per lane, "status?" adds 0.3 s here, "send all shots" 0.6 s and "ping"
    // 0.2 s; the others add nothing.
    for (const auto& c : cases) {
        EXPECT_NEAR(final_status_delay(c.type, c.lane), c.delay, 1e-9) << c.type;
    }
    CommandQueues queues;
    queues.push(3, {"status?", {}, 3});
    queues.push(3, {"reset", {}, 3});
    queues.depart(0);
    queues.on_status(3, "main", 0.3);  // the immediate answer
    EXPECT_TRUE(queues.depart(0.4).empty());
    // Both replies say "main", so only the time tells the final one from the first.
    queues.on_status(3, "main", 1.6);
    EXPECT_EQ(types(queues.depart(1.6)), (std::vector<std::string>{"3 reset"}));
}

}  // namespace
}  // namespace halvik::range
