/*
 * Reports a failed action on the console, then in the main window, bringing the station back to
 * that window if no shooting window remains.
 */
#include "station/entry_guard.h"

#include "core/console.h"
#include "core/main_window.h"
#include "core/serial_port.h"
#include "session/station_shell.h"

namespace halvik {

std::string failure_words(const std::string& action, const std::exception& e) {
    // A serial failure gets fixed words; its technical text goes only to the console.
    if (dynamic_cast<const SerialError*>(&e) != nullptr) {
        return "The target did not answer: " + action + " not done";
    }
    return action + " not done: " + e.what();
}

void entry_failed(MainWindow& mw, StationShell& shell, const std::string& action,
                  const std::exception& e) {
    console::line(action + " failed: " + e.what());
    // The caller is noexcept, so an exception escaping from the display calls would end the
    // program.
    try {
        // A half-opened window has gone: the station is back at its main window.
        if (mw.practise_window == nullptr && mw.status != AppStatus::DIAGNOSE) {
            mw.status = AppStatus::MAIN;
            shell.show_main_window();
        }
        if (mw.view != nullptr) mw.view->main_window_message(failure_words(action, e));
    } catch (const std::exception& again) {
        console::line(std::string("Showing the failure failed: ") + again.what());
    }
}

}  // namespace halvik
