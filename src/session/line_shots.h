#pragma once
// Line shots: a shot whose 95 % region crosses a scoring line of its face (a ring line in
// integer scoring, the next tenth in decimal scoring, the inner-ten line) could have scored
// otherwise. The score stays as it is; the other possible score is shown beside it.

#include <optional>
#include <string>

#include "core/views.h"
#include "faces/target_face.h"

namespace halvik {

// The score as the scoreboard counts it: "X" for an inner ten in integer scoring, the whole
// score in integer scoring, one decimal in decimal scoring.
std::string counted_text(const FaceScore& score, bool decimals);

// The other score that a point of the shot's 95 % region gets (the one furthest from the
// shot's own; an inner ten when only that differs), as counted_text writes it; none when the
// whole region scores alike or the covariance is unknown.
std::optional<std::string> other_possible_score(const TargetFace& face, double x, double y,
                                                const CovarianceRow& covariance, bool decimals);

}  // namespace halvik
