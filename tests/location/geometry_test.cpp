/*
 * Checks the location geometry from the bottom up: timer captures are paired into differences,
 * these become millimetres, and points and whole hyperbola branches are built from them. Expected
 * values are worked by hand or tested by measuring distances from the returned points. Throughout,
 * Sa is the distance to focus A and Sab the distance to A minus the distance to B, so a point lies
 * Sa - Sab from B.
 */
#include "location/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>

#include "support/console_capture.h"

namespace halvik {
namespace {

TEST(WrappedDifference, pairs_captures_across_the_timer_wrap) {
    struct Case {
        long ti, tj, expected;
    };
    // A gap of up to 23528 counts is taken as it stands. Beyond that the smaller capture is read
    // as wrapped and gains 65535, not 65536, which the expected values depend on: 23529 - (0 +
    // 65535) = -42006.
    const Case cases[] = {
        {100, 60000, 5635},   // 100 + 65535 - 60000
        {60000, 100, -5635},  // 60000 - (100 + 65535)
        {5, 10, -5},          // plain difference
        {23528, 0, 23528},    // just inside the window
        {23529, 0, -42006},   // just outside: the later capture is taken as wrapped
        {40000, 40000, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wrapped_difference(c.ti, c.tj), c.expected) << c.ti << " " << c.tj;
    }
}

// The gaps are 30000 and 36471 counts, too wide to take plainly, and the smaller captures, 30000
// and 23529, are too high to pass as wrapped.
TEST(WrappedDifference, two_high_captures_far_apart_are_a_bad_shot) {
    EXPECT_THROW(wrapped_difference(30000, 60000), BadShot);
    EXPECT_THROW(wrapped_difference(60000, 23529), BadShot);
}

TEST(Differences, converts_counts_to_millimetres_in_pair_order) {
    // 16 MHz, 344 m/s: 100 counts are 2.15 mm, 1600 counts 34.4 mm.
    const auto s = differences(344, 16e6, 1000, 900, 2600, 1000);
    // The pairs run 1-2, 1-3, 1-4, 2-3, 2-4, 3-4, first minus second. The fourth, for instance, is
    // 900 - 2600 = -1700 counts, or -36.55 mm.
    const double expected[6] = {2.15, -34.4, 0.0, -36.55, -2.15, 34.4};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(s[i], expected[i], 1e-9) << "pair " << i;
    }
    EXPECT_EQ(s[2], 0.0);  // equal captures
}

TEST(Differences, one_unpairable_capture_fails_the_frame) {
    // The first three captures pair well with one another, but the fourth is about 30000 counts
    // from them. The call throws rather than return the usable differences.
    EXPECT_THROW(differences(344, 2e6, 30000, 30010, 30020, 60000), BadShot);
}

TEST(CalcPoint, places_mirror_points_left_then_right_of_the_focal_line) {
    struct Case {
        Point A, B;
        double Sab, Sa;
        Point first, second;
    };
    // The distance from a focus at (-100, 0) to (0, 100), which is 100 times the square root of 2.
    const double diag = 141.4213562373095;
    // Swapping the foci swaps the two points, since left and right are judged looking from A to B.
    // In the last two rows the branch starts at 200/2 + 20/2 = 110. At Sa = 110 both points are
    // the vertex (10, 0). At Sa = 100 no real point exists: the position along the axis is still
    // (100² - 80²) / 400 = 9 and the sideways part is zero.
    const Case cases[] = {
        {{-100, 0}, {100, 0}, 0, diag, {0, 100}, {0, -100}},
        {{100, 0}, {-100, 0}, 0, diag, {0, -100}, {0, 100}},
        {{0, -100}, {0, 100}, 0, diag, {-100, 0}, {100, 0}},  // vertical, upwards
        {{0, 100}, {0, -100}, 0, diag, {100, 0}, {-100, 0}},  // vertical, downwards
        {{-100, 0}, {100, 0}, 20, 100, {9, 0}, {9, 0}},       // below the branch start
        {{-100, 0}, {100, 0}, 20, 110, {10, 0}, {10, 0}},     // the vertex
    };
    for (const auto& c : cases) {
        const auto p = calc_point(c.A.x, c.A.y, c.B.x, c.B.y, c.Sab, c.Sa);
        EXPECT_NEAR(p[0].x, c.first.x, 1e-9);
        EXPECT_NEAR(p[0].y, c.first.y, 1e-9);
        EXPECT_NEAR(p[1].x, c.second.x, 1e-9);
        EXPECT_NEAR(p[1].y, c.second.y, 1e-9);
    }
}

TEST(CalcPoint, points_have_the_asked_distances_to_both_foci) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-150, 150);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 500; ++i) {
        const Point A{coord(rng), coord(rng)};
        const Point B{coord(rng), coord(rng)};
        const double focal = std::hypot(A.x - B.x, A.y - B.y);
        // The two distances cannot differ by more than the distance between the foci; the factor
        // 0.95 keeps Sab inside that limit on both sides.
        const double Sab = (2 * unit(rng) - 1) * 0.95 * focal;
        const double start = min_Sa(A.x, A.y, B.x, B.y, Sab);
        EXPECT_NEAR(start, focal / 2 + Sab / 2, 1e-9);
        // Sa begins at the vertex distance, because below it the returned points would not have
        // the asked distances.
        const double Sa = start + unit(rng) * 3 * focal;
        for (const auto& p : calc_point(A.x, A.y, B.x, B.y, Sab, Sa)) {
            EXPECT_NEAR(std::hypot(p.x - A.x, p.y - A.y), Sa, 1e-7);
            EXPECT_NEAR(std::hypot(p.x - B.x, p.y - B.y), Sa - Sab, 1e-7);
        }
        // Candidate 0 lies left of A->B: positive cross product.
        const auto p = calc_point(A.x, A.y, B.x, B.y, Sab, Sa)[0];
        // The small negative bound allows for rounding when the point lies almost on the focal
        // line.
        EXPECT_GE((B.x - A.x) * (p.y - A.y) - (B.y - A.y) * (p.x - A.x), -1e-6);
    }
}

