// The key handler and the buttons of the shooting window, and the new-target connection.

#include <charconv>
#include <stdexcept>

#include "core/console.h"
#include "core/main_window.h"
#include "core/prompter.h"
#include "session/general_match.h"

namespace halvik {
namespace {

constexpr const char* kKeyHelp =
    " b:Clear target \nr:random shot (debug mode only) \n d:debug mode on \n s:save shot data \n"
    " f: feed paper \n n: new target \n T:change detection treshold \n <SPACE> say last score \n"
    " l:light on/off";

const char* bool_text(bool value) {
    return value ? "True" : "False";
}

}  // namespace

void general_match::on_key(const std::string& key) {
    if (closed_) return;
    BusyScope busy(*this);
    MainWindow& mw = context_.mainwindow;
    Settings_data& settings = mw.settings;
    const bool factory = settings.factory_mode;
    try {
        if (key == "h") {
            context_.prompter.info("Key shortcuts:", kKeyHelp);
        } else if (key == "r") {
            if (debug()) {
                session_->random_shot();
            } else {
                set_status_text("Random shot only works in debug mode");
            }
        } else if (key == "1") {
            if (factory) {
                context_.shell.reopen_serial();
            } else {
                console::line("can only be used in factory mode");
            }
        } else if (key == "2") {
            if (factory) {
                remove_shooter_message();
            } else {
                console::line("can only be used in factory mode");
            }
        } else if (key == "a") {
            settings.clear_on_new_string = !settings.clear_on_new_string;
            set_status_text(std::string("Clear target on new string set to ") +
                            bool_text(settings.clear_on_new_string));
        } else if (key == "D") {
            if (!confirm_reset()) return;
            settings.debug = !settings.debug;
            set_status_text(settings.debug ? "DEBUG ON" : "DEBUG OFF");
            reset();
        } else if (key == "p") {
            session_->print_shots();
        } else if (key == "X") {
            remove_shot_dialog();
        } else if (key == "f") {
            session_->move_paper_manual();
        } else if (key == "s") {
            session_->save_all();
        } else if (key == "c" || key == "C") {
            if (factory) {
                // The calibration reopens the shooting window: nothing here is used afterwards.
                session_->self_cal(key == "c" ? "all" : "v");
            } else {
                console::line("Calibration can be done only in factory version");
            }
        } else if (key == "n") {
            set_status_text("Trying to connect new target");
            connect_new_target();
        } else if (key == "T") {
            treshold_dialog();
        } else if (key == "space" && clock_paused()) {
            continue_clock();  // a resumed match goes on once the shooter is ready
        } else if (key == "space") {
            if (settings.timer && match_part_) {
                match_part_->start_load_timer();
            }
            if (settings.voice && mw.target.fw_version < 1000) {
                session_->say_last_score();
            }
        } else if (key == "l") {
            session_->toggle_light();
        } else if (key == "L") {
            context_.prompter.info("Line shots", session_->line_shot_list());
        } else if (key == "b") {
            clearTarget();
        }
    } catch (const std::exception& e) {
        // Key actions never take the window down; a failed target write only reaches here.
        tell_failure("Key " + key, e);
    }
    journal_phase();
}

void general_match::on_button(Button button) {
    if (closed_) return;
    BusyScope busy(*this);
    try {
        switch (button) {
            case Button::Quit:
                on_closing();
                break;
            case Button::Reset:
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
            default:
                if (!match_part_ || !match_part_->on_button(button)) {
                    console::line("Button not available in this window");
                }
                break;
        }
    } catch (const std::exception& e) {
        tell_failure("Button action", e);
    }
}

void general_match::tell_failure(const std::string& action, const std::exception& e) {
    console::line(action + " failed: " + e.what());
    const bool target = dynamic_cast<const SerialError*>(&e) != nullptr;
    const std::string words = target ? "The target did not answer: " + action + " not done"
                                     : action + " not done: " + e.what();
    if (!closed_) {
        set_status(words, "red");
    } else if (MainWindowView* main = context_.mainwindow.view) {
        main->main_window_message(words);
    }
    journal_phase();
}

void general_match::remove_shot_dialog() {
    // "The latest" is the shot that was latest when the question was asked: shots that arrive
    // while the dialog is open must not move it.
    const int latest = static_cast<int>(session_->all_shots.size());
    auto answer = context_.prompter.ask_text("Remove shot",
                                             "Which shot to remove \n Enter to remove latest", "");
    if (!answer) return;
    const int count = static_cast<int>(session_->all_shots.size());
    int n = latest;
    if (!answer->empty()) {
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
    session_->remove_shot_data(n);
}

void general_match::treshold_dialog() {
    auto value =
        context_.prompter.ask_integer("Change detection treshold", "New treshold (150-200)",
                                      session_->current_treshold, 150, 200);
    if (value) {
        session_->set_target_treshold(*value);
    }
}

void general_match::connect_new_target() {
    MainWindow& mw = context_.mainwindow;
    const AppStatus saved = mw.status.load();
    mw.status = AppStatus::RECONNECTING;  // the poll tick ends its chain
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
        mw.status = AppStatus::MAIN;
    }
    context_.shell.schedule_tick();
}

}  // namespace halvik
