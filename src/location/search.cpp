#include "location/search.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/console.h"
#include "location/search_detail.h"

namespace halvik {
namespace search_detail {

Branch::Branch(double Ax, double Ay, double Bx, double By, double Sab)
    : frame_(Ax, Ay, Bx, By), four_a_(4 * frame_.a), Sab_(Sab), Sab_sq_(Sab * Sab) {}

ClosestPairing closest_pairing(const CandidatePair& P1, const CandidatePair& P2) {
    const double q[4] = {squared_distance(P1[0], P2[0]), squared_distance(P1[1], P2[0]),
                         squared_distance(P1[0], P2[1]), squared_distance(P1[1], P2[1])};
    int pairing = 0;
    for (int i = 1; i < 4; ++i) {
        if (root_less(q[i], q[pairing])) {
            pairing = i;
        }
    }
    return {pairing, std::sqrt(q[pairing])};
}

Estimate estimate(const CandidatePair& P1, const CandidatePair& P1p, const CandidatePair& P1n,
                  const CandidatePair& P2, const CandidatePair& P2p, const CandidatePair& P2n) {
    return estimate(closest_pairing(P1, P2), P1, P1p, P1n, P2, P2p, P2n);
}

Estimate estimate(const ClosestPairing& closest, const CandidatePair& P1, const CandidatePair& P1p,
                  const CandidatePair& P1n, const CandidatePair& P2, const CandidatePair& P2p,
                  const CandidatePair& P2n) {
    // Which candidates to follow: the closest of the four pairings.
    const int pairing = closest.pairing;
    int c1 = pairing % 2;
    int c2 = pairing / 2;

    // The crossing of the two secants through the probe points.
    Point S1p = P1p[c1];
    Point S1n = P1n[c1];
    Point S2p = P2p[c2];
    Point S2n = P2n[c2];
    const double k1 = (S1n.y - S1p.y) / (S1n.x - S1p.x);
    const double k2 = (S2n.y - S2p.y) / (S2n.x - S2p.x);
    const double x = (k1 * S1p.x - S1p.y - k2 * S2p.x + S2p.y) / (k1 - k2);
    const double y = (x - S1p.x) * k1 + S1p.y;
    const Point e{x, y};

    // Follow again the candidates nearest to the estimate. A non-finite estimate makes every
    // comparison false. Distances are compared as their squares, with the roots' answers.
    c1 = root_less_equal(squared_distance(P1[0], e), squared_distance(P1[1], e)) ? 0 : 1;
    c2 = root_less_equal(squared_distance(P2[0], e), squared_distance(P2[1], e)) ? 0 : 1;
    S1p = P1p[c1];
    S1n = P1n[c1];
    S2p = P2p[c2];
    S2n = P2n[c2];

    const double q1p = squared_distance(S1p, e);
    const double q1n = squared_distance(S1n, e);
    const double q2p = squared_distance(S2p, e);
    const double q2n = squared_distance(S2n, e);
    const bool first_up = root_less(q1p, q1n);
    const bool second_up = root_less(q2p, q2n);
    const double near1 = first_up ? q1p : q1n;
    const double near2 = second_up ? q2p : q2n;

    Estimate result;
    result.first_up = first_up;
    result.second_up = second_up;
    result.pairing = pairing;
    result.closer_first = root_less(near1, near2);
    result.x = x;
    result.y = y;
    return result;
}

namespace {

// The braces build a string of these two characters; parentheses would take them as a count and a
// fill character.
LinEstimate to_public(const Estimate& e) {
    LinEstimate result;
    result.direction = std::string{e.first_up ? 'p' : 'n', e.second_up ? 'p' : 'n'};
    result.pairing = e.pairing;
    result.closer_curve = e.closer_first ? "P1" : "P2";
    result.x = e.x;
    result.y = e.y;
    return result;
}

// Halves the interval towards the estimate: "p" keeps the upper half, "n" the lower.
void halve(Interval& interval, bool up) {
    // From low 100, high 500 and param 300, up gives 300 to 500 with param 400, and down gives 100
    // to 300 with param 200.
    if (up) {
        interval.low = interval.param;
    } else {
        interval.high = interval.param;
    }
    interval.param = (interval.low + interval.high) / 2;
}

// Candidate 0 at one limit of an interval, recomputed only when that limit moves (a limit
// changes at most once per iteration, the two points are needed every iteration).
class LimitPoint {
  public:
    const Point& at(const Branch& branch, double param) {
        if (!(param == param_)) {
            param_ = param;
            point_ = branch.first(param);
        }
        return point_;
    }

  private:
    // NaN equals nothing, so the first call computes the point. The branch is not part of the
    // comparison, so one object must stay with one branch.
    double param_ = std::numeric_limits<double>::quiet_NaN();
    Point point_;
};

// How far candidate 0 moves between the limits of an interval, measured again only when a limit
// moved (an iteration halves one interval, the other keeps its limits).
class LimitSpan {
  public:
    double of(const Branch& branch, const Interval& interval) {
        if (!(interval.low == low_ && interval.high == high_)) {
            low_ = interval.low;
            high_ = interval.high;
            span_ = distance(high_point_.at(branch, high_), low_point_.at(branch, low_));
        }
        return span_;
    }

