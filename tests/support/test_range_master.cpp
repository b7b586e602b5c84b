/*
 * Plays the range master's side over real sockets. The constructor binds the listening socket and
 * picks the other ports before it starts the collector thread, which reads one connection at a
 * time until it ends and stores its text as one message. The message list and the stop flag are
 * shared with the test's thread under `mutex_`. In the other direction, each command or discovery
 * packet goes out on a socket of its own, closed straight afterwards.
 */
#include "support/test_range_master.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace halvik::testing {
namespace {

constexpr std::string_view kEnd = "message end";

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

sockaddr_in at(const std::string& host, int port) {
    sockaddr_in address = loopback(port);
    // inet_pton takes dotted numbers only, so a host name such as "localhost" throws here.
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        throw std::runtime_error("not an IPv4 address: " + host);
    }
    return address;
}

// Needed after a bind to port 0, where the kernel chooses the number.
int bound_port(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// A socket of the type bound to source (any port); unbound when source is empty.
int socket_from(const std::string& source, int type) {
    const int fd = ::socket(AF_INET, type, 0);
    if (!source.empty()) {
        const sockaddr_in local = at(source, 0);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            ::close(fd);
            throw std::runtime_error("cannot send from " + source);
        }
    }
    return fd;
}

// A port of the given socket type that nothing holds right now on any local address.
int free_port(int type) {
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in address = loopback(0);
    // Binding to every local address at once makes the kernel pick a number that is free on all of
    // them, not just on loopback.
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("no free loopback port");
    }
    const int port = bound_port(fd);
    ::close(fd);
    // The socket is closed by now, so the number is not reserved and another process may take it
    // before the caller binds.
    return port;
}

}  // namespace

// Gives the lines before the end mark. "3\nhit\nmessage end" gives "3" and "hit"; "3\nhitmessage
// end" gives nothing, because "hit" lacks its line feed. An empty result therefore means either a
// malformed message or one with no lines.
std::vector<std::string> MasterMessage::lines() const {
    if (text.size() < kEnd.size() ||
        std::string_view(text).substr(text.size() - kEnd.size()) != kEnd) {
        return {};
    }
    std::vector<std::string> result;
    std::string_view rest = std::string_view(text).substr(0, text.size() - kEnd.size());
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        if (end == std::string_view::npos) {
            return {};  // a body line without its line feed
        }
        result.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    return result;
}

TestRangeMaster::TestRangeMaster() : TestRangeMaster(MasterEndpoints{}) {}

TestRangeMaster::TestRangeMaster(const MasterEndpoints& where) : address_(where.address) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // A port picked free on every local address, so that a second master may take the same port
    // at another address; another process may take it meanwhile, so a few are tried.
    bool bound = false;
    // A failed bind leaves the socket unbound, so the same descriptor serves the next attempt. If
    // the socket could not be made, the loop is skipped and the check below throws.
    for (int attempt = 0; listen_fd_ >= 0 && !bound && attempt < 5; ++attempt) {
        sockaddr_in address =
            at(address_, where.port_out != 0 ? where.port_out : free_port(SOCK_STREAM));
        bound = ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // A port the caller asked for is tried once, since another attempt would use the same
        // number.
        if (where.port_out != 0) break;
    }
    // The backlog lets further connections wait while the collector is still reading an earlier
    // one.
    if (!bound || ::listen(listen_fd_, 64) != 0) {
        throw std::runtime_error("test range master cannot listen on " + address_);
    }
    port_out_ = bound_port(listen_fd_);
    // These two ports are chosen but not bound here: they are where this side sends to, so the
    // station must be the one to open them.
    port_in_ = where.port_in != 0 ? where.port_in : free_port(SOCK_STREAM);
    broadcast_port_ = where.broadcast_port != 0 ? where.broadcast_port : free_port(SOCK_DGRAM);
    // Started last, because the thread uses the listening socket at once, and a throw after the
    // start would destroy a running std::thread, which ends the program.
    collector_ = std::thread([this] { collect(); });
}

