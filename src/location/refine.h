#pragma once
// Newton refinement of a crossing of two hyperbola branches, and the geometry around it: the
// search stops within its tolerance of the crossing, a few Newton steps on the same two
// equations reach it to the last bits.

#include <array>
#include <optional>

#include "location/geometry.h"

namespace halvik {

// The branch of points p with |p - a| - |p - b| = s (mm).
struct BranchEquation {
    Point a;
    Point b;
    double s = 0;

    double residual(const Point& p) const;
    // Gradient of |p - a| - |p - b|: the difference of the unit vectors from the foci.
    std::array<double, 2> gradient(const Point& p) const;
};

struct Refinement {
    Point position;
    double residual = 0;  // largest |residual| of the two equations at position, mm
    int iterations = 0;
};

// Newton's method from `start`. No value when the steps do not settle within a few
// iterations, the two branches run parallel at the point, or the crossing found lies further
// from `start` than `max_move` mm (the search's point was not near this crossing).
std::optional<Refinement> refine_crossing(const BranchEquation& first, const BranchEquation& second,
                                          Point start, double max_move);

}  // namespace halvik
