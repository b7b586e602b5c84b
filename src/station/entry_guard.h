#pragma once
// The entries from Qt (a key, a button, a dialog's callback): no failure of the action behind
// them may reach the event loop, where it would end the program. A failure is told once on
// the console and in the main window, which is shown again when no shooting window is open.

#include <exception>
#include <stdexcept>
#include <string>

namespace halvik {

class MainWindow;
class StationShell;

// What the failure looks like to a shooter: a target that did not answer, or the reason.
std::string failure_words(const std::string& action, const std::exception& e);

// The console line, the words in the main window, and a window on the screen.
void entry_failed(MainWindow& mw, StationShell& shell, const std::string& action,
                  const std::exception& e);

template <class Action>
void guarded_entry(MainWindow& mw, StationShell& shell, const std::string& action,
                   Action&& run) noexcept {
    try {
        run();
    } catch (const std::exception& e) {
        entry_failed(mw, shell, action, e);
    } catch (...) {
        entry_failed(mw, shell, action, std::runtime_error("unknown failure"));
    }
}

}  // namespace halvik
