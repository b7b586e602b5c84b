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
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        throw std::runtime_error("not an IPv4 address: " + host);
    }
    return address;
}

int bound_port(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// A port of the given socket type on 127.0.0.1 that nothing holds right now.
int free_port(int type) {
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in address = loopback(0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("no free loopback port");
    }
    const int port = bound_port(fd);
    ::close(fd);
    return port;
}

}  // namespace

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
    sockaddr_in address = at(address_, where.port_out);
    if (listen_fd_ < 0 ||
        ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_fd_, 64) != 0) {
        throw std::runtime_error("test range master cannot listen on " + address_);
    }
    port_out_ = bound_port(listen_fd_);
    port_in_ = where.port_in != 0 ? where.port_in : free_port(SOCK_STREAM);
    broadcast_port_ = where.broadcast_port != 0 ? where.broadcast_port : free_port(SOCK_DGRAM);
    collector_ = std::thread([this] { collect(); });
}

TestRangeMaster::~TestRangeMaster() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    collector_.join();
    ::close(listen_fd_);
}

int TestRangeMaster::free_tcp_port() {
    return free_port(SOCK_STREAM);
}

void TestRangeMaster::configure(Settings_data& settings) const {
    settings.master_ip_address = address_;
    settings.port_in = port_in_;
    settings.port_out = port_out_;
    settings.broadcast_port = broadcast_port_;
}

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
                              std::chrono::milliseconds limit,
                              const std::function<void()>& between) {
    std::size_t sent = 0;
    const bool connected = eventually(
        [&] {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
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
            return true;
        },
        limit, between);
    return connected && sent == bytes.size();
}

void TestRangeMaster::send_discovery(const std::string& payload) const {
    send_discovery_to("127.0.0.1", payload);
}

void TestRangeMaster::send_discovery_to(const std::string& host, const std::string& payload) const {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes);
    sockaddr_in address = at(host, broadcast_port_);
    ::sendto(fd, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr*>(&address),
             sizeof address);
    ::close(fd);
}

std::vector<MasterMessage> TestRangeMaster::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::size_t TestRangeMaster::count() const {
    std::lock_guard lock(mutex_);
    return messages_.size();
}

bool TestRangeMaster::wait_for_count(std::size_t n, std::chrono::milliseconds limit,
                                     const std::function<void()>& between) const {
    return eventually([&] { return count() >= n; }, limit, between);
}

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
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        std::lock_guard lock(mutex_);
        messages_.push_back({text, std::chrono::steady_clock::now(), from});
    }
}

}  // namespace halvik::testing
