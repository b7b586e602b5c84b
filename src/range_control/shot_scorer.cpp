/*
 * Scores one shot by its discipline: the counted value comes from the station's decimal score, the
 * inner ten from the position on the target face.
 */
#include "range_control/shot_scorer.h"

#include <cmath>
#include <stdexcept>

#include "session/discipline_catalogue.h"
#include "session/score_rules.h"

namespace halvik::range {

const TargetFace& ShotScorer::face(const std::string& discipline) {
    auto& slot = faces_[discipline];
    // A face is made once per discipline. When the lookup throws, the slot stays empty and the
    // next call tries again.
    if (!slot) {
        const DisciplineEntry* entry = find_discipline(discipline);
        if (entry == nullptr) throw std::invalid_argument("unknown discipline " + discipline);
        slot = make_face(entry->face_class);
        if (!slot) throw std::invalid_argument("no face for " + discipline);
    }
    return *slot;
}

ScoredShot ShotScorer::score(const std::string& discipline, bool decimals, double decimal_score,
                             double x, double y) {
    ScoredShot result;
    // Without decimals the fraction is cut, not rounded: 10.9 counts as 10.
    result.counted = decimals ? round_one_decimal(decimal_score) : std::trunc(decimal_score);
    const TargetFace& target = face(discipline);
    // A miss repeats the position before it: only a hit can be an inner ten.
    if (decimal_score <= 0) return result;
    const double r = std::hypot(x, y);
    // Moves the shot along its own direction to the given radius: (3, 4) at radius 2.5 becomes
    // (1.5, 2). The centre has no direction and would divide by zero.
    const auto inner_at = [&](double radius) {
        if (r == 0) return target.return_score(radius, 0).inner;
        return target.return_score(x * radius / r, y * radius / r).inner;
    };
    const bool inside = inner_at(std::max(0.0, r - kDoubtfulBand));
    const bool outside = inner_at(r + kDoubtfulBand);
    // Doubtful means that a shift of kDoubtfulBand inwards or outwards changes the inner-ten
    // result.
    result.doubtful = inside != outside;
    result.inner = !decimals && target.return_score(x, y).inner;
    return result;
}

}  // namespace halvik::range
