#pragma once
// The virtual target as a running device: the firmware model behind a pseudo-terminal, served
// by a thread of its own. Tests drive it through this object; the executable drives it from
// its command line and standard input (control_commands.h).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "firmware_model.h"
#include "pty_endpoint.h"

namespace halvik::sim {

struct SimOptions {
    std::string link_path;       // a fixed name for the device, kept across vanishing
    double auto_interval_s = 0;  // automatic groups while a shooting window is open
    std::optional<std::uint32_t> seed;
    std::function<void(const std::string&)> log;  // every received command and event
    bool log_writes = false;  // the log also gets every write to the station, when it went out
};

class TargetSim {
  public:
    explicit TargetSim(SimOptions options = {});
    ~TargetSim();
    TargetSim(const TargetSim&) = delete;
    TargetSim& operator=(const TargetSim&) = delete;

    // Opens the pseudo-terminal and starts serving it; throws PtyError.
    void start();
    void stop();

    // The name the station opens (the link when there is one).
    std::string path() const;

    // Runs f(FirmwareModel&) under the device's lock, to read or change the target.
    template <class F>
    auto with(F&& f) {
        std::lock_guard lock(mutex_);
        return f(model_);
    }

    // Seconds on the device's own clock.
    double now() const;

    void shot(double x, double y, std::optional<double> timer_start = {});
    void late_shot();
    void ghost();
    void duplicate();
    void two_frames(double x1, double y1, double x2, double y2);
    void partial(std::size_t count);
    void oversize(std::size_t count);
    void raw(const Bytes& bytes);

    // The device disappears (the station's end hangs up); with back_after_s >= 0 it comes back
    // by itself after that long, else on come_back().
    void vanish(double back_after_s = -1);
    void come_back();
    bool present() const;
    // The target loses power: it vanishes like above and comes back having forgotten what the
    // station set (window, light, threshold) and the frames it had not delivered.
    void restart(double back_after_s = -1);

    // The commands received so far, and waiting for one to arrive.
    std::vector<std::string> received() const;
    int count(const std::string& command) const;
    bool wait_for(const std::string& command, int times, double timeout_s) const;
    void clear_received();

  private:
    void run();
    void emit(const std::string& line);

    SimOptions options_;
    PtyEndpoint pty_;
    FirmwareModel model_;
    mutable std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::chrono::steady_clock::time_point epoch_;

    // Requests for the serving thread, which alone opens and closes the pseudo-terminal.
    bool vanish_requested_ = false;
    bool come_back_requested_ = false;
    double back_at_ = -1;
    bool present_ = false;
    std::string path_;
};

}  // namespace halvik::sim
