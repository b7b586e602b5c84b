#pragma once
// What a session reaches of its owning shooting window. The shooting window implements this
// together with ShootingWindowLink; tests use a recording fake.

#include <string>
#include <vector>

namespace halvik {

class Clock;
class MainWindow;
class Session;
class ShootingWindowLink;

class SessionParent {
  public:
    virtual ~SessionParent() = default;

    // Status, settings, serial ports, firmware version and discipline of the station.
    virtual MainWindow& mainwindow() = 0;
    // The window fields the acceptance pipeline shares: `sighters_practise`, `correction`,
    // `string_count`, `last_temp`, and `on_Shot`, `clearTarget`, the status line.
    virtual ShootingWindowLink& link() = 0;
    // The window's session (a reprint reaches the new window's session through this).
    virtual Session& session() = 0;
    virtual Clock& clock() = 0;

    // Whole seconds from `start_time` of every shown shot and miss, in order.
    virtual const std::vector<double>& timestamps() const = 0;
    // "%d-%s-%d" of day, three-letter English month and year.
    virtual std::string date() const = 0;
    virtual void set_start_time(double seconds) = 0;
    // Whole seconds from `start_time` now: the time a shot shown now gets in `timestamps`.
    virtual double shot_time() const { return 0; }

    // Labels the session sets after a removal.
    virtual void set_shot_counter_label(int shot_counter) = 0;
    virtual void set_total_label(const std::string& text) = 0;
    virtual void set_inner_tens_label(const std::string& text) = 0;
    // The big latest-score number; empty when no shot is left.
    virtual void set_latest_score_label(const std::string& text) = 0;
    virtual void redraw_score_board() = 0;
    virtual void shots_removed_warning() = 0;
    // The raised red label "CALIBRATING\n this takes several minutes" over the face.
    virtual void show_calibrating_label() = 0;

    // Closes this window and opens a new practice window with a new session (the reprint);
    // returns the new window. This window and its session must not be used afterwards.
    virtual SessionParent& reset() = 0;
    // The main window reopens its serial port (after a failed random-shot request).
    virtual void reopen_serial() = 0;
};

}  // namespace halvik
