/*
 * Gathers the main window, prompter, target link, file opener and session window into one
 * SelfCalibrationIO and runs the calibration on it. The work happens inside the constructor of the
 * workflow object, so failure arrives as an exception.
 */
#include "calibration/calibration_launcher.h"

#include "core/console.h"
#include "core/views.h"
#include "session/session_parent.h"

namespace halvik {

SelfCalibrationLauncher::SelfCalibrationLauncher(MainWindow& mw, Prompter& prompter,
                                                 TargetLink* target, FileOpener& opener,
                                                 WindowFinder current_window)
    : mw_(mw),
      prompter_(prompter),
      target_(target),
      opener_(opener),
      current_window_(std::move(current_window)) {}

void SelfCalibrationLauncher::self_calibrate(const std::string& mode) {
    // Without a finder, the cast gives null when no shooting window is open.
    SessionParent* window =
        current_window_ ? current_window_() : dynamic_cast<SessionParent*>(mw_.practise_window);
    SelfCalibrationIO io(mw_);
    io.prompter = &prompter_;
    io.target = target_;
    io.window = window;
    io.opener = &opener_;
    try {
        // Assigned only once the constructor returns, so an abandoned run leaves the previous
        // result in place.
        autocal = std::make_unique<halvik::self_calibrate>(io, mode);
    } catch (const CalibrationAbandoned& e) {
        const std::string text = std::string("Calibration abandoned: ") + e.what();
        console::line(text);
        if (mw_.practise_window) mw_.practise_window->set_status(text, "red");
        throw;
    }
}

}  // namespace halvik
