#pragma once
// Inner workings of the intersection search, open to tests and to the batch solvers: a branch
// whose constants are computed once, the compact secant estimate and a step-by-step observer.

#include <cmath>
#include <functional>
#include <optional>

#include "location/geometry.h"
#include "location/search.h"

namespace halvik::search_detail {

// One hyperbola branch with everything that does not depend on the branch parameter computed
// once. point() gives exactly the bits that calc_point gives for the same foci and Sab.
class Branch {
  public:
    Branch(double Ax, double Ay, double Bx, double By, double Sab);

    CandidatePair point(double Sa) const {
        const double x = (2 * Sa * Sab_ - Sab_sq_) / four_a_;
        const double h = Sa * Sa - (frame_.a + x) * (frame_.a + x);
        if (h > 0) {
            const double y = std::sqrt(h);
            return {frame_.to_target(x, y), frame_.to_target(x, -y)};
        }
        const Point on_line = frame_.to_target(x, 0.0);
        return {on_line, on_line};
    }

    // Candidate 0 alone, as point(Sa)[0].
    Point first(double Sa) const { return point(Sa)[0]; }

    double start() const { return frame_.a + Sab_ / 2; }  // the branch's smallest parameter
    double focal_distance() const { return frame_.focal_distance; }

  private:
    HyperbolaFrame frame_;
    double four_a_, Sab_, Sab_sq_;
};

inline double squared_distance(const Point& p, const Point& q) {
    return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
}

inline double distance(const Point& p, const Point& q) {
    return std::sqrt(squared_distance(p, q));
}

// sqrt(a) < sqrt(b) and sqrt(a) <= sqrt(b) for squared distances, with the same answers but
// without the roots when a and b lie apart by more than a millionth of a millionth: two roots
// rounded from values that far apart cannot come out equal or the other way round. Close,
// equal, infinite or not-a-number values take the roots.
inline constexpr double kRootGap = 1 + 1e-12;

inline bool root_less(double a, double b) {
    if (a * kRootGap < b) return true;
    if (b * kRootGap < a) return false;
    return std::sqrt(a) < std::sqrt(b);
}

inline bool root_less_equal(double a, double b) {
    if (a * kRootGap < b) return true;
    if (b * kRootGap < a) return false;
    return std::sqrt(a) <= std::sqrt(b);
}

// lin_estimate without the strings: the same decisions, for the inner loop.
struct Estimate {
    bool first_up = false;   // first letter "p"
    bool second_up = false;  // second letter "p"
    int pairing = 0;
    bool closer_first = false;  // closer curve "P1"
    double x = 0;
    double y = 0;
};

Estimate estimate(const CandidatePair& P1, const CandidatePair& P1p, const CandidatePair& P1n,
                  const CandidatePair& P2, const CandidatePair& P2p, const CandidatePair& P2n);

// The closest of the four pairings of two candidate pairs (0: P1[0] with P2[0], 1: P1[1] with
// P2[0], 2: P1[0] with P2[1], 3: P1[1] with P2[1]; the earlier on a tie) and its distance, which
// is dist_points(P1, P2).
struct ClosestPairing {
    int pairing = 0;
    double distance = 0;
};
ClosestPairing closest_pairing(const CandidatePair& P1, const CandidatePair& P2);

// estimate() with the closest pairing of P1 and P2 already known, as the search knows it.
Estimate estimate(const ClosestPairing& closest, const CandidatePair& P1, const CandidatePair& P1p,
                  const CandidatePair& P1n, const CandidatePair& P2, const CandidatePair& P2p,
                  const CandidatePair& P2n);

struct Interval {
    double low = 0;
    double high = 0;
    double param = 0;
};

// What one iteration saw and did, for observers. `estimate` is empty on the iteration that left
// the loop because the error fell below the threshold.
struct Step {
    int iteration = 0;
    double diff = 0;
    double error = 0;
    Interval first_before, second_before;
    std::optional<LinEstimate> estimate;
    Interval first_after, second_after;
};
using Observer = std::function<void(const Step&)>;

// The search of cross_point over two prepared branches; the observer (if any) sees every step.
std::optional<Point> search(const Branch& first, const Branch& second, double treshold,
                            bool debug = false, const Observer& observer = {});

}  // namespace halvik::search_detail
