/*
 * Carries out the phase changes of an open match window: it sets the shared application status,
 * restarts the window's clock and shows or hides the elements that belong to the phase. Calls come
 * from the window's buttons, from the checks after a shot or miss, and from PhaseMachine on the
 * poll tick. In a range-master match the shooter's command button changes no phase itself; it
 * leaves a listener command that PhaseMachine picks up later. The match log and the load countdown
 * of the timer programs are handled here too, and their failures are reported without ending the
 * match.
 */
#include "match/window_phases.h"

#include <cmath>
#include <cstdio>

#include "core/clock.h"
#include "core/console.h"
#include "core/main_window.h"
#include "core/prompter.h"
#include "match/programs.h"
#include "protocol/commands.h"

namespace halvik {
namespace {

constexpr const char* kThreePositions = "50m_3positions";

std::string shots_done_text(int shots) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d SHOTS DONE !", shots);
    return buffer;
}

}  // namespace

// The log takes its default day, the station's start, so a window opened after midnight still
// appends to the same file.
WindowPhases::WindowPhases(general_match& window)
    : window_(window), log_(window.mainwindow().settings.data_dir()) {}

MainWindow& WindowPhases::main() {
    return window_.mainwindow();
}

AppStatus WindowPhases::status() {
    return main().status.load();
}

void WindowPhases::set_status(AppStatus status) {
    main().status = status;
}

int WindowPhases::elapsed_since(double start) {
    // Whole seconds, rounded down: 12.7 s count as 12.
    return static_cast<int>(std::floor(window_.clock().now() - start));
}

void WindowPhases::send_note(const std::string& note) {
    // Notes are for the server, so they are dropped unless range-master operation is allowed in
    // the settings.
    if (main().settings.allow_ip) {
        window_.shell().send_note_to_server(note);
    }
}

void WindowPhases::send_to_target(const Bytes& command, const std::string& what) {
    MainWindow& mw = main();
    try {
        if (!mw.target.has_port()) {
            // A missing port is raised as a SerialError so that it takes the same path as a failed
            // send: one console line, and the caller carries on.
            throw SerialError("no target port");
        }
        mw.target.port()->send(command);
    } catch (const SerialError& e) {
        console::line(what + " not sent: " + e.what());
    }
}

// --- opening ---

void WindowPhases::on_open() {
    const Settings_data& settings = main().settings;
    // A log that cannot be created is reported, but the window still opens and later shots try the
    // file again.
    if (!log_.init_log_file({settings.shooter_name, window_.day, window_.month, window_.year,
                             window_.discipline, settings.band_move_airpistol})) {
        tell_log_failure("cannot write " + log_.path().string());
    }

    if (window_.setup().timer_row) {
        // The number, name and load time must describe the same program, since the number is what
        // the target receives and the text is what the shooter reads.
        sequence = 1;
        program_name = "Rapid series (5x3s)";
        load_time = 60;
        description_changed_ = false;
        window_.set_text(Element::TimerDescription, timer_description());
    }

    window_.set_text(Element::StartSightersButton, "START SIGHTERS");
    window_.set_text(Element::AddShotButton, "ADD\n SHOT");
    window_.set_text(Element::EndSightersButton, "END\nSIGHTERS");
    window_.set_text(Element::StartMatchButton, "START MATCH");
    window_.set_text(Element::MatchEndedSign, "MATCH ENDED");
    window_.set_text(Element::CommandSign, "STOP");
    window_.set_text(Element::ChangeoverButton, "START\nSIGHTERS");

    const AppStatus opening = status();
    // Practice has no start or stop steps, so it keeps its target buttons and gets none of the
    // match elements below.
    if (opening == AppStatus::PRACTISE) return;
    // The target buttons stay hidden until sighting starts.
    window_.hide(Element::TargetButtons);
    if (is_remote_match(opening)) {
        window_.show(Element::CommandSign);
        // Without this permission the button is never shown here. The later transitions still
        // change its text, which has no need of a check because they do not show it.
        if (settings.allow_shooter_commands) {
            window_.set_text(Element::ShooterCommandButton, "START \nSIGHTERS");
            window_.show(Element::ShooterCommandButton);
        }
    } else {
        window_.show(Element::StartSightersButton);
        window_.show(Element::AddShotButton);
    }
}

