/*
 * Checks that refinement turns the approximate crossing found by the search into a precise one,
 * and that it declines when it cannot. Exact path differences are computed from a known shot, so
 * the expected position is known in advance. The last test goes through five_crossings to see what
 * the refined main point changes in the combined result.
 */
#include "location/refine.h"

#include <gtest/gtest.h>

#include <cmath>

#include "location/five_crossings.h"
#include "location/search.h"
#include "location_fixtures.h"
#include "support/console_capture.h"

namespace halvik {
namespace {

using testing::exact_differences;

TEST(RefineCrossing, the_search_point_is_taken_to_the_exact_crossing) {
    const CalibrationRecord cal;
    for (const Point shot : {Point{10, 20}, Point{-60, 35}, Point{75, -75}, Point{0, 0}}) {
        const auto s = exact_differences(cal, shot);
        const auto searched = main_crossing(cal, s, 0.05);
        ASSERT_TRUE(searched);
        const auto refined = refine_main_crossing(cal, s, *searched, 0.05);
        ASSERT_TRUE(refined);
        // Far tighter than the 0.05 passed to the search, so an unrefined point would not normally
        // pass.
        EXPECT_NEAR(refined->position.x, shot.x, 1e-9);
        EXPECT_NEAR(refined->position.y, shot.y, 1e-9);
        EXPECT_LT(refined->residual, 1e-10);
        // Newton roughly squares a small error at each step, so a start this close needs few
        // iterations.
        EXPECT_LE(refined->iterations, 5);
    }
}

TEST(RefineCrossing, a_start_far_from_any_crossing_is_not_refined) {
    const CalibrationRecord cal;
    const auto s = exact_differences(cal, {30, 30});
    // Newton would reach the crossing, but further than the search could have stopped.
    EXPECT_FALSE(refine_main_crossing(cal, s, {0, 0}, 0.05));
    // Two branches with the same foci never cross: the Jacobian is singular.
    const BranchEquation branch{{-100, 0}, {100, 0}, 20};
    // The start lies almost on the branch: its distances to the foci, 110.45 and 90.55, differ by
    // 19.9 against 20. Identical equations give identical Jacobian rows, so no step can be solved
    // for.
    EXPECT_FALSE(refine_crossing(branch, branch, {10, 10}, 5));
}

TEST(RefineCrossing, five_crossings_forms_the_self_deviation_on_the_refined_point) {
    const CalibrationRecord cal;
    const auto s = exact_differences(cal, {-42.5, 61.25});
    const auto plain = five_crossings(cal, s, 0.05, 0.2);
    const auto refined = five_crossings(cal, s, 0.05, 0.2, true);
    ASSERT_TRUE(plain.main && refined.main && refined.self_deviation);
    EXPECT_FALSE(plain.refinement_residual);
    ASSERT_TRUE(refined.refinement_residual);
    EXPECT_FALSE(refined.refinement_failed);
    EXPECT_NEAR(refined.main->x, -42.5, 1e-9);
    EXPECT_NEAR(refined.main->y, 61.25, 1e-9);
    for (int i = 0; i < 4; ++i) {
        // Exact equality on purpose: refinement moves the main crossing only, and the self
        // deviation below combines that moved point with untouched sides.
        EXPECT_EQ(plain.sides[i]->x, refined.sides[i]->x);
        EXPECT_EQ(plain.sides[i]->y, refined.sides[i]->y);
    }
    EXPECT_DOUBLE_EQ(*refined.self_deviation,
                     error_estimate(*refined.main, *refined.sides[0], *refined.sides[1],
                                    *refined.sides[2], *refined.sides[3]));
}

}  // namespace
}  // namespace halvik
