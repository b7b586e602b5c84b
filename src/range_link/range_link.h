#pragma once
// The station's side of the range-control link: the command listener and the discovery
// listener threads, the replies they send and what they hand to the user-interface thread.
//
// Shared state, by design free of data races:
// - `listener_command`, `listener_running` and `status` of the main window are atomics;
// - the settings the listeners need (allow_ip, lane, ports, master address) are copied into a
//   LinkConfig under a mutex by the user-interface thread (apply_settings);
// - everything the listeners change in the settings (master address, init data, brightness via
//   set_light) and the light command itself are posted to the user-interface thread;
// - the session's shots are read as one copied snapshot (ShotSnapshotProvider).

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/main_window.h"
#include "core/settings_data.h"
#include "core/shot_snapshot.h"
#include "range_link/background_threads.h"
#include "range_link/message_parser.h"
#include "range_link/tcp_transport.h"
#include "range_link/ui_poster.h"

namespace halvik {

struct LinkConfig {
    bool allow_ip = false;
    int lane = 1;
    int port_in = 5450;
    int port_out = 5451;
    int broadcast_port = 5051;
    std::string master_ip_address;
    bool accept_only_master_address = false;
    static LinkConfig from(const Settings_data& settings);
};

struct LinkTiming {
    double bind_retry_s = 2;        // after a failed bind of the command port
    double receive_limit_s = 20;    // a whole message must arrive within this
    double first_byte_limit_s = 2;  // a connection that sends nothing is closed after this
    double connect_timeout_s = 20;  // every outgoing connection
    std::size_t max_message_bytes = 64 * 1024;
};

class RangeLink {
  public:
    // light may be null (no target); it is only ever called on the user-interface thread.
    RangeLink(MainWindow& mainwindow, UiThreadPoster& ui, LightSender* light,
              LinkTiming timing = {});
    ~RangeLink();
    RangeLink(const RangeLink&) = delete;
    RangeLink& operator=(const RangeLink&) = delete;

    // User-interface thread, at start-up and when the settings window closes: copies the link
    // settings, starts both listeners when allow_ip is on and they do not run, and asks them to
    // stop when it is off (they leave at once, without waiting for their time-outs).
    void apply_settings(const Settings_data& settings);
    // Shutdown: stops both listeners and waits for them and every short-lived sender.
    void stop();

    LinkConfig config() const;
    bool allowed() const { return allowed_.load(); }
    bool stop_requested() const { return stop_requested_.load(); }
    // The address becomes the master's: at once for replies, and posted to the settings on the
    // user-interface thread (which store it in the file only when the user saves them).
    void set_master_address(const std::string& address);
    // Whether a command or a datagram (what) from peer may be obeyed. The master is pinned
    // while a remote match runs or is halted, and for good with accept_only_master_address;
    // another host is then refused with one console line.
    bool accepts_peer(const std::string& peer, const char* what) const;
    // The peer becomes the master unless it already is: the sender of a datagram, and the
    // sender of a command just before the command is carried out (so an idle connection moves
    // nothing, and each message's replies go back to its sender).
    void adopt_master(const std::string& peer);

    // Waits the given seconds; false when the link was stopped meanwhile. Tests replace it.
    bool wait(double seconds);
    void set_waiter(std::function<bool(double)> waiter) { waiter_ = std::move(waiter); }

    // On short-lived threads: the "PING SERVER" button's call-in, and the shooting window's
    // status report after a phase command. The call-in's result text ("OK", "no answer",
    // "unreachable") goes to `shown` on the user-interface thread once the send has ended,
    // which its connect time-out bounds; a call-in cut short by the shutdown shows nothing.
    void ping_server(std::function<void(const std::string&)> shown = {});
    void send_status_async();

    MainWindow& mainwindow() { return mainwindow_; }
    UiThreadPoster& ui() { return ui_; }
    LightSender* light() { return light_; }
    ShotSnapshotProvider& shots() { return shots_; }
    const LinkTiming& timing() const { return timing_; }
    const net::StopSignal& stop_signal() const { return stop_signal_; }
    // Bytes the command listener has read that left their message open: after a read, the
    // listener has decided the message goes on. Tests wait on it instead of sleeping.
    std::size_t open_message_bytes() const { return open_message_bytes_.load(); }
    void count_open_message_bytes(std::size_t n) { open_message_bytes_ += n; }
    BackgroundThreads& background() { return background_; }

  private:
    void start_threads();
    void request_stop();
    void join_threads();

    MainWindow& mainwindow_;
    UiThreadPoster& ui_;
    LightSender* light_;
    LinkTiming timing_;
    mutable std::mutex config_mutex_;
    LinkConfig config_;
    std::atomic<bool> allowed_{false};         // the listeners' loops go on
    std::atomic<bool> stop_requested_{false};  // waits end early
    std::atomic<std::size_t> open_message_bytes_{0};
    std::mutex wait_mutex_;
    std::condition_variable wait_cv_;
    std::function<bool(double)> waiter_;
    net::StopSignal stop_signal_;
    ShotSnapshotProvider shots_;
    BackgroundThreads background_;
    std::thread listener_thread_;
    std::thread broadcast_thread_;
};

// Thread bodies.
void listener(RangeLink& link);
void broadcast_listener(RangeLink& link);

// Parses one received message and carries out its effects on the calling (listener) thread.
void handle_message(RangeLink& link, const std::string& text);

// User-interface thread: stores the shooter data of an "init" message, then sets
// START_IP_MATCH (in this order, so the tick never opens the match with the old data).
void apply_init_message(const InitData& init, MainWindow& mainwindow);

// The replies: wait the delay, connect to the master, send. False (with a console line) when
// the connection or the send failed.
enum class ReplyResult {
    SENT,
    NO_ANSWER,    // refused, or no answer within the time-out: nothing listens for the station
    UNREACHABLE,  // no route to the master, or no valid master address
    STOPPED,      // the link was stopped first
};
ReplyResult deliver_reply(RangeLink& link, ReplyKind kind, double delay_s);
// The "PING SERVER" label's text for a call-in's result; empty for STOPPED.
const char* ping_result_text(ReplyResult result);
bool send_reply(RangeLink& link, ReplyKind kind, double delay_s);
bool send_status(RangeLink& link);
bool respond_to_ping(RangeLink& link);
bool send_all_shots(RangeLink& link);

}  // namespace halvik
