/*
 * Checks the two calibration fits: one varies the sound speed and microphone coordinates until
 * located pair distances agree with measured ones, the other varies only the coordinates until
 * each frame's crossings agree among themselves. Each test synthesises captures from a true
 * record, starts the fit from a record that is mostly displaced, and judges the result by solving
 * the captures again. Console lines serve as evidence of which sweeps ran and why the fit stopped,
 * so a capture object must be alive before the fit is called.
 */
#include "calibration/optimiser.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "calibration_fixtures.h"
#include "support/console_capture.h"

namespace halvik {
namespace {

using testing::sample_group;
using testing::synthetic_captures;

constexpr double kF = kDefaultTimerRate;

// Solves the captures with the given record and returns the mean pair error in millimetres. This
// measures a fit independently of what the fit itself prints.
double distance_error(const CaptureRows& raw, const CalibrationRecord& cal,
                      const DistanceMatrix& measured) {
    const auto located = calc_all_shots(raw, cal, kF, 0.05, SolveMode::MAIN);
    return compare_distances(calc_distances(located.main), measured)->error;
}

// Compares exactly, because it is used where the coordinates must not have been written at all; a
// tolerance would hide a small unwanted move.
void expect_same_coordinates(const CalibrationRecord& a, const CalibrationRecord& b) {
    EXPECT_EQ(a.M1x, b.M1x);
    EXPECT_EQ(a.M1y, b.M1y);
    EXPECT_EQ(a.M2x, b.M2x);
    EXPECT_EQ(a.M2y, b.M2y);
    EXPECT_EQ(a.M3x, b.M3x);
    EXPECT_EQ(a.M3y, b.M3y);
    EXPECT_EQ(a.M4x, b.M4x);
    EXPECT_EQ(a.M4y, b.M4y);
}

void expect_same_factors(const CalibrationRecord& a, const CalibrationRecord& b) {
    EXPECT_EQ(a.vx_13, b.vx_13);
    EXPECT_EQ(a.vx_24, b.vx_24);
    EXPECT_EQ(a.offset_13, b.offset_13);
    EXPECT_EQ(a.offset_24, b.offset_24);
    EXPECT_EQ(a.cal_temp, b.cal_temp);
}

// Factors and offsets that are not the defaults, to see that they are handed back unchanged.
CalibrationRecord odd_factors(CalibrationRecord c) {
    c.vx_13 = 1.01;
    c.vx_24 = 0.98;
    c.offset_13 = 0.3;
    c.offset_24 = -0.2;
    c.cal_temp = 181;
    return c;
}

TEST(DistanceFit, speed_only_mode_fits_the_speed_and_leaves_the_microphones) {
    CalibrationRecord truth;
    truth.v = 340;
    const auto raw = synthetic_captures(truth, sample_group(), kF);
    // The captures are synthesised from positions and speed alone, so these factors describe
    // nothing in the data and serve only to show whether the fit overwrites them.
    CalibrationRecord start = odd_factors(truth);
    start.v = 344;
    start.M2x += 3;  // a wrong microphone that the speed-only fit must not touch
    testing::ConsoleCapture console;
    const auto fitted =
        calibrate(raw, start, kF, 0.05, calc_distances(sample_group()), kLooseSweep, FitMode::V);
    expect_same_coordinates(fitted, start);
    expect_same_factors(fitted, start);
    EXPECT_NE(fitted.v, start.v);
    EXPECT_TRUE(console.contains("Error at start "));
    EXPECT_TRUE(console.contains("Best v : "));
    EXPECT_TRUE(console.contains("error after v: "));
    // A coordinate sweep reports itself as Best followed by its index, so the absence of index 0
    // shows that the coordinate sweeps were not entered.
    EXPECT_FALSE(console.contains("Best 0: "));
    // The fitted line of the last comparison closes the fit, on the early return too.
    ASSERT_FALSE(console.lines().empty());
    EXPECT_TRUE(console.lines().back().starts_with("Regression parameters "));
}

TEST(DistanceFit, finds_the_sound_speed_of_the_captures) {
    CalibrationRecord truth;
    truth.v = 340;
    const auto raw = synthetic_captures(truth, sample_group(), kF);
    CalibrationRecord start = truth;
    start.v = 344;
    testing::ConsoleCapture console;
    const auto fitted =
        calibrate(raw, start, kF, 0.05, calc_distances(sample_group()), kTightSweep, FitMode::ALL);
    // The comparison is exact, so it holds only if the sweep, starting 4 above, tries 340 itself
    // and prefers it to its neighbours.
    EXPECT_EQ(fitted.v, 340);
    EXPECT_TRUE(console.contains("Best v : 340.0"));
    // The error after the speed sweep is already below 0.1 mm: the coordinates stay.
    expect_same_coordinates(fitted, start);
    EXPECT_FALSE(console.contains("Best 0: "));
}

TEST(DistanceFit, coordinate_sweeps_reduce_the_distance_error) {
    const CalibrationRecord truth;
    const auto shots = sample_group();
    const auto raw = synthetic_captures(truth, shots, kF);
    const auto measured = calc_distances(shots);
    CalibrationRecord start = odd_factors(truth);
    start.M1x -= 6;
    start.M2y += 5;
    start.M3x += 4;
    const double start_error = distance_error(raw, start, measured);
    // A start already below 0.1 mm would satisfy the final check without any coordinate having
    // moved, so the displacement must be large enough to matter.
    ASSERT_GE(start_error, 0.1);
    testing::ConsoleCapture console;
    const auto fitted = calibrate(raw, start, kF, 0.05, measured, kLooseSweep, FitMode::ALL);
    expect_same_factors(fitted, start);
    // It ends once the error after a speed sweep is below 0.1 mm.
    EXPECT_LT(distance_error(raw, fitted, measured), 0.1);
    // The indexes 0 to 7 stand for the eight coordinates, two for each microphone; each must have
    // been swept at least once.
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(console.contains("Best " + std::to_string(i) + ": ")) << i;
    }
    EXPECT_TRUE(console.contains("Error after round "));
    // Halving steps bound how far a coordinate can move: 10 steps of width/20, then halves.
    EXPECT_LE(std::abs(fitted.M4x - start.M4x), kLooseSweep);
}

TEST(DistanceFit, stops_when_a_pass_no_longer_improves) {
    const CalibrationRecord truth;
    const auto shots = sample_group();
    const auto raw = synthetic_captures(truth, shots, kF);
    // One hole distance mismeasured by 2 mm: no calibration fits every pair.
    auto measured = calc_distances(shots);
    // Both halves are changed to keep the matrix symmetric. Five shots have ten pairs, so one pair
    // wrong by 2 mm leaves a mean error of roughly 0.2 mm even at the true calibration, above the
    // 0.1 mm at which the fit would end early.
    measured[0][3] += 2;
    measured[3][0] += 2;
    testing::ConsoleCapture console;
    const auto fitted = calibrate(raw, truth, kF, 0.05, measured, kTightSweep, FitMode::ALL);
    EXPECT_TRUE(console.contains("Optimum found"));
    const auto& lines = console.lines();
    const auto rounds = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("Error after round ");
    });
    EXPECT_GE(rounds, 1);
    EXPECT_TRUE(lines.back().starts_with("Regression parameters ")) << lines.back();
    // The true record is also the starting point here, so this says that a fit which cannot reach
    // the target still returns nothing worse than it was given.
    EXPECT_LE(distance_error(raw, fitted, measured), distance_error(raw, truth, measured));
}

