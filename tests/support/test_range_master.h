#pragma once
// A range master for tests, on loopback: a collector that accepts the station's connections on
// `port_out` and keeps each message with the time it arrived, a command client that connects
// to the station's `port_in`, and a discovery sender to `broadcast_port`. Built on plain
// sockets, independent of the station's own socket code. Every port is chosen free on every local
// address, unless the master is given its address and ports (a master on a network of its own).
// On Linux all of 127/8 is loopback: a second host for tests is a second source address.

#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/settings_data.h"
#include "support/eventually.h"

namespace halvik::testing {

struct MasterMessage {
    std::string text;                               // everything the station sent, as sent
    std::chrono::steady_clock::time_point arrived;  // when the station closed the connection
    std::string from;                               // the station's address
    // The lines before the closing "message end"; empty when the closing is missing.
    std::vector<std::string> lines() const;
};

inline constexpr const char* kMasterHost = "127.0.0.1";
inline constexpr const char* kIntruderHost = "127.0.0.2";

// One TCP connection the test holds open: it sends in parts, late, or not at all, and closes
// when it chooses (at the latest when destroyed).
class MasterConnection {
  public:
    MasterConnection() = default;
    explicit MasterConnection(int fd) : fd_(fd) {}
    ~MasterConnection() { close(); }
    MasterConnection(MasterConnection&& other) noexcept;
    MasterConnection& operator=(MasterConnection&& other) noexcept;
    MasterConnection(const MasterConnection&) = delete;
    MasterConnection& operator=(const MasterConnection&) = delete;

    // False when the connection was refused, or after close.
    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void send(const std::string& bytes) const;
    void close();

  private:
    int fd_ = -1;
};

// Where the master listens; a port of 0 is picked free.
struct MasterEndpoints {
    std::string address = "127.0.0.1";
    int port_out = 0;
    int port_in = 0;
    int broadcast_port = 0;
};

class TestRangeMaster {
  public:
    // The collector listens at once; the two station ports are picked free but left unbound.
    TestRangeMaster();
    explicit TestRangeMaster(const MasterEndpoints& where);
    ~TestRangeMaster();
    TestRangeMaster(const TestRangeMaster&) = delete;
    TestRangeMaster& operator=(const TestRangeMaster&) = delete;

    int port_out() const { return port_out_; }  // the collector
    int port_in() const { return port_in_; }    // the station listens here
    int broadcast_port() const { return broadcast_port_; }
    // Points the station's link settings at this master (ports, its address); allow_ip
    // is left as it is.
    void configure(Settings_data& settings) const;
    // A port that no socket of the type uses right now on any local address, as the station
    // binds all of them: one free on 127.0.0.1 alone may still be held by a closed connection
    // from 127.0.0.2.
    static int free_tcp_port(int type = SOCK_STREAM);
    // Connects once from source (any local address when empty) to 127.0.0.1:port; the
    // connection is not open when it was refused.
    static MasterConnection open_connection(int port, const std::string& source = "");

    // --- command client ---
    // Lane line, type line, body lines (each ended by a line feed), then "message end" unless
    // with_end is false.
    static std::string command(int lane, const std::string& type,
                               const std::vector<std::string>& body = {}, bool with_end = true);
    // Connects to the station, sends the bytes and closes. The station's listener may still be
    // starting, so a refused connection is retried until `limit`; between attempts
    // `between` runs (a test runs its event loop there). False when no connection was made.
    bool send(const std::string& bytes, std::chrono::milliseconds limit = std::chrono::seconds(5),
              const std::function<void()>& between = sleep_briefly);
    // The same to a station at another address, from source (any local address when empty).
    bool send_to(const std::string& station_address, const std::string& bytes,
                 std::chrono::milliseconds limit = std::chrono::seconds(5),
                 const std::function<void()>& between = sleep_briefly,
                 const std::string& source = "");
    // One datagram to the discovery port.
    void send_discovery(const std::string& payload) const;
    // One datagram to the discovery port at the address, a broadcast address too, from source
    // (any local address when empty).
    void send_discovery_to(const std::string& address, const std::string& payload,
                           const std::string& source = "") const;

    // --- collector ---
    std::vector<MasterMessage> messages() const;
    // The messages' texts, in the order they arrived.
    std::vector<std::string> texts() const;
    std::size_t count() const;
    // Waits until at least n messages arrived or the limit passed, running `between`
    // (the test's event loop) between looks. Returns whether n arrived.
    bool wait_for_count(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(5),
                        const std::function<void()>& between = sleep_briefly) const;
    // Waits until every connection made to the collector so far has been read: one of the
    // test's own, which queues behind them, comes through and is dropped. False when it did not
    // within the limit.
    bool collected_all(std::chrono::milliseconds limit = std::chrono::seconds(5),
                       const std::function<void()>& between = sleep_briefly);

  private:
    void collect();
    int markers_ = 0;

    std::string address_;
    int listen_fd_ = -1;
    int port_out_ = 0;
    int port_in_ = 0;
    int broadcast_port_ = 0;
    mutable std::mutex mutex_;
    std::vector<MasterMessage> messages_;
    bool stopping_ = false;
    std::thread collector_;
};

}  // namespace halvik::testing