TestRangeMaster::~TestRangeMaster() {
    {
        // The lock must be released before the join, or the collector would block on it and not
        // see the flag. The join comes before the close so that the thread does not poll a closed
        // descriptor. An idle collector stops within about 20 ms; one in the middle of a read
        // finishes that connection first.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    collector_.join();
    ::close(listen_fd_);
}

// The source is left at -1, so exactly one object owns the descriptor.
MasterConnection::MasterConnection(MasterConnection&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

MasterConnection& MasterConnection::operator=(MasterConnection&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void MasterConnection::send(const std::string& bytes) const {
    std::size_t sent = 0;
    // One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns writing to a
    // closed peer into an error return instead of a SIGPIPE that would kill the test. An empty
    // connection sends nothing.
    while (fd_ >= 0 && sent < bytes.size()) {
        const auto n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

void MasterConnection::close() {
    // The field is set to -1 as the descriptor is closed, so a second close does nothing.
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

int TestRangeMaster::free_tcp_port(int type) {
    return free_port(type);
}

MasterConnection TestRangeMaster::open_connection(int port, const std::string& source) {
    const int fd = socket_from(source, SOCK_STREAM);
    const sockaddr_in address = loopback(port);
    // A refused connection is not retried and gives back an empty MasterConnection.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return MasterConnection{};
    }
    return MasterConnection{fd};
}

void TestRangeMaster::configure(Settings_data& settings) const {
    settings.master_ip_address = address_;
    settings.port_in = port_in_;
    settings.port_out = port_out_;
    settings.broadcast_port = broadcast_port_;
}

// Lane 3, type "hit" and body {"a"} give "3\nhit\na\nmessage end", with no line feed after the end
// mark. Without the end mark the text is an unfinished message.
std::string TestRangeMaster::command(int lane, const std::string& type,
                                     const std::vector<std::string>& body, bool with_end) {
    std::string text = std::to_string(lane) + "\n" + type + "\n";
    for (const auto& line : body) text += line + "\n";
    if (with_end) text += kEnd;
    return text;
}

bool TestRangeMaster::send(const std::string& bytes, std::chrono::milliseconds limit,
                           const std::function<void()>& between) {
    return send_to("127.0.0.1", bytes, limit, between);
}

bool TestRangeMaster::send_to(const std::string& station_address, const std::string& bytes,
                              std::chrono::milliseconds limit, const std::function<void()>& between,
                              const std::string& source) {
    // Kept outside the lambda so that the final check can tell a full send from a partial one.
    std::size_t sent = 0;
    const bool connected = eventually(
        [&] {
            const int fd = socket_from(source, SOCK_STREAM);
            sockaddr_in address = at(station_address, port_in_);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                ::close(fd);
                return false;
            }
            while (sent < bytes.size()) {
                const auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            ::close(fd);
            // Returns true even after a partial send: once connected, trying again would not start
            // the message afresh, as `sent` keeps its value.
            return true;
        },
        limit, between);
    return connected && sent == bytes.size();
}

void TestRangeMaster::send_discovery(const std::string& payload) const {
    send_discovery_to("127.0.0.1", payload);
}

void TestRangeMaster::send_discovery_to(const std::string& host, const std::string& payload,
                                        const std::string& source) const {
    const int fd = socket_from(source, SOCK_DGRAM);
    // Without this option the kernel refuses to send to a broadcast address.
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes);
    sockaddr_in address = at(host, broadcast_port_);
    ::sendto(fd, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr*>(&address),
             sizeof address);
    ::close(fd);
}

// Returns a copy, so the test can go through it while the collector adds more.
std::vector<MasterMessage> TestRangeMaster::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<std::string> TestRangeMaster::texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> result;
    result.reserve(messages_.size());
    for (const auto& m : messages_) result.push_back(m.text);
    return result;
}

std::size_t TestRangeMaster::count() const {
    std::lock_guard lock(mutex_);
    return messages_.size();
}

bool TestRangeMaster::wait_for_count(std::size_t n, std::chrono::milliseconds limit,
                                     const std::function<void()>& between) const {
    // Asks for at least n, because more messages may arrive between two looks at the count.
    return eventually([&] { return count() >= n; }, limit, between);
}

// Sends a marker to the collector's own port. Connections are taken in turn, so once the marker is
// stored, those completed before it have been stored too. The number keeps a marker left over from
// a call that timed out from satisfying a later one.
bool TestRangeMaster::collected_all(std::chrono::milliseconds limit,
                                    const std::function<void()>& between) {
    const std::string marker = "the test's own connection " + std::to_string(++markers_);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = at(address_, port_out_);
    const bool sent = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      ::send(fd, marker.data(), marker.size(), MSG_NOSIGNAL) ==
                          static_cast<ssize_t>(marker.size());
    ::close(fd);
    const auto taken_out = [&] {
        std::lock_guard lock(mutex_);
        const auto it = std::find_if(messages_.begin(), messages_.end(),
                                     [&](const MasterMessage& m) { return m.text == marker; });
        if (it == messages_.end()) return false;
        // Taken out again so that counts and texts hold only what others sent.
        messages_.erase(it);
        return true;
    };
    return sent && eventually(taken_out, limit, between);
}

void TestRangeMaster::collect() {
    while (true) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        pollfd waiting{listen_fd_, POLLIN, 0};
        // The 20 ms limit brings the loop back to the stop flag when nobody connects.
        if (::poll(&waiting, 1, 20) <= 0) continue;
        sockaddr_in peer{};
        socklen_t peer_length = sizeof peer;
        const int fd = ::accept(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &peer_length);
        if (fd < 0) continue;
        char from[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, from, sizeof from);
        // A station that never closes must not hold the collector.
        timeval limit{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::string text;
        char buffer[4096];
        // TCP may split a message anywhere, so pieces are joined until the peer closes, an error
        // occurs or five seconds pass without data. What has arrived by then is kept, even if
        // incomplete.
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        // Locked only after the reading is done, so a slow peer does not block tests that are
        // looking at the messages.
        std::lock_guard lock(mutex_);
        messages_.push_back({text, std::chrono::steady_clock::now(), from});
    }
}

}  // namespace halvik::testing
