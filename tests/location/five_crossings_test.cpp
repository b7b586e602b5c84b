#include "location/five_crossings.h"

#include <gtest/gtest.h>

#include <cmath>

#include "location/search.h"
#include "location_fixtures.h"

namespace halvik {
namespace {

using testing::exact_differences;

TEST(FiveCrossings, all_five_meet_at_an_exactly_measured_shot) {
    const CalibrationRecord cal;
    const Point shots[] = {{10, 20}, {-60, 35}, {75, -75}, {0, 0}};
    for (const auto& shot : shots) {
        const auto s = exact_differences(cal, shot);
        const auto found = five_crossings(cal, s, 0.05, 0.2);
        ASSERT_TRUE(found.main);
        EXPECT_NEAR(found.main->x, shot.x, 0.05);
        EXPECT_NEAR(found.main->y, shot.y, 0.05);
        for (const auto& side : found.sides) {
            ASSERT_TRUE(side);
            // Within the threshold of the second branch, where the branches may cross flat.
            EXPECT_NEAR(side->x, shot.x, 0.5);
            EXPECT_NEAR(side->y, shot.y, 0.5);
        }
        ASSERT_TRUE(found.self_deviation);
        EXPECT_LT(*found.self_deviation, 0.2);
        EXPECT_DOUBLE_EQ(*found.self_deviation,
                         error_estimate(*found.main, *found.sides[0], *found.sides[1],
                                        *found.sides[2], *found.sides[3]));
    }
}

TEST(FiveCrossings, side_crossings_take_their_branches_in_table_order) {
    // Each side crossing returns a point of its first branch: M1-M2, M2-M3, M3-M4, M1-M2.
    const CalibrationRecord c;
    const auto s = exact_differences(c, {-30, 50});
    const auto sides = side_crossings(c, s, 0.2);
    const Point firsts[4][2] = {{{c.M1x, c.M1y}, {c.M2x, c.M2y}},
                                {{c.M2x, c.M2y}, {c.M3x, c.M3y}},
                                {{c.M3x, c.M3y}, {c.M4x, c.M4y}},
                                {{c.M1x, c.M1y}, {c.M2x, c.M2y}}};
    const double sab[4] = {s.S12, s.S23, s.S34, s.S12};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(sides[i]);
        const double dA = testing::dist(*sides[i], firsts[i][0]);
        const double dB = testing::dist(*sides[i], firsts[i][1]);
        EXPECT_NEAR(dA - dB, sab[i], 1e-9) << i;
    }
}

TEST(FiveCrossings, supersonic_main_crossing_uses_M2_M3) {
    const CalibrationRecord c;
    auto s = exact_differences(c, {25, -40});
    s.S24 = 500;  // not used by this crossing
    const auto p = main_crossing_supersonic(c, s, 0.2);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, 25, 0.2);
    EXPECT_NEAR(p->y, -40, 0.2);
    EXPECT_NEAR(testing::dist(*p, {c.M1x, c.M1y}) - testing::dist(*p, {c.M3x, c.M3y}), s.S13, 1e-9);
}

TEST(FiveCrossings, without_a_main_crossing_nothing_else_is_formed) {
    const CalibrationRecord c;
    // Both diagonal branches hug the far side of their microphones and never meet.
    const PathDifferences s{0, 290, 0, 0, 290, 0};
    const auto found = five_crossings(c, s, 0.05, 0.2);
    EXPECT_FALSE(found.main);
    EXPECT_FALSE(found.self_deviation);
    for (const auto& side : found.sides) EXPECT_FALSE(side);
}

TEST(FiveCrossings, a_failed_side_crossing_leaves_no_self_deviation) {
    const CalibrationRecord c;
    // A centre shot except for an M3-M4 difference close to the microphones' distance: the
    // branch of M3-M4 no longer meets those of M2-M3 and M1-M4.
    const PathDifferences s{0, 0, 0, 0, 0, 199};
    const auto found = five_crossings(c, s, 0.05, 0.2);
    ASSERT_TRUE(found.main);
    EXPECT_TRUE(found.sides[0] && found.sides[3]);
    EXPECT_FALSE(found.sides[1] || found.sides[2]);
    EXPECT_FALSE(found.self_deviation);
}

}  // namespace
}  // namespace halvik
