/*
 * Sends text over real loopback sockets and checks how a send ends: by a raised stop signal, by
 * its time-out, by refusal of the address or port, or by arrival at a listening master.
 */
#include "range_link/tcp_transport.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "range_link/range_fakes.h"
#include "range_link/stuck_master.h"

namespace halvik {
namespace {

using namespace std::chrono_literals;

TEST(SendText, a_stop_raised_before_the_send_ends_it_at_once) {
    testing::StuckMaster master;
    net::StopSignal stop;
    stop.raise();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(
        {
            try {
                // The time-out of 20 seconds is far above the one-second limit checked below, so
                // only the stop signal can explain an early end.
                net::send_text(testing::kMasterHost, master.port, "3\ncall in\nmessage end", 20,
                               &stop);
            } catch (const net::NetworkError& e) {
                EXPECT_NE(std::string(e.what()).find("stopped"), std::string::npos) << e.what();
                // Rethrown so that the enclosing EXPECT_THROW still sees the NetworkError after
                // its text was checked.
                throw;
            }
        },
        net::NetworkError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);

    // Cleared, the signal stops nothing: the same send now waits out its time-out.
    stop.clear();
    EXPECT_THROW(net::send_text(testing::kMasterHost, master.port, "x", 0.2, &stop),
                 net::ConnectionTimedOut);
}

TEST(SendText, only_a_dotted_ipv4_address_and_a_valid_port_are_taken) {
    testing::TestRangeMaster master;
    for (const char* address : {"127.1", " 127.0.0.1", "127.0.0.01", "::1", "localhost", ""}) {
        SCOPED_TRACE(address);
        EXPECT_THROW(net::send_text(address, master.port_out(), "x", 1), net::NetworkError);
    }
    EXPECT_THROW(net::send_text(testing::kMasterHost, 0, "x", 1), net::NetworkError);
    // 65536 is one past the largest 16-bit port and would wrap to 0 if it were narrowed.
    EXPECT_THROW(net::send_text(testing::kMasterHost, 65536, "x", 1), net::NetworkError);
    net::send_text(testing::kMasterHost, master.port_out(), "3\nstatus\nmain\nmessage end", 1);
    ASSERT_TRUE(master.wait_for_count(1));
    // The first text received is the valid one, so no "x" from the refused sends arrived ahead of
    // it.
    EXPECT_EQ(master.texts()[0], "3\nstatus\nmain\nmessage end");
}

}  // namespace
}  // namespace halvik
