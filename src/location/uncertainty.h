#pragma once
// How well a located shot is known: a position covariance from the geometry at the shot (the
// gradients of the two path differences that fix it), the timer's quantisation (each capture
// is rounded to a count: uniform noise of one count's width) and the locator's own bound.

#include <array>
#include <optional>

#include "location/geometry.h"
#include "location/refine.h"

namespace halvik {

// Covariance of a position in mm^2.
struct PositionCovariance {
    double xx = 0;
    double yy = 0;
    double xy = 0;

    // The ellipse's semi-axes for a Mahalanobis radius r (mm), larger first, and the larger
    // axis' angle from the x axis (radians).
    struct Ellipse {
        double major = 0;
        double minor = 0;
        double angle = 0;
    };
    Ellipse ellipse(double r) const;
    // Mahalanobis distance of an offset from the position; infinite for a singular covariance.
    double mahalanobis(double dx, double dy) const;
};

// The radii of the regions holding 68 % and 95 % of a two-dimensional normal distribution.
inline constexpr double kRadius68 = 1.515;
inline constexpr double kRadius95 = 2.448;

struct UncertaintyInput {
    std::array<BranchEquation, 2> equations;  // the main crossing's two branches
    // mm of path difference per count for each equation (sound path per count times the
    // calibration's factor).
    std::array<double, 2> mm_per_count{};
    // Whether the two equations share a capture (the supersonic M1-M3 with M2-M3), which
    // correlates their noise.
    bool shared_capture = false;
    double locator_bound = 0;  // mm: the search's tolerance or the refinement's residual
};

// The covariance at `position`; no value where the branches meet too flat to fix a point.
std::optional<PositionCovariance> position_covariance(const UncertaintyInput& in, Point position);

}  // namespace halvik
