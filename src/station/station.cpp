/*
 * Runs a station from start-up to shutdown around one MainWindow, whose status, settings and
 * target the parts here share. The scheduler's timer and arriving bytes both enter through the
 * intake, which works on the poll tick. Start-up shows the window first, then searches for the
 * target, settles an unfinished session and starts the ticks. Windows open through one function
 * that hands them a context built at that moment, so callers set the discipline, status and
 * settings beforehand. Once closing_ is set, ticks, arrivals and the remaining start-up steps do
 * nothing.
 */
#include "station/station.h"

#include <QTimer>
#include <exception>
#include <optional>
#include <string>

#include "calibration/calibration_launcher.h"
#include "core/console.h"
#include "core/data_dir.h"
#include "history/history_database.h"
#include "history/recorded_history.h"
#include "match/phase_machine.h"
#include "match/window_phases.h"
#include "protocol/commands.h"
#include "range_link/range_link.h"
#include "range_link/uploads.h"
#include "reports/file_opener.h"
#include "reports/report_writer.h"
#include "session/discipline_catalogue.h"
#include "session/session.h"
#include "session/session_journal.h"
#include "session/speech.h"
#include "station/entry_guard.h"
#include "target_link/check_serial.h"
#include "target_link/new_target.h"
#include "target_link/port_discovery.h"

