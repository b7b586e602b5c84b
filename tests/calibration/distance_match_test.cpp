#include "calibration/distance_match.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

#include "calibration/batch_solve.h"
#include "exhaustive_match.h"
#include "support/console_capture.h"

namespace halvik {
namespace {

// The size check must be fatal, because the loop indexes both lists up to the length of the first.
void expect_same_points(const std::vector<Point>& got, const std::vector<Point>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
    }
}

TEST(CalcDistances, is_symmetric_with_a_zero_diagonal) {
    // The points form a 3-4-5 triangle, so the expected distances are whole numbers.
    const auto d = calc_distances({{0, 0}, {3, 4}, {3, 0}});
    ASSERT_EQ(d.size(), 3u);
    const double expected[3][3] = {{0, 5, 3}, {5, 0, 4}, {3, 4, 0}};
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) EXPECT_DOUBLE_EQ(d[a][b], expected[a][b]);
}

TEST(CompareDistances, measures_the_mean_absolute_pair_error_and_its_trend) {
    const std::vector<Point> group{{0, 0}, {10, 0}, {3, 7}, {-4, 12}};
    const auto measured = calc_distances(group);

    const auto same = compare_distances(measured, measured);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->error, 0.0);
    EXPECT_EQ(same->slope, 0.0);
    EXPECT_EQ(same->intercept, 0.0);

    // Every located distance 1 % too long.
    auto longer = measured;
    double sum = 0;
    for (size_t a = 0; a < 4; ++a)
        for (size_t b = 0; b < 4; ++b) {
            longer[a][b] *= 1.01;
            if (a < b) sum += measured[a][b];
        }
    const auto c = compare_distances(longer, measured);
    ASSERT_TRUE(c);
    // Four shots give six pairs, hence the division by 6. The excess grows in proportion to the
    // distance, so the fitted line of error against distance has slope 0.01 and passes through
    // zero.
    EXPECT_NEAR(c->error, 0.01 * sum / 6, 1e-12);
    EXPECT_NEAR(c->slope, 0.01, 1e-12);
    EXPECT_NEAR(c->intercept, 0.0, 1e-12);

    // A constant excess of 0.5 mm: no slope, intercept 0.5; only the upper triangle counts.
    auto offset = measured;
    // The lower triangle stays as measured. If it were counted too, six errors of 0.5 over twelve
    // entries would give a mean of 0.25 instead of 0.5.
    for (size_t a = 0; a < 4; ++a)
        for (size_t b = a + 1; b < 4; ++b) offset[a][b] += 0.5;
    const auto o = compare_distances(offset, measured);
    EXPECT_NEAR(o->error, 0.5, 1e-12);
    EXPECT_NEAR(o->slope, 0.0, 1e-12);
    EXPECT_NEAR(o->intercept, 0.5, 1e-12);
}

TEST(CompareDistances, groups_of_different_size_give_no_result) {
    testing::ConsoleCapture console;
    EXPECT_FALSE(compare_distances(calc_distances({{0, 0}, {1, 1}}),
                                   calc_distances({{0, 0}, {1, 1}, {2, 0}})));
    EXPECT_TRUE(console.contains("Shots don't match"));
}

TEST(MatchShots, restores_the_order_of_a_rotated_reversed_group) {
    const std::vector<Point> reference{{0, 0}, {12, 1}, {5, 9}, {-3, 14}};
    // Rotated by 90 degrees about the origin and listed backwards.
    std::vector<Point> positions;
    // The group is also shifted by (40, -7). The last reference point (-3, 14) becomes (26, -10)
    // and is listed first, while (0, 0) becomes (40, -7) and is listed last.
    for (auto it = reference.rbegin(); it != reference.rend(); ++it)
        positions.push_back({-it->y + 40, it->x - 7});
    const auto matched = match_shots(reference, positions);
    const std::vector<Point> expected{positions[3], positions[2], positions[1], positions[0]};
    expect_same_points(matched, expected);
}

TEST(MatchShots, the_first_of_equally_good_orderings_wins) {
    const std::vector<Point> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The square again, listed from another corner. Eight orderings fit it exactly; the
    // lexicographically first keeps position 0 first and takes position 2 before position 3.
    const std::vector<Point> positions{{1, 1}, {0, 0}, {0, 1}, {1, 0}};
    // Starting 0, 1 would put the diagonal from (1, 1) to (0, 0) where the reference has a side of
    // length 1, so 0, 2, 1, 3 is the first exact fit.
    expect_same_points(match_shots(square, positions),
                       {positions[0], positions[2], positions[1], positions[3]});
}

