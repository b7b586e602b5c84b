#pragma once
// The few socket operations the range link needs, with time-outs and a stop signal that wakes
// a waiting listener at once. One implementation per platform (tcp_transport_posix.cpp).

#include <cstddef>
#include <stdexcept>
#include <string>

namespace halvik::net {

class NetworkError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
// The peer actively refused the connection (nothing listens on its port).
class ConnectionRefused : public NetworkError {
  public:
    using NetworkError::NetworkError;
};

// The peer did not answer within the time-out (a host that is off, a firewall that drops).
class ConnectionTimedOut : public NetworkError {
  public:
    using NetworkError::NetworkError;
};

// An owned socket descriptor; closed with the object.
class Socket {
  public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() { close(); }
    Socket(Socket&& other) noexcept : fd_(other.release()) {}
    Socket& operator=(Socket&& other) noexcept {
        if (this != &other) {
            close();
            fd_ = other.release();
        }
        return *this;
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void close();

  private:
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    int fd_ = -1;
};

// Raised once to wake every wait on it; cleared again before a restart.
class StopSignal {
  public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;
    void raise();
    void clear();
    int fd() const { return read_fd_; }

  private:
    int read_fd_ = -1;
    int write_fd_ = -1;
};

enum class WaitResult { READY, TIMEOUT, STOPPED };
// Waits until the socket is readable (or a listening socket has a connection).
WaitResult wait_readable(const Socket& socket, double timeout_s, const StopSignal* stop);

// Connects to address:port, sends all of text and closes. Throws ConnectionRefused,
// ConnectionTimedOut or NetworkError; every step gives up after timeout_s, or at once when stop is
// raised.
void send_text(const std::string& address, int port, const std::string& text, double timeout_s,
               const StopSignal* stop = nullptr);

// A TCP socket bound to port on all local addresses, listening; up to backlog connections wait
// in the system until they are accepted.
Socket listen_on(int port, int backlog);
struct Accepted {
    Socket connection;
    std::string peer_address;  // dotted IPv4
};
Accepted accept_connection(const Socket& listening);
// One receive of at most max_bytes; an empty result means the peer closed. Throws NetworkError
// when the connection failed.
std::string receive_chunk(const Socket& connection, std::size_t max_bytes);

// A UDP socket bound to port on all local addresses.
Socket bind_udp(int port);
struct Datagram {
    std::string payload;
    std::string sender_address;
};
Datagram receive_datagram(const Socket& socket, std::size_t max_bytes);

}  // namespace halvik::net
