#pragma once
// What the shooting window asks of the station around it: the main window's operations and the
// services a session hands results to. The desktop (main window and program entry) implements
// StationShell; tests use a recording fake.

#include <memory>
#include <string>

#include "core/console.h"
#include "session/session_services.h"

namespace halvik {

class Clock;
class MainWindow;
class Prompter;
struct RecordedSession;

class StationShell {
  public:
    virtual ~StationShell() = default;
    // `show` of the main window: refresh and show it again (the shooting window has closed).
    virtual void show_main_window() = 0;
    // `reopen_practise`: `is_practise` on, status PRACTISE, a new shooting window with the
    // current `discipline` and `decimals`. Called after the old window has been destroyed.
    virtual void reopen_practise() = 0;
    // The new-target connection (key "n"): "success" or "fail".
    virtual std::string connect_new_target() = 0;
    // Closes and reopens the first serial port (key "1", factory mode).
    virtual void reopen_serial() = 0;
    // Schedules the poll tick again 200 ms later (after a manual reconnection).
    virtual void schedule_tick() = 0;

    // The match operations below have bodies so that a shell without a range link or match
    // programs still builds; the desktop overrides them.

    // `open_ip_match`: `match_time` 6000, `sighter_time` 900, status IP_MATCH_WAIT_SIGHTERS,
    // main window hidden and a new shooting window with the range master's discipline.
    virtual void open_ip_match() { console::line("Range-master match cannot be opened here"); }
    // `open_match`: status MATCH_WAIT_SIGHTERS, `discipline` the setting `match_discipline`
    // with its decimal mode, main window hidden and a new shooting window.
    virtual void open_match() { console::line("Match cannot be opened here"); }
    // A note ("sighters started", "match started") to the range server on a thread of its own.
    virtual void send_note_to_server(const std::string& note) {
        console::line("No range link, note not sent: " + note);
    }
    // The station's status to the range master on a thread of its own.
    virtual void send_status_to_master() { console::line("No range link, status not sent"); }
};

// Everything a shooting window is built with.
struct ShootingContext {
    MainWindow& mainwindow;
    Clock& clock;
    Prompter& prompter;
    StationShell& shell;
    SessionServices services;
    // A journalled session the window reopens with, instead of starting a new one.
    std::shared_ptr<const RecordedSession> resume = nullptr;
};

}  // namespace halvik
