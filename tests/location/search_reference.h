/*
 * Finds a point where two branches cross by bisecting one parameter per branch until the points
 * computed from the two parameters lie closer than the threshold. In each pass cross_point turns
 * both parameters into candidate pairs, measures them with dist_points and, while they are too far
 * apart, hands them to lin_estimate together with probes on either side. The direction and
 * closer_curve that come back decide which interval is halved and towards which end. Nothing is
 * kept between calls.
 */
#pragma once
// A plain, line-by-line transcription of the intersection search: every point straight from
// calc_point, the secant estimate with its strings. The production search must match it bit
// for bit.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "location/geometry.h"
#include "location/search.h"

namespace halvik::reference {

inline double norm(const Point& p, const Point& q) {
    return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
}

inline double dist_points(const CandidatePair& P1, const CandidatePair& P2) {
    const double d[4] = {norm(P1[0], P2[0]), norm(P1[1], P2[0]), norm(P1[0], P2[1]),
                         norm(P1[1], P2[1])};
    double m = d[0];
    for (double v : d) m = v < m ? v : m;
    return m;
}

// Draws a secant through the two probes of each branch, crosses the secants, and reports for each
// branch whether the plus or the minus probe lies nearer to that crossing.
inline LinEstimate lin_estimate(const CandidatePair& P1, const CandidatePair& P1p,
                                const CandidatePair& P1n, const CandidatePair& P2,
                                const CandidatePair& P2p, const CandidatePair& P2n) {
    const double d[4] = {norm(P1[0], P2[0]), norm(P1[1], P2[0]), norm(P1[0], P2[1]),
                         norm(P1[1], P2[1])};
    int index = 0;
    // The strict comparison keeps the earliest pairing on a tie: distances 3, 3, 1, 1 give index
    // 2.
    for (int i = 0; i < 4; ++i)
        if (d[i] < d[index]) index = i;
    const int sel[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    Point S1p = P1p[sel[index][0]], S1n = P1n[sel[index][0]];
    Point S2p = P2p[sel[index][1]], S2n = P2n[sel[index][1]];
    // Probes with equal x divide by zero, and the NaN crossing that follows makes every later
    // comparison false, so the result is nn and P2.
    const double k1 = (S1n.y - S1p.y) / (S1n.x - S1p.x);
    const double k2 = (S2n.y - S2p.y) / (S2n.x - S2p.x);
    const double x = (k1 * S1p.x - S1p.y - k2 * S2p.x + S2p.y) / (k1 - k2);
    const double y = (x - S1p.x) * k1 + S1p.y;
    const Point e{x, y};
    // Each branch now takes the candidate nearest to the crossing, which need not be the one the
    // pairing chose.
    const int i1 = norm(P1[0], e) <= norm(P1[1], e) ? 0 : 1;
    const int i2 = norm(P2[0], e) <= norm(P2[1], e) ? 0 : 1;
    S1p = P1p[i1];
    S1n = P1n[i1];
    S2p = P2p[i2];
    S2n = P2n[i2];
    std::string direction;
    direction += norm(S1p, e) < norm(S1n, e) ? "p" : "n";
    direction += norm(S2p, e) < norm(S2n, e) ? "p" : "n";
    const double n1 = std::min(norm(S1p, e), norm(S1n, e));
    const double n2 = std::min(norm(S2p, e), norm(S2n, e));
    return {direction, index, n1 < n2 ? "P1" : "P2", x, y};
}

inline std::optional<Point> cross_point(double Ax, double Ay, double Bx, double By, double Sab,
                                        double Cx, double Cy, double Dx, double Dy, double Scd,
                                        double treshold) {
    double diff = 100.0;
    double P1_low = min_Sa(Ax, Ay, Bx, By, Sab);
    double P1_high = 5 * std::sqrt((Ax - Bx) * (Ax - Bx) + (Ay - By) * (Ay - By));
    double P1_param = (P1_low + P1_high) / 2;
    double P2_low = min_Sa(Cx, Cy, Dx, Dy, Scd);
    double P2_high = 5 * std::sqrt((Cx - Dx) * (Cx - Dx) + (Cy - Dy) * (Cy - Dy));
    double P2_param = (P2_low + P2_high) / 2;
    const double P1_floor = P1_low;
    const double P2_floor = P2_low;
    int x = 1;
    CandidatePair P1, P2;
    while (x < 100) {
        P1 = calc_point(Ax, Ay, Bx, By, Sab, P1_param);
        P2 = calc_point(Cx, Cy, Dx, Dy, Scd, P2_param);
        // The qualifier is needed because argument-dependent lookup would also find the function
        // of the same name in halvik.
        const double error = reference::dist_points(P1, P2);
        const CandidatePair P1_hi = calc_point(Ax, Ay, Bx, By, Sab, P1_high);
        const CandidatePair P1_lo = calc_point(Ax, Ay, Bx, By, Sab, P1_low);
        const CandidatePair P2_hi = calc_point(Cx, Cy, Dx, Dy, Scd, P2_high);
        const CandidatePair P2_lo = calc_point(Cx, Cy, Dx, Dy, Scd, P2_low);
        if (error < treshold) break;
        const auto P1p = calc_point(Ax, Ay, Bx, By, Sab, P1_param + diff);
        const auto P1n = calc_point(Ax, Ay, Bx, By, Sab, P1_param - diff);
        const auto P2p = calc_point(Cx, Cy, Dx, Dy, Scd, P2_param + diff);
        const auto P2n = calc_point(Cx, Cy, Dx, Dy, Scd, P2_param - diff);
        const LinEstimate est = reference::lin_estimate(P1, P1p, P1n, P2, P2p, P2n);
        // When both ends of the interval give nearly the same point, it is widened by 5 each way,
        // but its lower end stops at the branch start.
        if (norm(P1_hi[0], P1_lo[0]) < 2 * treshold) {
            P1_high += 5;
            P1_low = std::max(P1_low - 5, P1_floor);
        }
        if (norm(P2_hi[0], P2_lo[0]) < 2 * treshold) {
            P2_high += 5;
            P2_low = std::max(P2_low - 5, P2_floor);
        }
        // The branch that is not closer gets moved: a nearer plus probe raises its lower end to
        // the middle, a nearer minus probe drops its upper end.
        if (est.closer_curve == "P1") {
            if (est.direction[1] == 'p') P2_low = P2_param;
            if (est.direction[1] == 'n') P2_high = P2_param;
            P2_param = (P2_low + P2_high) / 2;
        }
        if (est.closer_curve == "P2") {
            if (est.direction[0] == 'p') P1_low = P1_param;
            if (est.direction[0] == 'n') P1_high = P1_param;
            P1_param = (P1_low + P1_high) / 2;
        }
        diff = diff / 2;
        if (diff < 0.000001) diff = 0.000001;
        x += 1;
    }
    // After 99 passes without a break, the last pairs are still at least the threshold apart, so
    // all four checks fail. Otherwise the first branch's point is returned.
    if (norm(P1[0], P2[0]) < treshold) return P1[0];
    if (norm(P1[1], P2[0]) < treshold) return P1[1];
    if (norm(P1[0], P2[1]) < treshold) return P1[0];
    if (norm(P1[1], P2[1]) < treshold) return P1[1];
    return std::nullopt;
}

}  // namespace halvik::reference
