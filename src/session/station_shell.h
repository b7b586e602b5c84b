#pragma once
// What the shooting window asks of the station around it: the main window's operations and the
// services a session hands results to. The desktop (main window and program entry) implements
// StationShell; tests use a recording fake.

#include <string>

#include "session/session_services.h"

namespace halvik {

class Clock;
class MainWindow;
class Prompter;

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
};

// Everything a shooting window is built with.
struct ShootingContext {
    MainWindow& mainwindow;
    Clock& clock;
    Prompter& prompter;
    StationShell& shell;
    SessionServices services;
};

}  // namespace halvik
