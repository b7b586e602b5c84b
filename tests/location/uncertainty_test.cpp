#include "location/uncertainty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "location/five_crossings.h"
#include "location_fixtures.h"

namespace halvik {
namespace {

TEST(PositionCovariance, ellipse_axes_and_mahalanobis_distance) {
    struct Case {
        PositionCovariance cov;
        double major, minor, angle;
    };
    // 4 and 1 mm^2 on the axes; the same turned by 45 degrees: xx = yy = 2.5, xy = 1.5.
    for (const Case& c : {Case{{4, 1, 0}, 2, 1, 0}, Case{{1, 4, 0}, 2, 1, pi / 2},
                          Case{{2.5, 2.5, 1.5}, 2, 1, pi / 4}}) {
        const auto e = c.cov.ellipse(2.0);
        EXPECT_NEAR(e.major, 2 * c.major, 1e-12);
        EXPECT_NEAR(e.minor, 2 * c.minor, 1e-12);
        EXPECT_NEAR(e.angle, c.angle, 1e-9);
        // A point on the major axis at one standard deviation is at radius 1.
        EXPECT_NEAR(c.cov.mahalanobis(c.major * std::cos(e.angle), c.major * std::sin(e.angle)),
                    1.0, 1e-12);
    }
    EXPECT_EQ((PositionCovariance{1, 1, 1}.mahalanobis(0.1, 0)),
              std::numeric_limits<double>::infinity());
}

// Position of the main crossing for the path differences s, by refinement from the truth.
Point crossing(const CalibrationRecord& cal, const PathDifferences& s, Point near) {
    return refine_main_crossing(cal, s, near, 0.05)->position;
}

TEST(PositionCovariance, follows_the_crossings_movement_with_each_path_difference) {
    // The covariance from the gradients must match the movement of the crossing when S13 and
    // S24 change by a small amount, worked out by solving again.
    const CalibrationRecord cal;
    const double k = 0.0215;  // mm of path per count at 16 MHz
    for (const Point shot : {Point{0, 0}, Point{-70, 55}, Point{78, 79}}) {
        const auto s = testing::exact_differences(cal, shot);
        constexpr double h = 1e-4;
        auto moved = [&](double d13, double d24) {
            PathDifferences t = s;
            t.S13 += d13;
            t.S24 += d24;
            return crossing(cal, t, shot);
        };
        const Point a = moved(h, 0), b = moved(0, h);
        // Columns of the inverse Jacobian: the crossing's movement per mm of S13 and of S24.
        const double ax = (a.x - shot.x) / h, ay = (a.y - shot.y) / h;
        const double bx = (b.x - shot.x) / h, by = (b.y - shot.y) / h;
        const double var = 2 * k * k / 12;  // a difference of two rounded counts
        const double bound = 0.02;
        UncertaintyInput in{main_equations(cal, s), {k, k}, false, bound};
        const auto cov = position_covariance(in, shot);
        ASSERT_TRUE(cov);
        const double locator = bound * bound / 4;
        EXPECT_NEAR(cov->xx, var * (ax * ax + bx * bx) + locator, 1e-3 * cov->xx);
        EXPECT_NEAR(cov->yy, var * (ay * ay + by * by) + locator, 1e-3 * cov->yy);
        EXPECT_NEAR(cov->xy, var * (ax * ay + bx * by), 1e-3 * cov->xx);
    }
}

TEST(PositionCovariance, a_shared_capture_correlates_the_two_differences) {
    // M1-M3 with M2-M3 (the supersonic pairing): S13 and S23 both carry microphone 3's
    // rounding. Rounding errors drawn for the three captures move the solved crossing; their
    // spread must match the covariance.
    const CalibrationRecord cal;
    const Point shot{20, -30};
    const auto s = testing::exact_differences(cal, shot);
    const double k = 0.172;  // mm of path per count at 2 MHz
    std::mt19937 random(5);
    std::uniform_real_distribution<double> rounding(-0.5, 0.5);
    double xx = 0, yy = 0, xy = 0;
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) {
        const double e1 = rounding(random), e2 = rounding(random), e3 = rounding(random);
        PathDifferences t = s;
        t.S13 += k * (e1 - e3);
        t.S23 += k * (e2 - e3);
        const auto p = refine_main_crossing(cal, t, shot, 0.05, true);
        ASSERT_TRUE(p);
        const double dx = p->position.x - shot.x, dy = p->position.y - shot.y;
        xx += dx * dx / kDraws;
        yy += dy * dy / kDraws;
        xy += dx * dy / kDraws;
    }
    const auto cov = position_covariance({main_equations(cal, s, true), {k, k}, true, 0}, shot);
    ASSERT_TRUE(cov);
    EXPECT_NEAR(cov->xx, xx, 0.05 * xx);
    EXPECT_NEAR(cov->yy, yy, 0.05 * yy);
    EXPECT_NEAR(cov->xy, xy, 0.05 * std::sqrt(xx * yy));
    // Without the shared capture the covariance is visibly wrong.
    const auto apart = position_covariance({main_equations(cal, s, true), {k, k}, false, 0}, shot);
    EXPECT_GT(std::abs(apart->xx - xx) + std::abs(apart->yy - yy), 0.1 * (xx + yy));
}

}  // namespace
}  // namespace halvik
