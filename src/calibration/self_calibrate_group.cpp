// Rebuilding the measured group from its hole distances, and centring a group.

#include <cmath>
#include <cstdio>

#include "calibration/self_calibrate.h"
#include "core/console.h"
#include "reports/group_stats.h"

namespace halvik {

// Reads only the first three rows above the diagonal. Shots 1 to 3 fix the axes and each later
// shot is placed from its distances to them, so the distance between shots 4 and 5 has no effect.
std::optional<std::vector<Point>> self_calibrate::calc_group(const DistanceMatrix& d) {
    const std::size_t n = d.size();
    for (const auto& row : d) {
        if (row.size() != n) {
            console::line("Input not symmetrical");
            return std::nullopt;
        }
    }
    if (n < 3) {
        console::line("Too few shots");
        return std::nullopt;
    }
    const double d01 = d[0][1];
    if (!(d01 > 0)) {
        throw CalibrationInputError("shots 1 and 2 are measured at the same place");
    }
    // The x at which the circles around shots 1 and 2 cross. With d01 = 4, d[0][2] = 3 and d[1][2]
    // = 5 it is (9 - 25 + 16) / 8 = 0, which puts shot 3 at (0, 3).
    const auto x_of = [&](std::size_t k) {
        return (d[0][k] * d[0][k] - d[1][k] * d[1][k] + d01 * d01) / (2 * d01);
    };
    std::vector<Point> group{{0, 0}, {d01, 0}};

    const double x2 = x_of(2);
    double under_root = d[0][2] * d[0][2] - x2 * x2;
    // Three holes in a line give zero; rounding may take it just below.
    if (under_root < 0 && under_root > -1e-9 * d[0][2] * d[0][2]) under_root = 0;
    if (under_root < 0) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "the distances of shots 1, 2 and 3 (%.1f, %.1f, %.1f mm) do not form a "
                      "triangle",
                      d01, d[0][2], d[1][2]);
        console::line(text);
        throw CalibrationInputError(text);
    }
    group.push_back({x2, std::sqrt(under_root)});

    const Point s2 = group[2];
    for (std::size_t k = 3; k < n; ++k) {
        const double x = x_of(k);
        // Measuring errors can make x longer than d[0][k]; abs keeps the root real, so the shot is
        // still placed.
        const double y = std::sqrt(std::abs(d[0][k] * d[0][k] - x * x));
        // Both signs of y fit shots 1 and 2, so the distance to shot 3 decides.
        const double above = std::abs(std::hypot(x - s2.x, y - s2.y) - d[2][k]);
        const double below = std::abs(std::hypot(x - s2.x, -y - s2.y) - d[2][k]);
        group.push_back({x, above < below ? y : -y});
    }
    return group;
}

ShotList& self_calibrate::center_shots(ShotList& positions) {
    // Without the qualifier this would call itself.
    return halvik::center_shots(positions);
}

std::vector<double> self_calibrate::calc_dists(ShotList& positions) {
    return halvik::calc_dists(halvik::center_shots(positions));
}

}  // namespace halvik
