/*
 * Installs a callback that picks the window each time it runs, through a reference to mw, which
 * cannot move.
 */
#include "core/main_window.h"

namespace halvik {

void tell_write_failures_in_view(MainWindow& mw) {
    mw.write_failures.set_show([&mw](const std::string& text) {
        if (mw.practise_window != nullptr) {
            mw.practise_window->set_status(text, "red");
        } else if (mw.view != nullptr) {
            mw.view->main_window_message(text);
        }
    });
}

}  // namespace halvik
