#pragma once
// Shot frames built from true geometry: the captures a target would report for a shot at a
// known position, worked out from the microphone positions and the speed of sound. Tests locate
// them and compare with the position they started from.

#include <array>
#include <cstdint>

#include "core/models.h"
#include "core/serial_port.h"
#include "location/five_crossings.h"
#include "location/geometry.h"

namespace halvik::testing {

struct SyntheticFrame {
    std::uint16_t ICR1 = 0, ICR3 = 0, ICR4 = 0, ICR5 = 0;
    int temp = 0;
    std::array<std::uint16_t, 4> captures() const { return {ICR1, ICR3, ICR4, ICR5}; }
    // The ten bytes on the wire, low byte first.
    Bytes bytes() const;
};

// The distances in mm from a shot at (x, y) mm to microphones 1 to 4.
std::array<double, 4> microphone_distances(const CalibrationRecord& cal, double x, double y);

// The exact path differences (distance to Mi minus distance to Mj) of a shot at `shot`.
inline PathDifferences exact_differences(const CalibrationRecord& cal, const Point& shot) {
    const auto d = microphone_distances(cal, shot.x, shot.y);
    return {d[0] - d[1], d[0] - d[2], d[0] - d[3], d[1] - d[2], d[1] - d[3], d[2] - d[3]};
}

// The speed of sound at a reading, from the sensor scale (0.606 m/s per degree C).
double true_sound_speed(const CalibrationRecord& cal, int temp);

// Captures for a shot at (x, y) mm with the target's timer at f Hz, the timer standing at
// `start` counts when the sound reaches the nearest point of the face. The calibration's
// offsets and scale factors are assumed neutral; `sound_speed` overrides the speed of sound.
SyntheticFrame frame_for_shot(double x, double y, const CalibrationRecord& cal, double f, int temp,
                              double start = 10000, double sound_speed = 0);

}  // namespace halvik::testing
