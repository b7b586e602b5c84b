#pragma once
// What surrounds a shooting window in tests: a view that records what the logic shows, a shell
// that records what the window asks of the main window (and opens new windows like it), and a
// station holding the main window, its fake port and the virtual clock.

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/main_window.h"
#include "session/general_match.h"
#include "session/session_fakes.h"
#include "session/shooting_view.h"
#include "session/station_shell.h"
#include "support/fake_serial_port.h"
#include "support/temp_data_dir.h"
#include "support/virtual_clock.h"

namespace halvik::testing {

// Texts and visibility keep the last value for an element, while cells keep their order of
// arrival. Counters tell apart one call and several calls that leave the same state.
class RecordingView : public ShootingView {
  public:
    ScreenSize available_screen() const override { return screen; }
    void build(const WindowSetup& s) override {
        setup = s;
        ++builds;
    }
    void show_face(const cv::Mat& rgb) override {
        // Assigning a cv::Mat shares its pixels, so without the clone later drawing in the window
        // could alter the picture already recorded.
        face = rgb.clone();
        ++faces_shown;
    }
    void set_text(Element e, const std::string& t) override { texts[e] = t; }
    void set_visible(Element e, bool v) override { visible[e] = v; }
    void set_status(const std::string& t, const Colour& c) override {
        status_text = t;
        status_colour = c;
    }
    void set_status_text(const std::string& t) override { status_text = t; }
    void set_status_colour(const Colour& c) override { status_colour = c; }
    void add_cell(const ScoreCell& cell) override { cells.push_back(cell); }
    void clear_cells() override {
        cells.clear();
        ++cell_clears;
    }
    // Leaving program_answer empty acts as a cancelled dialog. The program offered is noted either
    // way, and offered_program stays at -1 if the dialog was never opened.
    std::optional<int> choose_timer_program(int current) override {
        offered_program = current;
        return program_answer;
    }
    void hide_window() override { ++hidden; }
    // Only counts the call. The object lives on in the station, so tests can still read it after
    // the window has closed.
    void destroy() override { ++destroyed; }

    // An element that was never written reads as an empty text, the same as one that was set to
    // empty.
    std::string text(Element e) const {
        auto found = texts.find(e);
        return found == texts.end() ? std::string() : found->second;
    }
    // An element whose visibility was never set counts as hidden. Its text is stored separately,
    // so a hidden sign can still have one.
    bool shown(Element e) const {
        auto found = visible.find(e);
        return found != visible.end() && found->second;
    }
    int count(CellKind kind) const {
        int n = 0;
        for (const auto& c : cells) n += c.kind == kind;
        return n;
    }

    ScreenSize screen{1920, 1080};
    WindowSetup setup;
    int builds = 0;
    cv::Mat face;
    int faces_shown = 0;
    std::map<Element, std::string> texts;
    std::map<Element, bool> visible;
    std::string status_text;
    Colour status_colour;
    std::vector<ScoreCell> cells;
    int cell_clears = 0;
    std::optional<int> program_answer;
    int offered_program = -1;
    int hidden = 0;
    int destroyed = 0;
};

class ShootingStation;

// The shell and the station refer to each other, so the members that use the station are only
// declared here and are defined after ShootingStation is complete.
class RecordingShell : public StationShell {
  public:
    explicit RecordingShell(ShootingStation& station) : station_(station) {}
    void show_main_window() override { ++main_shown; }
    void reopen_practise() override;
    std::string connect_new_target() override;
    void reopen_serial() override { ++serial_reopens; }
    // Counts instead of running a timer, so a test can check how often the tick was restarted
    // without waiting.
    void schedule_tick() override { ++ticks_scheduled; }
    void open_ip_match() override;
    void open_match() override;
    void send_note_to_server(const std::string& note) override { notes.push_back(note); }
    void send_status_to_master() override { ++status_sends; }

    int main_shown = 0;
    int serial_reopens = 0;
    int ticks_scheduled = 0;
    int status_sends = 0;
    std::vector<std::string> notes;
    std::string new_target_result = "success";
    // Stays empty until a connection is attempted, so comparing it with a status also proves that
    // the attempt was made.
    std::optional<AppStatus> status_during_connect;
    // Run during the new-target connection (the user closing the window meanwhile).
    std::function<void()> during_connect;

