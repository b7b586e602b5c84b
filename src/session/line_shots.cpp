#include "session/line_shots.h"

#include <cmath>
#include <tuple>

#include "location/uncertainty.h"
#include "session/score_rules.h"

namespace halvik {
namespace {

// Points on the region's edge; the rings are a few tenths of a millimetre apart at the
// smallest, far wider than the step between these points on a region of hundredths.
constexpr int kEdgePoints = 72;

// What the scoreboard would show, as a comparable pair.
std::pair<double, bool> counted(const FaceScore& s, bool decimals) {
    const double value = decimals ? round_one_decimal(s.score) : std::trunc(s.score);
    return {value, s.inner};
}

}  // namespace

std::string counted_text(const FaceScore& score, bool decimals) {
    if (!decimals && score.inner) return "X";
    const auto [value, inner] = counted(score, decimals);
    return counted_score_text(value, decimals);
}

std::optional<std::string> other_possible_score(const TargetFace& face, double x, double y,
                                                const CovarianceRow& covariance, bool decimals) {
    if (!std::isfinite(covariance[0]) || !std::isfinite(covariance[1]) ||
        !std::isfinite(covariance[2])) {
        return std::nullopt;
    }
    const PositionCovariance cov{covariance[0], covariance[1], covariance[2]};
    const auto own = counted(face.return_score(x, y), decimals);
    const auto e = cov.ellipse(kRadius95);
    std::optional<FaceScore> other;
    double other_gap = -1;
    auto consider = [&](double px, double py) {
        const FaceScore s = face.return_score(px, py);
        const auto c = counted(s, decimals);
        if (c == own) return;
        const double gap = std::abs(c.first - own.first);
        if (gap > other_gap) {
            other = s;
            other_gap = gap;
        }
    };
    for (int i = 0; i < kEdgePoints; ++i) {
        const double t = 2 * pi * i / kEdgePoints;
        const double u = e.major * std::cos(t), v = e.minor * std::sin(t);
        consider(x + u * std::cos(e.angle) - v * std::sin(e.angle),
                 y + u * std::sin(e.angle) + v * std::cos(e.angle));
    }
    // The best score of a region over the face's centre is at the centre, not on its edge.
    if (cov.mahalanobis(-x, -y) <= kRadius95) consider(0, 0);
    if (!other) return std::nullopt;
    return counted_text(*other, decimals);
}

}  // namespace halvik
