/*
 * Works from a shot position to the timer counts at which its sound reaches each microphone, and
 * packs such counts into wire bytes.
 */
#include "support/synthetic_frame.h"

#include <cmath>

namespace halvik::testing {

Bytes SyntheticFrame::bytes() const {
    Bytes out;
    // The reading goes last; a temp of 300 (0x012C) is sent as 2C 01.
    for (int value : {int{ICR1}, int{ICR3}, int{ICR4}, int{ICR5}, temp}) {
        out.push_back(static_cast<std::uint8_t>(value & 0xff));
        out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xff));
    }
    return out;
}

std::array<double, 4> microphone_distances(const CalibrationRecord& cal, double x, double y) {
    return {std::hypot(x - cal.M1x, y - cal.M1y), std::hypot(x - cal.M2x, y - cal.M2y),
            std::hypot(x - cal.M3x, y - cal.M3y), std::hypot(x - cal.M4x, y - cal.M4y)};
}

double true_sound_speed(const CalibrationRecord& cal, int temp) {
    // A reading 97 above cal_temp means 23 degrees warmer, which adds 13.938 m/s to the speed.
    const double degrees = (temp - cal.cal_temp) * 23.0 / 97.0;
    return cal.v + degrees * 0.606;
}

SyntheticFrame frame_for_shot(double x, double y, const CalibrationRecord& cal, double f, int temp,
                              double start, double sound_speed) {
    const double c = sound_speed > 0 ? sound_speed : true_sound_speed(cal, temp);
    const std::array<double, 4> d_mm = microphone_distances(cal, x, y);
    std::array<std::uint16_t, 4> t{};
    for (std::size_t i = 0; i < 4; ++i) {
        // With start 10000, 343 mm at 343 m/s and 1 MHz take 1000 counts, giving 11000.
        const double counts = start + d_mm[i] / 1000.0 / c * f;
        // The timer wraps at 65535 counts.
        t[i] = static_cast<std::uint16_t>(std::fmod(std::round(counts), 65535.0));
    }
    return {t[0], t[1], t[2], t[3], temp};
}

}  // namespace halvik::testing
