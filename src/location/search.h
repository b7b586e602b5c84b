#pragma once
// The hyperbola intersection search and the self deviation of five crossings.

#include <array>
#include <optional>
#include <string>

#include "location/geometry.h"

namespace halvik {

std::optional<Point> cross_point(double Ax, double Ay, double Bx, double By, double Sab, double Cx,
                                 double Cy, double Dx, double Dy, double Scd, double treshold,
                                 bool debug = false);

struct LinEstimate {
    std::string direction;     // two letters, "p" or "n": first branch, then second
    int pairing = 0;           // 0..3
    std::string closer_curve;  // "P1" or "P2"
    double x = 0;
    double y = 0;
};

LinEstimate lin_estimate(const CandidatePair& P1, const CandidatePair& P1p,
                         const CandidatePair& P1n, const CandidatePair& P2,
                         const CandidatePair& P2p, const CandidatePair& P2n);

double dist_points(const CandidatePair& P1, const CandidatePair& P2);

double error_estimate(const Point& X, const Point& X1, const Point& X2, const Point& X3,
                      const Point& X4);

}  // namespace halvik
