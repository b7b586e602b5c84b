#pragma once
// The session's keys "c" and "C" start the self-calibration through this launcher.

#include <functional>
#include <memory>
#include <string>

#include "calibration/self_calibrate.h"
#include "session/session_services.h"

namespace halvik {

class FileOpener;
class Prompter;
class SessionParent;
struct TargetLink;

class SelfCalibrationLauncher final : public CalibrationLauncher {
  public:
    // The window whose session asked; by default the main window's open shooting window (the
    // shooting window is both the link and the session's parent).
    using WindowFinder = std::function<SessionParent*()>;

    // `target` null: the calibration is fitted but not uploaded.
    SelfCalibrationLauncher(MainWindow& mw, Prompter& prompter, TargetLink* target,
                            FileOpener& opener, WindowFinder current_window = {});

    // Runs the workflow. When a step fails, the open shooting window's status line says so in
    // red and CalibrationAbandoned propagates, so the caller does not report success.
    void self_calibrate(const std::string& mode) override;

    // The workflow of the last calibration that went through.
    std::unique_ptr<halvik::self_calibrate> autocal;

  private:
    MainWindow& mw_;
    Prompter& prompter_;
    TargetLink* target_;
    FileOpener& opener_;
    WindowFinder current_window_;
};

}  // namespace halvik
