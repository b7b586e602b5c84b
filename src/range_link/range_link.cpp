/*
 * Runs the two listener threads and keeps the state they share with their callers: a locked copy
 * of the link settings, the stop flags and the stop signal. apply_settings starts, restarts or
 * stops the threads, while the listeners use accepts_peer and adopt_master to decide who may
 * command the station. Changes to the main window's settings are posted to the user-interface
 * thread. A stop is first requested and then joined, so waits and event loops can end early.
 */
#include "range_link/range_link.h"

#include <chrono>

#include "core/console.h"

namespace halvik {

// Values are matched by position, so this order must stay that of LinkConfig's members.
LinkConfig LinkConfig::from(const Settings_data& s) {
    return {s.allow_ip,
            s.lane,
            s.port_in,
            s.port_out,
            s.broadcast_port,
            s.master_ip_address,
            s.accept_only_master_address};
}

RangeLink::RangeLink(MainWindow& mainwindow, UiThreadPoster& ui, LightSender* light,
                     LinkTiming timing)
    : mainwindow_(mainwindow), ui_(ui), light_(light), timing_(timing) {}

// The threads hold a pointer to this object, and destroying a std::thread that is still joinable
// ends the program.
RangeLink::~RangeLink() {
    stop();
}

void RangeLink::apply_settings(const Settings_data& settings) {
    LinkConfig previous;
    {
        std::lock_guard lock(config_mutex_);
        previous = config_;
        // Stored before any thread starts, so new listeners read the new ports.
        config_ = LinkConfig::from(settings);
    }
    if (settings.allow_ip) {
        // After a requested stop the thread stays joinable but allowed_ is false, so it counts as
        // not running and is joined before a new start.
        const bool running = allowed_.load() && listener_thread_.joinable();
        // The listeners hold their sockets for life: other ports need new listeners.
        const bool ports_changed = previous.port_in != settings.port_in ||
                                   previous.broadcast_port != settings.broadcast_port;
        if (!running || ports_changed) {
            if (running) request_stop();
            join_threads();  // threads that were asked to stop earlier
            start_threads();
        }
    } else if (listener_thread_.joinable()) {
        // Not joined here, so the caller does not wait; the next start or stop() does that.
        request_stop();
    }
}

void RangeLink::stop() {
    request_stop();
    join_threads();
    background_.join_all();
}

LinkConfig RangeLink::config() const {
    std::lock_guard lock(config_mutex_);
    return config_;
}

void RangeLink::set_master_address(const std::string& address) {
    {
        std::lock_guard lock(config_mutex_);
        config_.master_ip_address = address;
    }
    MainWindow& mw = mainwindow_;
    // The link's own copy has already changed, so the next accepts_peer sees the new master
    // without waiting for this task.
    ui_.post([&mw, address] { mw.settings.master_ip_address = address; });
}

bool RangeLink::accepts_peer(const std::string& peer, const char* what) const {
    const LinkConfig c = config();
    if (peer == c.master_ip_address) {
        return true;
    }
    if (c.accept_only_master_address) {
        console::printf("%s from %s ignored: only the master %s is accepted", what, peer.c_str(),
                        c.master_ip_address.c_str());
        return false;
    }
    // A host that connects during a match must not take the shooter's results away.
    const AppStatus status = mainwindow_.status.load();
    if (is_remote_match(status) || status == AppStatus::HALT) {
        console::printf("%s from %s refused: the master is %s while the match runs", what,
                        peer.c_str(), c.master_ip_address.c_str());
        return false;
    }
    return true;
}

void RangeLink::adopt_master(const std::string& peer) {
    if (config().master_ip_address != peer) {
        set_master_address(peer);
    }
}

// True when the full time passed, false as soon as a stop is requested, even one made before the
// call.
bool RangeLink::wait(double seconds) {
    if (waiter_) {
        return waiter_(seconds) && !stop_requested_.load();
    }
    std::unique_lock lock(wait_mutex_);
    wait_cv_.wait_for(lock, std::chrono::duration<double>(seconds),
                      [this] { return stop_requested_.load(); });
    return !stop_requested_.load();
}

void RangeLink::ping_server(std::function<void(const std::string&)> shown) {
    background_.run([this, shown = std::move(shown)] {
        const ReplyResult result = deliver_reply(*this, ReplyKind::CALL_IN,
                                                 reply_delay(ReplyKind::CALL_IN, config().lane));
        if (result == ReplyResult::STOPPED || !shown) return;
        ui_.post([shown, text = std::string(ping_result_text(result))] { shown(text); });
    });
}

void RangeLink::send_status_async() {
    background_.run([this] { send_status(*this); });
}

void RangeLink::start_threads() {
    // The old stop must be cleared before the threads start, or they would end at once. Both old
    // threads must be joined by now, since assigning to a joinable std::thread ends the program.
    stop_signal_.clear();
    stop_requested_.store(false);
    allowed_.store(true);
    console::line("starting listeners");
    // Set here as well as in the thread, so a second apply_settings right after this one
    // does not start a second listener.
    mainwindow_.listener_running.store(true);
    listener_thread_ = std::thread([this] { listener(*this); });
    broadcast_thread_ = std::thread([this] { broadcast_listener(*this); });
}

void RangeLink::request_stop() {
    {
        // The lock closes the gap between a waiter's check of the flag and its sleep; without it
        // the notify could fall in between and the wait would run its full time.
        std::lock_guard lock(wait_mutex_);
        allowed_.store(false);
        stop_requested_.store(true);
    }
    wait_cv_.notify_all();
    // Wakes the listeners' event loops, which do not wait on the condition variable.
    stop_signal_.raise();
}

void RangeLink::join_threads() {
    if (listener_thread_.joinable()) listener_thread_.join();
    if (broadcast_thread_.joinable()) broadcast_thread_.join();
}

}  // namespace halvik
