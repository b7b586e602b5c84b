/*
 * Runs the station from its first window to shutdown. start() shows the main window and leaves the
 * port search to the event loop; after it, ticks keep calling check_serial(). One MainWindow holds
 * the shared state (settings, status, ports, open window), and the tick, range link, phase machine
 * and services all work on it. Opening a match fills in that state first and then hands it to the
 * shooting window inside a ShootingContext. on_closing() raises closing_, which turns late ticks
 * and a late connection away, before it takes down ports, listeners and windows.
 */
#include "windows/station.h"

#include <QCoreApplication>
#include <QTimer>
#include <exception>

#include "calibration/calibration_launcher.h"
#include "core/console.h"
#include "core/data_dir.h"
#include "match/phase_machine.h"
#include "protocol/commands.h"
#include "range_link/qt_ui_poster.h"
#include "range_link/range_link.h"
#include "range_link/uploads.h"
#include "reports/file_opener.h"
#include "reports/histogram_view.h"
#include "reports/report_writer.h"
#include "session/discipline_catalogue.h"
#include "session/session.h"
#include "session/speech.h"
#include "target_link/check_serial.h"
#include "target_link/new_target.h"
#include "target_link/port_discovery.h"
#include "target_link/tick_qt_scheduler.h"

namespace halvik {
namespace {

// Shutdown waits for the command listener in these steps, at most this many of them.
constexpr double kListenerWaitStep = 0.1;
// 150 steps of 0.1 give a wait of at most 15, in the unit of the clock's pause().
constexpr int kListenerWaitSteps = 150;

// The first port, or null when none is open, which callers must check. The pointer is borrowed
// from mw.ser, so it must not be kept across reopen_serial().
SerialPort* port0(MainWindow& mw) {
    return mw.ser.empty() ? nullptr : mw.ser[0].get();
}

// What connect_new_target() needs from the station: dropping the waiting tick and passing the
// session's threshold on.
class StationTargetHooks : public NewTargetHooks {
  public:
    StationTargetHooks(TickScheduler& scheduler, MainWindow& mw) : scheduler_(scheduler), mw_(mw) {}
    void cancel_pending_tick() override { scheduler_.cancel_tick(); }
    // The open window's session sends its current threshold to the new target.
    void resend_treshold() override {
        // The cast gives null when no window is open or the window has no session; then nothing is
        // sent.
        if (auto* window = dynamic_cast<SessionParent*>(mw_.practise_window)) {
            Session& session = window->session();
            // 0: the session never sent one, and the target keeps its own.
            if (session.current_treshold > 0) {
                session.set_target_treshold(session.current_treshold);
            }
        }
    }

