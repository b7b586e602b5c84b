#pragma once
// The physics of a shot on the virtual target: the sound travels from the hole to each
// microphone at the speed of sound of the current temperature, and one free-running 16-bit
// timer, counting at the firmware family's rate and wrapping modulo 65535, captures the arrival
// at each microphone.

#include <array>
#include <cstdint>

#include "core/models.h"

namespace halvik::sim {

// The timer wraps after 65534 back to 0, as the station's wrap rule expects.
inline constexpr double kTimerWrap = 65535;
// Sound speed grows by 0.606 m/s per degree C above the calibration temperature of 22 C.
inline constexpr double kSoundSpeedPerDegree = 0.606;
// The target's temperature sensor: 82.0 counts at 0 C and 179.0 counts at 23 C, and its
// calibration's cal_temp counts stand for 22 C.
inline constexpr double kSensorDegreesPerCount = 23.0 / 97.0;
inline constexpr double kCalibrationCelsius = 22.0;

// The temperature in C that a sensor reading stands for.
double sensor_celsius(std::uint16_t temp_reading, double cal_temp);

// Speed of sound in m/s at a temperature reading, for the target's true calibration.
double sound_speed(const CalibrationRecord& true_cal, std::uint16_t temp_reading);

// The four captures (microphones 1 to 4) of a shot at (x, y) mm, the timer standing at
// timer_start counts when the bullet passed the face. Each capture is rounded to the nearest
// count.
std::array<std::uint16_t, 4> shot_captures(const CalibrationRecord& true_cal, double x, double y,
                                           std::uint16_t temp_reading, double timer_rate,
                                           double timer_start);

// The temperature reading (ADC counts) that stands for a temperature in C.
std::uint16_t temperature_reading(const CalibrationRecord& true_cal, double celsius);

}  // namespace halvik::sim