namespace halvik {
namespace {

// Shutdown waits for the command listener in these steps, at most this many of them.
constexpr double kListenerWaitStep = 0.1;
// Together with the step this bounds the wait: 150 steps of 0.1 s are 15 seconds of pauses at
// most.
constexpr int kListenerWaitSteps = 150;

// Gives the target connection code its two ways back into the station: stopping the pending tick
// and repeating the threshold. It holds only references and is made on the stack for a single
// call.
class StationTargetHooks : public NewTargetHooks {
  public:
    StationTargetHooks(TickScheduler& scheduler, MainWindow& mw) : scheduler_(scheduler), mw_(mw) {}
    void cancel_pending_tick() override { scheduler_.cancel_tick(); }
    // The open window's session sends its current threshold to the new target.
    void resend_threshold() override {
        // The cast gives null both when no window is open and when the open one is not a
        // SessionParent; in either case there is no threshold to send.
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
    // The uploader is built on the range link's background and the calibration keeps working with
    // the target link, so both links must exist before this. In Station, services_ is declared
    // after them and is therefore destroyed first.
    Services(MainWindow& mw, Prompter& prompter, TargetLink& target, RangeLink& link,
             HistogramRenderer& histogram, FileOpener& opener)
        : uploader(link.background()),
          reports(histogram, opener),
          calibration(mw, prompter, &target, opener) {}
    RangeShotUploader uploader;
    StationReportWriter reports;
    SelfCalibrationLauncher calibration;
};

// Members are initialised in their declaration order in the header: devices_ comes first, so
// everything after it must use devices_ and not the moved-from parameter, and mw_ must stay ahead
// of the links and the tick that refer to it. The tick starts with empty slots; its match phases
// and shot handler are filled in below, once the objects they need exist.
Station::Station(StationDevices devices, StationWindows& windows)
    : devices_(std::move(devices)),
      windows_(windows),
      mw_(std::make_unique<MainWindow>(Settings_data(prepare_data_dir()))),
      link_{*mw_, devices_.factory, devices_.clock, devices_.list_ports,
            devices_.serial_group_missing},
      tick_{*mw_,  devices_.factory, devices_.clock, devices_.scheduler,
            *this, nullptr,          nullptr,        {}},
      intake_(tick_, [this] { return devices_.scheduler.pending(); }),
      range_link_(std::make_unique<RangeLink>(*mw_, devices_.ui_poster, this)) {
    // Both callbacks capture this and test closing_, so a timer shot or bytes that still come in
    // after on_closing do not reach the intake.
    devices_.scheduler.bind([this] {
        if (!closing_) intake_.run_tick();
    });
    mw_->target.notify_arrivals([this] {
        if (!closing_) intake_.bytes_arrived();
    });
    // opener_ only points: at the caller's opener when one was given, otherwise at the one
    // own_opener_ keeps alive. It must be set before the services, which take it by reference.
    if (devices_.opener != nullptr) {
        opener_ = devices_.opener;
    } else {
        own_opener_ = std::make_unique<DesktopFileOpener>();
        opener_ = own_opener_.get();
    }
    phases_ = std::make_unique<PhaseMachine>(*mw_, *this, devices_.clock);
    tick_.match_phases = phases_.get();
    tick_.shot_handler = when_shot_handler(*mw_, devices_.clock);
    services_ = std::make_unique<Services>(*mw_, devices_.prompter, link_, *range_link_,
                                           devices_.histogram, *opener_);
    journal_ = std::make_unique<SessionJournal>(
        journal_file_sink(mw_->settings.data_dir() / kJournalFileName), &mw_->write_failures);
    history_ = std::make_unique<HistoryStore>(mw_->settings.data_dir() / kHistoryFileName);
    journal_->set_store(history_.get());
}

const std::filesystem::path& Station::history_file() const {
    return history_->file();
}

// The arrival and tick callbacks hold this, so they are replaced by empty ones while the members
// still exist. The range link is stopped here as well because a station can be destroyed without
// on_closing; after a normal shutdown this is a second stop.
Station::~Station() {
    mw_->target.notify_arrivals({});
    range_link_->stop();
    // The scheduler outlives the station: no tick may run into it afterwards.
    devices_.scheduler.cancel_tick();
    devices_.scheduler.bind({});
}

void Station::start() {
    start_window();
    // The search blocks for seconds per port; it starts once the window has been shown.
    timer_context_ = std::make_unique<QObject>();
    // The QObject is the timer's context: if the station goes before the event loop gets to this
    // call, Qt drops it instead of running it on a dead object.
    QTimer::singleShot(0, timer_context_.get(), [this] { connect_and_start_ticks(); });
}

void Station::start_window() {
    MainWindow& mw = *mw_;
    mw.status = AppStatus::MAIN;
    if (mw.settings.allow_ip && !mw.listener_running) {
        range_link_->apply_settings(mw.settings);  // "starting listeners"
    }
    // mw.view is null until here, so whatever needs to show text on the main window has to come
    // after this line.
    mw.view = &windows_.build_main_window(*this);
    // All warnings go into one message, one per line: "a" and "b" become "a", a line break, then
    // "b", with no break in front of the first.
    if (!mw.settings.read_warnings.empty()) {
        std::string text;
        for (const auto& warning : mw.settings.read_warnings)
            text += (text.empty() ? "" : "\n") + warning;
        mw.view->show_warning(text);
    }
    tell_write_failures_in_view(mw);
    if (!mw.settings.repair_save_failure().empty()) {
        mw.write_failures.report(WriteKind::settings,
                                 "Cannot save the settings: " + mw.settings.repair_save_failure());
    }
    // Whatever was there before, each start begins uncalibrated and with firmware version 0.
    mw.settings.calibrated = false;
    mw.target.fw_version = 0;
}

// The search and the question to the shooter can last long enough for on_closing to run in
// between. closing_ is therefore tested after each of them; without that, a server frame could be
// created and ticks started after the windows were destroyed.
void Station::connect_and_start_ticks() {
    if (closing_) return;
    try_open_serial();
    if (closing_) return;
    offer_recorded_session();
    if (closing_) return;
    if (mw_->settings.allow_ip) {
        windows_.create_ip_window();
    }
    connection_done_ = true;
    // Arming comes before the first tick because it clears the input buffer, which a running tick
    // would be reading.
    arm_open_window();
    start_ticks(tick_);
}

void Station::offer_recorded_session() {
    const std::filesystem::path folder = mw_->settings.data_dir();
    // Finished sessions that the history did not take before are handed to it again.
    journal_->recover_history(read_journal_sessions(folder / kJournalFileName));
    auto recorded = read_journal(folder / kJournalFileName);
    // The question is dropped when there is no record, when the record cannot be resumed, or when
    // a shooting window is already open, since resuming would open a second one.
    if (!recorded || !recorded->resumable() || mw_->practise_window != nullptr) return;
    const JournalStart& start = recorded->start;
    const std::string what = start.discipline + ", " + start.shooter + ", " + start.date + ", " +
                             std::to_string(recorded->counted_shots()) + " shots";
    const bool asked = unfinished_answer_ == UnfinishedSessionAnswer::ask;
    // Answered on the command line, where nobody may be at the window: the console line says
    // what was done and with which session.
    const std::string unasked = asked ? std::string()
                                      : std::string(" without asking (--unfinished-session=") +
                                            unfinished_session_answer_name(unfinished_answer_) +
                                            "): " + what;
    // The number is the index of the button in the list below, and the preset answers use the same
    // numbers: 0 resumes, 1 archives, 2 discards. It stays empty when the question is closed
    // without an answer; empty equals neither 0 nor 2, so that case falls through to the archive.
    // Reordering the buttons means changing the numbers too.
    std::optional<int> choice;
    switch (unfinished_answer_) {
        case UnfinishedSessionAnswer::ask:
            // The log of a lane that hangs here says why.
            console::line("Asking about the unfinished session (" + what +
                          "); --unfinished-session answers it on a station nobody attends");
            choice = devices_.prompter.choose(
                "Resuming a session", "An unfinished session was found:\n" + what + ".",
                {"Resume", "Keep as archive, start fresh", "Discard"});
            break;
        case UnfinishedSessionAnswer::resume:
            choice = 0;
            break;
        case UnfinishedSessionAnswer::archive:
            choice = 1;
            break;
        case UnfinishedSessionAnswer::discard:
            choice = 2;
            break;
    }
    // A resumed session is not finished in the journal here, unlike the two other outcomes.
    if (choice == 0) {
        resume_session(*recorded);
        console::line("Unfinished session resumed" + unasked);
        return;
    }
    if (choice == 2) {
        journal_->finish_recorded(*recorded, SessionEnd::discarded);
        console::line("Unfinished session discarded" + unasked);
        return;
    }
    // Kept as an archive (also when the question was closed: nothing is lost that way).
    const std::filesystem::path archive = recorded_archive_path(folder, *recorded);
    try {
        write_npz(archive, recorded_archive(*recorded));
    } catch (const std::exception& e) {
        // The session stays in the journal, so the question comes again on the next start. An
        // unattended station is not stopped by a warning nobody would close.
        console::line(std::string("Unfinished session not archived: ") + e.what() + unasked);
        if (asked) {
            devices_.prompter.warning(
                "Resuming a session",
                std::string("The session could not be archived: ") + e.what());
        }
        return;
    }
    // The journal entry is ended only after the archive has been written; the other order would
    // lose the session if writing failed.
    journal_->finish_recorded(*recorded, SessionEnd::archived);
    console::line("Unfinished session kept as " + archive.string() + unasked);
}

// Puts the recorded start values back into the settings and the main window, then opens a window
// that receives the record through shooting_context(). The values must be in place before the
// window opens. Nothing here saves the settings.
void Station::resume_session(const RecordedSession& recorded) {
    MainWindow& mw = *mw_;
    Settings_data& settings = mw.settings;
    const JournalStart& start = recorded.start;
    settings.shooter_name = start.shooter;
    settings.club_name = start.club;
    settings.series = start.series;
    settings.bullet_test_mode = start.bullet_test_mode;
    settings.match_discipline = start.match_discipline;
    settings.match_shots = start.match_shots;
    settings.match_time = start.match_time;
    settings.sighter_time = start.sighter_time;
    // Derived from the recorded phase: PRACTISE gives true, while MATCH_WAIT_SIGHTERS or another
    // match phase gives false.
    settings.is_practise = start.phase == AppStatus::PRACTISE;
    // A remote match goes on with the master that opened it, whose address the station learnt
    // from the network and so kept out of the settings file; in memory only, as when learnt.
    // A master fixed in the settings stays fixed.
    if (!start.master_address.empty() && !settings.accept_only_master_address &&
        start.master_address != settings.master_ip_address) {
        console::line("The resumed match's master is " + start.master_address);
        settings.master_ip_address = start.master_address;
        range_link_->set_master_address(start.master_address);
    }
    mw.discipline = start.discipline;
    mw.decimals = start.decimals;
    mw.status = start.phase;  // the window opens as it first opened, then replays its phases
    hide_main_window();
    // resuming_ is filled only while this one window opens, because shooting_context() passes it
    // to whichever window comes next. It is cleared on the exception path too; otherwise a later,
    // ordinary window would be handed the old session.
    resuming_ = std::make_shared<const RecordedSession>(recorded);
    try {
        open_shooting_window();
    } catch (...) {
        resuming_.reset();
        throw;
    }
    resuming_.reset();
}

void Station::arm_open_window() {
    // A practice opened while the procedure ran found no target to arm.
    MainWindow& mw = *mw_;
    SerialPort* port = mw.target.port();
    // Nothing to do without an open window, without a port, or while the target does not count as
    // connected.
    if (mw.practise_window == nullptr || port == nullptr || !mw.target.connection_status) return;
    try {
        // The input buffer is emptied after the command, so bytes that came in before the target
        // was armed are not taken for shots. The threshold follows, if the session has one above
        // 0.
        port->send(window_open_command());
        port->reset_input_buffer();
        StationTargetHooks(devices_.scheduler, mw).resend_threshold();
        mw.practise_window->set_status("Ready", "green");
        console::line("The open shooting window is armed");
    } catch (const SerialError& e) {
        // A SerialError ends here as a console line, so connect_and_start_ticks still goes on to
        // start the ticks.
        console::printf("Arming the open shooting window failed: %s", e.what());
    }
}

void Station::ammunition_test() {
    mw_->settings.bullet_test_mode = true;
    mw_->settings.clear_on_new_string = false;
}

// The discipline is stored first because open_practise works from the settings. Keys other than
// "r" and "p" change nothing.
void Station::key_pressed(const std::string& key) {
    guarded_entry(*mw_, *this, "Practice", [&] {
        if (key == "r") {
            mw_->settings.practise_discipline = "airrifle";
            open_practise();
        } else if (key == "p") {
            mw_->settings.practise_discipline = "airpistol";
            open_practise();
        }
    });
}

bool Station::open_practise() {
    // The halvik:: is needed: inside the class the bare name finds this member, which takes no
    // arguments, and not the free function. The same holds for connect_new_target, open_serial and
    // try_open_serial below.
    if (!halvik::open_practise(*mw_, *this)) {
        console::printf("No practice opens for %s", mw_->settings.practise_discipline.c_str());
        return false;
    }
    return true;
}

void Station::no_target_for_match(const char* which) {
    console::printf("no serial: the %s does not open", which);
    // The view is null before start_window has built it and again after on_closing; then only the
    // console line remains.
    if (mw_->view != nullptr) {
        mw_->view->main_window_message(
            "No target: the match cannot start. Check the target's cable or Bluetooth link.");
    }
}

void Station::open_match() {
    guarded_entry(*mw_, *this, "The match", [this] {
        MainWindow& mw = *mw_;
        SerialPort* port = mw.target.port();
        if (port == nullptr) {
            no_target_for_match("match");
            return;
        }
        port->reset_input_buffer();  // a lost target fails here, with the main window in sight
        hide_main_window();
        // Discipline, decimals, practice flag and status are all set before the window opens, as
        // it is built from them.
        mw.discipline = mw.settings.match_discipline;
        mw.decimals = match_decimals(mw.discipline, mw.settings);
        mw.settings.is_practise = false;
        mw.status = AppStatus::MATCH_WAIT_SIGHTERS;
        open_shooting_window();
    });
}

// Follows open_match, but checks the discipline first, because its name comes from the range
// master. All three refusals (unknown discipline, no port, a failing buffer reset) happen before
// the settings, the status or the main window are touched.
void Station::open_ip_match() {
    guarded_entry(*mw_, *this, "The remote match", [this] {
        MainWindow& mw = *mw_;
        // Refused before anything changes, so that the range master can send a good one.
        if (find_discipline(mw.settings.match_discipline) == nullptr) {
            console::printf("Unknown discipline %s: the remote match does not open",
                            mw.settings.match_discipline.c_str());
            if (mw.view != nullptr) {
                mw.view->main_window_message("The range master asked for an unknown discipline: " +
                                             mw.settings.match_discipline);
            }
            return;
        }
        SerialPort* port = mw.target.port();
        if (port == nullptr) {
            no_target_for_match("remote match");
            return;
        }
        port->reset_input_buffer();
        mw.settings.is_practise = false;
        hide_main_window();
        mw.discipline = mw.settings.match_discipline;
        mw.decimals = match_decimals(mw.discipline, mw.settings);
        mw.status = AppStatus::IP_MATCH_WAIT_SIGHTERS;
        // A remote match runs on these fixed times whatever the settings held. They overwrite the
        // settings in memory, and the earlier values are not put back here.
        mw.settings.match_time = 6000;
        mw.settings.sighter_time = 900;
        open_shooting_window();
    });
}

void Station::send_note_to_server(const std::string& note) {
    const Settings_data& s = mw_->settings;
    services_->uploader.send_note_to_server(s.master_ip_address, s.port_out, s.lane, note);
}

void Station::send_status_to_master() {
    range_link_->send_status_async();
}

void Station::ping_server() {
    guarded_entry(*mw_, *this, "PING SERVER", [this] {
        windows_.set_server_status("CHECKING...");
        // The result may arrive after the station is gone. alive_ is the only owner of the flag,
        // so lock() then gives null and the captured this is not used.
        range_link_->ping_server(
            [this, alive = std::weak_ptr<const bool>(alive_)](const std::string& result) {
                if (alive.lock()) windows_.set_server_status(result);
            });
    });
}

void Station::blink() {
    if (SerialPort* port = mw_->target.port()) {
        port->send(blink_command());
    }
}

// The tick keeps a bare pointer to the diagnostics, so the object must stay alive until
// diagnostics_closed() has cleared it.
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
    // Switching on only builds the server frame; the listeners get the new setting when
    // settings_closed() applies it. Switching off is applied at once.
    if (on) {
        windows_.create_ip_window();
    } else {
        range_link_->apply_settings(mw_->settings);  // the listeners leave their loops
    }
}

void Station::settings_closed() {
    MainWindow& mw = *mw_;
    // This only logs; the listeners are started by apply_settings below, which runs in every case.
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

// The flag goes up first, which makes a second call return at once and shuts out ticks and
// arrivals. The pending tick is cancelled before the ports close, so no poll meets a closed port.
void Station::on_closing() {
    if (closing_) return;
    closing_ = true;
    MainWindow& mw = *mw_;
    devices_.scheduler.cancel_tick();
    if (mw.target.port() != nullptr) {
        close_target_ports(mw);
    } else {
        console::line("no serial");
    }
    mw.settings.allow_ip = false;
    console::line("Closing IP connections, and killing all threads");
    // The listeners leave at once when asked; the wait covers a thread still finishing.
    range_link_->stop();
    for (int i = 0; i < kListenerWaitSteps && mw.listener_running; ++i) {
        devices_.clock.pause(kListenerWaitStep);
    }
    // The view belongs to the windows about to be destroyed. Clearing the pointer first lets the
    // null checks elsewhere hold from here on.
    mw.view = nullptr;
    windows_.destroy();
    console::line("byebye");
}

bool Station::hold_ticks() {
    // Read before the cancel, after which nothing would be pending and the caller would not know
    // to schedule again.
    const bool pending = devices_.scheduler.pending();
    devices_.scheduler.cancel_tick();
    return pending;
}

// The services are plain pointers to objects the station owns, so a shooting window must not
// outlive it. resuming_ is null except while resume_session opens its window.
ShootingContext Station::shooting_context() {
    SessionServices services;
    services.uploader = &services_->uploader;
    services.reports = &services_->reports;
    services.calibration = &services_->calibration;
    services.prompter = &devices_.prompter;
    services.speaker = &station_speaker();
    services.shot_snapshots = &range_link_->shots();
    services.journal = journal_.get();
    return ShootingContext{*mw_, devices_.clock, devices_.prompter, *this, services, resuming_};
}

void Station::show_main_window() {
    windows_.show_main_window();
}

// Only the practice flag and the status are set; discipline and decimals stay as the last window
// had them.
void Station::reopen_practise() {
    MainWindow& mw = *mw_;
    mw.settings.is_practise = true;
    mw.status = AppStatus::PRACTISE;
    open_shooting_window();
}

std::string Station::connect_new_target() {
    StationTargetHooks hooks(devices_.scheduler, *mw_);
    return halvik::connect_new_target(link_, hooks);
}

void Station::reopen_serial() {
    MainWindow& mw = *mw_;
    // An empty name means no port has been known so far, so there is nothing to open again.
    if (mw.target.port_name().empty()) {
        console::line("no serial");
        return;
    }
    try {
        // The old port is closed before the factory opens the same name, since a serial device
        // still held open may refuse a second opening.
        if (SerialPort* port = mw.target.port()) {
            port->close();
        }
        auto port = devices_.factory.open(mw.target.port_name(), PortSettings{});
        mw.target.attach(port);
        console::printf("Reopened %s", mw.target.port_name().c_str());
    } catch (const std::exception& e) {
        console::printf("Reopening %s failed: %s", mw.target.port_name().c_str(), e.what());
    }
}

void Station::schedule_tick() {
    devices_.scheduler.schedule_tick(kTickPeriodMs);
}

void Station::hide_main_window() {
    windows_.hide_main_window();
}

// Resumed sessions, both kinds of match and a reopened practice all come through here. The context
// is built at this call, so what the window should see must be set before it.
void Station::open_shooting_window() {
    windows_.open_shooting_window(shooting_context(), match_window_part_factory());
}

void Station::open_serial() {
    halvik::open_serial(link_);
}

void Station::try_open_serial() {
    halvik::try_open_serial(link_);
}

void Station::send_light(int brightness) {
    if (SerialPort* port = mw_->target.port()) {
        port->send(light_command(brightness));
        // Recorded only once send has returned: without a port, or when send throws, target_light
        // keeps the previous brightness.
        mw_->target.target_light = brightness;
    }
}

}  // namespace halvik