  private:
    LimitPoint high_point_, low_point_;
    double low_ = std::numeric_limits<double>::quiet_NaN();
    double high_ = std::numeric_limits<double>::quiet_NaN();
    double span_ = 0;
};

// Counting starts at 1, which allows at most 99 rounds.
constexpr int kIterationCap = 100;  // the loop runs while the counter is below this
constexpr double kFirstProbeStep = 100.0;
// Keeps the two probes apart so that their secant still has a slope. 100 halved 27 times is about
// 0.00000075, so this floor applies from round 28 on.
constexpr double kSmallestProbeStep = 0.000001;
constexpr double kWidening = 5;

}  // namespace

std::optional<Point> search(const Branch& first, const Branch& second, double treshold, bool debug,
                            const Observer& observer) {
    double diff = kFirstProbeStep;
    Interval b1{first.start(), 5 * first.focal_distance(), 0};
    b1.param = (b1.low + b1.high) / 2;
    Interval b2{second.start(), 5 * second.focal_distance(), 0};
    b2.param = (b2.low + b2.high) / 2;
    const double floor1 = b1.low;
    const double floor2 = b2.low;

    CandidatePair P1;
    CandidatePair P2;
    LimitSpan limits1, limits2;
    for (int iteration = 1; iteration < kIterationCap; ++iteration) {
        P1 = first.point(b1.param);
        P2 = second.point(b2.param);
        const ClosestPairing closest = closest_pairing(P1, P2);
        const double error = closest.distance;
        if (error < treshold) {
            if (observer) {
                observer(Step{iteration, diff, error, b1, b2, std::nullopt, b1, b2});
            }
            break;
        }
        // What the observer is told is put together only when there is one.
        const double diff_before = diff;
        const Interval first_before = b1;
        const Interval second_before = b2;

        // How far candidate 0 moves between the limits, as they stand now.
        const double span1 = limits1.of(first, b1);
        const double span2 = limits2.of(second, b2);

        const Estimate est =
            estimate(closest, P1, first.point(b1.param + diff), first.point(b1.param - diff), P2,
                     second.point(b2.param + diff), second.point(b2.param - diff));
        if (debug && iteration > 1) {
            console::printf("Current error %g", error);
            console::printf("x is %d", iteration);
            console::printf("Current linear estimate %.2f  %.2f", est.x, est.y);
            console::printf("Closer curve:%s", est.closer_first ? "P1" : "P2");
            console::printf("Direction %c%c", est.first_up ? 'p' : 'n', est.second_up ? 'p' : 'n');
        }

        // An interval whose ends lie too close together cannot hold the crossing: widen it.
        if (span1 < 2 * treshold) {
            b1.high = b1.high + kWidening;
            b1.low = std::max(b1.low - kWidening, floor1);
            console::line("P1 limits too small, expanding");
        }
        if (span2 < 2 * treshold) {
            b2.high = b2.high + kWidening;
            b2.low = std::max(b2.low - kWidening, floor2);
            console::line("P2 limits too small, expanding");
        }

        // The branch whose probes are nearer the estimate stays; the other one is halved.
        if (est.closer_first) {
            halve(b2, est.second_up);
        } else {
            halve(b1, est.first_up);
        }

        diff = diff / 2;
        if (diff < kSmallestProbeStep) {
            diff = kSmallestProbeStep;
        }
        if (observer) {
            observer(Step{iteration, diff_before, error, first_before, second_before,
                          to_public(est), b1, b2});
        }
    }

    // The first pairing closer than the threshold decides; the answer lies on the first branch.
    if (distance(P1[0], P2[0]) < treshold) return P1[0];
    if (distance(P1[1], P2[0]) < treshold) return P1[1];
    if (distance(P1[0], P2[1]) < treshold) return P1[0];
    if (distance(P1[1], P2[1]) < treshold) return P1[1];
    return std::nullopt;
}

}  // namespace search_detail

// The answer is taken from the A-B branch, so swapping the two pairs can shift it slightly.
std::optional<Point> cross_point(double Ax, double Ay, double Bx, double By, double Sab, double Cx,
                                 double Cy, double Dx, double Dy, double Scd, double treshold,
                                 bool debug) {
    return search_detail::search(search_detail::Branch(Ax, Ay, Bx, By, Sab),
                                 search_detail::Branch(Cx, Cy, Dx, Dy, Scd), treshold, debug);
}

LinEstimate lin_estimate(const CandidatePair& P1, const CandidatePair& P1p,
                         const CandidatePair& P1n, const CandidatePair& P2,
                         const CandidatePair& P2p, const CandidatePair& P2n) {
    return search_detail::to_public(search_detail::estimate(P1, P1p, P1n, P2, P2p, P2n));
}

double dist_points(const CandidatePair& P1, const CandidatePair& P2) {
    return search_detail::closest_pairing(P1, P2).distance;
}

// Mean distance of the five points from their centroid. Four points at (0,0) and one at (5,0) have
// their mean at (1,0), so the result is (4*1 + 4)/5 = 1.6.
double error_estimate(const Point& X, const Point& X1, const Point& X2, const Point& X3,
                      const Point& X4) {
    const Point mean{(X.x + X1.x + X2.x + X3.x + X4.x) / 5, (X.y + X1.y + X2.y + X3.y + X4.y) / 5};
    const double sum = search_detail::distance(X, mean) + search_detail::distance(X1, mean) +
                       search_detail::distance(X2, mean) + search_detail::distance(X3, mean) +
                       search_detail::distance(X4, mean);
    return sum / 5;
}

}  // namespace halvik