// The shot was scored and stays scored: a log that cannot be written is told as what it is,
// not as a shot that could not be detected.
void WindowPhases::log_shot() {
    try {
        log_.update_log_file(window_.session(), window_.last_shot_accuracy, window_.last_temp,
                             status());
    } catch (const MatchLogError& e) {
        tell_log_failure(e.what());
    }
}

void WindowPhases::log_exit() {
    try {
        log_.update_log_file_on_exit(main());
    } catch (const MatchLogError& e) {
        tell_log_failure(e.what());
    }
}

void WindowPhases::tell_log_failure(const std::string& what) {
    // Told twice: the console gets the exact cause, the write-failure report a fixed short
    // message.
    console::line("Match log not written: " + what);
    main().write_failures.report(WriteKind::match_log, "Cannot write the match log");
}

// --- checks after a shot or a miss ---

void WindowPhases::after_shot() {
    const int n = window_.session().shot_counter;
    const int N = main().settings.match_shots;
    if (status() == AppStatus::MATCH && n >= N) {
        // The phase is set here because match_ended_standalone only shows the sign.
        set_status(AppStatus::MATCH_ENDED_STANDALONE);
        match_ended_standalone();
    }
    // Read again, because a standalone match that has just reached its last shot is no longer in
    // MATCH and must stop here. The warning below therefore concerns the range-master match, which
    // goes on until it is stopped.
    const AppStatus now = status();
    if (now != AppStatus::IP_MATCH && now != AppStatus::MATCH) return;
    if (n >= N) {
        window_.shots_full_warning();
        return;
    }
    // A three-position match pauses after each third: with 60 shots, third is 20 and the
    // changeover comes after shots 20 and 40, while shot 60 has already returned above. Fewer than
    // 3 match shots give a third of 0, and the test for that must come before the remainder to
    // avoid a division by zero.
    const int third = N / 3;
    if (window_.discipline == kThreePositions && n > 0 && third > 0 && n % third == 0) {
        window_.set_text(Element::ShotsDoneSign, shots_done_text(n));
        window_.show(Element::ShotsDoneSign);
        window_.show(Element::TargetButtons);
        window_.set_text(Element::ChangeoverButton, "START\nSIGHTERS");
        window_.show(Element::ChangeoverButton);
        // The two changeover phases remember which kind of match to return to; changeover_sighters
        // reads this when the sighters end.
        set_status(now == AppStatus::IP_MATCH ? AppStatus::IP_MATCH_CHANGEOVER_SIGHTERS
                                              : AppStatus::MATCH_CHANGEOVER_SIGHTERS);
    }
}

// A miss is tested only against the full number of shots; the changeover of a three-position match
// is opened by after_shot alone.
void WindowPhases::after_miss() {
    const int n = window_.session().shot_counter;
    const int N = main().settings.match_shots;
    if (status() == AppStatus::MATCH && n >= N) {
        set_status(AppStatus::MATCH_ENDED_STANDALONE);
        match_ended_standalone();
    }
    if (status() == AppStatus::IP_MATCH && n >= N) {
        window_.shots_full_warning();
    }
}

// --- buttons ---

bool WindowPhases::on_button(Button button) {
    switch (button) {
        case Button::StartSighters:
            start_sighters_standalone();
            return true;
        case Button::AddShot:
            extra_shot();
            return true;
        case Button::EndSighters:
            wait_for_start_standalone();
            return true;
        case Button::StartMatch:
            start_match_standalone();
            return true;
        case Button::ShooterCommand:
            shooter_command();
            return true;
        case Button::Changeover:
            changeover_sighters();
            return true;
        case Button::SelectProgram:
            select_program();
            return true;
        case Button::SetLoadTime:
            set_load_time();
            return true;
        case Button::TimerStart:
            start_load_timer();
            return true;
        case Button::TimerStop:
            stop_program();
            return true;
        default:
            // False tells the caller that the button does not belong to the match phases.
            return false;
    }
}

// --- standalone transitions ---

void WindowPhases::start_sighters_standalone() {
    set_status(AppStatus::MATCH_SIGHTERS);
    // PhaseMachine measures the sighter time from this moment.
    window_.start_time = window_.clock().now();
    window_.hide(Element::StartSightersButton);
    window_.show(Element::TargetButtons);
    window_.show(Element::EndSightersButton);
    send_note("sighters started");
}

