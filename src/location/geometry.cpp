/*
 * Holds the arithmetic between timer captures and points on the target. Captures become signed
 * count differences, then path differences in mm, and each path difference fixes one branch of a
 * hyperbola with two microphones as its foci. HyperbolaFrame carries the change of axes that
 * calc_point and hyperbola share: they solve in the frame of the microphone pair and turn the
 * result back into target coordinates.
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

// The sign survives the wrap: captures 100 and 65000 give 100 + 65535 - 65000 = 635, and swapped
// they give -635.
long wrapped_difference(long ti, long tj) {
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
        // Reached when the captures are far apart but neither is near the start of the count, such
        // as 30000 and 60000.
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
        // Counts over the timer frequency give seconds, times the speed gives metres, and 1000
        // makes mm: 100 counts at 1 MHz and 340 m/s are 34 mm.
        result[i] = counts * (1 / f) * v * 1000;
    }
    return result;
}

// The origin is the midpoint and the x axis points from A to B, so A lies at -a and B at +a. The
// angle is chosen by cases because atan alone cannot tell the two directions of a line, and a
// vertical pair would divide by zero.
HyperbolaFrame::HyperbolaFrame(double Ax, double Ay, double Bx, double By)
    : Ox((Ax + Bx) / 2), Oy((Ay + By) / 2) {
    double q = 0;
    if (Ax == Bx) {
        q = Ay > By ? -pi / 2 : pi / 2;
    } else if (Ax < Bx) {
        q = std::atan((Ay - By) / (Ax - Bx));
    } else {
        q = pi + std::atan((Ay - By) / (Ax - Bx));
    }
    cos_q = std::cos(q);
    sin_q = std::sin(q);
    focal_distance = std::sqrt((Ax - Bx) * (Ax - Bx) + (Ay - By) * (Ay - By));
    a = focal_distance / 2;
}

CandidatePair calc_point(double Ax, double Ay, double Bx, double By, double Sab, double Sa) {
    const HyperbolaFrame frame(Ax, Ay, Bx, By);
    const double a = frame.a;
    // Follows from Sa² - Sb² = 4ax with Sb = Sa - Sab. For a = 5, Sab = 2 and Sa = 8, x is (32 -
    // 4) / 20 = 1.4, h is 64 - 40.96 = 23.04, and the candidates lie at y = 4.8 and -4.8.
    const double x = (2 * Sa * Sab - Sab * Sab) / (4 * a);
    const double h = Sa * Sa - (a + x) * (a + x);
    double y0 = 0;
    double y1 = 0;
    // If the circle around A does not reach past the axis, both candidates stay on it and
    // coincide.
    if (h > 0) {
        y0 = std::sqrt(h);
        y1 = -std::sqrt(h);
    }
    return {frame.to_target(x, y0), frame.to_target(x, y1)};
}

// The branch cuts the axis at x = Sab / 2, its nearest point to A, which lies a + Sab / 2 away.
double min_Sa(double Ax, double Ay, double Bx, double By, double Sab) {
    return HyperbolaFrame(Ax, Ay, Bx, By).a + Sab / 2;
}

double bullet_speed(long t1, long t2, double f, double y1, double y2) {
    const long counts = std::labs(wrapped_difference(t1, t2));
    const double time = (1 / f) * static_cast<double>(counts);
    // The positions are in mm and the speed in m/s; the order of the two microphones does not
    // matter, as both differences are taken without sign.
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
    const HyperbolaFrame frame(Ax, Ay, Bx, By);
    const double a = frame.a;

    // Sb is smallest at the vertex, where the root below is exactly zero; the small offset keeps
    // rounding from making its argument negative.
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
        // The halves meet in the middle: i = 0, next to the vertex, fills 1000 and 1001, and i =
        // 1000 fills the two ends, 0 and 2001.
        const auto lower = static_cast<size_t>(kSamples + i);
        const Point up = frame.to_target(x, y);
        const Point down = frame.to_target(x, -y);
        xs[upper] = up.x;
        ys[upper] = up.y;
        xs[lower] = down.x;
        ys[lower] = down.y;
    }
    return {std::move(xs), std::move(ys)};
}

}  // namespace halvik
