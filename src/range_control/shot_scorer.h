#pragma once
// Scores a shot that a station reported the way the station itself counts it: the face of the
// start list's discipline, integer or decimal scoring by its decimals word.

#include <map>
#include <memory>
#include <string>

#include "faces/target_face.h"

namespace halvik::range {

// The position on the wire is rounded to 0.1 mm, so the true one lies up to 0.05 mm away:
// a shot that close to the inner-ten line may fall on either side of it.
inline constexpr double kDoubtfulBand = 0.05;

struct ScoredShot {
    double counted = 0;     // as the station counts it: the integer part, or one decimal
    bool inner = false;     // an inner ten (counted only in integer scoring, as the station)
    bool doubtful = false;  // within kDoubtfulBand of the inner-ten line
};

class ShotScorer {
  public:
    // Throws std::invalid_argument for an identifier the catalogue does not know.
    ScoredShot score(const std::string& discipline, bool decimals, double decimal_score, double x,
                     double y);

  private:
    const TargetFace& face(const std::string& discipline);
    std::map<std::string, std::unique_ptr<TargetFace>> faces_;
};

}  // namespace halvik::range