void WindowPhases::wait_for_start_standalone() {
    // Reached by the shooter's button or by PhaseMachine when the sighter time is up. The clock is
    // not restarted here: start_match_standalone does that, so the wait does not use up match
    // time.
    set_status(AppStatus::MATCH_WAIT_START);
    window_.hide(Element::EndSightersButton);
    window_.hide(Element::TargetButtons);
    window_.hide(Element::SighterMark);
    window_.show(Element::StartMatchButton);
    leave_sighting();
}

void WindowPhases::leave_sighting() {
    MainWindow& mw = main();
    if (mw.target.has_port()) {
        try {
            // Data still waiting in the port was sent during sighting. It is thrown away before
            // the counters are reset, so that a late sighter is not read as the first match shot.
            // If this fails, the change of phase goes on.
            mw.target.port()->reset_input_buffer();
        } catch (const SerialError& e) {
            console::line(std::string("Input buffer not cleared: ") + e.what());
        }
    }
    Session& session = window_.session();
    session.clear_session();
    // The match has to count from zero, because after_shot and after_miss compare this counter
    // with the number of match shots.
    session.shot_counter = 0;
    window_.string_count = 0;
    session.sighters = false;
    window_.clearTarget();
    window_.clear_score_board();
    window_.clear_score_labels();
}

void WindowPhases::start_match_standalone() {
    set_status(AppStatus::MATCH);
    window_.hide(Element::StartMatchButton);
    window_.start_time = window_.clock().now();
    send_note("match started");
}

void WindowPhases::match_ended_standalone() {
    // Only the sign: the callers set the phase, MATCH_ENDED when the time runs out and
    // MATCH_ENDED_STANDALONE when the shots are used up.
    window_.show(Element::MatchEndedSign);
}

// --- range-master transitions ---

void WindowPhases::start_sighters() {
    set_status(AppStatus::IP_MATCH_SIGHTERS);
    window_.start_time = window_.clock().now();
    window_.hide(Element::CommandSign);
    window_.set_text(Element::ShooterCommandButton, "STOP \nSIGHTERS");
}

void WindowPhases::wait_for_start() {
    // Unlike start_sighters and start_match, this leaves the phase to the caller; PhaseMachine
    // sets IP_MATCH_WAIT_START just before the call.
    window_.hide(Element::SighterMark);
    window_.show(Element::CommandSign);
    window_.set_text(Element::ShooterCommandButton, "START \nMATCH");
    leave_sighting();
}

void WindowPhases::start_match() {
    set_status(AppStatus::IP_MATCH);
    window_.hide(Element::CommandSign);
    window_.start_time = window_.clock().now();
    window_.set_text(Element::ShooterCommandButton, "STOP \nMATCH");
}

void WindowPhases::match_ended() {
    window_.show(Element::CommandSign);
    // With the match over there is no further command for the shooter to give. The phase is set by
    // the caller.
    window_.hide(Element::ShooterCommandButton);
}

// --- the shooter's buttons ---

void WindowPhases::shooter_command() {
    ListenerCommand command = ListenerCommand::NOTHING;
    // The phase decides what the button means: during IP_MATCH_SIGHTERS it asks for STOP_SIGHTERS,
    // which PhaseMachine turns into IP_MATCH_WAIT_START. The shooter thus uses the same path as
    // the range master.
    switch (status()) {
        case AppStatus::IP_MATCH_WAIT_SIGHTERS:
            command = ListenerCommand::START_SIGHTERS;
            break;
        case AppStatus::IP_MATCH_SIGHTERS:
            command = ListenerCommand::STOP_SIGHTERS;
            break;
        case AppStatus::IP_MATCH_WAIT_START:
            command = ListenerCommand::START_MATCH;
            break;
        case AppStatus::IP_MATCH:
            command = ListenerCommand::STOP_MATCH;
            break;
        default:
            break;
    }
    if (command != ListenerCommand::NOTHING) {
        // The slot holds one command, so this replaces one that is still waiting.
        main().listener_command = command;
    }
    // Sent in other phases too, even though no command was stored.
    window_.shell().send_status_to_master();
}

