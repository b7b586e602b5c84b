#pragma once
// The vocabulary every subsystem shares: application states, the pending-command slot values,
// a target's calibration record, the capture-timer rate and the temperature scale.

#include <array>
#include <cstdint>
#include <string_view>

namespace halvik {

// Application state. The string values go to the range master; remote-match states, and only
// they, begin with "ip".
enum class AppStatus {
    RECONNECTING,
    DIAGNOSE,
    LOAD_TIMER,
    MAIN,
    PRACTISE,
    MATCH_WAIT_SIGHTERS,
    MATCH_SIGHTERS,
    MATCH_WAIT_START,
    MATCH,
    MATCH_CHANGEOVER_SIGHTERS,
    MATCH_ENDED,
    MATCH_ENDED_STANDALONE,
    IP_MATCH_WAIT_SIGHTERS,
    IP_MATCH_SIGHTERS,
    IP_MATCH_WAIT_START,
    IP_MATCH,
    IP_MATCH_CHANGEOVER_SIGHTERS,
    IP_MATCH_PAUSE,
    IP_MATCH_ENDED,
    HALT,
};
inline constexpr int kAppStatusCount = 20;

std::string_view to_string(AppStatus status);
bool is_remote_match(AppStatus status);  // the value begins with "ip"

// Commands that wait in the single pending-command slot for the poll tick.
enum class ListenerCommand {
    NOTHING,
    ACK,
    RESET,
    DEFAULT,
    DEBUG,
    BLINK,
    HALT,
    CONTINUE,
    CONTINUE_CLOCK_RESET,
    PING_REQUEST,
    START_SIGHTERS,
    STOP_SIGHTERS,
    START_MATCH,
    CONTINUE_MATCH,
    STOP_MATCH,
    START_IP_MATCH,
    INIT,
};
std::string_view to_string(ListenerCommand command);

// The 14 calibration values of one target, always kept and passed in this order.
struct CalibrationRecord {
    double M1x = -100.12;
    double M1y = -114.79;
    double M2x = 100.12;
    double M2y = -115.21;
    double M3x = 100.12;
    double M3y = 114.79;
    double M4x = -100.12;
    double M4y = 115.21;
    double v = 344;  // m/s at the calibration temperature
    double vx_13 = 1.0;
    double vx_24 = 1.0;
    double offset_13 = 0;   // mm
    double offset_24 = 0;   // mm
    double cal_temp = 175;  // ADC counts that stand for 22 degrees C

    static constexpr int kCount = 14;
    std::array<double, kCount> values() const;
    static CalibrationRecord from_values(const std::array<double, kCount>& values);
    bool operator==(const CalibrationRecord&) const = default;
};

// Capture-timer rate at start; targets of firmware families 1 to 3 run at 2 MHz.
inline constexpr double kDefaultTimerRate = 16'000'000.0;
inline constexpr double kSlowTimerRate = 2'000'000.0;

// The target's temperature sensor: 82.0 counts at 0 C and 179.0 counts at 23 C.
inline constexpr double kDegreesPerCount = 23.0 / 97.0;
inline constexpr double kCalibrationTemperature = 22.0;  // C at cal_temp
inline double temperature_celsius(double reading, double cal_temp) {
    return kCalibrationTemperature + (reading - cal_temp) * kDegreesPerCount;
}

}  // namespace halvik
