#pragma once
// The running station: the one main window's shared fields and everything bound to them (the
// target link, the poll tick, the range-control link, the reports, speech), the start-up in
// its fixed order, the operations the buttons, keys, dialogs and the shooting window call, and
// the shutdown. The windows themselves are reached through StationWindows, so the start-up and
// the operations run in tests without widgets.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/main_window.h"
#include "core/prompter.h"
#include "core/settings_data.h"
#include "session/general_match.h"
#include "session/practice_opening.h"
#include "session/station_shell.h"
#include "station/shot_handler.h"
#include "station/unfinished_session_answer.h"
#include "target_link/arrival_intake.h"
#include "target_link/target_link.h"
#include "target_link/tick_context.h"
#include "target_link/tick_hooks.h"
#include "target_link/tick_scheduler.h"

class QObject;

namespace halvik {

class FileOpener;
class HistogramRenderer;
class HistoryStore;
class RangeLink;
struct RecordedSession;
class SessionJournal;
class Station;
class UiThreadPoster;

// What the station asks of its windows. The Qt windows implement it; tests record the calls.
class StationWindows {
  public:
    virtual ~StationWindows() = default;
    // Builds the main window (size, position, title, columns, status box with "Connecting" on
    // yellow, buttons, message line), shows it and refreshes the display.
    virtual MainWindowView& build_main_window(Station& station) = 0;
    virtual void show_main_window() = 0;  // refresh and show again
    virtual void hide_main_window() = 0;
    // `create_ip_window`: the server frame ("NO SERVER", "PING SERVER"); built once.
    virtual void create_ip_window() = 0;
    virtual void set_server_status(const std::string& text) = 0;
    // A new shooting window on its logic, which is built with the given match part; the logic
    // registers the window as the main window's `practise_window`.
    virtual void open_shooting_window(ShootingContext context,
                                      WindowMatchPartFactory match_part) = 0;
    // Closes every window and ends the event loop.
    virtual void destroy() = 0;
};

// The devices the station works through: Qt in the program, fakes or a pty in tests. The
// program's entry (or the test) builds them and keeps them alive longer than the station.
struct StationDevices {
    SerialPortFactory& factory;
    Clock& clock;
    Prompter& prompter;
    PortLister list_ports;
    StationTickScheduler& scheduler;  // runs the poll tick on the user-interface thread
    UiThreadPoster& ui_poster;        // hands the range link's work to that thread
    HistogramRenderer& histogram;     // the ammunition test report's chart
    FileOpener* opener = nullptr;     // null: the desktop's default viewer
    // Whether the user lacks the serial ports' group; empty: never asked.
    std::function<bool()> serial_group_missing = nullptr;
};

class Station final : public StationShell,
                      public PracticeWindowOpener,
                      public ConnectionProcedure,
                      public LightSender {
  public:
    // Creates the data directory and loads the settings; starts nothing.
    Station(StationDevices devices, StationWindows& windows);
    ~Station() override;
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // The start-up: listeners when remote control is allowed, the window with "Connecting",
    // then (from a zero-delay timer, once the window has been painted) the connection
    // procedure, the server frame and the first tick 200 ms later.
    void start();
    // The two halves of start(), for callers that run them without an event loop.
    void start_window();
    void connect_and_start_ticks();
    // An unfinished session in the journal: the shooter resumes it, keeps it as an archive in
    // the data directory and starts fresh, or discards it. Asked once, after the connection,
    // unless the answer was given beforehand (one console line then says what was done).
    void offer_recorded_session();
    void answer_unfinished_session(UnfinishedSessionAnswer answer) { unfinished_answer_ = answer; }
    bool connection_done() const { return connection_done_; }

    // --- buttons, keys and dialogs ---
    // "AMMUNITION TEST": `bullet_test_mode` on, `clear_on_new_string` off (the practice
    // dialog opens next).
    void ammunition_test();
    // Keys of the main window: "r" air-rifle practice, "p" air-pistol practice.
    void key_pressed(const std::string& key);
    // "START" of the practice dialog; false when the discipline has no opening operation.
    bool open_practise();
    // "PING SERVER": "CHECKING..." and the call-in message on a thread of its own.
    void ping_server();
    // The blink command "a" to the port at index 0.
    void blink();
    // The settings window's "DIAGNOSE": status DIAGNOSE, the tick refreshes `diagnostics`.
    void diagnose(DiagnosticsRefresh& diagnostics);
    // The diagnostics window has closed (it set status MAIN itself).
    void diagnostics_closed();
    // "Allow remote control" clicked: on builds the server frame at once; off stops the
    // listeners at their next check.
    void remote_control_switched(bool on);
    // The settings window has stored and saved the settings: listeners when allowed and not
    // running, status MAIN, the main window shown again.
    void settings_closed();
    // Shutdown of the main window.
    void on_closing();
    bool closing() const { return closing_; }

    // --- what the windows work on ---
    MainWindow& mainwindow() { return *mw_; }
    TargetLink& link() { return link_; }
    Clock& clock() { return devices_.clock; }
    Prompter& prompter() { return devices_.prompter; }
    FileOpener& file_opener() { return *opener_; }
    PollTick& tick() { return tick_; }
    RangeLink& range_link() { return *range_link_; }
    SessionJournal& journal() { return *journal_; }
    // The shooter's history database, which the journal writes finished sessions into.
    const std::filesystem::path& history_file() const;
    ShootingContext shooting_context();
    // Stops the tick chain while a maintenance exchange waits on the target; true when a tick
    // was pending (and so must be scheduled again afterwards). A hold taken inside a running
    // tick finds none pending: that tick schedules the next one itself when it ends.
    bool hold_ticks();

    // --- StationShell ---
    void show_main_window() override;
    void reopen_practise() override;
    std::string connect_new_target() override;
    void reopen_serial() override;
    void schedule_tick() override;
    // A standalone match (match settings dialog) and a remote match (the tick); both need an
    // open port: without one no window opens and the main window stays as it is.
    void open_match() override;
    void open_ip_match() override;
    void send_note_to_server(const std::string& note) override;
    void send_status_to_master() override;

    // --- PracticeWindowOpener ---
    void hide_main_window() override;
    void open_shooting_window() override;

    // --- ConnectionProcedure ---
    void open_serial() override;
    void try_open_serial() override;

    // --- LightSender: the light command to the port at index 0 ---
    void send_light(int brightness) override;

  private:
    struct Services;
    void resume_session(const RecordedSession& recorded);

    // The main window says why a match does not open without a target.
    void no_target_for_match(const char* which);
    // Sends the window-open command and the threshold to a target found after a shooting
    // window opened.
    void arm_open_window();

    StationDevices devices_;
    StationWindows& windows_;
    std::unique_ptr<MainWindow> mw_;
    std::unique_ptr<FileOpener> own_opener_;
    FileOpener* opener_ = nullptr;
    TargetLink link_;
    PollTick tick_;
    ArrivalIntake intake_;  // runs the ticks, and a frame poll as soon as bytes arrive
    std::unique_ptr<RangeLink> range_link_;
    std::unique_ptr<Services> services_;
    std::unique_ptr<HistoryStore> history_;  // outlives the journal that hands it sessions
    std::unique_ptr<SessionJournal> journal_;
    std::shared_ptr<const RecordedSession> resuming_;  // for the window that opens next
    std::unique_ptr<MatchPhases> phases_;     // the start of a remote match, the match phases
    std::unique_ptr<QObject> timer_context_;  // the start-up's deferred step goes with us
    UnfinishedSessionAnswer unfinished_answer_ = UnfinishedSessionAnswer::ask;
    bool connection_done_ = false;
    bool closing_ = false;
    // Results posted from network threads check this, so none reaches a station that is gone.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace halvik