void WindowPhases::extra_shot() {
    Settings_data& settings = main().settings;
    // The checks read this setting after each shot or miss, so the new limit applies at once: with
    // 60 raised to 61, shot 60 no longer ends the match.
    settings.match_shots += 1;
    window_.prompter().warning("Adding shot",
                               "Match shots now:" + std::to_string(settings.match_shots));
}

void WindowPhases::changeover_sighters() {
    window_.hide(Element::ShotsDoneSign);
    // First call of the pair: sighting begins, the button now offers the match and the phase stays
    // as it is. The flag alone tells the second call that it has to end the sighters, whether the
    // call comes from the button or from PhaseMachine.
    if (!window_.sighters_practise) {
        window_.sighters_practise = true;
        window_.set_text(Element::ChangeoverButton, "START\nMATCH");
        window_.clearTarget();
        window_.show(Element::SighterMark);
        return;
    }
    if (status() == AppStatus::MATCH_CHANGEOVER_SIGHTERS) {
        set_status(AppStatus::MATCH);
    } else {
        set_status(AppStatus::IP_MATCH);
        // Only a range-master match has a master to tell about the return.
        window_.shell().send_status_to_master();
    }
    // Cleared so that the next changeover starts with sighters again.
    window_.sighters_practise = false;
    window_.hide(Element::ChangeoverButton);
    window_.hide(Element::TargetButtons);
    window_.hide(Element::SighterMark);
    window_.clearTarget();
}

// --- timer programs ---

std::string WindowPhases::timer_description() const {
    // The wording depends on whether the shooter has opened a setting: "Rapid series (5x3s),
    // loadtime=60s" at first, "Rapid series (5x3s). Load time 60 s" afterwards.
    if (!description_changed_) {
        return program_name + ", loadtime=" + std::to_string(load_time) + "s";
    }
    return program_name + ". Load time " + std::to_string(load_time) + " s";
}

void WindowPhases::select_program() {
    const auto& programs = timer_programs();
    // The view works with list positions, the target with program numbers, so the number is
    // translated in both directions. If no program has the current number, the first entry is
    // preselected.
    int current = 0;
    for (std::size_t i = 0; i < programs.size(); ++i) {
        if (programs[i].number == sequence) current = static_cast<int>(i);
    }
    const auto chosen = window_.view().choose_timer_program(current);
    // A cancelled choice or a position outside the list leaves the program and its description as
    // they were.
    if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(programs.size())) return;
    sequence = programs[*chosen].number;
    program_name = programs[*chosen].text;
    description_changed_ = true;
    window_.set_text(Element::TimerDescription, timer_description());
}

void WindowPhases::set_load_time() {
    // Limited to 0 to 3600 s. On cancel the old time stays, though the description still changes
    // to its second wording. With 0 the countdown ends at its first step.
    if (auto value = window_.prompter().ask_integer("Change load time", "Set load delay in seconds",
                                                    load_time, 0, 3600)) {
        load_time = *value;
    }
    description_changed_ = true;
    window_.set_text(Element::TimerDescription, timer_description());
}

void WindowPhases::stop_program() {
    // Number 0 is the stop command, in the place where a program number would go.
    send_to_target(timer_program_command(0), "Timer program stop");
}

void WindowPhases::start_load_timer() {
    window_.set_text(Element::Countdown, std::to_string(load_time));
    window_.show(Element::Countdown);
    window_.set_time_text(elapsed_text(0));  // the one time format of the window
    // The countdown has a start time of its own; the window's start_time is left alone until the
    // countdown has ended.
    load_time_start = window_.clock().now();
    // A second start restarts the countdown; the phase to return to stays the one from before
    // the first start.
    if (status() != AppStatus::LOAD_TIMER) {
        previous_state = status();
    }
    set_status(AppStatus::LOAD_TIMER);
}