  private:
    TickScheduler& scheduler_;
    MainWindow& mw_;
};

}  // namespace

// The hand-offs a session gets: uploads, reports, speech; built once for the whole run.
struct Station::Services {
    // Members are built in the order of their declaration, so histogram exists before reports is
    // given it.
    Services(MainWindow& mw, Prompter& prompter, TargetLink& target, RangeLink& link,
             FileOpener& opener)
        : uploader(link.background()),
          reports(histogram, opener),
          calibration(mw, prompter, &target, opener) {}
    RangeShotUploader uploader;
    ChartHistogramRenderer histogram;
    StationReportWriter reports;
    SelfCalibrationLauncher calibration;
};

// link_ and tick_ read from devices_, not from the parameter, which has been moved from by then.
// tick_ starts without phases and shot handler; the body fills them in once the station's other
// parts exist.
Station::Station(StationDevices devices, StationWindows& windows)
    : devices_(std::move(devices)),
      windows_(windows),
      mw_(std::make_unique<MainWindow>(Settings_data(prepare_data_dir()))),
      link_{*mw_, devices_.factory, devices_.clock, devices_.list_ports},
      scheduler_(std::make_unique<QtTickScheduler>([this] {
          // tick_ is declared after the scheduler, but this runs only when a scheduled tick fires,
          // and by then it is built.
          if (!closing_) check_serial(tick_);
      })),
      tick_{*mw_, devices_.factory, devices_.clock, *scheduler_, *this, nullptr, nullptr, {}},
      ui_poster_(std::make_unique<QtUiThreadPoster>(QCoreApplication::instance())),
      range_link_(std::make_unique<RangeLink>(*mw_, *ui_poster_, this)) {
    // An opener that comes with the devices is only borrowed; otherwise the station owns a desktop
    // one.
    if (devices_.opener != nullptr) {
        opener_ = devices_.opener;
    } else {
        own_opener_ = std::make_unique<DesktopFileOpener>();
        opener_ = own_opener_.get();
    }
    phases_ = std::make_unique<PhaseMachine>(*mw_, *this, devices_.clock);
    tick_.match_phases = phases_.get();
    tick_.shot_handler = when_shot_handler(*mw_, devices_.clock);
    services_ = std::make_unique<Services>(*mw_, devices_.prompter, link_, *range_link_, *opener_);
}

Station::~Station() {
    // Covers a station destroyed without on_closing(); after on_closing() it is a second stop.
    range_link_->stop();
}

void Station::start() {
    start_window();
    // The search blocks for seconds per port; it starts once the window has been shown.
    timer_context_ = std::make_unique<QObject>();
    // The context object ties the call to the station: if it is destroyed first, Qt drops the call
    // and `this` is not touched.
    QTimer::singleShot(0, timer_context_.get(), [this] { connect_and_start_ticks(); });
}

void Station::start_window() {
    MainWindow& mw = *mw_;
    mw.status = AppStatus::MAIN;
    if (mw.settings.allow_ip && !mw.listener_running) {
        range_link_->apply_settings(mw.settings);  // "starting listeners"
    }
    mw.view = &windows_.build_main_window(*this);
    mw.settings.calibrated = false;
    mw.fw_version = 0;
}

void Station::connect_and_start_ticks() {
    if (closing_) return;
    try_open_serial();
    // The station may have been closed during the search, and ticks must not start after that.
    if (closing_) return;
    if (mw_->settings.allow_ip) {
        windows_.create_ip_window();
    }
    // Set whether or not a port was found; the ticks start in both cases.
    connection_done_ = true;
    start_ticks(tick_);
}

void Station::ammunition_test() {
    mw_->settings.bullet_test_mode = true;
    mw_->settings.clear_on_new_string = false;
}

void Station::key_pressed(const std::string& key) {
    if (key == "r") {
        mw_->settings.practise_discipline = "airrifle";
        open_practise();
    } else if (key == "p") {
        mw_->settings.practise_discipline = "airpistol";
        open_practise();
    }
}

bool Station::open_practise() {
    // The qualified name reaches the free function; without it the method would call itself.
    if (!halvik::open_practise(*mw_, *this)) {
        console::printf("No practice opens for %s", mw_->settings.practise_discipline.c_str());
        return false;
    }
    return true;
}

void Station::open_match() {
    MainWindow& mw = *mw_;
    SerialPort* port = port0(mw);
    if (port == nullptr) {
        console::line("no serial: the match does not open");
        return;
    }
    hide_main_window();
    // Drops what the target sent before the match, so that earlier shots are not read as match
    // shots.
    port->reset_input_buffer();
    mw.discipline = mw.settings.match_discipline;
    mw.decimals = match_decimals(mw.discipline, mw.settings);
    mw.settings.is_practise = false;
    // Discipline, decimals and status must be in place before the window opens, because its
    // context refers to this same mw.
    mw.status = AppStatus::MATCH_WAIT_SIGHTERS;
    open_shooting_window();
}

// Like open_match(), but with a waiting status of its own and fixed times, which overwrite the
// match and sighter times in the settings.
void Station::open_ip_match() {
    MainWindow& mw = *mw_;
    SerialPort* port = port0(mw);
    if (port == nullptr) {
        console::line("no serial: the remote match does not open");
        return;
    }
    mw.settings.is_practise = false;
    hide_main_window();
    port->reset_input_buffer();
    mw.discipline = mw.settings.match_discipline;
    mw.decimals = match_decimals(mw.discipline, mw.settings);
    mw.status = AppStatus::IP_MATCH_WAIT_SIGHTERS;
    mw.settings.match_time = 6000;
    mw.settings.sighter_time = 900;
    open_shooting_window();
}

void Station::send_note_to_server(const std::string& note) {
    const Settings_data& s = mw_->settings;
    services_->uploader.send_note_to_server(s.master_ip_address, s.port_out, s.lane, note);
}

void Station::send_status_to_master() {
    range_link_->send_status_async();
}

void Station::ping_server() {
    // Shown before the ping goes out, so that it cannot overwrite the answer.
    windows_.set_server_status("CHECKING...");
    range_link_->ping_server();
}

void Station::blink() {
    if (SerialPort* port = port0(*mw_)) {
        port->send(blink_command());
    }
}

// The tick keeps a pointer to `diagnostics`, so diagnostics_closed() has to run before that object
// is destroyed.
void Station::diagnose(DiagnosticsRefresh& diagnostics) {
    mw_->status = AppStatus::DIAGNOSE;
    console::line("start diagnostic mode");
    tick_.diagnostics = &diagnostics;
}

void Station::diagnostics_closed() {
    tick_.diagnostics = nullptr;
    mw_->status = AppStatus::MAIN;
}

void Station::remote_control_switched(bool on) {
    mw_->settings.allow_ip = on;
    if (on) {
        windows_.create_ip_window();
    } else {
        // allow_ip is already false here, and that is what the listeners are told.
        range_link_->apply_settings(mw_->settings);  // the listeners leave their loops
    }
}

void Station::settings_closed() {
    MainWindow& mw = *mw_;
    if (mw.settings.allow_ip && !mw.listener_running) {
        console::line("listener should start at exit of settings");
    }
    // Also hands the listeners a changed lane, ports or server address.
    range_link_->apply_settings(mw.settings);
    // The station stays in MAIN while the window is open, so the range master may have opened
    // a match meanwhile: back to MAIN would discard its shots as abandoned frames.
    if (mw.practise_window != nullptr) {
        console::line("A shooting window is open: it keeps its phase");
        return;
    }
    mw.status = AppStatus::MAIN;
    show_main_window();
}

void Station::on_closing() {
    if (closing_) return;
    // Set before anything is taken down: a second call, a late tick and a delayed connection all
    // return on seeing it.
    closing_ = true;
    MainWindow& mw = *mw_;
    scheduler_->cancel_tick();
    if (port0(mw) != nullptr) {
        close_target_ports(mw);
    } else {
        console::line("no serial");
    }
    mw.settings.allow_ip = false;
    console::line("Closing IP connections, and killing all threads");
    // The listeners leave at once when asked; the wait covers a thread still finishing.
    range_link_->stop();
    // Ends as soon as the listener reports that it has stopped; if it is still running after the
    // last step, shutdown goes on regardless.
    for (int i = 0; i < kListenerWaitSteps && mw.listener_running; ++i) {
        devices_.clock.pause(kListenerWaitStep);
    }
    // Cleared before the windows are destroyed, so that mw does not point to a deleted view.
    mw.view = nullptr;
    windows_.destroy();
    console::line("byebye");
}

bool Station::hold_ticks() {
    // Read before the cancel, which would clear it. The result tells the caller whether there was
    // a tick to schedule again afterwards.
    const bool pending = scheduler_->pending();
    scheduler_->cancel_tick();
    return pending;
}

// Made anew for each window. The services are pointers to parts the station owns or borrows, so a
// window must not use them after the station is gone.
ShootingContext Station::shooting_context() {
    SessionServices services;
    services.uploader = &services_->uploader;
    services.reports = &services_->reports;
    services.calibration = &services_->calibration;
    services.prompter = &devices_.prompter;
    services.speaker = &station_speaker();
    services.shot_snapshots = &range_link_->shots();
    return ShootingContext{*mw_, devices_.clock, devices_.prompter, *this, services};
}

void Station::show_main_window() {
    windows_.show_main_window();
}

// Keeps the discipline and decimals already in mw and, unlike open_match(), does not ask for a
// port.
void Station::reopen_practise() {
    MainWindow& mw = *mw_;
    mw.settings.is_practise = true;
    mw.status = AppStatus::PRACTISE;
    open_shooting_window();
}

std::string Station::connect_new_target() {
    // The hooks live only for this call.
    StationTargetHooks hooks(*scheduler_, *mw_);
    return halvik::connect_new_target(link_, hooks);
}

void Station::reopen_serial() {
    MainWindow& mw = *mw_;
    if (mw.port_name.empty()) {
        console::line("no serial");
        return;
    }
    try {
        // Closed before the same name is opened again, since a port still held may refuse a second
        // opening.
        if (SerialPort* port = port0(mw)) {
            port->close();
        }
        auto port = devices_.factory.open(mw.port_name, PortSettings{});
        // The new port takes the first place, where port0() looks for it.
        if (mw.ser.empty()) {
            mw.ser.push_back(port);
        } else {
            mw.ser[0] = port;
        }
        console::printf("Reopened %s", mw.port_name.c_str());
    } catch (const std::exception& e) {
        console::printf("Reopening %s failed: %s", mw.port_name.c_str(), e.what());
    }
}

void Station::schedule_tick() {
    scheduler_->schedule_tick(kTickPeriodMs);
}

void Station::hide_main_window() {
    windows_.hide_main_window();
}

void Station::open_shooting_window() {
    windows_.open_shooting_window(shooting_context());
}

void Station::open_serial() {
    halvik::open_serial(link_);
}

void Station::try_open_serial() {
    halvik::try_open_serial(link_);
}

void Station::send_light(int brightness) {
    if (SerialPort* port = port0(*mw_)) {
        port->send(light_command(brightness));
        // Recorded only when a port was there to take the command, so without a target the old
        // value stays.
        mw_->target_light = brightness;
    }
}

}  // namespace halvik