  private:
    ShootingStation& station_;
};

// The main window and everything a shooting window is built with; windows opened stay alive
// (as a deferred delete keeps them until the event loop runs).
class ShootingStation {
  public:
    // Noon UTC, so the date is the same in every time zone.
    static constexpr double kNoonOf14March2026 = 1773489600.0;

    explicit ShootingStation(std::string discipline = "airrifle", bool decimals = false,
                             AppStatus status = AppStatus::PRACTISE)
        : main(Settings_data(data.data_dir())),
          port(std::make_shared<FakeSerialPort>()),
          shell(*this) {
        main.discipline = std::move(discipline);
        main.decimals = decimals;
        main.target.fw_version = 10;
        main.status = status;
        main.target.attach(port);
        main.target.connection_status = true;
        services.uploader = &uploader;
        services.speaker = &speaker;
        services.prompter = &prompter;
        // Unscripted, a choice takes the first answer (QUIT keeps the shots, as closing
        // always did).
        prompter.choices.otherwise = 0;
        services.reports = &reports;
        services.calibration = &calibration;
        tell_write_failures_in_view(main);
    }

    // A window with a test face that scores a shot by its x (inner ten when y > 0).
    general_match& open(WindowMatchPartFactory match_part = {}) {
        views.push_back(std::make_unique<RecordingView>());
        views.back()->screen = screen;
        ShootingContext context{main, clock, prompter, shell, services, resume_with};
        windows.push_back(std::make_unique<general_match>(context, *views.back(), match_part,
                                                          std::make_unique<XScoreFace>()));
        return *windows.back();
    }
    general_match& window() { return *windows.back(); }
    RecordingView& view() { return *views.back(); }
    Session& session() { return windows.back()->session(); }

    // One shot through the window as the acceptance pipeline hands it over.
    void shoot(double x, double y = -1) {
        general_match& w = window();
        w.append_target_number(1);
        w.add_shot(x, y);
        w.on_Shot();
    }
    void miss() {
        general_match& w = window();
        // The late shot notice comes first, so a miss made this way also brings up the late shot
        // sign.
        w.late_shot();
        w.add_miss();
        w.on_Miss();
    }

    TempDataDir data;
    MainWindow main;
    std::shared_ptr<FakeSerialPort> port;
    VirtualClock clock{kNoonOf14March2026};
    ScriptedPrompter prompter;
    RecordingSpeaker speaker;
    RecordingUploader uploader;
    RecordingReports reports;
    RecordingCalibration calibration;
    SessionServices services;
    RecordingShell shell;
    ScreenSize screen{1920, 1080};
    WindowMatchPartFactory reopen_with;                  // the match part new windows get
    std::shared_ptr<const RecordedSession> resume_with;  // the session new windows resume
    std::vector<std::unique_ptr<RecordingView>> views;
    std::vector<std::unique_ptr<general_match>> windows;
};

inline void RecordingShell::reopen_practise() {
    // Flag and status are set before opening, because the old window may have left another status
    // and the new one is built from the current state.
    station_.main.settings.is_practise = true;
    station_.main.status = AppStatus::PRACTISE;
    station_.open(station_.reopen_with);
}

inline std::string RecordingShell::connect_new_target() {
    // Read before the callback, which may close the window and so change the status.
    status_during_connect = station_.main.status.load();
    // Calling an empty std::function throws, and most tests leave this one unset.
    if (during_connect) during_connect();
    return new_target_result;
}

inline void RecordingShell::open_ip_match() {
    station_.main.settings.match_time = 6000;
    station_.main.settings.sighter_time = 900;
    station_.main.status = AppStatus::IP_MATCH_WAIT_SIGHTERS;
    station_.open(station_.reopen_with);
}

inline void RecordingShell::open_match() {
    station_.main.status = AppStatus::MATCH_WAIT_SIGHTERS;
    // A match takes its discipline from the settings and replaces the one the station was built
    // with; the IP match above keeps the current one.
    station_.main.discipline = station_.main.settings.match_discipline;
    station_.open(station_.reopen_with);
}

}  // namespace halvik::testing