TEST(MatchShots, keeps_the_given_order_when_nothing_fits_within_a_metre) {
    const std::vector<Point> reference{{0, 0}, {3000, 0}, {0, 5000}};
    // Another ordering fits better than the given one, yet none comes within the 1000 mm bound.
    const std::vector<Point> positions{{0, 0}, {0, 8000}, {500, 0}};
    const auto given_error =
        compare_distances(calc_distances(positions), calc_distances(reference))->error;
    const auto better_error =
        compare_distances(calc_distances({positions[0], positions[2], positions[1]}),
                          calc_distances(reference))
            ->error;
    // The given order is off by 5000, 4500 and about 2185 mm, a mean near 3895. Swapping the last
    // two gives 2500, 3000 and 2185, a mean near 2562: better, but still outside the bound.
    ASSERT_LT(better_error, given_error);
    ASSERT_GT(better_error, 1000);
    expect_same_points(match_shots(reference, positions), positions);
}

std::vector<std::uint64_t> bits_of(const std::vector<Point>& points) {
    std::vector<std::uint64_t> bits;
    for (const Point& p : points) {
        bits.push_back(std::bit_cast<std::uint64_t>(p.x));
        bits.push_back(std::bit_cast<std::uint64_t>(p.y));
    }
    return bits;
}

// Groups of up to eight shots; larger ones are checked by the matching benchmark.
TEST(MatchShots, picks_the_exhaustive_searchs_ordering_bit_for_bit) {
    std::vector<reference::MatchGroup> groups{
        // Turned, listed backwards, a little noise: one ordering fits best.
        {{{-12, 8}, {15, 21}, {4, -17}, {-20, -5}, {9, 3}, {-3, 30}, {22, -9}},
         {{9.1, 22}, {-3, 9}, {-5.1, -20}, {17, 4}, {-21, 15}, {-8, -12}, {30, 3}}},
        // Squares: many orderings tie.
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {20, 0}, {20, 10}},
         {{0, 10}, {10, 10}, {10, 0}, {0, 0}, {20, 10}, {20, 0}}},
        // Nothing within the bound.
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}},
         {{0, 0}, {5000, 0}, {0, 5000}, {-5000, 0}, {0, -5000}}},
        // One and two shots.
        {{{1, 2}}, {{3, 4}}},
        {{{0, 0}, {5, 0}}, {{9, 9}, {9, 4}}},
    };
    std::vector<bool> metre_wide(groups.size(), false);
    std::mt19937 rng(19);
    for (int i = 0; i < 1200; ++i) {
        // Mostly 3 to 7 shots; every 25th group has 8, where the exhaustive search is slow.
        const int kind = i / 5 % 4;
        const size_t shots = i % 25 == 24 ? 8 : 3 + i % 5;
        groups.push_back(reference::random_match_group(rng, shots, kind));
        metre_wide.push_back(kind == 3);
    }
    int reordered = 0, tied = 0, kept_for_the_bound = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
        const auto& g = groups[i];
        const auto want = reference::exhaustive_match(g.reference, g.positions);
        ASSERT_EQ(bits_of(match_shots(g.reference, g.positions)),
                  bits_of(reference::in_order(g.positions, want.order)))
            << "group " << i << " of " << g.positions.size() << " shots";
        const bool identity = std::is_sorted(want.order.begin(), want.order.end());
        reordered += !identity;
        tied += want.ties > 1;
        kept_for_the_bound += identity && metre_wide[i];
    }
    // The groups reach every way of deciding.
    EXPECT_GT(reordered, 700);
    EXPECT_GT(tied, 100);
    EXPECT_GT(kept_for_the_bound, 20);
}

TEST(MatchShots, groups_of_different_size_fail) {
    testing::ConsoleCapture console;
    // Where the comparison returns an empty result for unequal groups, the matching throws; both
    // leave the same line on the console.
    EXPECT_THROW(match_shots({{0, 0}, {1, 0}}, {{0, 0}}), CalibrationFailed);
    EXPECT_TRUE(console.contains("Shots don't match"));
}

}  // namespace
}  // namespace halvik