TEST(MinSa, gives_the_vertex_on_the_focal_segment_twice) {
    const double start = min_Sa(-100.12, -114.79, 100.12, 114.79, 43.2611);
    // Half the focal distance plus half of Sab: 152.318 + 21.631.
    EXPECT_NEAR(start, 173.948, 1e-3);
    const auto p = calc_point(-100.12, -114.79, 100.12, 114.79, 43.2611, start);
    EXPECT_NEAR(p[0].x, p[1].x, 1e-6);
    EXPECT_NEAR(p[0].y, p[1].y, 1e-6);
    EXPECT_NEAR(std::hypot(p[0].x + 100.12, p[0].y + 114.79), start, 1e-6);
    EXPECT_NEAR(std::hypot(p[0].x - 100.12, p[0].y - 114.79), start - 43.2611, 1e-6);
}

TEST(BulletSpeed, is_the_microphone_distance_over_the_flight_time) {
    testing::ConsoleCapture console;
    // 500 counts at 2 MHz are 250 microseconds, and 100 mm in that time is 400 m/s. Exchanging the
    // captures and the positions together, as in the next call, leaves the speed positive. The
    // time prints as 0.00 because it is far below a hundredth of a second.
    EXPECT_DOUBLE_EQ(bullet_speed(1500, 1000, 2e6, -50, 50), 400.0);
    EXPECT_DOUBLE_EQ(bullet_speed(1000, 1500, 2e6, 50, -50), 400.0);
    EXPECT_TRUE(console.contains("Bullet speed 400.00"));
    EXPECT_TRUE(console.contains("dist 0.10"));
    EXPECT_TRUE(console.contains("Time 0.00"));
    // 100 + 65535 - 65000: 635 counts across the wrap.
    EXPECT_NEAR(bullet_speed(100, 65000, 2e6, 0, 100), 0.1 / (635 / 2e6), 1e-9);
}

TEST(BulletSpeed, fails_on_equal_or_unpairable_captures) {
    testing::ConsoleCapture console;
    // Equal captures mean a flight time of zero, which is reported as a domain error instead of an
    // infinite speed.
    EXPECT_THROW(bullet_speed(1000, 1000, 2e6, -50, 50), std::domain_error);
    EXPECT_THROW(bullet_speed(30000, 60000, 2e6, -50, 50), BadShot);
}

TEST(Hyperbola, samples_the_whole_branch_from_end_to_end) {
    const Point A{-100.12, -114.79};
    const Point B{100.12, 114.79};
    const double Sab = 43.2611;
    const auto [xs, ys] = hyperbola(A.x, A.y, B.x, B.y, Sab);
    // Two halves of 1001 samples that meet at the vertex, at indices 1000 and 1001.
    ASSERT_EQ(xs.size(), 2002u);
    ASSERT_EQ(ys.size(), 2002u);
    double largest_gap = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
        const double dA = std::hypot(xs[i] - A.x, ys[i] - A.y);
        const double dB = std::hypot(xs[i] - B.x, ys[i] - B.y);
        EXPECT_NEAR(dA - dB, Sab, 1e-6) << i;
        if (i > 0) {
            largest_gap = std::max(largest_gap, std::hypot(xs[i] - xs[i - 1], ys[i] - ys[i - 1]));
        }
    }
    // Consecutive samples are neighbours: no jump from one half to the other.
    EXPECT_LT(largest_gap, 15.0);
    // The seam between the halves gets a tighter bound than the other gaps, as both samples should
    // lie close to the vertex.
    EXPECT_LT(std::hypot(xs[1001] - xs[1000], ys[1001] - ys[1000]), 1.0);
    // Both ends lie at a distance of 2a - Sab/2 from B, the middle at the vertex.
    const double a = std::hypot(A.x - B.x, A.y - B.y) / 2;
    // The ends are one focal distance, 2a, farther from B than the vertex is. With a = 152.318 the
    // vertex lies 130.69 from B and the ends 435.32.
    EXPECT_NEAR(std::hypot(xs.front() - B.x, ys.front() - B.y), 3 * a - Sab / 2, 1e-6);
    EXPECT_NEAR(std::hypot(xs.back() - B.x, ys.back() - B.y), 3 * a - Sab / 2, 1e-6);
    EXPECT_NEAR(std::hypot(xs[1000] - B.x, ys[1000] - B.y), a - Sab / 2, 1e-3);
}

}  // namespace
}  // namespace halvik
