#pragma once
// Frames of a shot group as a target with a known calibration would capture them.

#include <cmath>
#include <vector>

#include "calibration/batch_solve.h"
#include "core/models.h"

namespace halvik::testing {

// Captures (counts of M1..M4) of shots at `shots` heard by microphones at `truth`'s positions
// with sound speed truth.v, each arrival rounded to a whole count.
inline CaptureRows synthetic_captures(const CalibrationRecord& truth,
                                      const std::vector<Point>& shots, double f) {
    const Point m[4] = {{truth.M1x, truth.M1y},
                        {truth.M2x, truth.M2y},
                        {truth.M3x, truth.M3y},
                        {truth.M4x, truth.M4y}};
    CaptureRows rows;
    for (const auto& p : shots) {
        std::array<int, 4> row{};
        for (int i = 0; i < 4; ++i) {
            const double seconds = std::hypot(p.x - m[i].x, p.y - m[i].y) / 1000 / truth.v;
            row[i] = 1000 + static_cast<int>(std::lround(seconds * f));
        }
        rows.push_back(row);
    }
    return rows;
}

// A group without symmetry, a few centimetres across.
inline std::vector<Point> sample_group() {
    return {{-12, 8}, {15, 21}, {4, -17}, {-20, -5}, {9, 3}};
}

}  // namespace halvik::testing
