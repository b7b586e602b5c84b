/*
 * Moves a start point onto the common crossing of two branch equations. Each round linearises both
 * at the current point and solves the 2x2 system for the step, until the step is negligible or the
 * attempt is given up.
 */
#include "location/refine.h"

#include <algorithm>
#include <cmath>

namespace halvik {
namespace {

constexpr int kMaxIterations = 8;
// A step this small (mm) is below the rounding of coordinates of 100 mm.
constexpr double kSettled = 1e-10;

double length(const Point& p, const Point& q) {
    return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
}

// Residual and gradient of one equation at p, its two distances taken once.
struct Linearised {
    double f = 0;
    double gx = 0;
    double gy = 0;
};

Linearised linearise(const BranchEquation& e, const Point& p) {
    const double da = length(p, e.a);
    const double db = length(p, e.b);
    // At a focus this divides zero by zero; the NaN reaches the determinant, and refine_crossing
    // gives up there.
    return {da - db - e.s, (p.x - e.a.x) / da - (p.x - e.b.x) / db,
            (p.y - e.a.y) / da - (p.y - e.b.y) / db};
}

}  // namespace

double BranchEquation::residual(const Point& p) const {
    return length(p, a) - length(p, b) - s;
}

std::array<double, 2> BranchEquation::gradient(const Point& p) const {
    const Linearised l = linearise(*this, p);
    return {l.gx, l.gy};
}

std::optional<Refinement> refine_crossing(const BranchEquation& first, const BranchEquation& second,
                                          Point start, double max_move) {
    Point p = start;
    for (int i = 1; i <= kMaxIterations; ++i) {
        const Linearised e1 = linearise(first, p);
        const Linearised e2 = linearise(second, p);
        const double det = e1.gx * e2.gy - e1.gy * e2.gx;
        if (!std::isfinite(det) || std::abs(det) < 1e-12) return std::nullopt;
        // Cramer's rule. With gradients (1, 0) and (0, 1) and residuals 0.3 and -0.2, the step is
        // (0.3, -0.2), and subtracting it cancels both.
        const double dx = (e1.f * e2.gy - e2.f * e1.gy) / det;
        const double dy = (e1.gx * e2.f - e2.gx * e1.f) / det;
        p = {p.x - dx, p.y - dy};
        // Measured from start, not from the previous point, so small steps cannot add up to a
        // distant crossing.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || length(p, start) > max_move) {
            return std::nullopt;
        }
        if (std::hypot(dx, dy) < kSettled) {
            // Evaluated afresh, because e1 and e2 belong to the point before this step.
            const double residual =
                std::max(std::abs(first.residual(p)), std::abs(second.residual(p)));
            return Refinement{p, residual, i};
        }
    }
    return std::nullopt;
}

}  // namespace halvik
