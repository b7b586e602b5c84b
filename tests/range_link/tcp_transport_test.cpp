#include "range_link/tcp_transport.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "range_link/range_fakes.h"

namespace halvik {
namespace {

using namespace std::chrono_literals;

// A master whose accept queue is full: a connection to it neither succeeds nor fails.
struct UnansweringMaster {
    UnansweringMaster() {
        listen_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(listen_fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        ::listen(listen_fd, 0);
        for (int i = 0; i < 4; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            fillers.push_back(fd);
        }
    }
    ~UnansweringMaster() {
        for (int fd : fillers) ::close(fd);
        ::close(listen_fd);
    }
    int listen_fd = -1;
    int port = 0;
    std::vector<int> fillers;
};

TEST(SendText, a_stop_raised_before_the_send_ends_it_at_once) {
    UnansweringMaster master;
    net::StopSignal stop;
    stop.raise();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(
        {
            try {
                net::send_text(testing::kMasterHost, master.port, "3\ncall in\nmessage end", 20,
                               &stop);
            } catch (const net::NetworkError& e) {
                EXPECT_NE(std::string(e.what()).find("stopped"), std::string::npos) << e.what();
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
    EXPECT_THROW(net::send_text(testing::kMasterHost, 65536, "x", 1), net::NetworkError);
    net::send_text(testing::kMasterHost, master.port_out(), "3\nstatus\nmain\nmessage end", 1);
    ASSERT_TRUE(master.wait_for_count(1));
    EXPECT_EQ(master.texts()[0], "3\nstatus\nmain\nmessage end");
}

}  // namespace
}  // namespace halvik
