/*
 * Turns a shot position into timer counts: the distance to each microphone, divided by the speed
 * of sound and multiplied by the timer rate, is added to the start count, and bytes() lays the
 * result out for the wire.
 */
#include "support/synthetic_frame.h"

#include <cmath>

namespace halvik::testing {

Bytes SyntheticFrame::bytes() const {
    Bytes out;
    // The braces widen the captures to int, because the list needs one element type and temp is
    // already int.
    for (int value : {int{ICR1}, int{ICR3}, int{ICR4}, int{ICR5}, temp}) {
        out.push_back(static_cast<std::uint8_t>(value & 0xff));
        out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xff));
    }
    return out;
}

double true_sound_speed(const CalibrationRecord& cal, int temp) {
    // A reading 97 above cal_temp counts as 23 degrees, which adds 13.938 m/s to cal.v.
    const double degrees = (temp - cal.cal_temp) * 23.0 / 97.0;
    return cal.v + degrees * 0.606;
}

SyntheticFrame frame_for_shot(double x, double y, const CalibrationRecord& cal, double f, int temp,
                              double start, double sound_speed) {
    const double c = sound_speed > 0 ? sound_speed : true_sound_speed(cal, temp);
    const std::array<std::array<double, 2>, 4> mics{
        {{cal.M1x, cal.M1y}, {cal.M2x, cal.M2y}, {cal.M3x, cal.M3y}, {cal.M4x, cal.M4y}}};
    std::array<std::uint16_t, 4> t{};
    for (std::size_t i = 0; i < 4; ++i) {
        const double d_mm = std::hypot(x - mics[i][0], y - mics[i][1]);
        // For example, 340 mm at 340 m/s takes 1 ms, which at 16 MHz adds 16000 counts to start.
        const double counts = start + d_mm / 1000.0 / c * f;
        // The timer wraps at 65535 counts.
        t[i] = static_cast<std::uint16_t>(std::fmod(std::round(counts), 65535.0));
    }
    return {t[0], t[1], t[2], t[3], temp};
}

}  // namespace halvik::testing
