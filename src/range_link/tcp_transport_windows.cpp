// Sockets on Windows, through Winsock 2. Behaves like the POSIX twin: same time-outs, same
// errors, same prompt wake-up of a waiting listener.
#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
// clang-format on

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "range_link/tcp_transport.h"

namespace halvik::net {
namespace {

std::string error_text(const std::string& what, int error) {
    char text[512] = {};
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                         static_cast<DWORD>(error), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text,
                         sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    if (message.empty()) {
        message = "socket error";
    }
    return what + ": " + message + " (" + std::to_string(error) + ")";
}

[[noreturn]] void fail(const std::string& what, int error) {
    if (error == WSAECONNREFUSED) {
        throw ConnectionRefused(error_text(what, error));
    }
    if (error == WSAETIMEDOUT) {
        throw ConnectionTimedOut(error_text(what, error));
    }
    throw NetworkError(error_text(what, error));
}

// Winsock must be started once per process before the first socket call. It is never shut
// down: listener threads may still hold sockets while the process exits.
void start_winsock() {
    static const int result = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data);
    }();
    if (result != 0) {
        throw NetworkError(error_text("WSAStartup", result));
    }
}

// The shared header keeps descriptors as int. Socket handles are kernel handles, which Windows
// keeps within 32 bits so that 32-bit and 64-bit processes can share them; -1 maps to
// INVALID_SOCKET both ways.
SOCKET handle(int fd) {
    return static_cast<SOCKET>(fd);
}

int adopt(SOCKET socket, const std::string& what) {
    if (socket == INVALID_SOCKET) {
        fail(what, ::WSAGetLastError());
    }
    if (socket > static_cast<SOCKET>(INT_MAX)) {
        ::closesocket(socket);
        throw NetworkError(what + ": socket handle out of range");
    }
    return static_cast<int>(socket);
}

// Child processes must not inherit the station's sockets (a port held open by a viewer the
// station launched would block the next bind).
void not_inherited(SOCKET socket) {
    ::SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
}

void set_non_blocking(SOCKET socket, const std::string& what) {
    u_long on = 1;
    if (::ioctlsocket(socket, FIONBIO, &on) != 0) {
        fail(what, ::WSAGetLastError());
    }
}

// A wait that did not end READY: stopped, or the peer's silence.
[[noreturn]] void wait_failed(const std::string& what, WaitResult result) {
    if (result == WaitResult::TIMEOUT) {
        throw ConnectionTimedOut(what + ": timed out");
    }
    throw NetworkError(what + ": stopped");
}

int milliseconds(double seconds) {
    return static_cast<int>(std::lround(std::max(0.0, seconds) * 1000));
}

enum class Direction { READ, WRITE };

// Waits until fd is readable, or writable (connected) or failed, and watches the stop signal.
// select rather than WSAPoll: WSAPoll on older Windows 10 builds never reports a refused
// connection and would let a refused upload wait for its whole time-out.
WaitResult wait_for(SOCKET fd, Direction direction, double timeout_s, const StopSignal* stop) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds(timeout_s));
    while (true) {
        fd_set readable;
        fd_set writable;
        fd_set failed;
        FD_ZERO(&readable);
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        if (direction == Direction::READ) {
            FD_SET(fd, &readable);
        } else {
            FD_SET(fd, &writable);
            FD_SET(fd, &failed);  // a failed connect shows up here, not as writable
        }
        const SOCKET wake = stop != nullptr ? handle(stop->fd()) : INVALID_SOCKET;
        if (stop != nullptr) {
            FD_SET(wake, &readable);
        }
        const auto left =
            std::chrono::duration<double>(deadline - std::chrono::steady_clock::now());
        const int left_ms = milliseconds(left.count());
        timeval limit{};
        limit.tv_sec = left_ms / 1000;
        limit.tv_usec = (left_ms % 1000) * 1000;
        const int n = ::select(0, &readable, &writable, &failed, &limit);
        if (n == SOCKET_ERROR) {
            const int error = ::WSAGetLastError();
            if (error == WSAEINTR) {
                continue;
            }
            fail("select", error);
        }
        if (stop != nullptr && FD_ISSET(wake, &readable)) {
            return WaitResult::STOPPED;
        }
        if (n == 0) {
            return WaitResult::TIMEOUT;
        }
        return WaitResult::READY;
    }
}

