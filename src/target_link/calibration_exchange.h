#pragma once
// Reading and writing a target's calibration and firmware version. The working calibration and
// the one shots are located with are the target connection's; every read makes the one read the
// calibration in use.

#include <stdexcept>
#include <string>

#include "core/prompter.h"
#include "target_link/target_link.h"

namespace halvik {

// The 28 calibration bytes did not arrive in time.
class CalibrationTimeout : public SerialError {
  public:
    using SerialError::SerialError;
};

// How long the calibration read waits for its 28 bytes after the first 2 s: 20 checks 0.5 s
// apart, 10 s more.
inline constexpr int kCalibrationChecks = 20;
// How often a failed calibration read restarts the connection procedure before giving up.
inline constexpr int kCalibrationRetries = 2;

// Reads the version: fw_version, the timer rate and the model label.
void get_fw_version(TargetLink& link);

// Reads, adjusts, checks (with fallback) and saves the calibration. A failed read restarts the
// connection procedure (a bounded number of times, then the error propagates).
void get_cal(TargetLink& link);

// Replaces what the firmware does not keep (sound speed and offsets below version 6, the
// scale factors always).
void restore_default_cal_except_temp(CalibrationRecord& cal, std::uint16_t fw_version);
void restore_to_default_cal(MainWindow& mw);

// Uploads the working calibration to the target's port; throws SerialError without a port and
// CalibrationRangeError for a value the upload cannot carry.
void send_cal(TargetLink& link);

// The plausibility check; on the first implausible value it runs the fallback and returns
// false. True when the calibration passed (or the check does not apply).
bool calibration_sanity_check(TargetLink& link);
// The name of the first implausible value, or empty when all are plausible.
std::string first_implausible_value(const CalibrationRecord& cal);

// The fallback: "lastcal.cal", else the defaults, uploaded and read back.
void load_last_cal(TargetLink& link);

// Writes the working calibration to "lastcal.cal".
void autosave_cal(TargetLink& link);

// "UPDATE CALIBRATION": asks, lets the user choose a file, uploads it and reads it back.
// Returns true when the new calibration was uploaded and read.
bool load_calibration_from_file(TargetLink& link, Prompter& prompter);

}  // namespace halvik
