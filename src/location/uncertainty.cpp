#include "location/uncertainty.h"

#include <cmath>
#include <limits>

namespace halvik {
namespace {

// A count rounded to the nearest integer is off by a uniform amount in +-0.5: variance 1/12.
constexpr double kCountVariance = 1.0 / 12.0;

}  // namespace

PositionCovariance::Ellipse PositionCovariance::ellipse(double r) const {
    const double mean = (xx + yy) / 2;
    const double spread = std::sqrt((xx - yy) * (xx - yy) / 4 + xy * xy);
    const double large = std::max(mean + spread, 0.0);
    const double small = std::max(mean - spread, 0.0);
    return {r * std::sqrt(large), r * std::sqrt(small), 0.5 * std::atan2(2 * xy, xx - yy)};
}

double PositionCovariance::mahalanobis(double dx, double dy) const {
    const double det = xx * yy - xy * xy;
    if (!(det > 0)) return std::numeric_limits<double>::infinity();
    return std::sqrt((yy * dx * dx - 2 * xy * dx * dy + xx * dy * dy) / det);
}

std::optional<PositionCovariance> position_covariance(const UncertaintyInput& in, Point position) {
    // A small error dS of the two path differences moves the crossing by J^-1 dS, where the
    // rows of J are the branches' gradients; so the covariance is J^-1 S J^-T.
    const auto g1 = in.equations[0].gradient(position);
    const auto g2 = in.equations[1].gradient(position);
    const double det = g1[0] * g2[1] - g1[1] * g2[0];
    if (!std::isfinite(det) || std::abs(det) < 1e-9) return std::nullopt;
    // Inverse of J.
    const double a = g2[1] / det, b = -g1[1] / det;
    const double c = -g2[0] / det, d = g1[0] / det;

    // Each path difference is a difference of two captures: twice a count's variance. Two
    // equations that share a capture share its variance (with the sign of that capture).
    const double k1 = in.mm_per_count[0], k2 = in.mm_per_count[1];
    const double s11 = 2 * kCountVariance * k1 * k1;
    const double s22 = 2 * kCountVariance * k2 * k2;
    // S13 = t1 - t3 and S23 = t2 - t3 share -t3: positive covariance.
    const double s12 = in.shared_capture ? kCountVariance * k1 * k2 : 0.0;

    PositionCovariance cov;
    cov.xx = a * a * s11 + 2 * a * b * s12 + b * b * s22;
    cov.yy = c * c * s11 + 2 * c * d * s12 + d * d * s22;
    cov.xy = a * c * s11 + (a * d + b * c) * s12 + b * d * s22;
    // The locator may stop anywhere within its bound of the crossing, in any direction: a
    // uniform spread in a disc of that radius has variance bound^2 / 4 on each axis.
    const double locator = in.locator_bound * in.locator_bound / 4;
    cov.xx += locator;
    cov.yy += locator;
    return cov;
}

}  // namespace halvik
