#pragma once
// Geometric primitives of the locator: path differences from four timer captures, points on a
// hyperbola branch, the branch start, the bullet speed and a branch sampler for plots.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace halvik {

inline constexpr double pi = 3.14159265359;

struct Point {
    double x = 0;
    double y = 0;
};

// The frame of a hyperbola with foci A and B: its origin midway between them, its x axis along
// A->B. Every branch computation places its points on the target through this one rotation.
struct HyperbolaFrame {
    HyperbolaFrame(double Ax, double Ay, double Bx, double By);

    // The point at (x, y) in the frame, on the target.
    Point to_target(double x, double y) const {
        return {x * cos_q - y * sin_q + Ox, x * sin_q + y * cos_q + Oy};
    }

    double Ox, Oy;          // the midpoint of the foci
    double cos_q, sin_q;    // the direction A->B
    double focal_distance;  // |AB|
    double a;               // half of it
};

// Two mirror points: candidate 0 on the left of the directed line A->B, candidate 1 mirrored.
using CandidatePair = std::array<Point, 2>;

// Two captures that cannot be paired across the timer wrap, or an implausible frame.
class BadShot : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Wrapped difference ti - tj in counts (wrap 65535, window 23529). Throws BadShot.
long wrapped_difference(long ti, long tj);

// S12, S13, S14, S23, S24, S34 in mm. Throws BadShot.
std::array<double, 6> differences(double v, double f, long t1, long t2, long t3, long t4);

CandidatePair calc_point(double Ax, double Ay, double Bx, double By, double Sab, double Sa);

double min_Sa(double Ax, double Ay, double Bx, double By, double Sab);

// Speed in m/s between two microphones; throws BadShot across the wrap and std::domain_error
// for equal captures. Prints "Time %.2f", "dist %.2f", "Bullet speed %.2f".
double bullet_speed(long t1, long t2, double f, double y1, double y2);

// 2002 sample points of the branch: a row of x values and a row of y values.
std::pair<std::vector<double>, std::vector<double>> hyperbola(double Ax, double Ay, double Bx,
                                                              double By, double Sab);

}  // namespace halvik
