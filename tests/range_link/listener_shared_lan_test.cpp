// A station on a LAN shared with other hosts: the master at 127.0.0.1, another host at
// 127.0.0.2. No host takes over a running match, no idle connection keeps the master out, and
// no command is lost to the moment between two connections.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "range_link/listener_station.h"
#include "range_link/uploads.h"

namespace halvik {
namespace {

using namespace std::chrono_literals;
using testing::kIntruderHost;
using testing::kMasterHost;

class SharedLan : public testing::ListenerStation {
  protected:
    // Whatever the station sends to the other host arrives here: the same port, its address.
    testing::TestRangeMaster intruder{{.address = kIntruderHost, .port_out = master.port_out()}};

    // The master's answers once every datagram sent so far has been answered and its answer
    // taken in. The listener answers each datagram before it reads the next, so a datagram from
    // the other host, answered to it, comes after them; a connection of the test's own then
    // waits at the master behind the station's.
    std::size_t answers_once_all_are_in() {
        const std::size_t to_other = intruder.count();
        master.send_discovery_to(kMasterHost, "marker", kIntruderHost);
        EXPECT_TRUE(intruder.wait_for_count(to_other + 1));
        EXPECT_TRUE(master.collected_all());
        return answers();
    }
    // What the master took in from the station.
    std::size_t answers() const { return master.count(); }
};

// Whether the station still holds the connection open (no close, no reset).
bool still_open(const testing::MasterConnection& connection) {
    char byte;
    return ::recv(connection.fd(), &byte, 1, MSG_DONTWAIT) < 0 &&
           (errno == EAGAIN || errno == EWOULDBLOCK);
}

// The listener may still be starting: retried until the connection is taken or the limit.
testing::MasterConnection connect_when_listening(
    int port, const std::string& source = "",
    std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    testing::MasterConnection connection;
    testing::eventually(
        [&] {
            connection = testing::TestRangeMaster::open_connection(port, source);
            return connection.is_open();
        },
        limit);
    return connection;
}

TEST_F(SharedLan, another_host_cannot_move_the_master_during_a_remote_match_or_when_told) {
    struct Case {
        const char* name;
        AppStatus status;
        bool only_master;
    };
    const Case cases[] = {
        {"remote match", AppStatus::IP_MATCH, false},
        {"remote sighters", AppStatus::IP_MATCH_SIGHTERS, false},
        {"halted", AppStatus::HALT, false},
        {"master only, no match", AppStatus::MAIN, true},
    };
    std::size_t master_seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start({}, [&](Settings_data& s) {
            s.master_ip_address = kMasterHost;
            s.accept_only_master_address = c.only_master;
        });
        mw->status = c.status;
        const std::string discovery = std::string("discovery from ") + kIntruderHost;
        const std::string command = std::string("command from ") + kIntruderHost;
        const int discoveries_before = console.count(discovery);
        const int commands_before = console.count(command);

        // A discovery datagram (the socket may not be bound yet: repeated until it is heard).
        ASSERT_TRUE(testing::eventually([&] {
            master.send_discovery_to(kMasterHost, "ping\x1b", kIntruderHost);
            return console.count(discovery) > discoveries_before ||
                   intruder.wait_for_count(1, 20ms);
        }));
        // An empty connection, then a command.
        ASSERT_TRUE(connect_when_listening(port_in(), kIntruderHost).is_open());
        testing::TestRangeMaster::open_connection(port_in(), kIntruderHost)
            .send("3\nblink\nmessage end");
        ASSERT_TRUE(testing::eventually([&] {
            return console.count(command) == commands_before + 2 ||
                   mw->listener_command.load() == ListenerCommand::BLINK;
        }));

        ui.drain();
        EXPECT_EQ(mw->settings.master_ip_address, kMasterHost);
        EXPECT_EQ(link->config().master_ip_address, kMasterHost);
        EXPECT_EQ(mw->listener_command.load(), ListenerCommand::NOTHING);

        // Every upload, and every reply, still goes to the master.
        for (int shot = 1; shot <= 3; ++shot) {
            send_shot_data_to_server(mw->settings.master_ip_address, mw->settings.port_out, 3,
                                     "10.4", shot, {1.0, 2.0}, 2.0);
        }
        EXPECT_TRUE(send_status(*link));
        master_seen += 4;
        ASSERT_TRUE(master.wait_for_count(master_seen));
        EXPECT_EQ(master.messages().back().text,
                  "3\nstatus\n" + std::string(to_string(c.status)) + "\nmessage end");

        // The master itself is still obeyed.
        ASSERT_TRUE(master.send("3\nstop match\nmessage end"));
        EXPECT_TRUE(slot_becomes(ListenerCommand::STOP_MATCH));
        master_seen += 1;  // its final status reply
        ASSERT_TRUE(master.wait_for_count(master_seen));
        mw->listener_command = ListenerCommand::NOTHING;
    }
    EXPECT_TRUE(intruder.messages().empty());
    EXPECT_EQ(master.messages().size(), master_seen);
}

TEST_F(SharedLan, the_master_gets_through_while_another_host_holds_idle_connections) {
    LinkTiming timing;
    timing.first_byte_limit_s = 60;  // the idle connections outlast the test
    start(timing);
    std::vector<testing::MasterConnection> idle;
    for (int i = 0; i < 3; ++i) {
        idle.push_back(connect_when_listening(port_in(), kIntruderHost, 1000ms));
        ASSERT_TRUE(idle.back().is_open());
    }

    ASSERT_TRUE(master.send("3\nstart match\nmessage end"));
    EXPECT_TRUE(slot_becomes(ListenerCommand::START_MATCH));
    ASSERT_TRUE(master.wait_for_count(1));
    EXPECT_EQ(master.messages()[0].text, "3\nstatus\nmain\nmessage end");
    for (auto& connection : idle) {
        EXPECT_TRUE(still_open(connection));
        connection.close();
    }
}

TEST_F(SharedLan, connections_that_send_nothing_are_closed_after_the_first_byte_limit) {
    LinkTiming timing;
    timing.first_byte_limit_s = 0.3;
    start(timing);
    // As many idle connections as are served at once: the master waits, connected, for a place.
    std::vector<testing::MasterConnection> idle;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(connect_when_listening(port_in(), kIntruderHost, 1000ms));
        ASSERT_TRUE(idle.back().is_open());
    }
    {
        const auto from_master = testing::TestRangeMaster::open_connection(port_in());
        ASSERT_TRUE(from_master.is_open());
        from_master.send("3\nhalt\nmessage end");
    }

