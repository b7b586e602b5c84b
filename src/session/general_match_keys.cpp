// The key handler and the buttons of the shooting window, and the new-target connection.

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "core/console.h"
#include "core/main_window.h"
#include "core/prompter.h"
#include "session/general_match.h"

namespace halvik {
namespace {

const char* bool_text(bool value) {
    return value ? "True" : "False";
}

}  // namespace

// Built once on first use and shared by on_key() and key_help(), so a new entry gets its action
// and its help line together. The actions take the window as an argument and capture nothing,
// because the table outlives any one window.
const std::vector<general_match::KeyBinding>& general_match::key_table() {
    // The actions run inside the key handler's guard: a failure reaches the status line.
    static const std::vector<KeyBinding> table = {
        {"h", "this list of keys",
         [](general_match& w) { w.context_.prompter.info("Key shortcuts:", key_help()); }},
        {"b", "clear target", [](general_match& w) { w.clearTarget(); }},
        {"r", "random shot (debug mode only)",
         [](general_match& w) {
             if (w.debug()) {
                 w.session_->random_shot();
             } else {
                 w.set_status_text("Random shot only works in debug mode");
             }
         }},
        {"D", "debug mode on/off (opens a new practice)",
         [](general_match& w) {
             // Asked before the setting is touched, so a cancel leaves the debug mode and the
             // shots as they were. A yes has already ended the journal, which is why reset() must
             // follow.
             if (!w.confirm_reset()) return;
             Settings_data& settings = w.context_.mainwindow.settings;
             settings.debug = !settings.debug;
             w.set_status_text(settings.debug ? "DEBUG ON" : "DEBUG OFF");
             w.reset();
         }},
        {"a", "clear target on new string on/off",
         [](general_match& w) {
             Settings_data& settings = w.context_.mainwindow.settings;
             settings.clear_on_new_string = !settings.clear_on_new_string;
             w.set_status_text(std::string("Clear target on new string set to ") +
                               bool_text(settings.clear_on_new_string));
         }},
        {"s", "save shot data", [](general_match& w) { w.session_->save_all(); }},
        {"p", "print the shots true to size", [](general_match& w) { w.session_->print_shots(); }},
        {"X", "remove a shot", [](general_match& w) { w.remove_shot_dialog(); }},
        {"f", "feed paper", [](general_match& w) { w.session_->move_paper_manual(); }},
        {"n", "new target",
         [](general_match& w) {
             w.set_status_text("Trying to connect new target");
             w.connect_new_target();
         }},
        {"T", "change detection treshold", [](general_match& w) { w.threshold_dialog(); }},
        {"space", "say last score (with speech on); start the load timer (with the timer row)",
         [](general_match& w) {
             // While the clock of a resumed match is paused, this press only restarts it; the load
             // timer and the speech need another press.
             if (w.clock_paused()) {
                 w.continue_clock();  // a resumed match goes on once the shooter is ready
                 return;
             }
             MainWindow& mw = w.context_.mainwindow;
             // The two conditions are independent: one press can both start the load timer and say
             // the score.
             if (mw.settings.timer && w.match_part_) w.match_part_->start_load_timer();
             if (mw.settings.voice && mw.target.fw_version < 1000) w.session_->say_last_score();
         }},
        {"l", "light on/off", [](general_match& w) { w.session_->toggle_light(); }},
        {"L", "list of line shots",
         [](general_match& w) {
             w.context_.prompter.info("Line shots", w.session_->line_shot_list());
         }},
        {"G", "group statistics panel on/off", [](general_match& w) { w.toggle_statistics(); }},
        {"S", "kept sighters on the face on/off",
         [](general_match& w) { w.toggle_sighters_view(); }},
        {"Left", "replay: one shot back", [](general_match& w) { w.replay_back(); }},
        {"Right", "replay: one shot forward", [](general_match& w) { w.replay_forward(); }},
        {"Home", "replay: the first shot", [](general_match& w) { w.replay_first(); }},
        {"End", "replay: back to live", [](general_match& w) { w.replay_live(); }},
        {"+", "zoom in", [](general_match& w) { w.zoom_in(); }},
        {"-", "zoom out", [](general_match& w) { w.zoom_out(); }},
        {"Z", "follow zoom on/off: the shots of the current string in view",
         [](general_match& w) { w.toggle_follow_zoom(); }},
        {"1", "reopen the target's port (factory mode)",
         [](general_match& w) {
             if (w.context_.mainwindow.settings.factory_mode) {
                 w.context_.shell.reopen_serial();
             } else {
                 console::line("can only be used in factory mode");
             }
         }},
        {"2", "remove the latest shooter message (factory mode)",
         [](general_match& w) {
             if (w.context_.mainwindow.settings.factory_mode) {
                 w.remove_shooter_message();
             } else {
                 console::line("can only be used in factory mode");
             }
         }},
        {"c", "self-calibration of all values (factory mode)",
         [](general_match& w) { w.self_calibration("all"); }},
        {"C", "self-calibration of the sound speed (factory mode)",
         [](general_match& w) { w.self_calibration("v"); }},
    };
    return table;
}

// Lists the bindings in table order, one line for each, such as "b: clear target". Only the space
// key is shown under another name than the one it is matched by.
std::string general_match::key_help() {
    std::string text;
    for (const KeyBinding& binding : key_table()) {
        text += std::string(binding.key == "space" ? "<SPACE>" : binding.key) + ": " +
                std::string(binding.help) + "\n";
    }
    return text;
}

void general_match::self_calibration(const std::string& mode) {
    if (context_.mainwindow.settings.factory_mode) {
        // The calibration reopens the shooting window: nothing here is used afterwards.
        session_->self_cal(mode);
    } else {
        console::line("Calibration can be done only in factory version");
    }
}

// Runs the action bound to the key and then journals a phase it may have changed. Keys are
// compared as exact text, so "s" saves and "S" shows the sighters.
void general_match::on_key(const std::string& key) {
    if (closed_) return;
    BusyScope busy(*this);
    const auto& table = key_table();
    const auto binding =
        std::find_if(table.begin(), table.end(), [&](const KeyBinding& b) { return b.key == key; });
    if (binding == table.end()) return;  // not a key of this window
    try {
        binding->action(*this);
    } catch (const std::exception& e) {
        // Key actions never take the window down; a failed target write only reaches here.
        tell_failure("Key " + key, e);
    }
    // Also reached after a failure, where tell_failure() has journalled already; the second call
    // then finds nothing new and writes nothing.
    journal_phase();
}

// Handles the buttons common to the window itself and offers the rest to the match part. An
// exception ends in tell_failure(), as for the keys.
void general_match::on_button(Button button) {
    if (closed_) return;
    BusyScope busy(*this);
    try {
        switch (button) {
            case Button::Quit:
                on_closing();
                break;
            case Button::Reset:
                // The order matters: confirm_reset() asks and closes the journal, and only a yes
                // may clear the window.
                if (confirm_reset()) reset();
                break;
            case Button::Report:
                if (context_.mainwindow.settings.bullet_test_mode) {
                    session_->bullet_test_report();
                } else {
                    session_->report();
                }
                break;
            case Button::Feed:
                session_->move_paper_manual();
                break;
            case Button::ZoomOut:
                zoom_out();
                break;
            case Button::ZoomIn:
                zoom_in();
                break;
            case Button::Sighters:
                practise_sighter();
                break;
            case Button::CenterGroup:
                session_->center_shots();
                break;
            case Button::ReplayFirst:
                replay_first();
                break;
            case Button::ReplayBack:
                replay_back();
                break;
            case Button::ReplayForward:
                replay_forward();
                break;
            case Button::ReplayLive:
                replay_live();
                break;
            default:
                // Without a match part the call is skipped and the button is reported as not
                // available, just as when the match part does not know it.
                if (!match_part_ || !match_part_->on_button(button)) {
                    console::line("Button not available in this window");
                }
                break;
        }
    } catch (const std::exception& e) {
        tell_failure("Button action", e);
    }
}

// Writes the full error to the console and a shorter message to the window. A SerialError gets
// fixed words about the target, while other errors show their own text.
void general_match::tell_failure(const std::string& action, const std::exception& e) {
    console::line(action + " failed: " + e.what());
    // The pointer form of the cast gives null for other kinds of exception instead of throwing.
    const bool target = dynamic_cast<const SerialError*>(&e) != nullptr;
    const std::string words = target ? "The target did not answer: " + action + " not done"
                                     : action + " not done: " + e.what();
    // The failed action may have closed this window; the message then goes to the main window, if
    // there is one.
    if (!closed_) {
        set_status(words, "red");
    } else if (MainWindowView* main = context_.mainwindow.view) {
        main->main_window_message(words);
    }
    // An action can change the phase before it throws, so the change is journalled here too. In a
    // closed window this writes nothing.
    journal_phase();
}

void general_match::remove_shot_dialog() {
    // "The latest" is the shot that was latest when the question was asked: shots that arrive
    // while the dialog is open must not move it.
    const int latest = static_cast<int>(session_->all_shots.size());
    auto answer = context_.prompter.ask_text("Remove shot",
                                             "Which shot to remove \n Enter to remove latest", "");
    // No answer means the dialog was cancelled. An empty answer is different: it stands for the
    // latest shot.
    if (!answer) return;
    // Counted again after the dialog, since shots may have arrived. With 12 shots at the question
    // and a 13th during it, Enter removes shot 12, while a typed 13 is accepted.
    const int count = static_cast<int>(session_->all_shots.size());
    int n = latest;
    if (!answer->empty()) {
        // The whole answer must be a number. "7a" stops before its end and is refused, as are a
        // leading space, a plus sign and a number too large for an int. "-3" parses and is refused
        // by the range check below.
        const auto [end, error] =
            std::from_chars(answer->data(), answer->data() + answer->size(), n);
        if (error != std::errc() || end != answer->data() + answer->size()) {
            set_status_text("No shot " + *answer + " to remove");
            return;
        }
    }
    if (n < 1 || n > count) {
        // Only shots on the scoreboard can go; anything else leaves the record as it is.
        set_status_text(count == 0 ? "No shots to remove"
                                   : "No shot " + std::to_string(n) + " to remove");
        return;
    }
    // The removal comes first, because sighting_shot_removed() rebuilds the kept sighters from the
    // session's remaining shots.
    session_->remove_shot_data(n);
    sighting_shot_removed(context_.mainwindow.status.load());
}

void general_match::threshold_dialog() {
    auto value =
        context_.prompter.ask_integer("Change detection treshold", "New treshold (150-200)",
                                      session_->current_treshold, 150, 200);
    // A cancelled dialog gives no value and sends nothing to the target.
    if (value) {
        session_->set_target_treshold(*value);
    }
}

// Parks the status at RECONNECTING during the attempt and puts the earlier one back afterwards.
// RECONNECTING is not a journalled phase, so the journal sees no phase change from it.
void general_match::connect_new_target() {
    MainWindow& mw = context_.mainwindow;
    const AppStatus saved = mw.status.load();
    mw.status = AppStatus::RECONNECTING;  // the poll tick ends its chain
    // An exception leaves this value in place, so it is handled like a refused connection and the
    // status is still put back below.
    std::string result = "fail";
    try {
        result = context_.shell.connect_new_target();
    } catch (const std::exception& e) {
        console::line(std::string("New target connection failed: ") + e.what());
    }
    // The connection pauses for seconds; the user may have closed the window meanwhile, and
    // then the status that closing set stays.
    if (!closed_) {
        if (result == "success") {
            on_connection_restored();
            set_status_text("NEW target connect success");
        } else {
            set_status_text("NEW target connection NOT succeeded");
        }
        mw.status = saved;
    } else if (mw.status.load() == AppStatus::RECONNECTING) {
        // The window was closed but the status is still the temporary one set above, so it is
        // moved on to MAIN instead of staying at RECONNECTING.
        mw.status = AppStatus::MAIN;
    }
    // The poll chain ended at RECONNECTING, so it is started again whatever the result, also when
    // the window has been closed.
    context_.shell.schedule_tick();
}

}  // namespace halvik
