// Connections beyond those served at once wait, connected, for a place. What such a connection
// sent, and the address it came from, survive its close before it got its place.

#include <gtest/gtest.h>

#include <vector>

#include "range_link/listener_station.h"

namespace halvik {
namespace {

class WaitingConnection : public testing::ListenerStation {};

TEST_F(WaitingConnection, closed_before_its_place_came_free_keeps_its_message_and_its_sender) {
    LinkTiming timing;
    timing.first_byte_limit_s = 0.5;
    start(timing, [](Settings_data& s) { s.master_ip_address = "192.0.2.1"; });
    std::vector<testing::MasterConnection> idle;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(testing::MasterConnection{});
        ASSERT_TRUE(testing::eventually([&] {
            idle.back() = testing::TestRangeMaster::open_connection(port_in());
            return idle.back().is_open();
        }));
    }
    // Sent and closed while every place is taken.
    ASSERT_TRUE(master.send("3\nhalt\nmessage end"));
    EXPECT_EQ(mw->listener_command.load(), ListenerCommand::NOTHING);

    EXPECT_TRUE(slot_becomes(ListenerCommand::HALT));
    // Its status reply went back to its sender, which became the master.
    ASSERT_TRUE(master.wait_for_count(1));
    EXPECT_EQ(master.messages()[0].text, "3\nstatus\nmain\nmessage end");
    ui.drain();
    EXPECT_EQ(mw->settings.master_ip_address, testing::kMasterHost);
    for (auto& connection : idle) connection.close();
}

}  // namespace
}  // namespace halvik