sockaddr_in ipv4_address(std::uint32_t host_order_address, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(host_order_address);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

std::string dotted(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return text;
}

// A new IPv4 socket that child processes do not inherit.
SOCKET new_handle(int type) {
    start_winsock();
    SOCKET socket = ::WSASocketW(AF_INET, type, 0, nullptr, 0,
                                 WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET && ::WSAGetLastError() == WSAEINVAL) {
        // Windows 7 before its first service pack does not know the flag.
        socket = ::WSASocketW(AF_INET, type, 0, nullptr, 0, WSA_FLAG_OVERLAPPED);
        if (socket != INVALID_SOCKET) {
            not_inherited(socket);
        }
    }
    return socket;
}

Socket new_socket(int type) {
    return Socket(adopt(new_handle(type), "socket"));
}

void bind_to(const Socket& socket, int port) {
    if (port < 0 || port > 65535) {
        throw NetworkError("port " + std::to_string(port) + " out of range");
    }
    const sockaddr_in address = ipv4_address(INADDR_ANY, port);
    if (::bind(handle(socket.fd()), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
        0) {
        fail("bind to port " + std::to_string(port), ::WSAGetLastError());
    }
}

// A socket handle owned only while the stop signal is being built.
struct OwnedHandle {
    SOCKET value = INVALID_SOCKET;
    OwnedHandle() = default;
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() {
        if (value != INVALID_SOCKET) {
            ::closesocket(value);
        }
    }
    int release() {
        const int fd = static_cast<int>(value);
        value = INVALID_SOCKET;
        return fd;
    }
};

// A non-blocking UDP socket on the loopback interface at a port the system picks.
void open_loopback_udp(OwnedHandle& into) {
    into.value = handle(adopt(new_handle(SOCK_DGRAM), "stop signal"));
    const sockaddr_in address = ipv4_address(INADDR_LOOPBACK, 0);
    if (::bind(into.value, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        fail("bind stop signal", ::WSAGetLastError());
    }
    set_non_blocking(into.value, "stop signal");
}

void connect_to_local(SOCKET from, SOCKET to) {
    sockaddr_in address{};
    int length = sizeof address;
    if (::getsockname(to, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::connect(from, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        fail("connect stop signal", ::WSAGetLastError());
    }
}

}  // namespace

void Socket::close() {
    if (fd_ >= 0) {
        ::closesocket(handle(fd_));
        fd_ = -1;
    }
}

// Windows cannot wait on a pipe together with sockets, so the stop signal is a connected pair
// of loopback UDP sockets: raising sends one byte, which makes the reading end readable for
// every select that watches it until clear drains it. Connected in both directions, the
// reading end takes datagrams only from its own writer, so no other program can stop the
// listeners by sending to its port.
StopSignal::StopSignal() {
    OwnedHandle reader;
    OwnedHandle writer;
    open_loopback_udp(reader);
    open_loopback_udp(writer);
    connect_to_local(writer.value, reader.value);
    connect_to_local(reader.value, writer.value);
    read_fd_ = reader.release();
    write_fd_ = writer.release();
}

StopSignal::~StopSignal() {
    ::closesocket(handle(read_fd_));
    ::closesocket(handle(write_fd_));
}

void StopSignal::raise() {
    const char byte = 1;
    ::send(handle(write_fd_), &byte, 1, 0);  // a full buffer means it is raised already
}

void StopSignal::clear() {
    char buffer[64];
    while (::recv(handle(read_fd_), buffer, sizeof buffer, 0) > 0) {
    }
}

WaitResult wait_readable(const Socket& socket, double timeout_s, const StopSignal* stop) {
    return wait_for(handle(socket.fd()), Direction::READ, timeout_s, stop);
}

void send_text(const std::string& address, int port, const std::string& text, double timeout_s,
               const StopSignal* stop) {
    start_winsock();
    const std::string where = address + ":" + std::to_string(port);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<std::uint16_t>(port));
    if (port < 1 || port > 65535 || ::inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1) {
        throw NetworkError("not an IPv4 address and port: " + where);
    }
    Socket socket = new_socket(SOCK_STREAM);
    const SOCKET fd = handle(socket.fd());
    set_non_blocking(fd, "connect to " + where);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        const int error = ::WSAGetLastError();
        if (error != WSAEWOULDBLOCK) {
            fail("connect to " + where, error);
        }
        const auto connected = wait_for(fd, Direction::WRITE, timeout_s, stop);
        if (connected != WaitResult::READY) {
            wait_failed("connect to " + where, connected);
        }
        int result = 0;
        int length = sizeof result;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&result), &length);
        if (result != 0) {
            fail("connect to " + where, result);
        }
    }
    // Windows raises no signal on a closed peer, so nothing stands in for MSG_NOSIGNAL.
    std::size_t sent = 0;
    while (sent < text.size()) {
        const int piece = static_cast<int>(std::min<std::size_t>(text.size() - sent, INT_MAX));
        const int n = ::send(fd, text.data() + sent, piece, 0);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        const int error = ::WSAGetLastError();
        if (n == SOCKET_ERROR && error == WSAEWOULDBLOCK) {
            const auto writable = wait_for(fd, Direction::WRITE, timeout_s, stop);
            if (writable != WaitResult::READY) {
                wait_failed("send to " + where, writable);
            }
        } else if (n == SOCKET_ERROR && error != WSAEINTR) {
            fail("send to " + where, error);
        }
    }
}