    EXPECT_TRUE(slot_becomes(ListenerCommand::HALT));
    const std::string closed = std::string("no data from ") + kIntruderHost + " within 0.3 s";
    EXPECT_TRUE(testing::eventually([&] { return console.count(closed) == 4; }));
    for (auto& connection : idle) {
        EXPECT_FALSE(still_open(connection));
        connection.close();
    }
}

// A message for another lane gets no reply, so a master sends the next one at once.
TEST_F(SharedLan, two_commands_back_to_back_both_arrive) {
    start();
    ASSERT_TRUE(connect_when_listening(port_in()).is_open());
    constexpr int kRounds = 50;
    int arrived = 0;
    for (int round = 0; round < kRounds; ++round) {
        testing::TestRangeMaster::open_connection(port_in()).send("7\nstart match\nmessage end");
        testing::TestRangeMaster::open_connection(port_in()).send("3\nhalt\nmessage end");
        if (testing::eventually(
                [&] { return mw->listener_command.load() == ListenerCommand::HALT; }, 2000ms)) {
            ++arrived;
        }
        mw->listener_command = ListenerCommand::NOTHING;
    }
    EXPECT_EQ(arrived, kRounds);
    // The empty connection of the readiness check counts as one for another lane.
    EXPECT_TRUE(testing::eventually([&] { return console.count("wrong lane") == kRounds + 1; }));
}

TEST_F(SharedLan, a_second_ping_right_after_the_first_is_answered_too) {
    start();
    // Once the discovery socket is bound, two datagrams 1 ms apart.
    ASSERT_TRUE(testing::eventually([&] {
        master.send_discovery("ping");
        return master.wait_for_count(1, 20ms);
    }));
    const std::size_t before = answers_once_all_are_in();  // any repeated readiness ping's
    master.send_discovery("ping");
    std::this_thread::sleep_for(1ms);
    master.send_discovery("ping");
    EXPECT_TRUE(testing::eventually([&] { return answers() >= before + 2; }));
    EXPECT_EQ(answers_once_all_are_in(), before + 2);  // and no more than two
}

}  // namespace
}  // namespace halvik
