#pragma once
// Shots with exactly known path differences at a given calibration.

#include <array>
#include <cmath>

#include "core/models.h"
#include "location/five_crossings.h"
#include "location/geometry.h"

namespace halvik::testing {

inline std::array<Point, 4> microphones(const CalibrationRecord& c) {
    return {Point{c.M1x, c.M1y}, Point{c.M2x, c.M2y}, Point{c.M3x, c.M3y}, Point{c.M4x, c.M4y}};
}

inline double dist(const Point& a, const Point& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The path differences (distance to Mi minus distance to Mj) of a shot at `shot`.
inline PathDifferences exact_differences(const CalibrationRecord& c, const Point& shot) {
    const auto m = microphones(c);
    auto s = [&](int i, int j) { return dist(shot, m[i]) - dist(shot, m[j]); };
    return {s(0, 1), s(0, 2), s(0, 3), s(1, 2), s(1, 3), s(2, 3)};
}

}  // namespace halvik::testing
