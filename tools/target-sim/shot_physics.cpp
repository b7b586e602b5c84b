/*
 * Turns a hole position into four 16-bit timer captures. The sensor reading becomes a temperature,
 * that becomes the speed of sound, and shot_captures() adds each microphone's travel time to the
 * timer's start. temperature_reading() inverts sensor_celsius().
 */
#include "shot_physics.h"

#include <algorithm>
#include <cmath>

namespace halvik::sim {

double sensor_celsius(std::uint16_t temp_reading, double cal_temp) {
    return kCalibrationCelsius + (temp_reading - cal_temp) * kSensorDegreesPerCount;
}

double sound_speed(const CalibrationRecord& true_cal, std::uint16_t temp_reading) {
    const double celsius = sensor_celsius(temp_reading, true_cal.cal_temp);
    return true_cal.v + kSoundSpeedPerDegree * (celsius - kCalibrationCelsius);
}

std::array<std::uint16_t, 4> shot_captures(const CalibrationRecord& true_cal, double x, double y,
                                           std::uint16_t temp_reading, double timer_rate,
                                           double timer_start) {
    const std::array<std::array<double, 2>, 4> mics = {{{true_cal.M1x, true_cal.M1y},
                                                        {true_cal.M2x, true_cal.M2y},
                                                        {true_cal.M3x, true_cal.M3y},
                                                        {true_cal.M4x, true_cal.M4y}}};
    const double v = sound_speed(true_cal, temp_reading);
    std::array<std::uint16_t, 4> captures{};
    for (std::size_t i = 0; i < mics.size(); ++i) {
        const double distance_m = std::hypot(x - mics[i][0], y - mics[i][1]) / 1000.0;
        // Rounding comes before wrapping: 65534.6 rounds to 65535 and wraps to 0, whereas rounding
        // last would yield 65535, a count the timer never shows.
        const double count = std::round(timer_start + distance_m / v * timer_rate);
        double wrapped = std::fmod(count, kTimerWrap);
        // fmod keeps the sign of its first argument, so a negative count needs one more wrap: -5
        // becomes 65530.
        if (wrapped < 0) {
            wrapped += kTimerWrap;
        }
        captures[i] = static_cast<std::uint16_t>(wrapped);
    }
    return captures;
}

std::uint16_t temperature_reading(const CalibrationRecord& true_cal, double celsius) {
    const double reading =
        true_cal.cal_temp + (celsius - kCalibrationCelsius) / kSensorDegreesPerCount;
    // Clamped before the cast, because converting an out-of-range double to uint16_t is undefined.
    return static_cast<std::uint16_t>(std::clamp(std::round(reading), 0.0, 65535.0));
}

}  // namespace halvik::sim