Socket listen_on(int port, int backlog) {
    Socket socket = new_socket(SOCK_STREAM);
    // No address option here, unlike on Linux. There SO_REUSEADDR only lets the next bind pass
    // the connections the station has just closed; on Windows a plain bind already passes
    // them, while SO_REUSEADDR would let a second program bind the port the station listens on,
    // and SO_EXCLUSIVEADDRUSE would refuse the rebind until the closed connection has died
    // away. A plain bind keeps both observable behaviours of Linux: the port can be bound again
    // at once, and a second listener on it fails.
    bind_to(socket, port);
    if (::listen(handle(socket.fd()), backlog) != 0) {
        fail("listen on port " + std::to_string(port), ::WSAGetLastError());
    }
    return socket;
}

Accepted accept_connection(const Socket& listening) {
    sockaddr_in peer{};
    int length = sizeof peer;
    const SOCKET accepted =
        ::accept(handle(listening.fd()), reinterpret_cast<sockaddr*>(&peer), &length);
    Socket connection(adopt(accepted, "accept"));
    not_inherited(accepted);
    return {std::move(connection), dotted(peer)};
}

std::string receive_chunk(const Socket& connection, std::size_t max_bytes) {
    std::vector<char> buffer(std::min<std::size_t>(max_bytes, INT_MAX));
    while (true) {
        const int n =
            ::recv(handle(connection.fd()), buffer.data(), static_cast<int>(buffer.size()), 0);
        if (n >= 0) {
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        }
        const int error = ::WSAGetLastError();
        if (error != WSAEINTR) {
            fail("receive", error);
        }
    }
}

Socket bind_udp(int port) {
    // Bound to all local addresses, the socket receives broadcasts to its port as well; the
    // broadcast option only governs sending.
    Socket socket = new_socket(SOCK_DGRAM);
    bind_to(socket, port);
    return socket;
}

Datagram receive_datagram(const Socket& socket, std::size_t max_bytes) {
    std::vector<char> buffer(std::min<std::size_t>(max_bytes, INT_MAX));
    sockaddr_in sender{};
    int length = sizeof sender;
    int n = ::recvfrom(handle(socket.fd()), buffer.data(), static_cast<int>(buffer.size()), 0,
                       reinterpret_cast<sockaddr*>(&sender), &length);
    if (n == SOCKET_ERROR) {
        const int error = ::WSAGetLastError();
        if (error != WSAEMSGSIZE) {
            fail("receive datagram", error);
        }
        // A longer datagram fills the buffer and reports an error; Linux cuts it silently to
        // the same bytes, so the cut datagram is the result here too.
        n = static_cast<int>(buffer.size());
    }
    return {std::string(buffer.data(), static_cast<std::size_t>(n)), dotted(sender)};
}

}  // namespace halvik::net

#endif
