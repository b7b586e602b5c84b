/*
 * Overrides append to lists or overwrite public members instead of drawing or starting anything,
 * so a test drives the station and then compares those members. RecordingStationWindows owns the
 * one view it hands out, so a server status set through the windows and one set through the view's
 * on_ack end in the same string. Its events list keeps the order of the recorded calls, while
 * main_shown holds just the latest state.
 */
#pragma once
// Test stand-ins for the station's surroundings: windows that record what the station asks of
// them, a prompter with scripted answers and a file opener that opens nothing.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/prompter.h"
#include "core/views.h"
#include "reports/file_opener.h"
#include "station/station.h"
#include "support/scripted_prompter.h"

namespace halvik::testing {

class RecordingMainWindowView : public MainWindowView {
  public:
    void set_info_label(const std::string& text, const Colour& colour) override {
        info_labels.push_back(text + " on " + colour);
    }
    void set_target_label(const std::string& text) override { target_label = text; }
    void main_window_message(const std::string& text) override { messages.push_back(text); }
    void on_ack() override { server_status = "SERVER CONNECTED"; }
    void show_warning(const std::string& text) override { warnings.push_back(text); }

    // Starts with an entry as if the label had been set once, so back() works before the first
    // call, whose text lands at index 1.
    std::vector<std::string> info_labels{"Connecting on yellow"};
    std::string target_label;
    std::vector<std::string> messages;
    std::string server_status;
    std::vector<std::string> warnings;
};

class RecordingStationWindows : public StationWindows {
  public:
    MainWindowView& build_main_window(Station&) override {
        events.push_back("build");
        main_shown = true;
        return view;
    }
    void show_main_window() override {
        events.push_back("show");
        main_shown = true;
    }
    void hide_main_window() override {
        events.push_back("hide");
        main_shown = false;
    }
    void create_ip_window() override {
        events.push_back("server frame");
        // An acknowledgement that came before the frame keeps its "SERVER CONNECTED".
        if (view.server_status.empty()) view.server_status = "NO SERVER";
    }
    void set_server_status(const std::string& text) override { view.server_status = text; }
    // No window is built and the factory goes unused; a resumed airrifle match is recorded as
    // "shooting window airrifle resumed".
    void open_shooting_window(ShootingContext context, WindowMatchPartFactory) override {
        events.push_back("shooting window " + context.mainwindow.discipline +
                         (context.resume ? " resumed" : ""));
    }
    void destroy() override { events.push_back("destroy"); }

    RecordingMainWindowView view;
    std::vector<std::string> events;
    bool main_shown = false;
};

class NoFileOpener : public FileOpener {
  public:
    bool open_file(const std::filesystem::path& file) override {
        // The path is recorded even when viewer_starts makes the call report failure.
        opened.push_back(file);
        return viewer_starts;
    }
    std::vector<std::filesystem::path> opened;
    bool viewer_starts = true;  // false: the desktop has no viewer for the file
};

}  // namespace halvik::testing