void WindowPhases::load_timer_step() {
    // Worked out from the start time and not counted down per call, so an irregular poll tick
    // causes no drift: with 60 s to load and 12.7 s gone, it shows 48.
    const int remaining = load_time - elapsed_since(load_time_start);
    window_.set_text(Element::Countdown, std::to_string(remaining));
    if (remaining > 0) return;
    window_.hide(Element::Countdown);
    // Leaving LOAD_TIMER before the send means this part runs once per countdown, even if the send
    // fails; otherwise PhaseMachine would call it again on the next tick.
    set_status(previous_state);
    window_.remove_late_shot();
    // The window's time now runs from the start of the series, without the loading time.
    window_.start_time = window_.clock().now();
    MainWindow& mw = main();
    // Not done through send_to_target, which reports only to the console; here the window has to
    // show the failure as well.
    try {
        if (!mw.target.has_port()) {
            throw SerialError("no target port");
        }
        mw.target.port()->send(timer_program_command(sequence));
    } catch (const SerialError& e) {
        // The phase has already returned; the shooter must know the series was not started.
        console::line(std::string("Timer program start failed: ") + e.what());
        window_.set_status("Timer program not started", "red");
    }
}

// --- a resumed session ---

void WindowPhases::restore_phase(AppStatus phase) {
    // The elements each transition leaves, without its notes, commands and clearing.
    switch (phase) {
        // The cases start from the elements on_open has set and change only what differs, which is
        // why the standalone ones hide the start button first.
        case AppStatus::MATCH_SIGHTERS:
            window_.hide(Element::StartSightersButton);
            window_.show(Element::TargetButtons);
            window_.show(Element::EndSightersButton);
            break;
        case AppStatus::MATCH_WAIT_START:
            window_.hide(Element::StartSightersButton);
            window_.show(Element::StartMatchButton);
            break;
        case AppStatus::MATCH:
        case AppStatus::MATCH_ENDED:
        case AppStatus::MATCH_ENDED_STANDALONE:
            window_.hide(Element::StartSightersButton);
            if (phase != AppStatus::MATCH) window_.show(Element::MatchEndedSign);
            break;
        case AppStatus::MATCH_CHANGEOVER_SIGHTERS:
        case AppStatus::IP_MATCH_CHANGEOVER_SIGHTERS:
            // on_open shows the start button in a standalone match and the command sign in a
            // range-master match, so each kind hides its own.
            if (phase == AppStatus::MATCH_CHANGEOVER_SIGHTERS) {
                window_.hide(Element::StartSightersButton);
            } else {
                window_.hide(Element::CommandSign);
            }
            window_.show(Element::TargetButtons);
            // sighters_practise must be restored before this call: if the sighters were already
            // running, the next press has to offer the match.
            window_.set_text(Element::ChangeoverButton,
                             window_.sighters_practise ? "START\nMATCH" : "START\nSIGHTERS");
            window_.show(Element::ChangeoverButton);
            break;
        case AppStatus::IP_MATCH_SIGHTERS:
            window_.hide(Element::CommandSign);
            window_.set_text(Element::ShooterCommandButton, "STOP \nSIGHTERS");
            break;
        case AppStatus::IP_MATCH_WAIT_START:
            // The command sign is already showing from on_open, as this phase needs it.
            window_.set_text(Element::ShooterCommandButton, "START \nMATCH");
            break;
        case AppStatus::IP_MATCH:
        case AppStatus::IP_MATCH_PAUSE:
        case AppStatus::HALT:
            window_.hide(Element::CommandSign);
            window_.set_text(Element::ShooterCommandButton, "STOP \nMATCH");
            // A halted match looks like a running one plus the message, which PhaseMachine removes
            // when the match continues.
            if (phase == AppStatus::HALT) window_.shooter_message("STOP");
            break;
        case AppStatus::IP_MATCH_ENDED:
            window_.hide(Element::ShooterCommandButton);
            break;
        default:
            break;
    }
}

WindowMatchPartFactory match_window_part_factory() {
    return [](general_match& window) -> std::unique_ptr<WindowMatchPart> {
        // The caller owns the new part and sees it only through the WindowMatchPart interface.
        return std::make_unique<WindowPhases>(window);
    };
}

WindowPhases* open_match_window(MainWindow& mainwindow) {
    auto* window = dynamic_cast<general_match*>(mainwindow.practise_window);
    // Null covers a missing window, one of another type and one already closed; the last line adds
    // a window whose part is not a WindowPhases. PhaseMachine skips the rest of its tick on null.
    if (!window || window->closed()) return nullptr;
    return dynamic_cast<WindowPhases*>(window->match_part());
}

}  // namespace halvik
