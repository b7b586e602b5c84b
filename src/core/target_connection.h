#pragma once
// The station's connection to its target: the open port and its name, the connection state,
// what the firmware reported, the calibration in use, the link counters, and what the station
// last told the target so that it can be told again. One object owns all of it; the link
// procedures, the shot pipeline, the sessions and the windows ask it.
//
// Only target index 0 is polled; a further port (a second target) is reached by its index.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/models.h"
#include "core/serial_port.h"

namespace halvik {

class TargetConnection {
  public:
    // The open port of a target, or nullptr when there is none (or its handle was dropped).
    SerialPort* port(std::size_t index = 0) const;
    std::shared_ptr<SerialPort> shared_port(std::size_t index = 0) const;
    bool has_port() const { return port() != nullptr; }
    // Throws std::out_of_range when the index has no slot; the frame of a target that has a
    // slot is acknowledged on it.
    SerialPort& port_at(std::size_t index) const;
    // The port of target 0; throws SerialError when there is none.
    std::shared_ptr<SerialPort> required_port() const;
    // Slots, a dropped handle included.
    std::size_t port_count() const { return ser_.size(); }
    const std::vector<std::shared_ptr<SerialPort>>& ports() const { return ser_; }
    const std::string& port_name() const { return port_name_; }

    // The port of target 0, found or reopened under its name.
    void attach(std::shared_ptr<SerialPort> port, std::string name);
    // The same, under the name it has (a reopen, or a port handed over without one).
    void attach(std::shared_ptr<SerialPort> port);
    // A further target's port, at the next index.
    void add_port(std::shared_ptr<SerialPort> port);
    // Drops target 0's handle and keeps its slot and name: a reopen under the name follows.
    void detach();
    // Forgets one port; with none left nothing is connected.
    void forget(const std::shared_ptr<SerialPort>& port);
    // Forgets every port (the caller has closed them).
    void clear_ports() { ser_.clear(); }
    // Called whenever target 0's port reports arrived bytes, on every port attached from now
    // on and on the one attached now. Called on the user-interface thread.
    void notify_arrivals(std::function<void()> notice);

    // The working calibration of target 0: what was last read from the target, or what the
    // station has sent it since (a file, a fit, a temperature calibration).
    const CalibrationRecord& calibration() const { return cal_; }
    // Changes the working calibration only. Shots keep being located with the calibration of
    // the last read: an upload counts for them once the target has given it back.
    void set_calibration(const CalibrationRecord& cal) { cal_ = cal; }
    // A read from the target (or the defaults when the target keeps none): it becomes the
    // working calibration and the one every shot is located with, in one step.
    void use_calibration(const CalibrationRecord& cal);
    // A read has begun: no shot is located until it has given a calibration.
    void clear_pipeline_calibration() { cal_data_.clear(); }
    // The calibration a shot of the target is located with; throws std::out_of_range while no
    // read has given one.
    const CalibrationRecord& calibration_for(std::size_t index) const {
        return cal_data_.at(index);
    }
    // Per target index, the calibrations shots are located with (empty before a read).
    const std::vector<CalibrationRecord>& cal_data() const { return cal_data_; }

    bool connection_status = false;
    std::uint16_t fw_version = 0;
    double f = kDefaultTimerRate;  // capture-timer rate in Hz
    // The target model the firmware reported; shown on the main window when it is read, kept
    // for the record of the connection.
    std::string model_label;
    // The target number recorded with each shot, per target index. One target is polled, so it
    // stays [1]; kept so that a shot's number comes from the target that reported it.
    std::vector<int> target_numbers{1};

    // What the station last told the target, so that a target that lost power can be told
    // again: the light level (-1 none yet; the listener thread sets it too) and the detection
    // threshold (-1 none yet).
    std::atomic<int> target_light{-1};
    int target_threshold = -1;

    int received_shots_counter = 0;
    int good_shots_counter = 0;
    int connection_error_counter = 0;
    int connection_slip_counter = 0;
    int overflow_counter = 0;
    int abandoned_frame_counter = 0;  // whole frames the intake threw away unread
    // Frames acknowledged and thrown away while only the main window was shown; counted for
    // the record of the connection, nothing shows it.
    int main_window_shots = 0;

  private:
    std::vector<std::shared_ptr<SerialPort>> ser_;
    std::function<void()> arrival_notice_;
    std::string port_name_;
    CalibrationRecord cal_;
    std::vector<CalibrationRecord> cal_data_;
};

}  // namespace halvik
