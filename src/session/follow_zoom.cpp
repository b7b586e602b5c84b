/*
 * Averages the shot positions to get the centre, then sizes a square around it from the group's
 * reach, the calibre and a fixed minimum.
 */
#include "session/follow_zoom.h"

#include <algorithm>
#include <cmath>

namespace halvik {
namespace {

constexpr double kMarginCalibres = 1.0;
constexpr double kMarginOfReach = 0.25;
constexpr double kMinHalfSideCalibres = 3.0;

}  // namespace

std::optional<FaceSquare> follow_square(const ShotList& shots, double calibre) {
    if (shots.empty()) return std::nullopt;
    FaceSquare square;
    for (const auto& shot : shots) {
        square.centre[0] += shot[0];
        square.centre[1] += shot[1];
    }
    square.centre[0] /= static_cast<double>(shots.size());
    square.centre[1] /= static_cast<double>(shots.size());
    // The farthest shot from the centre along either axis decides the side of the square.
    double reach = 0;
    for (const auto& shot : shots) {
        reach = std::max(
            {reach, std::fabs(shot[0] - square.centre[0]), std::fabs(shot[1] - square.centre[1])});
    }
    const double margin = kMarginCalibres * calibre + kMarginOfReach * reach;
    // With calibre 4.5 and reach 20 the margin is 9.5 and the half side 31.75. A single shot has
    // reach 0, giving 6.75, so the minimum of 13.5 applies.
    square.half_side = std::max(reach + calibre / 2 + margin, kMinHalfSideCalibres * calibre);
    return square;
}

}  // namespace halvik
