// Measures the range link's sockets through the station's own link, on the loopback:
// - how long stopping both listeners takes (the station stops them when the user turns the
//   network off and at shutdown);
// - how often the process wakes up while both listeners wait and nothing arrives (12 s);
// - one command: from the master's connect until the pending-command slot holds it;
// - one upload: from the send until the master has read the whole message.
// The master's side is plain blocking sockets, independent of the station's code.
// Prints one line per figure. Usage: measure_range_link_sockets [ROUNDS]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/console.h"
#include "range_link/range_link.h"
#include "range_link/ui_poster.h"
#include "range_link/uploads.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    double median = 0, max = 0;
};

Figures figures(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

void print(const char* what, const Figures& f, const char* unit) {
    std::printf("%-52s median %8.3f %s, max %8.3f %s\n", what, f.median, unit, f.max, unit);
}

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

int bound_socket(int type, int* port) {
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in address = loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return fd;
}

int free_port(int type) {
    int port = 0;
    ::close(bound_socket(type, &port));
    return port;
}

// Connects, sends text and closes; false when refused.
bool send_command(int port, const std::string& text) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    ::close(fd);
    return true;
}

// The master's receiving side: reads each connection to its end and counts the messages.
class Master {
  public:
    Master() {
        fd_ = bound_socket(SOCK_STREAM, &port_);
        ::listen(fd_, 16);
        thread_ = std::thread([this] {
            while (true) {
                const int connection = ::accept(fd_, nullptr, nullptr);
                if (connection < 0) return;
                char buffer[4096];
                while (::recv(connection, buffer, sizeof buffer, 0) > 0) {
                }
                ::close(connection);
                received_.fetch_add(1);
            }
        });
    }
    ~Master() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    int port() const { return port_; }
    int received() const { return received_.load(); }

  private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<int> received_{0};
    std::thread thread_;
};

struct DiscardPoster : halvik::UiThreadPoster {
    void post(std::function<void()>) override {}
};

// Context switches of every thread of this process so far: each is a wake-up of a thread.
long context_switches() {
    long total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream status(task.path() / "status");
        std::string key;
        long value = 0;
        while (status >> key) {
            if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
                status >> value;
                total += value;
            }
        }
    }
    return total;
}

// A station on lane 3 with both listeners running; replies go to the master.
struct Station {
    explicit Station(const Master& master, const std::filesystem::path& dir)
        : mw([&] {
              halvik::Settings_data settings(dir);
              settings.lane = 3;
              settings.allow_ip = true;
              settings.port_in = free_port(SOCK_STREAM);
              settings.port_out = master.port();
              settings.broadcast_port = free_port(SOCK_DGRAM);
              settings.master_ip_address = "127.0.0.1";
              return settings;
          }()),
          link(mw, ui, nullptr) {
        link.set_waiter([](double) { return true; });  // replies without their delays
        link.apply_settings(mw.settings);
        // Listening once an empty connection is taken.
        while (!send_command(mw.settings.port_in, "")) std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(20ms);  // the discovery socket too
    }
    DiscardPoster ui;
    halvik::MainWindow mw;
    halvik::RangeLink link;
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QCoreApplication app(argc, argv);
    halvik::console::set_sink([](const std::string&) {});
    const auto dir = std::filesystem::temp_directory_path() /
                     ("measure_range_link_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Master master;

    // Idle: nothing arrives for longer than the listeners' longest wait while this thread
    // sleeps once.
    double wakeups_per_s = 0;
    {
        Station station(master, dir);
        const long before = context_switches();
        const auto idle_start = Clock::now();
        std::this_thread::sleep_for(12s);
        const double idle_s = std::chrono::duration<double>(Clock::now() - idle_start).count();
        wakeups_per_s = static_cast<double>(context_switches() - before - 1) / idle_s;
    }

    std::vector<double> stop, command, upload;
    for (int i = 0; i < rounds; ++i) {
        Station station(master, dir);
        auto& slot = station.mw.listener_command;
        slot = halvik::ListenerCommand::NOTHING;
        const int replies = master.received();
        const auto sent = Clock::now();
        send_command(station.mw.settings.port_in, "3\nstart sighters\nmessage end");
        while (slot.load() != halvik::ListenerCommand::START_SIGHTERS) std::this_thread::yield();
        command.push_back(ms_since(sent));
        while (master.received() == replies) std::this_thread::yield();  // its status reply

        const int uploads = master.received();
        const auto upload_start = Clock::now();
        halvik::send_shot_data_to_server("127.0.0.1", master.port(), 3, "10.4", i + 1, {1, 2});
        while (master.received() == uploads) std::this_thread::yield();
        upload.push_back(ms_since(upload_start));

        const auto stop_start = Clock::now();
        station.link.stop();
        stop.push_back(ms_since(stop_start));
    }
    std::filesystem::remove_all(dir);
    print("stop, both listeners", figures(stop), "ms");
    std::printf("%-52s %8.3f /s\n", "idle wake-ups over 12 s, whole process", wakeups_per_s);
    print("one command, connect to pending-command slot", figures(command), "ms");
    print("one upload, send to read by the master", figures(upload), "ms");
    return 0;
}
