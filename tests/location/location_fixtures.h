#pragma once
// The microphones of a calibration as points; the exact path differences of a shot come from
// the shared shot model (support/synthetic_frame.h).

#include <array>
#include <cmath>

#include "core/models.h"
#include "location/five_crossings.h"
#include "location/geometry.h"
#include "support/synthetic_frame.h"

namespace halvik::testing {

inline std::array<Point, 4> microphones(const CalibrationRecord& c) {
    return {Point{c.M1x, c.M1y}, Point{c.M2x, c.M2y}, Point{c.M3x, c.M3y}, Point{c.M4x, c.M4y}};
}

inline double dist(const Point& a, const Point& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace halvik::testing
