// Sockets on Linux and other POSIX systems.
#ifndef _WIN32

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "range_link/tcp_transport.h"

namespace halvik::net {
namespace {

std::string error_text(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// Turns an errno value into the exception type that callers tell apart; anything but a refusal or
// a time-out becomes the base NetworkError.
[[noreturn]] void fail(const std::string& what, int error) {
    if (error == ECONNREFUSED) {
        throw ConnectionRefused(error_text(what, error));
    }
    if (error == ETIMEDOUT) {
        throw ConnectionTimedOut(error_text(what, error));
    }
    throw NetworkError(error_text(what, error));
}

// A wait that did not end READY: stopped, or the peer's silence.
[[noreturn]] void wait_failed(const std::string& what, WaitResult result) {
    if (result == WaitResult::TIMEOUT) {
        throw ConnectionTimedOut(what + ": timed out");
    }
    throw NetworkError(what + ": stopped");
}

// Rounds to the nearest millisecond, so 0.25 gives 250. Negative input becomes 0, because poll
// takes a negative time-out as a wait without end, and the time left in wait_for can fall below
// zero.
int milliseconds(double seconds) {
    return static_cast<int>(std::lround(std::max(0.0, seconds) * 1000));
}

// Waits for one poll event on fd (and the stop signal), retrying after signals.
WaitResult wait_for(int fd, short events, double timeout_s, const StopSignal* stop) {
    // A fixed deadline keeps repeated signals from stretching the wait: with a 2 s limit and a
    // signal after 0.5 s, the next poll gets about 1500 ms.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds(timeout_s));
    while (true) {
        pollfd fds[2] = {{fd, events, 0}, {stop != nullptr ? stop->fd() : -1, POLLIN, 0}};
        const auto left =
            std::chrono::duration<double>(deadline - std::chrono::steady_clock::now());
        const int n = ::poll(fds, stop != nullptr ? 2 : 1, milliseconds(left.count()));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            fail("poll", errno);
        }
        // Tested before the time-out and the socket, so a stop wins even when data is ready too.
        // The byte is left in the pipe for the other waiters.
        if (stop != nullptr && (fds[1].revents & POLLIN) != 0) {
            return WaitResult::STOPPED;
        }
        if (n == 0) {
            return WaitResult::TIMEOUT;
        }
        // This also covers an error or hang-up on fd, which poll reports unasked; the caller
        // learns of it from its next socket call or from SO_ERROR.
        return WaitResult::READY;
    }
}

sockaddr_in any_address(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

std::string dotted(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return text;
}

Socket new_socket(int type) {
    // Setting close-on-exec in the same call leaves no moment in which another thread could start
    // a program that inherits the socket.
    Socket socket(::socket(AF_INET, type | SOCK_CLOEXEC, 0));
    if (!socket.valid()) {
        fail("socket", errno);
    }
    return socket;
}

void bind_to(const Socket& socket, int port) {
    // Checked before the cast to 16 bits, which would turn 70000 into 4464. Port 0 passes and lets
    // the system pick a free port.
    if (port < 0 || port > 65535) {
        throw NetworkError("port " + std::to_string(port) + " out of range");
    }
    const sockaddr_in address = any_address(port);
    if (::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        fail("bind to port " + std::to_string(port), errno);
    }
}

}  // namespace

void Socket::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        // Makes a second close do nothing; the system may have given the old number to another
        // descriptor by then.
        fd_ = -1;
    }
}

// The signal is a pipe: one unread byte means raised, and every poll on the reading end sees it
// until clear takes it out. Both ends are non-blocking, so raise cannot hang on a full pipe and
// clear cannot hang on an empty one.
StopSignal::StopSignal() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        fail("pipe", errno);
    }
    read_fd_ = fds[0];
    write_fd_ = fds[1];
}

StopSignal::~StopSignal() {
    ::close(read_fd_);
    ::close(write_fd_);
}

void StopSignal::raise() {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(write_fd_, &byte, 1);  // full pipe: raised
}

