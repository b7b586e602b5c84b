/*
 * Builds a whole session environment in memory, so that a test can fire shots and read back what
 * the session did. FakeStation owns the main window, a fake serial port, a virtual clock and the
 * recording services; open_window() adds a FakeWindow, which creates the Session with those
 * services and an XScoreFace. Shots then go into the session, and its calls land in public fields
 * of the window or in the recorders' vectors. A window has no session until open_session() has
 * run, so tests go through open_window(). The windows refer back to the station, which must
 * therefore outlive them.
 */
#pragma once
// Stand-ins for what surrounds a session: a test face whose score is the shot's x, a shooting
// window that records what the session asks of it, and recording services.

#include <filesystem>
#include <memory>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/main_window.h"
#include "core/prompter.h"
#include "session/session.h"
#include "session/session_parent.h"
#include "session/session_services.h"
#include "session/speech.h"
#include "support/fake_serial_port.h"
#include "support/scripted_prompter.h"
#include "support/temp_data_dir.h"
#include "support/virtual_clock.h"

namespace halvik::testing {

// Scores a shot by its position, so tests choose scores directly: the score is x (capped at
// 10.9, never below 0) and y > 0 marks an inner ten. Remembers where it scored.
class XScoreFace : public TargetFace {
  public:
    // The list belongs to the caller and must outlive the face. With null, scoring works the same
    // and records nothing.
    explicit XScoreFace(std::vector<std::array<double, 2>>* scored = nullptr) : scored_(scored) {
        target = cv::Mat(1700, 1700, CV_8UC3, cv::Scalar(200, 200, 200));
        scale = 10.0;
    }
    // Copying a cv::Mat shares its pixels, so the clone keeps whatever the caller draws from
    // marking the stored image.
    cv::Mat draw_target() const override { return target.clone(); }
    FaceScore return_score(double x, double y) const override {
        // The position is logged as it came, before the score is limited, so tests can also see
        // coordinates outside the scoring range.
        if (scored_) scored_->push_back({x, y});
        // x = 12 scores 10.9 and x = -3 scores 0. The inner flag looks at y alone: a shot at y = 0
        // is not inner, while (4, 1) is, whatever its score.
        return {std::min(std::max(x, 0.0), 10.9), y > 0};
    }

  private:
    std::vector<std::array<double, 2>>* scored_;
};

class RecordingSpeaker : public Speaker {
  public:
    void speak(std::string text) override { texts.push_back(std::move(text)); }
    std::vector<std::string> texts;
};

class RecordingUploader : public ShotUploader {
  public:
    void send_shot_data_to_server(ShotUpload shot) override { uploads.push_back(std::move(shot)); }
    std::vector<ShotUpload> uploads;
};

class RecordingCalibration : public CalibrationLauncher {
  public:
    void self_calibrate(const std::string& mode) override { modes.push_back(mode); }
    std::vector<std::string> modes;
};

// Keeps a copy of each request and answers all three kinds with the same preset outcome, which a
// test can change beforehand to play another result.
class RecordingReports : public ReportWriter {
  public:
    ReportOutcome make_report(const SessionReport& r) override {
        reports.push_back(r);
        return outcome;
    }
    ReportOutcome make_bullet_test_report(const BulletTestReport& r) override {
        bullet_tests.push_back(r);
        return outcome;
    }
    ReportOutcome print_shots_report(const ShotsPrintout& p) override {
        printouts.push_back(p);
        return outcome;
    }
    ReportOutcome outcome = ReportOutcome::OPENED;
    std::vector<SessionReport> reports;
    std::vector<BulletTestReport> bullet_tests;
    std::vector<ShotsPrintout> printouts;
};

// Declared ahead because the window holds a reference to its station while the station owns
// windows. Members that look inside the station are defined after both classes.
class FakeStation;

// A shooting window that owns one session and records what the session asks of it.
class FakeWindow : public SessionParent, public ShootingWindowLink {
  public:
    explicit FakeWindow(FakeStation& station);

    // --- SessionParent ---
    MainWindow& mainwindow() override;
    // One object plays both roles, so calls made through the link and through the parent end up in
    // the same fields.
    ShootingWindowLink& link() override { return *this; }
    // Dereferences a pointer that stays null until open_session() has run.
    Session& session() override { return *session_; }
    Clock& clock() override;
    // Nothing here fills this list; a test that needs times assigns timestamp_list itself.
    const std::vector<double>& timestamps() const override { return timestamp_list; }
    // The date is fixed so that file names and saved texts can be compared literally.
    std::string date() const override { return "17-Dec-2026"; }
    void set_start_time(double seconds) override { start_time = seconds; }
    void set_shot_counter_label(int n) override { shot_counter_label = n; }
    void set_total_label(const std::string& text) override { total_label = text; }
    void set_inner_tens_label(const std::string& text) override { inner_tens_label = text; }
    void set_latest_score_label(const std::string& text) override { latest_score_label = text; }
    void redraw_score_board() override { ++redraws; }
    void shots_removed_warning() override { ++removed_warnings; }
    void show_calibrating_label() override { ++calibrating_labels; }
    SessionParent& reset() override;
    void reopen_serial() override { ++reopens; }

