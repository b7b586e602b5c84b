#pragma once
// The fields of the one main window that several subsystems share. The Qt main window and the
// start-up logic build on this; the engine reads and writes these fields directly.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/models.h"
#include "core/settings_data.h"
#include "core/target_connection.h"
#include "core/views.h"
#include "core/write_failures.h"

namespace halvik {

class MainWindow {
  public:
    explicit MainWindow(Settings_data loaded_settings) : settings(std::move(loaded_settings)) {}
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Written by the UI thread, read by the listener thread as a whole value.
    std::atomic<AppStatus> status{AppStatus::MAIN};
    // The pending-command slot: one value, the last writer wins.
    std::atomic<ListenerCommand> listener_command{ListenerCommand::NOTHING};
    std::atomic<bool> listener_running{false};

    Settings_data settings;

    // The port, the firmware, the calibration in use and the link counters. The listener
    // thread reads and writes only its target_light.
    TargetConnection target;

    ShootingWindowLink* practise_window = nullptr;  // the open shooting window, if any
    MainWindowView* view = nullptr;                 // the main window's labels, if built

    std::string discipline;
    bool decimals = false;

    // Files that could not be written, told once per kind per session.
    WriteFailures write_failures;

    // The captures of the previous frame that reached the duplicate check.
    bool has_previous_frame = false;
    std::uint16_t ICR1_p = 0;
    std::uint16_t ICR3_p = 0;
    std::uint16_t ICR4_p = 0;
    std::uint16_t ICR5_p = 0;
};

// Routes the files that cannot be written to the window the shooter is looking at: the
// shooting window's status line while one is open, else the main window's message line.
void tell_write_failures_in_view(MainWindow& mw);

}  // namespace halvik
