/*
 * Checks the step that turns raw timer captures into shot positions, for a single frame and for a
 * batch. Captures are synthesised from known shots and a known calibration, solved, and compared
 * with those shots, with the crossing functions called directly, or with the mean over one-frame
 * batches. The last test feeds frames that cannot be solved and expects the batch to throw rather
 * than drop them.
 */
#include "calibration/batch_solve.h"

#include <gtest/gtest.h>

#include "calibration_fixtures.h"
#include "location/five_crossings.h"
#include "location/search.h"

namespace halvik {
namespace {

using testing::sample_group;
using testing::synthetic_captures;

constexpr double kF = kDefaultTimerRate;

TEST(BatchSolve, main_positions_come_back_in_input_order) {
    const CalibrationRecord cal;
    const auto shots = sample_group();
    const auto result =
        calc_all_shots(synthetic_captures(cal, shots, kF), cal, kF, 0.05, SolveMode::MAIN);
    ASSERT_EQ(result.main.size(), shots.size());
    for (size_t i = 0; i < shots.size(); ++i) {
        // Captures are whole counts, so a position comes back close but not exact. The shots lie
        // much further apart than 0.1 mm, so a swapped pair would still be noticed.
        EXPECT_NEAR(result.main[i].x, shots[i].x, 0.1) << i;
        EXPECT_NEAR(result.main[i].y, shots[i].y, 0.1) << i;
    }
    for (const auto& side : result.sides) EXPECT_TRUE(side.empty());
}

TEST(BatchSolve, a_frame_is_located_as_the_live_pipeline_locates_it) {
    CalibrationRecord cal;
    cal.v = 341.5;
    const auto raw = synthetic_captures(cal, {{23, -31}}, kF);
    const auto& r = raw[0];
    const auto frame = calc_shot_XY(cal, r[0], r[1], r[2], r[3], kF, 0.15, SolveMode::ALL);
    // The live step: path differences, unit calibration factors, the same threshold.
    const auto s = PathDifferences::from_array(differences(cal.v, kF, r[0], r[1], r[2], r[3]));
    const auto main = main_crossing(cal, s, 0.15);
    ASSERT_TRUE(main);
    // Exact equality is intended: both routes must do the same arithmetic on the same captures, so
    // a difference in the last digit already counts as a divergence.
    EXPECT_EQ(frame.main.x, main->x);
    EXPECT_EQ(frame.main.y, main->y);
    // The side crossings use the same threshold as the main one, not four times it.
    const auto sides = side_crossings(cal, s, 0.15);
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(sides[i]);
        EXPECT_EQ(frame.sides[i].x, sides[i]->x) << i;
        EXPECT_EQ(frame.sides[i].y, sides[i]->y) << i;
    }
}

TEST(BatchSolve, self_deviation_is_the_mean_over_the_frames) {
    CalibrationRecord truth;
    CalibrationRecord off = truth;
    off.M2x += 3;  // a wrong microphone spreads the five crossings apart
    off.M4y -= 2;
    const auto raw = synthetic_captures(truth, sample_group(), kF);
    const auto all = calc_all_shots(raw, off, kF, 0.05, SolveMode::ALL);
    double sum = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        // Each frame is solved as a batch of its own, so its self-deviation stands alone and its
        // positions can be held against entry i of the full batch.
        const auto one = calc_all_shots({raw[i]}, off, kF, 0.05, SolveMode::ALL);
        ASSERT_EQ(one.main.size(), 1u);
        EXPECT_EQ(one.self_deviation, error_estimate(one.main[0], one.sides[0][0], one.sides[1][0],
                                                     one.sides[2][0], one.sides[3][0]));
        EXPECT_EQ(one.main[0].x, all.main[i].x);
        // Batch results list side crossings by crossing first and frame second, so the only frame
        // of a one-frame batch sits at index 0.
        for (size_t k = 0; k < 4; ++k) EXPECT_EQ(one.sides[k][0].y, all.sides[k][i].y);
        sum += one.self_deviation;
    }
    EXPECT_DOUBLE_EQ(all.self_deviation, sum / static_cast<double>(raw.size()));
    EXPECT_GT(all.self_deviation,
              calc_all_shots(raw, truth, kF, 0.05, SolveMode::ALL).self_deviation);
}

TEST(BatchSolve, one_bad_frame_fails_the_whole_batch) {
    const CalibrationRecord cal;
    auto raw = synthetic_captures(cal, sample_group(), kF);
    auto unpairable = raw;
    unpairable[2] = {30000, 30100, 60000, 30050};  // cannot be paired across the wrap
    EXPECT_THROW(calc_all_shots(unpairable, cal, kF, 0.05, SolveMode::MAIN), CalibrationFailed);

    // Differences of about 290 mm on both diagonals: the branches never meet.
    auto no_crossing = raw;
    no_crossing[4] = {14000, 1000, 1000, 14500};
    EXPECT_THROW(calc_all_shots(no_crossing, cal, kF, 0.05, SolveMode::MAIN), CalibrationFailed);
    EXPECT_THROW(calc_all_shots({}, cal, kF, 0.05, SolveMode::ALL), CalibrationFailed);

    // Inconsistent captures: a main crossing exists, but not every side crossing.
    auto no_side = raw;
    no_side[0] = {2544, 11331, 3179, 9563};
    // The same frame passes in MAIN mode, which needs no side crossings, and fails in ALL mode, so
    // the outcome depends on the mode as well as on the captures.
    EXPECT_NO_THROW(calc_all_shots(no_side, cal, kF, 0.05, SolveMode::MAIN));
    EXPECT_THROW(calc_all_shots(no_side, cal, kF, 0.05, SolveMode::ALL), CalibrationFailed);
}

}  // namespace
}  // namespace halvik
