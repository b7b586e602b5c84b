/*
 * Converts timer captures to path differences in millimetres and handles the hyperbola on which
 * such a difference places the shot. The point routines work in a local frame with its origin
 * midway between the microphones and its x axis from A to B, then rotate and shift the result
 * back.
 */
#include "location/geometry.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "core/console.h"

namespace halvik {
namespace {

// Two captures further apart than this many counts are taken to straddle the timer wrap.
constexpr long kWrapWindow = 23529;
// The firmware's wrap constant (one less than the 16-bit period).
constexpr long kWrap = 65535;

}  // namespace

long wrapped_difference(long ti, long tj) {
    // Close captures need no correction. Otherwise the small one is taken to lie after the wrap:
    // 100 and 65000 give 100 + 65535 - 65000 = 635, and the reverse order gives -635. For 30000
    // and 60000 neither is small enough, so the pair is rejected.
    if (std::labs(ti - tj) < kWrapWindow) {
        return ti - tj;
    }
    bool formed = false;
    long difference = 0;
    if (ti < kWrapWindow) {
        difference = ti + kWrap - tj;
        formed = true;
    }
    if (tj < kWrapWindow) {
        difference = ti - (tj + kWrap);
        formed = true;
    }
    if (!formed) {
        throw BadShot("captures " + std::to_string(ti) + " and " + std::to_string(tj) +
                      " cannot be paired across the timer wrap");
    }
    return difference;
}

std::array<double, 6> differences(double v, double f, long t1, long t2, long t3, long t4) {
    const std::array<std::array<long, 2>, 6> pairs{
        {{t1, t2}, {t1, t3}, {t1, t4}, {t2, t3}, {t2, t4}, {t3, t4}}};
    std::array<double, 6> result{};
    for (size_t i = 0; i < pairs.size(); ++i) {
        const auto counts = static_cast<double>(wrapped_difference(pairs[i][0], pairs[i][1]));
        // Counts over f give seconds, v gives metres and 1000 gives millimetres: 100 counts at
        // 1000000 Hz and 340 m/s are 34 mm.
        result[i] = counts * (1 / f) * v * 1000;
    }
    return result;
}

CandidatePair calc_point(double Ax, double Ay, double Bx, double By, double Sab, double Sa) {
    const double Ox = (Ax + Bx) / 2;
    const double Oy = (Ay + By) / 2;

    double q = 0;
    if (Ax == Bx) {
        q = Ay > By ? -pi / 2 : pi / 2;
    } else if (Ax < Bx) {
        q = std::atan((Ay - By) / (Ax - Bx));
    } else {
        // The arctangent covers only half the directions, so pi is added to keep the axis pointing
        // from A to B.
        q = pi + std::atan((Ay - By) / (Ax - Bx));
    }

    const double a = std::sqrt((Ax - Bx) * (Ax - Bx) + (Ay - By) * (Ay - By)) / 2;
    // Follows from Sa² - Sb² = 4ax with Sb = Sa - Sab; A and B must differ, or a is zero. For A
    // (-5, 0), B (5, 0), Sab 2 and Sa 8, x is 1.4, h is 64 - 40.96 = 23.04 and y is 4.8 or -4.8.
    const double x = (2 * Sa * Sab - Sab * Sab) / (4 * a);
    const double h = Sa * Sa - (a + x) * (a + x);
    double y0 = 0;
    double y1 = 0;
    // At or below the branch start h is not positive, and both candidates fall on the line through
    // A and B.
    if (h > 0) {
        y0 = std::sqrt(h);
        y1 = -std::sqrt(h);
    }

    const double c = std::cos(q);
    const double s = std::sin(q);
    return {Point{x * c - y0 * s + Ox, x * s + y0 * c + Oy},
            Point{x * c - y1 * s + Ox, x * s + y1 * c + Oy}};
}

double min_Sa(double Ax, double Ay, double Bx, double By, double Sab) {
    const double a = std::sqrt((Ax - Bx) * (Ax - Bx) + (Ay - By) * (Ay - By)) / 2;
    // At the vertex Sa + Sb = 2a and Sa - Sb = Sab, which gives this sum.
    return a + Sab / 2;
}

double bullet_speed(long t1, long t2, double f, double y1, double y2) {
    const long counts = std::labs(wrapped_difference(t1, t2));
    const double time = (1 / f) * static_cast<double>(counts);
    const double dist = std::fabs(y2 - y1) / 1000;
    console::printf("Time %.2f", time);
    console::printf("dist %.2f", dist);
    if (counts == 0) {
        // Both microphones heard the bullet in the same count: no flight time to divide by.
        throw std::domain_error("equal captures give no bullet flight time");
    }
    const double speed = dist / time;
    console::printf("Bullet speed %.2f", speed);
    return speed;
}

std::pair<std::vector<double>, std::vector<double>> hyperbola(double Ax, double Ay, double Bx,
                                                              double By, double Sab) {
    constexpr int kSamples = 1001;
    const double Ox = (Ax + Bx) / 2;
    const double Oy = (Ay + By) / 2;
    double q = 0;
    if (Ax == Bx) {
        q = Ay > By ? -pi / 2 : pi / 2;
    } else if (Ax < Bx) {
        q = std::atan((Ay - By) / (Ax - Bx));
    } else {
        q = pi + std::atan((Ay - By) / (Ax - Bx));
    }
    const double a = std::sqrt((Ax - Bx) * (Ax - Bx) + (Ay - By) * (Ay - By)) / 2;
    const double c = std::cos(q);
    const double s = std::sin(q);

    // The small addition starts just past the vertex, keeping the root's argument from rounding
    // below zero.
    const double start = a - Sab / 2 + 0.0001;
    const double stop = a - Sab / 2 + 2 * a;
    const double step = (stop - start) / (kSamples - 1);

    std::vector<double> xs(2 * kSamples);
    std::vector<double> ys(2 * kSamples);
    for (int i = 0; i < kSamples; ++i) {
        const double Sb = i == kSamples - 1 ? stop : start + i * step;
        const double x = (2 * Sb * Sab + Sab * Sab) / (4 * a);
        const double y = std::sqrt(Sb * Sb - (a - x) * (a - x));
        // The upper half runs backwards so that the samples follow the branch end to end.
        const auto upper = static_cast<size_t>(kSamples - 1 - i);
        const auto lower = static_cast<size_t>(kSamples + i);
        xs[upper] = x * c - y * s + Ox;
        ys[upper] = x * s + y * c + Oy;
        xs[lower] = x * c + y * s + Ox;
        ys[lower] = x * s - y * c + Oy;
    }
    return {std::move(xs), std::move(ys)};
}

}  // namespace halvik
