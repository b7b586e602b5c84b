#pragma once
// The narrow interfaces through which the engine (the poll tick, the acceptance pipeline, the
// port search, the match phases) reaches the windows. The Qt windows implement them; tests use
// recording fakes.

#include <array>
#include <cstdint>
#include <limits>
#include <string>

namespace halvik {

// Label background colours by name, as the windows show them: "red", "green", "yellow", ...
using Colour = std::string;

// How well a shot's position is known: its covariance xx, yy, xy in mm^2 (NaN when unknown).
using CovarianceRow = std::array<double, 3>;
inline constexpr CovarianceRow kUnknownCovariance{std::numeric_limits<double>::quiet_NaN(),
                                                  std::numeric_limits<double>::quiet_NaN(),
                                                  std::numeric_limits<double>::quiet_NaN()};

// The main window's visible parts that other subsystems change.
class MainWindowView {
  public:
    virtual ~MainWindowView() = default;
    // The connection label `info_label` in the "TARGET STATUS" box.
    virtual void set_info_label(const std::string& text, const Colour& colour) = 0;
    // The model label `target_label`.
    virtual void set_target_label(const std::string& text) = 0;
    // `main_window_message`: the text into `bottom_label`, then a refresh of the display.
    virtual void main_window_message(const std::string& text) = 0;
    // `on_ack`: `server_status_label` shows "SERVER CONNECTED".
    virtual void on_ack() = 0;
    // A warning that stays in view until the next one (settings reset at start).
    virtual void show_warning(const std::string& text) = 0;
    // Why no target can be reached and how to fix it (empty: the advice no longer holds).
    virtual void show_serial_advice(const std::string& text) { (void)text; }
};

// What the acceptance pipeline and the poll tick reach of the open shooting window
// (`general_match`) and its session.
class ShootingWindowLink {
  public:
    virtual ~ShootingWindowLink() = default;

    // --- the session ---
    // Appends the captures to `raw`, temp to `temp_adc`, sets `current_temp` and
    // `latest_shot_port`.
    virtual void record_frame(const std::array<std::uint16_t, 4>& captures, int temp, int port) = 0;
    // Appends to the session's `target_numbers`.
    virtual void append_target_number(int number) = 0;
    virtual void add_shot(double x, double y) = 0;
    // The covariance of the position that the next add_shot brings (already scaled like it).
    // A shot added without one has an unknown covariance.
    virtual void note_shot_covariance(const CovarianceRow& covariance) { (void)covariance; }
    virtual void add_miss() = 0;

    // --- the window ---
    // Status label text and background; set_status_colour keeps the text.
    virtual void set_status(const std::string& text, const Colour& colour) = 0;
    virtual void set_status_text(const std::string& text) = 0;
    virtual void set_status_colour(const Colour& colour) = 0;
    virtual void late_shot() = 0;
    virtual void on_Miss() = 0;
    virtual void clearTarget() = 0;
    virtual void on_Shot() = 0;
    virtual void on_connection_lost() = 0;
    virtual void on_connection_restored() = 0;
    // Closes the window and returns the station to MAIN (the range master's reset).
    virtual void close() = 0;

    // Window fields the pipeline reads and writes.
    double last_temp = 0;                        // C of the latest frame
    double last_shot_accuracy = 0;               // self deviation in mm
    int string_count = 0;                        // shots in the current series
    std::array<double, 2> correction{0.0, 0.0};  // centring correction in mm
    bool sighters_practise = false;
};

}  // namespace halvik