TEST(DistanceFit, fails_on_a_foreign_measurement_or_a_bad_frame) {
    const CalibrationRecord cal;
    const auto raw = synthetic_captures(cal, sample_group(), kF);
    testing::ConsoleCapture console;
    // Five frames are set against the distances of two shots, so the very first comparison has no
    // result to fit.
    EXPECT_THROW(
        calibrate(raw, cal, kF, 0.05, calc_distances({{0, 0}, {1, 1}}), kTightSweep, FitMode::ALL),
        CalibrationFailed);
    EXPECT_TRUE(console.contains("Shots don't match"));

    auto bad = raw;
    bad[1] = {30000, 30100, 60000, 30050};
    EXPECT_THROW(
        calibrate(bad, cal, kF, 0.05, calc_distances(sample_group()), kTightSweep, FitMode::ALL),
        CalibrationFailed);
    // One shot has no pair distance to fit; its error would never pass a stop test.
    EXPECT_THROW(calibrate({raw[0]}, cal, kF, 0.05, calc_distances({sample_group()[0]}),
                           kTightSweep, FitMode::ALL),
                 CalibrationFailed);
}

TEST(SelfDeviationFit, reduces_the_self_deviation_and_keeps_the_speed) {
    const CalibrationRecord truth;
    const auto raw = synthetic_captures(truth, sample_group(), kF);
    CalibrationRecord start = odd_factors(truth);
    // The speed is moved off the true value on purpose: this fit has to live with the speed it is
    // given, and the check below would catch it being corrected.
    start.v = 343;
    start.M1x -= 4;
    start.M3y += 3;
    // ALL mode is required for the measurement before and after, since the self-deviation is
    // computed from the main and the four side crossings.
    const double before = calc_all_shots(raw, start, kF, 0.05, SolveMode::ALL).self_deviation;
    testing::ConsoleCapture console;
    const auto fitted = min_self_dev(raw, start, kF, 0.05, kLooseSweep);
    const double after = calc_all_shots(raw, fitted, kF, 0.05, SolveMode::ALL).self_deviation;
    EXPECT_LT(after, before);
    EXPECT_EQ(fitted.v, start.v);
    expect_same_factors(fitted, start);
    EXPECT_TRUE(console.contains("Parameters to error calc 2"));
    EXPECT_TRUE(console.contains("Initial self error in min self dev function: "));
    // Index 7 is the last coordinate, so this line shows that a pass got through all eight.
    EXPECT_TRUE(console.contains("Best 7: "));
    EXPECT_TRUE(console.contains("solution found"));
}

TEST(SelfDeviationFit, a_failing_trial_fails_the_fit) {
    const CalibrationRecord cal;
    auto raw = synthetic_captures(cal, sample_group(), kF);
    raw[0] = {30000, 30100, 60000, 30050};
    testing::ConsoleCapture console;
    // The bad frame cannot be solved under any of the trial records, and the failure has to reach
    // the caller instead of being counted as a poor trial.
    EXPECT_THROW(min_self_dev(raw, cal, kF, 0.05, kTightSweep), CalibrationFailed);
}

}  // namespace
}  // namespace halvik