void StopSignal::clear() {
    char buffer[64];
    // Repeated raises leave several bytes, so this reads until the pipe is empty and read returns
    // -1.
    while (::read(read_fd_, buffer, sizeof buffer) > 0) {
    }
}

WaitResult wait_readable(const Socket& socket, double timeout_s, const StopSignal* stop) {
    return wait_for(socket.fd(), POLLIN, timeout_s, stop);
}

// The time-out applies to each wait separately, to the connect and then to each stall of the send,
// so a slow peer that keeps taking bytes can make the whole call last longer than timeout_s.
void send_text(const std::string& address, int port, const std::string& text, double timeout_s,
               const StopSignal* stop) {
    const std::string where = address + ":" + std::to_string(port);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<std::uint16_t>(port));
    if (port < 1 || port > 65535 || ::inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1) {
        throw NetworkError("not an IPv4 address and port: " + where);
    }
    // Non-blocking, so that connect and send return at once and the waiting happens in wait_for,
    // where the time-out and the stop signal can end it.
    Socket socket = new_socket(SOCK_STREAM | SOCK_NONBLOCK);
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        if (errno != EINPROGRESS) {
            fail("connect to " + where, errno);
        }
        const auto connected = wait_for(socket.fd(), POLLOUT, timeout_s, stop);
        if (connected != WaitResult::READY) {
            wait_failed("connect to " + where, connected);
        }
        // A refused or failed connect ends the wait as READY as well; SO_ERROR holds its real
        // result, with 0 for success.
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) {
            fail("connect to " + where, error);
        }
    }
    std::size_t sent = 0;
    while (sent < text.size()) {
        // MSG_NOSIGNAL turns a connection closed by the peer into an error here instead of a
        // SIGPIPE, which by default ends the process.
        const auto n = ::send(socket.fd(), text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            // The system may take only part of the text: if it takes 4 of 10 bytes, the next round
            // sends the 6 from offset 4.
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const auto writable = wait_for(socket.fd(), POLLOUT, timeout_s, stop);
            if (writable != WaitResult::READY) {
                wait_failed("send to " + where, writable);
            }
        } else if (n < 0 && errno != EINTR) {
            fail("send to " + where, errno);
        }
    }
}

Socket listen_on(int port, int backlog) {
    Socket socket = new_socket(SOCK_STREAM);
    // The station closes each connection first; without this a restarted listener could not
    // bind the port for a minute while the closed connections linger.
    const int yes = 1;
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    bind_to(socket, port);
    if (::listen(socket.fd(), backlog) != 0) {
        fail("listen on port " + std::to_string(port), errno);
    }
    return socket;
}

Accepted accept_connection(const Socket& listening) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    // The close-on-exec flag does not carry over from the listening socket, so it is asked for
    // again.
    const int fd =
        ::accept4(listening.fd(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) {
        fail("accept", errno);
    }
    return {Socket(fd), dotted(peer)};
}

// Returns what one read delivers, which may be just part of a message. With max_bytes above 0, an
// empty result means the peer has finished sending.
std::string receive_chunk(const Socket& connection, std::size_t max_bytes) {
    std::vector<char> buffer(max_bytes);
    while (true) {
        const auto n = ::recv(connection.fd(), buffer.data(), buffer.size(), 0);
        if (n >= 0) {
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        }
        if (errno != EINTR) {
            fail("receive", errno);
        }
    }
}

Socket bind_udp(int port) {
    Socket socket = new_socket(SOCK_DGRAM);
    bind_to(socket, port);
    return socket;
}

// One call takes one whole datagram: bytes beyond max_bytes are lost, not kept for the next call,
// and an empty datagram gives an empty text.
Datagram receive_datagram(const Socket& socket, std::size_t max_bytes) {
    std::vector<char> buffer(max_bytes);
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    const auto n = ::recvfrom(socket.fd(), buffer.data(), buffer.size(), 0,
                              reinterpret_cast<sockaddr*>(&sender), &length);
    if (n < 0) {
        fail("receive datagram", errno);
    }
    return {std::string(buffer.data(), static_cast<std::size_t>(n)), dotted(sender)};
}

}  // namespace halvik::net

#endif
