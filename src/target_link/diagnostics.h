#pragma once
// The diagnostics window's logic: the target in diagnostic mode, which microphones have
// responded, its temperature, and calibrating the temperature reading against a known room
// temperature. The poll tick refreshes it while the station is in DIAGNOSE.

#include <array>
#include <optional>
#include <string>

#include "core/prompter.h"
#include "target_link/target_link.h"
#include "target_link/tick_hooks.h"

namespace halvik {

// The labels the diagnostics window shows.
class DiagnosticsView {
  public:
    virtual ~DiagnosticsView() = default;
    // Microphone 1..4 has responded: "MIC n ON" on green.
    virtual void set_mic_on(int microphone) = 0;
    virtual void set_temperature_text(const std::string& text) = 0;
    // The link's counters: connection losses, emptied buffers, frames thrown away unread.
    virtual void set_counters_text(const std::string& text) = 0;
};

// "Temperature:%.2f" of the reading against cal_temp.
std::string temperature_text(double reading, double cal_temp);
// "Connection errors: 1   Overflows: 2   Abandoned frames: 3".
std::string counters_text(const MainWindow& mw);
// Counts between the true temperature and 22 C, rounded halves to even.
int temperature_counts(double true_temperature);

inline constexpr const char* kResetWarning =
    "Please wait 8 seconds for target to reset. Target lights will blink \n Works only on FW "
    "never than 17022018";

class Diagnostics : public DiagnosticsRefresh {
  public:
    Diagnostics(TargetLink& link, DiagnosticsView& view) : link_(link), view_(view) {}

    // Sends "d" to the port at index 0; without a port nothing is sent. Shows the counters.
    void open();
    // Shows the counters again, empties the input, waits 1 s and shows the latest of the records
    // that arrived; when no whole record arrived, or a shot frame came among them, the display
    // stays as it was.
    void refresh() override;
    // "CALIBRATE TEMP": asks for the true temperature and uploads the new cal_temp without
    // reading it back. Nothing happens before the first reading or on cancel; returns whether
    // the calibration changed.
    bool cal_temp(Prompter& prompter);
    // Closing: the reset warning, status MAIN, and the reset command "f".
    void close(Prompter& prompter);

    std::optional<int> current_temp_reading;
    std::array<bool, 4> mic_on{false, false, false, false};

  private:
    TargetLink& link_;
    DiagnosticsView& view_;
};

}  // namespace halvik
