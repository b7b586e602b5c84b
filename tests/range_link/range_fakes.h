#pragma once
// Test doubles for the range link: a user-interface queue drained by the test thread, a
// recording light, a session snapshot, and a test range master on loopback built on plain
// sockets (independent of the station's own socket code).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/console.h"
#include "core/settings_data.h"
#include "core/shot_snapshot.h"
#include "range_link/ui_poster.h"
#include "support/eventually.h"

namespace halvik::testing {

class QueuePoster : public UiThreadPoster {
  public:
    void post(std::function<void()> task) override {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    // Runs what was posted, on the calling thread; returns how many tasks ran.
    int drain() {
        std::deque<std::function<void()>> tasks;
        {
            std::lock_guard lock(mutex_);
            tasks.swap(tasks_);
        }
        for (auto& t : tasks) t();
        return static_cast<int>(tasks.size());
    }
    std::size_t pending() {
        std::lock_guard lock(mutex_);
        return tasks_.size();
    }

  private:
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

struct RecordingLight : LightSender {
    std::vector<int> sent;
    std::vector<std::thread::id> threads;
    void send_light(int brightness) override {
        sent.push_back(brightness);
        threads.push_back(std::this_thread::get_id());
    }
};

struct FixedShots : ShotSnapshotSource {
    ShotSnapshot shots;
    ShotSnapshot shot_snapshot() const override { return shots; }
};

// Captures console lines written from any thread; reading takes the same lock as writing.
class ThreadSafeConsole {
  public:
    ThreadSafeConsole() {
        previous_ = console::set_sink([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~ThreadSafeConsole() { console::set_sink(std::move(previous_)); }
    ThreadSafeConsole(const ThreadSafeConsole&) = delete;
    ThreadSafeConsole& operator=(const ThreadSafeConsole&) = delete;
    bool contains(const std::string& text) { return count(text) > 0; }
    // How many lines hold text.
    int count(const std::string& text) {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& line : lines_) {
            if (line.find(text) != std::string::npos) ++n;
        }
        return n;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
    console::Sink previous_;
};

// A port that no socket uses right now on any local address, as the station binds all of them:
// one free on 127.0.0.1 alone may still be held by a closed connection from 127.0.0.2.
inline int free_tcp_port(int type = SOCK_STREAM) {
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// On Linux all of 127/8 is loopback: a second host for tests is a second source address.
inline constexpr const char* kMasterHost = "127.0.0.1";
inline constexpr const char* kIntruderHost = "127.0.0.2";

inline sockaddr_in ipv4(const char* host, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, host, &address.sin_addr);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// A socket of the given type bound to source (any port), so the station sees it as that host.
inline int socket_from(const char* source, int type) {
    const int fd = ::socket(AF_INET, type, 0);
    const sockaddr_in local = ipv4(source, 0);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    return fd;
}

// Connects from source to 127.0.0.1:port; -1 when refused.
inline int connect_from(const char* source, int port) {
    const int fd = socket_from(source, SOCK_STREAM);
    const sockaddr_in address = ipv4(kMasterHost, port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline void send_datagram_from(const char* source, int port, const std::string& text) {
    const int fd = socket_from(source, SOCK_DGRAM);
    const sockaddr_in address = ipv4(kMasterHost, port);
    ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&address),
             sizeof address);
    ::close(fd);
}

// Connects to 127.0.0.1:port; -1 when refused.
inline int connect_to(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline void send_all(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const auto n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// Sends a whole command to the station and closes, retrying while the station's listening
// socket is not open yet (the listener is starting).
inline bool send_command(int port, const std::string& text) {
    return eventually([&] {
        const int fd = connect_to(port);
        if (fd < 0) return false;
        send_all(fd, text);
        ::close(fd);
        return true;
    });
}

inline void send_datagram(int port, const std::string& text) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&address),
             sizeof address);
    ::close(fd);
}

// The range master's receiving side: accepts connections on host (127.0.0.1 unless told) at
// port (a free one unless told) and keeps the text of each one, read until the station closes
// it.
class TestMaster {
  public:
    explicit TestMaster(const char* host = kMasterHost, int port = 0) {
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address = ipv4(host, port);
        ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        ::listen(listen_fd_, 16);
        thread_ = std::thread([this] { run(); });
    }
    ~TestMaster() {
        stopping_ = true;
        ::shutdown(listen_fd_, SHUT_RDWR);
        ::close(listen_fd_);
        thread_.join();
    }
    int port() const { return port_; }

    bool wait_for(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, limit, [&] { return messages_.size() >= count; });
    }
    std::vector<std::string> messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }

  private:
    void run() {
        while (!stopping_) {
            const int fd = ::accept(listen_fd_, nullptr, nullptr);
            if (fd < 0) return;
            std::string text;
            char buffer[4096];
            for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
                text.append(buffer, static_cast<std::size_t>(n));
            }
            ::close(fd);
            std::lock_guard lock(mutex_);
            messages_.push_back(text);
            cv_.notify_all();
        }
    }
    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::string> messages_;
};

}  // namespace halvik::testing
