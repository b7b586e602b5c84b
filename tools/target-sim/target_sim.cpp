/*
 * Runs a firmware model on its own thread and carries bytes between it and a pseudo-terminal.
 * Callers change the model or set request flags under mutex_; each pass of run() takes that lock
 * to feed in what was read, advance the model and collect the frames now due, then writes, closes
 * or opens with the lock released. start() opens the terminal before the thread exists and stop()
 * closes it after the join, so in between it belongs to that thread alone.
 */
#include "target_sim.h"

#include <algorithm>
#include <cstdio>

namespace halvik::sim {
namespace {

std::string hex_text(const Bytes& bytes) {
    std::string out;
    char pair[4];
    for (auto b : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        out += pair;
    }
    return out;
}

}  // namespace

// options_ is declared before pty_, so it is already filled when its link_path is read here.
TargetSim::TargetSim(SimOptions options)
    : options_(std::move(options)),
      pty_(options_.link_path),
      epoch_(std::chrono::steady_clock::now()) {
    if (options_.seed) {
        model_.seed(*options_.seed);
    }
    model_.log = [this](const std::string& line) { emit(line); };
}

TargetSim::~TargetSim() {
    stop();
}

// Takes no lock itself, but lines the model logs during a call made under mutex_ reach
// options_.log with the lock held; a callback must not call methods that lock it again.
void TargetSim::emit(const std::string& line) {
    if (options_.log) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%9.3f ", now());
        options_.log(stamp + line);
    }
}

double TargetSim::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch_).count();
}

void TargetSim::start() {
    if (running_) {
        return;
    }
    pty_.open();
    {
        std::lock_guard lock(mutex_);
        model_.set_auto_interval(options_.auto_interval_s, now());
        present_ = true;
        path_ = pty_.station_path();
    }
    emit("device at " + pty_.device_path() +
         (options_.link_path.empty() ? "" : ", link " + options_.link_path));
    // Set before the thread starts, since run() would otherwise see false and return at once. If
    // open() throws, it stays false and start() can be tried again.
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

void TargetSim::stop() {
    // exchange() lets just one caller join, so the destructor can call stop() after an explicit
    // one.
    if (running_.exchange(false) && thread_.joinable()) {
        thread_.join();
    }
    pty_.close();
}

std::string TargetSim::path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

void TargetSim::run() {
    while (running_) {
        // Only this thread touches the pseudo-terminal.
        Bytes in;
        if (pty_.is_open()) {
            in = pty_.read_available(2);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::vector<Bytes> due;
        bool close_now = false;
        bool open_now = false;
        {
            std::lock_guard lock(mutex_);
            const double t = now();
            if (!in.empty()) {
                model_.receive(in, t);
            }
            model_.tick(t);
            if (vanish_requested_) {
                vanish_requested_ = false;
                close_now = pty_.is_open();
            }
            // A vanish and a return can fall in the same pass: after vanish(0), t has already
            // reached back_at_, so both flags are set and the close below runs before the open.
            // Frames queued while the device is away are dropped, not delivered later.
            if (!pty_.is_open() || close_now) {
                model_.drop_outgoing();
                if (come_back_requested_ || (back_at_ >= 0 && t >= back_at_)) {
                    come_back_requested_ = false;
                    back_at_ = -1;
                    open_now = true;
                }
            } else {
                auto& queue = model_.outgoing;
                for (auto it = queue.begin(); it != queue.end();) {
                    // Frames not yet due stay queued, and those taken keep their queue order.
                    if (it->due <= t) {
                        due.push_back(std::move(it->bytes));
                        it = queue.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
        }
        // Written without the lock, so callers are not held up by terminal output.
        for (const auto& bytes : due) {
            pty_.write(bytes);
            if (options_.log_writes) emit("wrote " + hex_text(bytes));
        }
        if (close_now) {
            pty_.close();
            emit("vanished");
            std::lock_guard lock(mutex_);
            present_ = false;
        }
        if (open_now) {
            try {
                pty_.open();
                emit("back at " + pty_.device_path());
                std::lock_guard lock(mutex_);
                present_ = true;
                path_ = pty_.station_path();
            } catch (const PtyError& e) {
                // The request was cleared before the attempt, so a failed open is logged and not
                // retried by itself.
                emit(std::string("cannot come back: ") + e.what());
            }
        }
    }
}

void TargetSim::shot(double x, double y, std::optional<double> timer_start) {
    std::lock_guard lock(mutex_);
    // now() is read after the lock is taken, here and in the calls below, so the model's times do
    // not run backwards between callers and the serving thread.
    model_.fire_shot(x, y, now(), timer_start);
}

void TargetSim::late_shot() {
    std::lock_guard lock(mutex_);
    model_.fire_late_shot(now());
}

void TargetSim::ghost() {
    std::lock_guard lock(mutex_);
    model_.fire_ghost(now());
}

void TargetSim::duplicate() {
    std::lock_guard lock(mutex_);
    model_.repeat_last_frame(now());
}

void TargetSim::two_frames(double x1, double y1, double x2, double y2) {
    std::lock_guard lock(mutex_);
    model_.fire_two_frames(x1, y1, x2, y2, now());
}

void TargetSim::partial(std::size_t count) {
    std::lock_guard lock(mutex_);
    model_.send_partial(count, now());
}

void TargetSim::oversize(std::size_t count) {
    std::lock_guard lock(mutex_);
    model_.send_oversize(count, now());
}

void TargetSim::raw(const Bytes& bytes) {
    std::lock_guard lock(mutex_);
    model_.send_raw(bytes, now());
}

void TargetSim::vanish(double back_after_s) {
    std::lock_guard lock(mutex_);
    vanish_requested_ = true;
    // Cancels an older come_back(), which would otherwise end this absence at once. A back_at_ of
    // -1 means no timed return.
    come_back_requested_ = false;
    back_at_ = back_after_s >= 0 ? now() + back_after_s : -1;
}

void TargetSim::restart(double back_after_s) {
    std::lock_guard lock(mutex_);
    // The model is reset under the same lock that requests the vanishing, so the serving thread
    // cannot run a pass between the two.
    model_.power_on(now());
    vanish_requested_ = true;
    come_back_requested_ = false;
    back_at_ = back_after_s >= 0 ? now() + back_after_s : -1;
}

void TargetSim::come_back() {
    std::lock_guard lock(mutex_);
    come_back_requested_ = true;
}

bool TargetSim::present() const {
    std::lock_guard lock(mutex_);
    return present_;
}

std::vector<std::string> TargetSim::received() const {
    std::lock_guard lock(mutex_);
    return model_.received;
}

int TargetSim::count(const std::string& command) const {
    std::lock_guard lock(mutex_);
    // Counts the bare command or the command followed by a space: "AB" matches "AB" and "AB 5" but
    // not "ABC". rfind() with position 0 tests only the start of the text.
    return static_cast<int>(std::count_if(
        model_.received.begin(), model_.received.end(),
        [&](const std::string& c) { return c == command || c.rfind(command + " ", 0) == 0; }));
}

bool TargetSim::wait_for(const std::string& command, int times, double timeout_s) const {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    // Polls, locking only inside count(), so the serving thread can record commands between
    // checks. Commands that arrived before the call count too, unless clear_received() removed
    // them. Calling this from within with() would deadlock.
    while (count(command) < times) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void TargetSim::clear_received() {
    std::lock_guard lock(mutex_);
    model_.received.clear();
}

}  // namespace halvik::sim