    // --- ShootingWindowLink ---
    void record_frame(const std::array<std::uint16_t, 4>& c, int temp, int port) override {
        // Frames, shots and misses arriving over the link are passed straight on to the session,
        // so a test can drive it from the receiving side as well.
        session_->record_frame(c, temp, port);
    }
    void append_target_number(int number) override { session_->append_target_number(number); }
    void add_shot(double x, double y) override { session_->add_shot(x, y); }
    void add_miss() override { session_->add_miss(); }
    void set_status(const std::string& text, const Colour& colour) override {
        status_text = text;
        status_colour = colour;
    }
    void set_status_text(const std::string& text) override { status_text = text; }
    void set_status_colour(const Colour& colour) override { status_colour = colour; }
    // The empty overrides only satisfy the interface; a call to one of them leaves no trace to
    // check.
    void late_shot() override {}
    void on_Miss() override {}
    void clearTarget() override { ++clears; }
    // Stores the flag as it stands at the moment of the call, since the session may change it
    // afterwards. The length of the list also tells how many shots were shown.
    void on_Shot() override { shown_with_skip_feed.push_back(session_->skip_feed); }
    void on_connection_lost() override {}
    void on_connection_restored() override {}
    void close() override {}

    // Creates the session (the real window does this in its constructor).
    Session& open_session();

    FakeStation& station;
    std::vector<double> timestamp_list;
    double start_time = 0;
    // Starts at -1, which no shot count can be, so a label set to 0 can be told from one that was
    // not set.
    int shot_counter_label = -1;
    std::string total_label;
    std::string inner_tens_label;
    // The starting text lets a test see whether the label was written at all, even if it was
    // written as empty.
    std::string latest_score_label = "unchanged";
    std::string status_text;
    Colour status_colour;
    int redraws = 0;
    int removed_warnings = 0;
    int calibrating_labels = 0;
    int reopens = 0;
    int clears = 0;
    std::vector<bool> shown_with_skip_feed;

  private:
    std::unique_ptr<Session> session_;
};

// The main window, its port, the services and every window opened so far (a reset opens a new
// one and keeps the old, as a deferred delete would).
class FakeStation {
  public:
    explicit FakeStation(std::string discipline = "airrifle", bool decimals = false,
                         std::uint16_t fw_version = 10)
        : main(Settings_data(data.data_dir())), port(std::make_shared<FakeSerialPort>()) {
        // The settings are built from the data directory in the initialiser list, which works
        // because data is declared before main.
        main.discipline = std::move(discipline);
        main.decimals = decimals;
        main.target.fw_version = fw_version;
        main.status = AppStatus::PRACTISE;
        main.target.attach(port);
        main.target.connection_status = true;
        // The services point at members of this very object, so the station has to stay where it
        // was constructed.
        services.uploader = &uploader;
        services.calibration = &calibration;
        services.reports = &reports;
        services.prompter = &prompter;
        services.speaker = &speaker;
    }

    // A new window with its session; the port's writes from the opening are cleared.
    FakeWindow& open_window(bool keep_writes = false) {
        // The window joins the list before its session is created, so during the session's
        // construction window() already returns the new window, but session() does not work yet.
        windows.push_back(std::make_unique<FakeWindow>(*this));
        windows.back()->open_session();
        main.practise_window = windows.back().get();
        // Opening a session may write to the port. Clearing that leaves only the writes a test
        // provokes itself; pass keep_writes to examine the opening.
        if (!keep_writes) port->clear_writes();
        return *windows.back();
    }
    // Returns the newest window, so after a reset it is no longer the one a test opened first. At
    // least one window must have been opened.
    FakeWindow& window() { return *windows.back(); }
    Session& session() { return windows.back()->session(); }

    TempDataDir data;
    MainWindow main;
    std::shared_ptr<FakeSerialPort> port;
    VirtualClock clock;
    RecordingSpeaker speaker;
    RecordingUploader uploader;
    RecordingCalibration calibration;
    RecordingReports reports;
    ScriptedPrompter prompter;
    SessionServices services;
    std::vector<std::array<double, 2>> scored;  // every position the test face scored
    // Declared last and therefore destroyed first: the sessions go while the services, the port
    // and the scored list they were given still exist.
    std::vector<std::unique_ptr<FakeWindow>> windows;
};

inline FakeWindow::FakeWindow(FakeStation& owner) : station(owner) {}
inline MainWindow& FakeWindow::mainwindow() {
    return station.main;
}
inline Clock& FakeWindow::clock() {
    return station.clock;
}
inline Session& FakeWindow::open_session() {
    // Each session gets a new face, but all faces write to the station's one list, so positions
    // from before and after a reset stand in the same sequence.
    session_ = std::make_unique<Session>(*this, station.services,
                                         std::make_unique<XScoreFace>(&station.scored));
    return *session_;
}
inline SessionParent& FakeWindow::reset() {
    station.main.status = AppStatus::PRACTISE;
    station.main.settings.is_practise = true;
    // The window being reset stays in the list, and growing the list moves only the pointers.
    // References to the old window and its session stay valid while the reset is still running
    // inside them.
    return station.open_window();
}

}  // namespace halvik::testing
